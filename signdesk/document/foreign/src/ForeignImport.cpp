#include "foreign/ForeignImport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <content/CBitmapObj.h>
#include <doc/CPaletteColors.h>
#include <doc/CSignDoc.h>
#include <doc/WmpContents.h>
#include <guardalloc/Guardalloc.h>
#include <imaging/ImagingToolkit.h>
#include <mfc/CException.h>
#include <mfc/CFile.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <mfc/FrameworkStrings.h>
#include <model/CGroupObj.h>
#include <model/COwnedObArray.h>
#include <model/CPathObj.h>
#include <pathkit/ColorWPFReader.h>
#include <pathkit/Exceptions.h>
#include <pathkit/FileStreams.h>
#include <pathkit/TMatrix.h>
#include <rasterkit/CDib.h>
#include <settings/ProgramFolders.h>
#include <shared/RasterExtensions.h>
#include <sheet/SheetSettings.h>

#include "foreign/CAdobeObj.h"
#include "foreign/CEMFObj.h"
#include "foreign/CIStreamIn.h"
#include "foreign/COleObj.h"
#include "foreign/CWMFObj.h"
#include "foreign/ConverterBinding.h"
#include "foreign/ForeignResourceIds.h"
#include "foreign/LeftOutMessage.h"
#include "foreign/PathRecordFile.h"

namespace {

// The extension after the last '.' of the file's name, upper-cased; empty without one.
CString ImportExtension(LPCSTR path) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    CString ext(dot != nullptr ? dot + 1 : "");
    ext.MakeUpper();
    return ext;
}

void ShowMessage(UINT id, LPCSTR path) {
    CString text;
    AfxFormatString1(text, id, path);
    if (text.IsEmpty()) text = path;
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// The objects of a native design: the one object itself, or a group of them all.
CSignObj* ReadDesign(LPCSTR path, bool wmp) {
    // The design's page and palette are its own document's: an import takes neither over.
    CSignObj* result = nullptr;
    {
        CSignDoc temp;
        temp.m_bAutoDelete = FALSE;
        bool opened = false;
        if (wmp) {
            CFile* contents = nullptr;
            try {
                contents = OpenWmpContents(path);
            } catch (CException* e) {
                e->Delete();
            }
            if (contents != nullptr) {
                temp.m_pHandedFile = contents;
                opened = temp.OpenPlainFile(path) != FALSE;
                delete temp.m_pHandedFile;
                temp.m_pHandedFile = nullptr;
            }
        } else {
            opened = temp.OpenPlainFile(path) != FALSE;
        }
        if (opened && temp.m_bHasAuxSheet) {
            temp.m_sheet.DeleteAll();
            while (temp.m_auxSheet.GetSize() > 0)
                temp.m_sheet.InsertAt(0, ObArrayPopLast(temp.m_auxSheet));
        }
        if (opened) RemoveEmptyObjects(temp.m_sheet);
        if (opened && temp.m_sheet.GetSize() > 0) {
            auto* group = new CGroupObj;
            while (temp.m_sheet.GetSize() > 0) {
                CSignObj* obj = temp.m_sheet.GetObj(0);
                temp.m_sheet.RemoveAt(0);
                if (CSignObj* copy = obj->Duplicate()) group->m_children.Add(copy);
                delete obj;
            }
            if (group->m_children.GetSize() == 1) {
                result = group->GetChild(0);
                group->m_children.RemoveAll();
                delete group;
            } else if (group->m_children.GetSize() == 0) {
                delete group;
            } else {
                result = group;
            }
        }
        // The copies' OLE items leave the document read, which goes now.
        AdoptOleItems(result, nullptr);
        temp.DeleteContents();
    }
    return result;
}

// What a text path file holds: one path object or a group; null for nothing.
CSignObj* ReadTextPaths(LPCSTR path) {
    CIStreamIn in(path);
    if (!in.IsOpen()) return nullptr;
    ColorWPFReader reader(in, 0.0f);
    COwnedObArray read;
    ReadWPFObjects(reader, read);
    return read.GetSize() > 0 ? static_cast<CSignObj*>(read.PopLast()) : nullptr;
}

// A black path object of a Bezier record file, its box's corner on the origin; null when
// the file holds no path.
CSignObj* ReadBezierRecords(LPCSTR path, signed char layer) {
    auto obj = std::make_unique<CPathObj>();
    obj->SetColor(0);
    obj->SetOutlineColor(DWORD(-1));
    obj->m_fOutlineWidth = 0.01f;
    ColorPath& p = obj->m_path;
    ReadPathRecordFile(path, p, 0.01f, -0.01f);
    if (p.subPaths.Filled() == 0) return nullptr;
    p.RefreshBBoxes();
    floatTMatrix m;
    m.Translate(-p.ctrlBox.left, -p.ctrlBox.bottom);
    p.Transform(m);
    if (p.subPaths.Filled() == 0) return nullptr;
    p.Prepare();
    obj->SetLayer(char(layer), 1);
    obj->RefreshBBox();
    return obj.release();
}

std::uint32_t LittleEndian32(const unsigned char* b) {
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

// A block of n bytes of the file read into movable memory; null on a short read.
HGLOBAL ReadBlock(std::FILE* f, std::uint32_t n) {
    HGLOBAL block = HGLOBAL(SafeGAlloc(GMEM_MOVEABLE, n));
    if (block == nullptr) return nullptr;
    void* p = ::GlobalLock(block);
    const bool read = p != nullptr && std::fread(p, 1, n, f) == n;
    if (p != nullptr) ::GlobalUnlock(block);
    if (!read) {
        ::GlobalFree(block);
        return nullptr;
    }
    return block;
}

// The project bitmap: magic "RTC1", the lengths of the image and of the mask, the two packed
// bitmaps. The lengths are held against the file before anything is allocated.
CSignObj* ReadProjectBitmap(LPCSTR path, signed char layer) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), std::fclose);
    unsigned char head[12];
    if (!f || std::fread(head, 1, 4, f.get()) != 4 || std::memcmp(head, "RTC1", 4) != 0) {
        ShowMessage(IDS_IMPORT_BAD_RTC, path);
        return nullptr;
    }
    long size = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) size = std::ftell(f.get());
    std::fseek(f.get(), 4, SEEK_SET);
    if (std::fread(head + 4, 1, 8, f.get()) != 8 || size < 12) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    const std::uint64_t a = LittleEndian32(head + 4), b = LittleEndian32(head + 8);
    if (a == 0 || b == 0 || a + b > std::uint64_t(size) - 12) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    CDib image, mask;
    HGLOBAL imageBlock = ReadBlock(f.get(), std::uint32_t(a));
    if (imageBlock == nullptr || !image.ChangeFromDIB(imageBlock)) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    HGLOBAL maskBlock = ReadBlock(f.get(), std::uint32_t(b));
    if (maskBlock == nullptr || !mask.ChangeFromDIB(maskBlock)) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    auto* obj = new CBitmapObj(HGLOBAL(image.ChangeToDIB()), HGLOBAL(mask.ChangeToDIB()));
    obj->SetLayer(char(layer), 1);
    return obj;
}

CSignObj* ReadRasterPicture(LPCSTR path, signed char layer) {
    HGLOBAL picture = ::ImgLoadFile(path);
    CDib checked;
    if (picture == nullptr || !checked.ChangeFromDIB(picture)) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    auto* obj = new CBitmapObj(HGLOBAL(checked.ChangeToDIB()), nullptr);
    obj->SetLayer(char(layer), 1);
    return obj;
}

// A metafile object of the file; null, after telling the user, when the file is no metafile.
CSignObj* ReadMetafile(LPCSTR path, bool enhanced, signed char layer) {
    std::unique_ptr<CForeignObj> obj;
    try {
        if (enhanced)
            obj.reset(new CEMFObj(path));
        else
            obj.reset(new CWMFObj(path));
    } catch (CException* e) {
        e->Delete();
        obj.reset();
    }
    if (!obj || !obj->IsLoaded()) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    obj->SetLayer(char(layer), 1);
    obj->RefreshBBox();
    return obj.release();
}

// An artwork object of the file. PostScript is not interpreted: a script in which the
// artwork reader meets no painting operator (other PostScript, a damaged file) is refused,
// whatever its header's box says.
CSignObj* ReadArtwork(LPCSTR path, signed char layer) {
    std::unique_ptr<CAdobeObj> obj;
    try {
        obj.reset(new CAdobeObj(path));
    } catch (CException* e) {
        e->Delete();
        obj.reset();
    }
    if (!obj || !obj->IsLoaded()) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    if (!obj->GetContainer()->Paints()) {
        ShowMessage(IDS_IMPORT_NOT_ARTWORK, path);
        return nullptr;
    }
    obj->SetLayer(char(layer), 1);
    obj->RefreshBBox();
    return obj.release();
}

// A converted text path drawing wholly outside the design's extent is fitted into it.
void FitIntoExtent(CSignDoc& doc, CSignObj& obj) {
    const floatBBox* box = obj.GetBBox();
    floatBBox extent;
    doc.GetExtent(extent);
    if (box->right < extent.left || box->left > extent.right || box->top < extent.bottom ||
        box->bottom > extent.top) {
        floatTMatrix m;
        TransferBBox(*box, extent, m, 0, 1, 0, 0, 0.0f);
        obj.Transform(m);
        obj.RefreshBBox();
    }
}

enum class SourceBytes { Unreadable, None, Some };

// Whether the file can be read and holds a byte: what tells a failed converter's causes apart,
// as a converter answers every failure alike.
SourceBytes SourceBytesOf(LPCSTR path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), std::fclose);
    if (!f) return SourceBytes::Unreadable;
    if (std::fgetc(f.get()) != EOF) return SourceBytes::Some;
    return std::ferror(f.get()) ? SourceBytes::Unreadable : SourceBytes::None;
}

// told: what the converter passed over of an object it made, told once the import is done.
// When nothing comes of the file the user is told why: what was passed over, that no converter
// reads its kind, that it cannot be read or is empty, that the converter could not read it, or
// that nothing in it could be drawn.
CSignObj* ReadThroughConverter(CSignDoc& doc, LPCSTR path, signed char layer, std::string& told) {
    const CString temp = MakeTempFileName("Tmp");
    if (temp.IsEmpty()) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return nullptr;
    }
    CSignObj* result = nullptr;
    std::string leftOut;
    bool converted = false, wpfFound = false, bezFound = false;
    if (RunWpfConverter(path, temp, &leftOut, &wpfFound) == 0) {
        converted = true;
        result = ReadTextPaths(temp);
        if (result != nullptr) result->RefreshBBox();
        if (result != nullptr && result->GetBBox() == nullptr) {
            delete result;
            result = nullptr;
        }
        if (result != nullptr) FitIntoExtent(doc, *result);
    } else if (RunBezConverter(path, temp, &leftOut, &bezFound) == 0) {
        converted = true;
        result = ReadBezierRecords(temp, layer);
    }
    ::DeleteFileA(temp);
    if (result != nullptr) {
        told = leftOut;
        return result;
    }
    told.clear();
    if (const CString list = LeftOutList(leftOut); !list.IsEmpty()) {
        // Everything the file holds is of kinds the converter passes over.
        CString text;
        AfxFormatString2(text, IDS_IMPORT_ONLY_LEFT_OUT, path, list);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    } else if (!wpfFound && !bezFound) {
        ShowMessage(IDS_IMPORT_NO_CONVERTER, path);
    } else if (const SourceBytes bytes = SourceBytesOf(path); bytes == SourceBytes::Unreadable) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
    } else if (bytes == SourceBytes::None) {
        ShowMessage(IDS_IMPORT_EMPTY, path);
    } else if (converted) {
        ShowMessage(IDS_IMPORT_NOTHING, path);
    } else {
        CString text;
        AfxFormatString2(text, IDS_IMPORT_CONVERTER_FAILED, path, ImportExtension(path));
        if (text.IsEmpty()) text = path;
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
    return nullptr;
}

// leftOut: what a converter passed over of the object read (empty for the other readers).
CSignObj* ReadObject(CSignDoc& doc, LPCSTR path, const ForeignImportSettings& settings,
                     std::string& leftOut) {
    leftOut.clear();
    if (path == nullptr) return nullptr;
    const CString ext = ImportExtension(path);
    const signed char layer = settings.layer;
    if (ext == "WTP" || ext == "WMP") return ReadDesign(path, ext == "WMP");
    if (ext == "WPF") return ReadTextPaths(path);
    if (ext == "WMF" || ext == "EMF") return ReadMetafile(path, ext == "EMF", layer);
    if (ext == "AI" || ext == "EPS" || ext == "PS") return ReadArtwork(path, layer);
    if (ext == "BEZ") return ReadBezierRecords(path, layer);
    if (ext == "RTC") return ReadProjectBitmap(path, layer);
    if (IsRasterExtension(ext)) return ReadRasterPicture(path, layer);
    return ReadThroughConverter(doc, path, layer, leftOut);
}

} // namespace

CSignObj* ReadForeignObject(CSignDoc& doc, LPCSTR path, const ForeignImportSettings& settings) {
    std::string leftOut;
    return ReadObject(doc, path, settings, leftOut);
}

int ImportForeignFile(CSignDoc& doc, LPCSTR path, const ForeignImportSettings& settings) {
    CWaitCursor wait;
    // Whatever a reader lets out of a damaged file ends here, with the design as it was.
    CSignObj* obj = nullptr;
    std::string passedOver;
    try {
        obj = ReadObject(doc, path, settings, passedOver);
    } catch (CException* e) {
        e->Delete();
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return 0;
    } catch (const RuntimeError&) { // limits of the path library's arrays
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return 0;
    } catch (const Eof&) {
        ShowMessage(IDS_IMPORT_UNREADABLE, path);
        return 0;
    }
    if (obj == nullptr) return 0;
    doc.m_sheet.UnselectAll();
    doc.AddObject(obj, TRUE, -1);
    AdoptOleItems(obj, &doc);
    doc.RecordStep("Import");
    // Whatever the converter passed over is told, never silently lost.
    const CString leftOut = LeftOutMessage(passedOver);
    if (!leftOut.IsEmpty()) AfxMessageBox(leftOut, MB_ICONINFORMATION);
    // Foreign content may be turned into shapes at once, by the command its menu offers.
    if (obj->IsKindOf(RUNTIME_CLASS(CForeignObj))) {
        const CString ext = ImportExtension(path);
        if (ext == "WMF" || ext == "EMF" || ext == "AI" || ext == "EPS" || ext == "PS") {
            CString question;
            question.LoadString(IDS_IMPORT_CONVERT_QUESTION);
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                if (CWnd* main = AfxGetMainWnd())
                    main->PostMessage(WM_COMMAND, ImportConvertCommand, 0);
            }
        }
    }
    return 1;
}
