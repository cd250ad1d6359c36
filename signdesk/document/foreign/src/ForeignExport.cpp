/*
 * Writes the document's sheet, or only its selection when there is one, to a file whose extension
 * picks the format. ExportForeignFile refreshes layer counts and bounds and takes the frame from
 * the selection box or from the whole extent. WPF, BEZ and AI/EPS output is built in a memory
 * stream that replaces the file at the end. Metafiles, the project bitmap and raster files go to
 * their own writers, which write the file themselves. The raster writers draw the design into a
 * white 24-bit picture through PixelMatrix and RenderDesign. The result is 1 on success and also
 * when a dialog is cancelled, and 0 on failure.
 */
#include "foreign/ForeignExport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <content/CBitmapSaveOptionsDlg.h>
#include <doc/CSignDoc.h>
#include <doc/ObjectsMetafile.h>
#include <imaging/KovaFile.h>
#include <imaging/KovaKern.h>
#include <mfc/CClientDC.h>
#include <mfc/CMetaFileDC.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <mfc/FrameworkStrings.h>
#include <model/CObjIterator.h>
#include <model/CPathObj.h>
#include <pathkit/AIWriter.h>
#include <pathkit/BezRecordFile.h>
#include <pathkit/ColorWPFWriter.h>
#include <pathkit/OutMemStream.h>
#include <pathkit/PathCombination.h>
#include <pathkit/PathDraw.h>
#include <pathkit/StreamArgs.h>
#include <pathkit/WPFWriter.h>
#include <rasterkit/CDib.h>
#include <rasterkit/CDibDC.h>
#include <shared/CSharedBmp.h>
#include <shared/RasterExtensions.h>
#include <support/CBitmapExportDlg.h>
#include <support/GeometryRecords.h>
#include <win32/fileio.h>

#include "foreign/ForeignResourceIds.h"

namespace {

// Only '/' separates folders. A name without a dot gives "", and "out/plan.eps" gives "EPS".
CString ExportExtension(LPCSTR path) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    CString ext(dot != nullptr ? dot + 1 : "");
    ext.MakeUpper();
    return ext;
}

// The stream's bytes put in place of the file; FALSE when the memory or the file failed.
BOOL ReplaceWith(LPCSTR path, OutMemStream& out) {
    const long size = out.TellP();
    // An empty stream writes "" with size 0, which leaves an empty file instead of passing a null
    // buffer.
    const char* bytes = size > 0 ? out.GetBuffer() : "";
    if (size < 0 || bytes == nullptr) return FALSE;
    return ::SdReplaceFileContent(path, bytes, DWORD(size));
}

void WriteBezierRecords(CSign& sheet, OutStream& out, bool selectedOnly) {
    CObjIterator it(&sheet);
    for (it.First(); CSignObj* obj = it.Current(); it.Next()) {
        auto* path = dynamic_cast<CPathObj*>(obj);
        if (path == nullptr || (selectedOnly && !path->m_bSelected)) continue;
        // The factors 100 and -100 are the inverse of the 0.01 and -0.01 that ReadPathRecordFile
        // is given on import.
        WriteBezRecords(out, path->m_path, 100.0f, -100.0f);
    }
}

BOOL ReplaceWithBytes(LPCSTR path, const std::vector<BYTE>& bytes) {
    return ::SdReplaceFileContent(path,
                                  bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data()),
                                  DWORD(bytes.size()));
}

// The frame in the metafile's units: (xmin, ymax) at the origin, 100 units a millimetre
// times the scale cap.
CRect MetafileRect(const floatBBox& frame, float s) {
    floatTMatrix m;
    // A frame 200 by 100 mm wide with s = 1 maps to a rectangle of 20000 by 10000 units.
    m.BoxTransformation(frame.left, frame.top, frame.right, frame.bottom, 0, 0,
                        (frame.right - frame.left) * s * 100, (frame.top - frame.bottom) * s * 100);
    CRect r;
    floatBBox box = frame;
    ::Transform(m, box, r);
    r.NormalizeRect();
    return r;
}

// A plain Windows metafile, recorded in memory and then put in place of the file.
int WriteWindowsMetafile(CSign& sheet, LPCSTR path, const floatBBox& frame, bool selectedOnly) {
    const float s = MetafileScaleFactor(&frame);
    const CRect r = MetafileRect(frame, s);
    CMetaFileDC dc;
    // A metafile that cannot be created is reported to the user and counted as handled, returning
    // 1 with no file written.
    if (!dc.Create(nullptr)) {
        CString text;
        text.LoadString(IDS_EXPORT_NO_METAFILE);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return 1;
    }
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(r.Width(), r.Height());
    dc.SetWindowOrg(r.left, r.top);
    sheet.DrawGdiPaths(&dc, selectedOnly ? 1 : 0, 0, s);
    HMETAFILE wmf = dc.Close();
    if (wmf == nullptr) return 0;
    // The first call only asks for the size and the second fills the buffer. An empty metafile
    // ends with 0.
    std::vector<BYTE> bits(::GetMetaFileBitsEx(wmf, 0, nullptr));
    if (!bits.empty()) ::GetMetaFileBitsEx(wmf, UINT(bits.size()), bits.data());
    ::DeleteMetaFile(wmf);
    return !bits.empty() && ReplaceWithBytes(path, bits) ? 1 : 0;
}

int WriteEnhancedMetafile(CSign& sheet, LPCSTR path, const floatBBox& frame, bool selectedOnly) {
    std::unique_ptr<CClientDC> reference;
    // The reference device comes from the main window only when that window has a handle;
    // otherwise null is passed.
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
        reference = std::make_unique<CClientDC>(main);
    CMetaFileDC dc;
    float s = 1.0f;
    // CreateObjectsMetafile sets s, which the drawing call below must receive unchanged.
    if (!CreateObjectsMetafile(&dc, reference.get(), nullptr, &frame, &s)) return 0;
    sheet.DrawGdiPaths(&dc, selectedOnly ? 1 : 0, 1, s);
    HENHMETAFILE emf = dc.CloseEnhanced();
    if (emf == nullptr) return 0;
    std::vector<BYTE> bits(::GetEnhMetaFileBits(emf, 0, nullptr));
    if (!bits.empty()) ::GetEnhMetaFileBits(emf, UINT(bits.size()), bits.data());
    ::DeleteEnhMetaFile(emf);
    return !bits.empty() && ReplaceWithBytes(path, bits) ? 1 : 0;
}

// The frame's (xmin, ymax) on pixel (0, 0), (xmax, ymin) on (w, h).
floatTMatrix PixelMatrix(const floatBBox& frame, int w, int h) {
    floatTMatrix m;
    // The frame's top edge maps to pixel row 0, so y is flipped.
    m.BoxTransformation(frame.left, frame.top, frame.right, frame.bottom, 0, 0, float(w), float(h));
    return m;
}

// Every object drawn into a white 24-bit picture of w x h pixels; empty when it cannot be had.
bool RenderDesign(CSign& sheet, const floatTMatrix& m, int w, int h, CDib& out) {
    if (w < 1 || h < 1) return false;
    CDibDC dc(w, h);
    if (!dc.IsValid()) return false;
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    sheet.Draw(&dc, m, 0);
    // Only a 24-bit result is accepted, because WriteProjectBitmap copies 3 bytes a pixel.
    return out.ChangeFromDIB(dc.m_DIB.ConvertToDIB()) != 0 && out.GetBitsPerPixel() == 24;
}

// The union of the cut contours (cut flag set; of outer-contour objects only the sub-paths
// that are no holes), in pixels.
Path CutContour(CSign& sheet, const floatTMatrix& m, bool selectedOnly) {
    Path all(Path::DefAccuracy);
    CObjIterator it(&sheet);
    for (it.First(); CSignObj* obj = it.Current(); it.Next()) {
        if ((selectedOnly && !obj->m_bSelected) || !obj->m_bFlag1) continue;
        Path* own = obj->GetPath();
        if (own == nullptr || own->subPaths.Filled() == 0) continue;
        Path copy(own->accuracy);
        if (obj->m_bFlag2)
            FilterSubPaths(*own, copy, 0);
        else
            copy = *own;
        copy.Transform(m);
        copy.Prepare();
        // A path that has no sub-paths left after transforming and preparing adds nothing.
        if (copy.subPaths.Filled() == 0) continue;
        // The first contour becomes the union as it is, and every later one is merged into it.
        if (all.subPaths.Filled() == 0) {
            all = copy;
            continue;
        }
        // A zero accuracy falls back to the default accuracy for the merged path.
        Path merged(copy.accuracy != 0 ? copy.accuracy : Path::DefAccuracy);
        SafeMerge(copy, all, merged);
        all = merged;
    }
    return all;
}

// Little-endian, as bitmap file headers store their fields.
void PutU16(std::vector<BYTE>& b, unsigned v) {
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
}
void PutU32(std::vector<BYTE>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// The project bitmap: a bitmap file whose pixels follow the project text naming the cut
// contour, so that viewers show the picture and the cutting program finds its contour.
int WriteProjectBitmap(CSign& sheet, LPCSTR path, const floatBBox& frame, bool selectedOnly) {
    CBitmapExportDlg dialog(AfxGetMainWnd());
    dialog.m_strResolution = "150";
    dialog.m_fWidthMM = frame.right - frame.left;
    dialog.m_fHeightMM = frame.top - frame.bottom;
    // Cancelling the dialog returns 1 with no file written.
    if (dialog.DoModal() != IDOK) return 1;
    CWaitCursor wait;
    const int w = int(dialog.m_nPixelWidth), h = int(dialog.m_nPixelHeight);
    const floatTMatrix m = PixelMatrix(frame, w, h);
    CDib image;
    if (!RenderDesign(sheet, m, w, h, image)) return 0;
    Path contour = CutContour(sheet, m, selectedOnly);
    contour.RefreshBBoxes();
    OutMemStream text(4096);
    const floatBBox& b = contour.accBox;
    // Rounds half up: 2.5 gives 3 and -2.5 gives -2.
    auto round = [](float v) { return long(std::floor(double(v) + 0.5)); };
    text << "Project TARVEL.SignProject 1.01\r\n";
    // Without any cut contour, the Sign line carries the box 0 0 0 0.
    const bool none = contour.subPaths.Filled() == 0;
    text << Format("%ld") << "Sign " << (none ? 0L : round(b.left)) << " "
         << (none ? 0L : round(b.bottom)) << " " << (none ? 0L : round(b.right)) << " "
         << (none ? 0L : round(b.top)) << " Cuttable Transparent\r\n";
    {
        // The block closes the writer before the closing lines go into the text.
        WPFWriter writer(text, 0.0f);
        writer.Write(contour);
    }
    text << "EndSign\r\nEndProject\r\n";
    const long textSize = text.TellP();
    if (textSize < 0) return 0;
    // Rows are padded to 4 bytes: a width of 101 needs 303 bytes, stored as 304.
    const DWORD rowBytes = DWORD((w * 3 + 3) & ~3);
    const DWORD pixels = rowBytes * DWORD(h);
    // The offset is the 14-byte file header plus the 40-byte info header plus the text, so the
    // pixels start after the text and viewers skip it. With 1000 bytes of text the offset is 1054.
    const DWORD offset = 14 + 40 + DWORD(textSize);
    std::vector<BYTE> file;
    file.reserve(offset + pixels);
    file.push_back('B');
    file.push_back('M');
    // File size, then two reserved zero words, then the offset of the pixels.
    PutU32(file, offset + pixels);
    PutU16(file, 0);
    PutU16(file, 0);
    PutU32(file, offset);
    // Info header: its size, the width, a positive height for bottom-up rows, one plane, 24 bits a
    // pixel and no compression.
    PutU32(file, 40);
    PutU32(file, std::uint32_t(w));
    PutU32(file, std::uint32_t(h));
    PutU16(file, 1);
    PutU16(file, 24);
    PutU32(file, 0);
    // Pixel data size, then the horizontal and vertical pixels-per-metre fields, then zero used
    // and important colours.
    PutU32(file, pixels);
    PutU32(file, 12000);
    PutU32(file, 12000);
    PutU32(file, 0);
    PutU32(file, 0);
    file.insert(file.end(), text.GetBuffer(), text.GetBuffer() + textSize);
    // The picture's rows as a bitmap keeps them: bottom row first.
    for (int y = h - 1; y >= 0; --y) {
        const BYTE* row = image.GetPointer(0, y);
        // A row that cannot be read abandons the export before anything is written.
        if (row == nullptr) return 0;
        file.insert(file.end(), row, row + rowBytes);
    }
    return ReplaceWithBytes(path, file) ? 1 : 0;
}

// A raster file in the format, depth and resolution the user picks; the file takes the
// extension of the format chosen.
int WriteRasterFile(CSign& sheet, LPCSTR path, const CString& ext, const floatBBox& frame) {
    CBitmapSaveOptionsDlg dialog(AfxGetMainWnd());
    dialog.extension = ext;
    dialog.extension.MakeLower();
    dialog.width = frame.right - frame.left;
    dialog.height = frame.top - frame.bottom;
    dialog.resolution = "75";
    dialog.bitsPerPixel = 24;
    if (dialog.DoModal() != IDOK) return 1;
    CWaitCursor wait;
    CString target(path);
    const int dot = target.ReverseFind('.');
    // ReverseFind gives -1 without a dot, so the target becomes only the new extension. "out.png"
    // with "tif" picked becomes "out.tif".
    target = target.Left(dot + 1) + dialog.extension;
    const floatTMatrix m = PixelMatrix(frame, dialog.pixelWidth, dialog.pixelHeight);
    CDib image;
    if (!RenderDesign(sheet, m, dialog.pixelWidth, dialog.pixelHeight, image)) return 0;
    KOVABITMAP bitmap;
    // The bitmap is initialised before conversion, so KovaFreeBitmap below always has a valid
    // structure to free.
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (ConvertDibToToolkitBitmap(&image, &bitmap) != 0) return 0;
    const int dpi = std::atoi(dialog.resolution);
    // A resolution that is zero, negative or not a number falls back to 75 dpi.
    bitmap.xResolution = bitmap.yResolution = dpi > 0 ? dpi : 75;
    HGLOBAL encoded = nullptr;
    DWORD size = 0;
    const int saved = KovaSaveMemory(&encoded, &bitmap, dialog.formatCode, dialog.bitsPerPixel,
                                     dialog.quality, &size);
    KovaFreeBitmap(&bitmap);
    // The encoded memory is freed on every failure path as well as after writing.
    if (saved != IMG_SUCCESS || encoded == nullptr) {
        if (encoded != nullptr) ::GlobalFree(encoded);
        return 0;
    }
    const auto* bytes = static_cast<const char*>(::GlobalLock(encoded));
    const BOOL written = bytes != nullptr && ::SdReplaceFileContent(target, bytes, size);
    ::GlobalUnlock(encoded);
    ::GlobalFree(encoded);
    return written ? 1 : 0;
}

} // namespace

int ExportForeignFile(CSignDoc& doc, LPCSTR path) {
    if (path == nullptr) return 0;
    CSign& sheet = doc.m_sheet;
    // An empty sheet exports nothing and returns 0.
    if (sheet.GetSize() == 0) return 0;
    sheet.CountLayerObjects();
    sheet.RefreshBounds(1);
    // A non-zero UpdateSelection means only selected objects are exported, and the frame becomes
    // the selection's box.
    const bool selectedOnly = sheet.UpdateSelection() != 0;
    const floatBBox frame = selectedOnly ? sheet.m_bbSelection : sheet.m_bbExtent;
    const CString ext = ExportExtension(path);
    CWaitCursor wait;
    OutMemStream out(1 << 16);
    if (ext == "WPF") {
        out << Format("%g");
        ColorWPFWriter writer(out, 0.0f);
        sheet.WriteColorPaths(writer, floatTMatrix(), selectedOnly ? 1 : 0, 2);
    } else if (ext == "BEZ") {
        WriteBezierRecords(sheet, out, selectedOnly);
    } else if (ext == "AI" || ext == "EPS") {
        AIWriter writer(out, 1.0f);
        writer.WriteHeader(frame);
        sheet.WriteIllustrator(writer, selectedOnly ? 1 : 0);
        writer.WriteEndSequence();
    } else if (ext == "WMF") {
        // These four writers write the file themselves and return at once. Only WPF, BEZ and
        // AI/EPS reach ReplaceWith at the end.
        return WriteWindowsMetafile(sheet, path, frame, selectedOnly);
    } else if (ext == "EMF") {
        return WriteEnhancedMetafile(sheet, path, frame, selectedOnly);
    } else if (ext == "ASO") {
        return WriteProjectBitmap(sheet, path, frame, selectedOnly);
    } else if (IsRasterExtension(ext)) {
        return WriteRasterFile(sheet, path, ext, frame);
    } else {
        // An unknown extension is reported with the import's unreadable-file text and returns 0.
        CString text;
        AfxFormatString1(text, IDS_IMPORT_UNREADABLE, path);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return 0;
    }
    return ReplaceWith(path, out) ? 1 : 0;
}
