/*
 * Moves a sheet's selection to and from the clipboard. Copy empties the clipboard and always
 * offers the selected objects in the program's own serialized format. As the document settings
 * enable them, it also offers WPF text, a Windows metafile, an enhanced metafile and a DIB sized
 * from the selection box and DPI. Paste takes a named format, or picks the first available in the
 * order own, WPF, enhanced metafile, metafile, DIB, bitmap, with pictures only when a converter is
 * given. It then appends the new objects selected, refreshes the sheet and views, and records a
 * Paste step. Own-format data is read into a separate list first, so a damaged block leaves the
 * design untouched.
 */
#include "doc/SignClipboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <mfc/CArchive.h>
#include <mfc/CClientDC.h>
#include <mfc/CException.h>
#include <mfc/CFile.h>
#include <mfc/CMemFile.h>
#include <mfc/CMetaFileDC.h>
#include <mfc/COleDataObject.h>
#include <mfc/COlePasteSpecialDialog.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/CWinThread.h>
#include <mfc/CWnd.h>
#include <pathkit/ColorWPFReader.h>
#include <pathkit/ColorWPFWriter.h>
#include <pathkit/InStrStream.h>
#include <pathkit/OutMemStream.h>
#include <rasterkit/CDibDC.h>
#include <rasterkit/DepthReduction.h>
#include <shared/SharedObjRef.h>
#include <win32/clipboard.h>
#include <win32/kernel.h>

#include "doc/CSignDoc.h"
#include "doc/DocResourceIds.h"
#include "doc/SignDocSettings.h"

namespace {

// Registered before any window exists.
const UINT nativeFormat = RegisterClipboardFormatA("Tarvel MERIDO data");
// Both formats are registered during static initialisation; a failed registration leaves 0, which
// the paste code tests for.
const UINT wpfFormat = RegisterClipboardFormatA("WPF");

// Largest bitmap side in pixels; CopyBitmapSize scales the bitmap down to fit it.
constexpr int MaxBitmapSide = 3000;

// Keeps the clipboard open for a scope.
struct OpenedClipboard {
    // open records whether OpenClipboard succeeded; callers test it before using the clipboard.
    explicit OpenedClipboard(HWND owner) : open(::OpenClipboard(owner)) {}
    ~OpenedClipboard() {
        // Only a clipboard this object opened is closed.
        if (open) ::CloseClipboard();
    }
    BOOL open;
};

HGLOBAL ToGlobal(const void* data, std::size_t size) {
    // Empty data still gets a one-byte block, so a valid handle comes back; the block is moveable
    // and shareable, as the clipboard expects.
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size ? size : 1);
    if (mem == nullptr) return nullptr;
    if (void* p = ::GlobalLock(mem)) {
        if (size) std::memcpy(p, data, size);
        ::GlobalUnlock(mem);
        return mem;
    }
    ::GlobalFree(mem);
    // A block that cannot be locked is freed and null is returned.
    return nullptr;
}

HGLOBAL NativeBlock(CSign& sheet) {
    CObArray selected;
    for (int i = 0; i < sheet.GetSize(); ++i)
        if (CSignObj* obj = sheet.GetObj(i); obj && obj->m_bSelected) selected.Add(obj);
    CMemFile file(4096);
    {
        // The archive is closed inside this scope, so its buffered bytes reach the memory file
        // before the scope ends.
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::store);
        selected.Serialize(ar);
        ar.Close();
    }
    // RemoveAll drops the pointers without deleting the objects.
    selected.RemoveAll();
    const auto size = std::size_t(file.GetLength());
    std::unique_ptr<BYTE[]> bytes(new BYTE[size ? size : 1]);
    file.SeekToBegin();
    if (size) file.Read(bytes.get(), UINT(size));
    return ToGlobal(bytes.get(), size);
}

HGLOBAL WpfBlock(CSign& sheet) {
    OutMemStream out(4096);
    out << Format("%g");
    ColorWPFWriter writer(out, 0.0f);
    sheet.WriteColorPaths(writer, floatTMatrix(), 1, 2);
    // A closing NUL ends the text.
    out.Put('\0');
    return out.Detach();
}

HGLOBAL BitmapBlock(CSign& sheet, const SignDocSettings& settings) {
    const floatBBox& box = sheet.m_bbSelection;
    int w = 0, h = 0;
    CopyBitmapSize(box, settings.DPI, w, h);
    CDibDC dc(w, h);
    if (!dc.IsValid()) return nullptr;
    // Each axis is scaled on its own so the box fills the w by h bitmap; the 1e-6 floor avoids
    // dividing by zero for a flat box.
    const double sx = w / std::max(1e-6, double(box.right) - box.left);
    const double sy = h / std::max(1e-6, double(box.top) - box.bottom);
    // (left, top) maps to pixel (0, 0), with y growing downwards.
    const floatTMatrix m(float(sx), 0, 0, float(-sy), float(-box.left * sx), float(box.top * sy));
    sheet.Draw(&dc, m, 1);
    const int bits = ClipboardBitmapDepth(settings.ColourDepth);
    // A 24-bit bitmap is converted as drawn; other depths go through colour reduction.
    if (bits == 24) return static_cast<HGLOBAL>(dc.m_DIB.ConvertToDIB());
    return static_cast<HGLOBAL>(ReduceColourDepth(dc.m_DIB, bits));
}

// The selection as a Windows metafile in a picture record, 100 units a millimetre up to the
// size cap.
HGLOBAL MetafilePictBlock(CSign& sheet) {
    const floatBBox& box = sheet.m_bbSelection;
    const float s = MetafileScaleFactor(&box);
    const double w = double(box.right) - box.left, h = double(box.top) - box.bottom;
    // Size in hundredths of a box unit after the cap: a 50 by 20 box is under the 320 limit, so a
    // factor of 1 gives 5000 by 2000.
    const LONG cx = LONG(std::lround(w * s * 100)), cy = LONG(std::lround(h * s * 100));
    CMetaFileDC dc;
    // Null creates a memory metafile.
    if (!dc.Create(nullptr)) return nullptr;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(int(cx), int(cy));
    dc.SetWindowOrg(0, 0);
    sheet.DrawGdiPaths(&dc, 1, 0, s);
    HMETAFILE wmf = dc.Close();
    if (wmf == nullptr) return nullptr;
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* pict = mem ? static_cast<METAFILEPICT*>(::GlobalLock(mem)) : nullptr;
    // On any failure both the record and the metafile are released.
    if (pict == nullptr) {
        if (mem) ::GlobalFree(mem);
        ::DeleteMetaFile(wmf);
        return nullptr;
    }
    *pict = METAFILEPICT{MM_ANISOTROPIC, cx, cy, wmf};
    ::GlobalUnlock(mem);
    // The record holds the metafile handle, so whoever takes the block takes both.
    return mem;
}

// The selection as an enhanced metafile, recorded against the main window's client area when
// there is one.
HENHMETAFILE EnhMetafileBlock(CSign& sheet) {
    std::unique_ptr<CClientDC> reference;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        reference = std::make_unique<CClientDC>(main);
    CMetaFileDC dc;
    float s = 1.0f;
    if (!CreateObjectsMetafile(&dc, reference.get(), nullptr, &sheet.m_bbSelection, &s))
        return nullptr;
    // s is the scale CreateObjectsMetafile chose, so the paths are drawn at the same reduction as
    // the frame.
    sheet.DrawGdiPaths(&dc, 1, 1, s);
    return dc.CloseEnhanced();
}

// Reads the own format's objects into an owning list, before the design is touched: false,
// after telling the user, when the block is damaged (nothing is left behind).
bool ReadNative(CSignDoc& doc, COleDataObject& data, CSign& read) {
    std::unique_ptr<CFile> file(data.GetFileData(CLIPFORMAT(SignClipboardFormats::Native())));
    // No own-format data counts as success with nothing read.
    if (!file) return true;
    try {
        CSharedObjTableScope scope;
        CArchive ar(file.get(), CArchive::load);
        // Loaded objects can reach the document through the archive.
        ar.m_pDocument = &doc;
        read.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        // The partial list is emptied, so nothing half-read survives the failure.
        read.DeleteAll();
        CString text;
        text.LoadString(IDS_PASTE_NATIVE_UNREADABLE);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Appends the objects read, selected.
int AppendNative(CSignDoc& doc, CSign& read) {
    int added = 0;
    for (int i = 0; i < read.GetSize(); ++i) {
        CSignObj* obj = read.GetObj(i);
        if (obj == nullptr) continue;
        // The slot is nulled before the sheet takes the object, so the list no longer holds it
        // when it is emptied.
        read.SetAt(i, nullptr);
        obj->Select();
        obj->RefreshBBox();
        // The object's box is invalidated before it joins the sheet.
        if (const floatBBox* box = obj->GetBBox()) doc.InvalidateUndoBox(box);
        doc.m_sheet.Add(obj);
        ++added;
    }
    read.RemoveAll();
    return added;
}

int PasteWpf(CSignDoc& doc) {
    // Opened without an owner and closed when this scope ends, after the data is read.
    OpenedClipboard clip(nullptr);
    if (!clip.open) return 0;
    HANDLE mem = ::GetClipboardData(SignClipboardFormats::Wpf());
    if (mem == nullptr) return 0;
    const SIZE_T size = ::GlobalSize(mem);
    const char* text = static_cast<const char*>(::GlobalLock(mem));
    if (text == nullptr) return 0;
    // The stream is bounded by the block's size rather than by the NUL.
    InStrStream in(text, long(size));
    ColorWPFReader reader(in, 0.0f);
    // The count before reading marks where the new objects start.
    const int before = doc.m_sheet.GetSize();
    ReadWPFObjects(reader, doc.m_sheet);
    ::GlobalUnlock(mem);
    for (int i = before; i < doc.m_sheet.GetSize(); ++i)
        doc.m_sheet.GetObj(i)->Select();
    // Objects added: 12 before and 15 after gives 3.
    return doc.m_sheet.GetSize() - before;
}

int PastePicture(CSignDoc& doc, UINT format, const PictureFromClipboard& picture) {
    // The callback turns the clipboard format into one object, or returns null when it cannot.
    CSignObj* obj = picture(format);
    if (obj == nullptr) return 0;
    obj->Select();
    obj->RefreshBBox();
    if (const floatBBox* box = obj->GetBBox()) doc.InvalidateUndoBox(box);
    doc.m_sheet.Add(obj);
    return 1;
}

} // namespace

UINT SignClipboardFormats::Native() {
    return nativeFormat;
}

UINT SignClipboardFormats::Wpf() {
    return wpfFormat;
}

int ClipboardBitmapDepth(int index) {
    static constexpr int Depths[4] = {1, 4, 8, 24};
    // Settings index 0 to 3 gives 1, 4, 8 or 24 bits and anything else gives 24: 2 gives 8, 7
    // gives 24.
    return index >= 0 && index < 4 ? Depths[index] : 24;
}

void CopyBitmapSize(const floatBBox& box, int dpi, int& width, int& height) {
    const double w = std::max(0.0, double(box.right) - box.left);
    const double h = std::max(0.0, double(box.top) - box.bottom);
    // Pixels per box unit from dots per inch, taking the unit as a millimetre; a DPI of zero or
    // less means 300.
    double p = (dpi > 0 ? dpi : 300) / 25.4;
    const double side = std::max(w, h);
    // A 100 by 50 box at 300 DPI gives 1181 by 591. A 400-wide box would exceed 3000, so the scale
    // drops to 7.5, giving 3000 by 375.
    if (side * p > MaxBitmapSide) p = MaxBitmapSide / side;
    // A side of zero length still gets one pixel.
    width = std::clamp(int(std::lround(w * p)), 1, MaxBitmapSide);
    height = std::clamp(int(std::lround(h * p)), 1, MaxBitmapSide);
}

BOOL CopySelection(CSignDoc& doc, HWND owner) {
    CWaitCursor wait;
    OpenedClipboard clip(owner);
    if (!clip.open) return FALSE;
    ::EmptyClipboard();
    // EmptyClipboard above made owner the clipboard owner for the formats set below.
    CSign& sheet = doc.m_sheet;
    const SignDocSettings& settings = doc.DocSettings();
    // The own format is always offered; on success the clipboard owns each handle set.
    if (HGLOBAL mem = NativeBlock(sheet)) ::SetClipboardData(SignClipboardFormats::Native(), mem);
    if (settings.EnableWPF)
        if (HGLOBAL mem = WpfBlock(sheet)) ::SetClipboardData(SignClipboardFormats::Wpf(), mem);
    if (settings.EnableWMF)
        if (HGLOBAL mem = MetafilePictBlock(sheet)) ::SetClipboardData(CF_METAFILEPICT, mem);
    if (settings.EnableEMF)
        if (HENHMETAFILE emf = EnhMetafileBlock(sheet)) ::SetClipboardData(CF_ENHMETAFILE, emf);
    if (settings.EnableDIB)
        if (HGLOBAL mem = BitmapBlock(sheet, settings)) ::SetClipboardData(CF_DIB, mem);
    // TRUE once the clipboard was opened, whichever formats could be made.
    return TRUE;
}

void CutSelection(CSignDoc& doc, HWND owner) {
    CopySelection(doc, owner);
    // The selection is then deleted, and one step named Cut is recorded.
    doc.DeleteSelection();
    doc.RecordStep("Cut");
}

BOOL CanPaste(bool pictures) {
    // Bitmap and metafile formats count only when pictures can be pasted.
    return ::IsClipboardFormatAvailable(SignClipboardFormats::Native()) ||
           ::IsClipboardFormatAvailable(SignClipboardFormats::Wpf()) ||
           (pictures &&
            (::IsClipboardFormatAvailable(CF_ENHMETAFILE) ||
             ::IsClipboardFormatAvailable(CF_METAFILEPICT) ||
             ::IsClipboardFormatAvailable(CF_DIB) || ::IsClipboardFormatAvailable(CF_BITMAP)));
}

BOOL PasteFormat(CSignDoc& doc, UINT format, const PictureFromClipboard& picture) {
    CWaitCursor wait;
    COleDataObject data;
    data.AttachClipboard();
    // Format 0 picks the first format available, own format first and a plain bitmap last.
    if (format == 0) {
        if (data.IsDataAvailable(CLIPFORMAT(SignClipboardFormats::Native())))
            format = SignClipboardFormats::Native();
        else if (data.IsDataAvailable(CLIPFORMAT(SignClipboardFormats::Wpf())))
            format = SignClipboardFormats::Wpf();
        else if (picture && data.IsDataAvailable(CF_ENHMETAFILE))
            format = CF_ENHMETAFILE;
        else if (picture && data.IsDataAvailable(CF_METAFILEPICT))
            format = CF_METAFILEPICT;
        else if (picture && data.IsDataAvailable(CF_DIB))
            format = CF_DIB;
        else if (picture && data.IsDataAvailable(CF_BITMAP))
            format = CF_BITMAP;
    }
    // The != 0 test keeps a failed registration, which is 0, from matching an unchosen format.
    const bool native = format == SignClipboardFormats::Native() && format != 0;
    CSign read;
    // The own data is read before the selection is cleared, so a damaged block returns with the
    // design unchanged.
    if (native && !ReadNative(doc, data, read)) return FALSE;
    doc.UpdateSelectedObjects();
    doc.m_sheet.UnselectAll();
    doc.m_sheet.m_nSelected = 0;
    floatBBox before;
    // The extents before and after are compared to decide whether all views need a full update.
    doc.GetExtent(before);
    int added = 0;
    if (native)
        added = AppendNative(doc, read);
    else if (format == SignClipboardFormats::Wpf() && format != 0)
        added = PasteWpf(doc);
    else if ((format == CF_DIB || format == CF_BITMAP || format == CF_ENHMETAFILE ||
              format == CF_METAFILEPICT) &&
             picture)
        added = PastePicture(doc, format, picture);
    doc.m_sheet.CountLayerObjects();
    doc.m_sheet.RefreshBounds(1);
    doc.m_sheet.UpdateSelection();
    floatBBox after;
    doc.GetExtent(after);
    // Compared byte for byte; any change in the extent updates every view.
    if (std::memcmp(&before, &after, sizeof before) != 0) doc.UpdateAllViews(nullptr);
    doc.PostChangedToViews();
    doc.UpdateSelectedObjects();
    // Only a paste that added objects records a step.
    if (added) doc.RecordStep("Paste");
    return added > 0;
}

BOOL PasteSpecial(CSignDoc& doc, CWnd* pParent, const PictureFromClipboard& picture) {
    COlePasteSpecialDialog dialog(PSF_SELECTPASTE, nullptr, pParent);
    dialog.AddFormat(SignClipboardFormats::Native(), TYMED_HGLOBAL, IDS_PASTE_NATIVE, FALSE, FALSE);
    dialog.AddFormat(SignClipboardFormats::Wpf(), TYMED_HGLOBAL, IDS_PASTE_WPF, FALSE, FALSE);
    dialog.AddStandardFormats(TRUE);
    dialog.AddFormat(CF_ENHMETAFILE, TYMED_ENHMF, IDS_PASTE_EMF, FALSE, FALSE);
    // Cancelling, or choosing no format, pastes nothing.
    if (dialog.DoModal() != IDOK || dialog.GetSelectedFormat() == 0) return FALSE;
    // A nonzero format skips PasteFormat's own choice.
    return PasteFormat(doc, dialog.GetSelectedFormat(), picture);
}
