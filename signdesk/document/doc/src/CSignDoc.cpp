/*
 * Holds a sign design: the main and auxiliary object sheets, guide lines, the font-editing block,
 * page size and output and plot layouts, with undo from its UndoList base. Opening reads the file
 * into a separate document first, through a handed-over stream for .wmp files, and moves the
 * result in only on success. Commands, imports and opens run in a SerialScope on the document's
 * counter. Edits refresh layer counts, bounds and selection, then repaint the touched boxes, or
 * every view when the overall extent changes. GetUndoStateHash and SerializeDocState cover the
 * state outside the objects.
 */
#include "doc/CSignDoc.h"

#include <cmath>
#include <cstring>

#include <cstdio>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CCmdUI.h>
#include <mfc/CFile.h>
#include <mfc/CFileException.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkIds.h>
#include <mfc/FrameworkStrings.h>
#include <mfc/FullPathName.h>
#include <model/CClippedObj.h>
#include <model/CObjIterator.h>
#include <model/CObjTreeIterator.h>
#include <model/CUndoStep.h>
#include <model/HashBytes.h>
#include <sheet/SheetSettings.h>
#include <support/CPathLibraryException.h>
#include <support/DefaultPrinterPage.h>
#include <support/ProfileSettings.h>
#include <support/RefuseControlCharacters.h>
#include <unordered_set>
#include <vector>

#include "doc/AutoSaveCopies.h"
#include "doc/ISignDocFrame.h"
#include "doc/SignDocSettings.h"
#include "doc/WmpContents.h"

IMPLEMENT_DYNCREATE(CSignDoc, COleSheetDoc)

const DocumentServices CSignDoc::noServices{};

BEGIN_MESSAGE_MAP(CSignDoc, COleSheetDoc)
ON_COMMAND_RANGE(SignDocIds::DetailNormal, SignDocIds::DetailNormal, OnDetail)
ON_UPDATE_COMMAND_UI(SignDocIds::DetailNormal, OnUpdateDetail)
ON_COMMAND_RANGE(SignDocIds::DetailOutline, SignDocIds::DetailOutline, OnDetail)
ON_UPDATE_COMMAND_UI(SignDocIds::DetailOutline, OnUpdateDetail)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND_RANGE(SignDocIds::DetailFill, SignDocIds::DetailFill, OnDetail)
ON_UPDATE_COMMAND_UI(SignDocIds::DetailFill, OnUpdateDetail)
ON_COMMAND_RANGE(SignDocIds::DetailFull, SignDocIds::DetailFull, OnDetail)
ON_UPDATE_COMMAND_UI(SignDocIds::DetailFull, OnUpdateDetail)
ON_COMMAND(SignDocIds::TakeCurveColor, OnTakeCurveColor)
ON_COMMAND(SignDocIds::TakeLineColor, OnTakeLineColor)
ON_COMMAND(SignDocIds::TakeTraceColor, OnTakeTraceColor)
ON_COMMAND(SignDocIds::TakeSelectionColor, OnTakeSelectionColor)
ON_COMMAND(SignDocIds::AutoSave, OnAutoSave)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(SignDocIds::SnapToObject, OnSnapToObject)
ON_UPDATE_COMMAND_UI(SignDocIds::SnapToObject, OnUpdateSnapToObject)
ON_COMMAND(SignDocIds::SnapToGuideLines, OnSnapToGuideLines)
ON_UPDATE_COMMAND_UI(SignDocIds::SnapToGuideLines, OnUpdateSnapToGuideLines)
ON_COMMAND(SignDocIds::SnapToCorners, OnSnapToCorners)
ON_UPDATE_COMMAND_UI(SignDocIds::SnapToCorners, OnUpdateSnapToCorners)
ON_COMMAND(SignDocIds::ScanAcquire, OnScanAcquire)
ON_COMMAND(SignDocIds::ScanSelectSource, OnScanSelectSource)
END_MESSAGE_MAP()

namespace {

// Keeps a float's bit pattern in a DWORD, so the layout arrays hold floats and integers side by
// side; 1.0f is stored as its raw bits, not as 1.
DWORD FloatBits(float f) {
    DWORD v;
    std::memcpy(&v, &f, 4);
    return v;
}

// The folder of a file, whole (a relative path is taken from the current folder): the text of
// its full path before the last separator.
CString FolderOf(const CString& path) {
    const CString full = SdFullPathName(path);
    const char* s = full;
    const char* cut = nullptr;
    for (const char* p = s; *p; ++p)
        if (*p == '\\' || *p == '/') cut = p;
    // A path with no separator gives an empty folder; "C:\signs\logo.wtp" gives "C:\signs".
    return cut ? CString(s, int(cut - s)) : CString();
}

// Undo tells a design's objects apart by their serial numbers. An object made outside its
// document's scope (by a window of its own) drew from another counter and may repeat one:
// every object of its tree that does takes a new number from the document's counter, and a
// number one keeps is one the counter never draws later.
void TakeUnusedSerials(CSign& design, CSignObj* obj, SerialCounter& counter) {
    std::unordered_set<DWORD> used;
    CObjTreeIterator it(&design);
    for (it.First(); !it.IsDone(); it.Next())
        if (CSignObj* present = it.Current()) used.insert(present->m_nSerial);
    // The object is wrapped in a one-entry array so the tree iterator reaches it and everything
    // under it; RemoveAll at the end drops the pointer without deleting the object.
    CObArray incoming;
    incoming.Add(obj);
    SerialScope serials(counter);
    CObjTreeIterator in(&incoming);
    for (in.First(); !in.IsDone(); in.Next())
        if (CSignObj* added = in.Current()) {
            // The insert also claims the number, so two incoming objects never end up sharing one;
            // a clash draws again until the set accepts the number.
            while (!used.insert(added->m_nSerial).second)
                added->TakeNewSerial();
            counter.Keep(added->m_nSerial);
        }
    incoming.RemoveAll();
}

} // namespace

CString DocFileExtension(LPCSTR path) {
    if (path == nullptr) return CString();
    const char* dot = std::strrchr(path, '.');
    // A dot before the last separator belongs to a folder: "C:\a.b\sign" gives an empty extension,
    // and "logo.wtp" gives "WTP".
    if (dot == nullptr || std::strpbrk(dot, "/\\") != nullptr) return CString();
    CString ext(dot + 1);
    ext.MakeUpper();
    return ext;
}

CSignDoc::CSignDoc() {
    ResetOutputLayout();
    m_plotLayout[0] = 0;
    m_plotLayout[1] = 0;
    // Plot slots 2 and 3 start as 1.0f bit patterns, the others as plain integers.
    m_plotLayout[2] = FloatBits(1.0f);
    m_plotLayout[3] = FloatBits(1.0f);
    m_plotLayout[4] = 1;
    m_plotLayout[5] = 0;
    m_plotLayout[6] = 0;
    ApplyDefaultSheetSize();
    RefreshPrinterValues();
}

void CSignDoc::ApplyDefaultSheetSize() {
    // Without a stored default a design's page is 1000 x 600 mm.
    m_fDocWidth = std::isnan(Sheet().DocWidth) ? 1000.0f : Sheet().DocWidth;
    m_fDocHeight = std::isnan(Sheet().DocHeight) ? 600.0f : Sheet().DocHeight;
}

CSignDoc::~CSignDoc() {
    // A handed-over file that GetFile never took is freed here.
    delete m_pHandedFile;
    UndoList::Clear();
    m_sheet.DeleteAll();
    m_auxSheet.DeleteAll();
}

void CSignDoc::ResetOutputLayout() {
    // Slots 0, 1 and 4 hold float bit patterns (2.0, 2.0, 3.0); the rest hold integers.
    const DWORD values[10] = {
        FloatBits(2.0f), FloatBits(2.0f), 0, 0, FloatBits(3.0f), 1, 1, 0, 0, 0};
    std::memcpy(m_outputLayout, values, sizeof values);
}

void CSignDoc::RefreshPrinterValues() {
    float pw, ph, w, h, ox, oy;
    std::uint8_t orientation = 0;
    std::uint16_t paper = 0;
    GetDefaultPrinterPage(pw, ph, w, h, ox, oy, orientation, paper);
    // A zero orientation or paper from the printer query falls back to 1 and 9.
    m_nPrintOrientation = orientation ? orientation : 1;
    m_nPaperSize = paper ? paper : 9;
}

// ---- life cycle ----

void CSignDoc::DeleteContents() {
    // Resets to an empty design on the default page: undo is cleared, bounds and selection are
    // refreshed for the empty sheet, and views are told.
    COleSheetDoc::DeleteContents();
    m_sheet.DeleteAll();
    m_guideLines.Destroy();
    UndoList::Clear();
    ApplyDefaultSheetSize();
    m_sheet.CountLayerObjects();
    m_sheet.RefreshBounds(1);
    m_sheet.UpdateSelection();
    PostChangedToViews();
    ResetOutputLayout();
    m_strFontName.Empty();
    std::memset(m_glyphCodes, 0, sizeof m_glyphCodes);
    std::memset(m_glyphObjA, 0, sizeof m_glyphObjA);
    std::memset(m_glyphObjB, 0, sizeof m_glyphObjB);
    // The auto-save copy is deleted, with a failed delete ignored, and its name is forgotten and
    // cleared so this happens once; the lock is released even when there was no copy.
    if (!m_strAutoSavePath.IsEmpty()) {
        try {
            CFile::Remove(m_strAutoSavePath);
        } catch (CException* e) {
            e->Delete();
        }
        AutoSaveCopies::Forget(m_strAutoSavePath);
        m_strAutoSavePath.Empty();
    }
    m_autoSaveLock.Release();
}

BOOL CSignDoc::OnNewDocument() {
    // The empty design becomes the first recorded step, so undo has a state to return to.
    if (!COleSheetDoc::OnNewDocument()) return FALSE;
    m_bFontEditing = 0;
    RecordStep("New");
    return TRUE;
}

BOOL CSignDoc::OnOpenDocument(LPCSTR lpszPathName) {
    return OpenDesign(lpszPathName, TRUE);
}

BOOL CSignDoc::OpenCopy(LPCSTR lpszPathName) {
    return OpenDesign(lpszPathName, FALSE);
}

BOOL CSignDoc::OpenDesign(LPCSTR lpszPathName, BOOL moveFolder) {
    const CString ext = DocFileExtension(lpszPathName);
    // The file is read by a document of its own, with a palette of its own, and only a design
    // read whole replaces this one: a failed open leaves the design, its title, modified flag,
    // undo list and the palette as they were.
    CSignDoc read;
    read.UseSheetSettings(Sheet());
    read.UseDocSettings(DocSettings());
    // The stack document must not delete itself when the framework's open finishes with it.
    read.m_bAutoDelete = FALSE;
    // Errors met while reading are reported through this document; see ReportSaveLoadException.
    read.m_pReadFor = this;
    if (ext == "WMP") {
        // A compound file's "Contents" stream, or a plain file's bytes.
        try {
            // The reading document's GetFile gives this stream to the framework's open instead of
            // opening the path.
            read.m_pHandedFile = OpenWmpContents(lpszPathName);
        } catch (CException* e) {
            ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
            e->Delete();
            return FALSE;
        }
    }
    if (!read.OpenPlainFile(lpszPathName)) return FALSE;
    // The copies a compound file's objects become draw this document's numbers.
    SerialScope serials(m_serials);
    // Only now is the current design dropped, which also clears undo and removes any auto-save
    // copy.
    DeleteContents();
    m_strFilePath = lpszPathName;
    TakeDesignFrom(read, ext == "WMP");
    // The reading document kept its own palette, so the colors it read are copied into this one's.
    Palette().SetColors(read.Palette().GetColors());
    m_fDocWidth = read.m_fDocWidth;
    m_fDocHeight = read.m_fDocHeight;
    read.DeleteContents();

    // Objects left empty are removed before counts and bounds are taken.
    RemoveEmptyObjects(m_sheet);
    m_sheet.CountLayerObjects();
    m_sheet.RefreshBounds(1);
    m_sheet.UpdateSelection();
    PostChangedToViews();
    // The baseline of the design as opened stays: undo never goes behind it.
    RecordStep("Open");
    for (int i = 0; i < m_steps.GetSize(); ++i)
        delete GetStep(i);
    m_steps.RemoveAll();
    delete m_pRedoStep;
    m_pRedoStep = nullptr;
    SetModifiedFlag(FALSE);
    // Only a .wtp opened in place, not as a copy, moves the WMPPath setting to its folder.
    if (moveFolder && ext == "WTP") DocSettings().WMPPath = FolderOf(m_strFilePath);
    return TRUE;
}

void CSignDoc::TakeDesignFrom(CSignDoc& from, BOOL compound) {
    // Every item moves over, one at a time from the front, until the source has none left.
    while (CDocItem* item = from.GetItem(0)) {
        from.RemoveItem(item);
        AddItem(item);
    }
    if (compound) {
        // A compound file gives its objects, drawn fresh serial numbers, and two layout values.
        while (from.m_sheet.GetSize() > 0) {
            CSignObj* obj = from.m_sheet.GetObj(0);
            from.m_sheet.RemoveAt(0);
            // Each object is replaced by its duplicate and the original is deleted; an object
            // whose Duplicate returns null is dropped.
            if (CSignObj* copy = obj->Duplicate()) m_sheet.Add(copy);
            delete obj;
        }
        m_outputLayout[2] = from.m_outputLayout[2];
        m_outputLayout[3] = from.m_outputLayout[3];
        return;
    }
    // The objects keep the numbers they have, and the counter that gave and reserved them.
    m_serials = from.m_serials;
    // Objects already in the target are freed first; the source then forgets its pointers without
    // deleting them, so each object has one owner.
    auto moveObjects = [](CSign& source, CSign& target) {
        target.DeleteAll();
        for (int i = 0; i < source.GetSize(); ++i)
            target.Add(source.GetAt(i));
        source.RemoveAll();
    };
    moveObjects(from.m_sheet, m_sheet);
    moveObjects(from.m_auxSheet, m_auxSheet);
    m_idPairs.Destroy();
    for (const IDPair& p : from.m_idPairs)
        *m_idPairs.Append() = p;
    m_guideLines.Destroy();
    for (const GuideLine& g : from.m_guideLines)
        *m_guideLines.Append() = g;
    m_bHasAuxSheet = from.m_bHasAuxSheet;
    m_nReserved = from.m_nReserved;
    m_bFontEditing = from.m_bFontEditing;
    m_strFontName = from.m_strFontName;
    m_nFontEditValue = from.m_nFontEditValue;
    std::memcpy(m_glyphCodes, from.m_glyphCodes, sizeof m_glyphCodes);
    std::memcpy(m_glyphObjA, from.m_glyphObjA, sizeof m_glyphObjA);
    std::memcpy(m_glyphObjB, from.m_glyphObjB, sizeof m_glyphObjB);
    m_nCurrentTextSerial = from.m_nCurrentTextSerial;
    m_nPrintOrientation = from.m_nPrintOrientation;
    m_nPaperSize = from.m_nPaperSize;
    std::memcpy(m_outputLayout, from.m_outputLayout, sizeof m_outputLayout);
    m_bHasPlotLayout = from.m_bHasPlotLayout;
    std::memcpy(m_plotLayout, from.m_plotLayout, sizeof m_plotLayout);
}

void CSignDoc::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving,
                                       UINT nIDPDefault) {
    // A reading document forwards to the document it reads for, so messages come from the one the
    // user sees.
    if (m_pReadFor != nullptr) {
        m_pReadFor->ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
        return;
    }
    char reason[512] = "";
    // A path-library exception that supplies a message is shown with the file name and that
    // reason; anything else gets the framework's report.
    if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CPathLibraryException)) &&
        e->GetErrorMessage(reason, sizeof reason)) {
        CString format, text;
        format.LoadString(bSaving ? IDS_SAVE_FAILED_REASON : IDS_OPEN_FAILED_REASON);
        text.Format(format, lpszPathName != nullptr ? lpszPathName : "", reason);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    COleSheetDoc::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}

BOOL CSignDoc::OpenPlainFile(LPCSTR lpszPathName) {
    m_strFilePath = lpszPathName;
    return COleSheetDoc::OnOpenDocument(lpszPathName);
}

CFile* CSignDoc::GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // The handed file is given out once, with ownership passing to the caller; clearing the
    // pointer keeps the destructor from freeing it and makes a later call open the path as usual.
    if (CFile* handed = m_pHandedFile) {
        m_pHandedFile = nullptr;
        return handed;
    }
    return COleSheetDoc::GetFile(lpszFileName, nOpenFlags, pError);
}

BOOL CSignDoc::OnSaveDocument(LPCSTR lpszPathName) {
    // A path with control characters is refused before anything changes.
    if (RefuseControlCharacters(lpszPathName)) return FALSE;
    m_strFilePath = lpszPathName;
    // Saving a .wtp makes its folder the WMPPath setting.
    if (DocFileExtension(lpszPathName) == "WTP") DocSettings().WMPPath = FolderOf(m_strFilePath);
    return COleSheetDoc::OnSaveDocument(lpszPathName);
}

BOOL CSignDoc::SaveCopy(LPCSTR lpszPathName) {
    if (lpszPathName == nullptr || *lpszPathName == '\0') return FALSE;
    const CString filePath = m_strFilePath;
    // The layout written follows the copy's name.
    m_strFilePath = lpszPathName;
    const BOOL saved = COleSheetDoc::OnSaveDocument(lpszPathName);
    // The document's own path comes back whether or not the copy was written.
    m_strFilePath = filePath;
    return saved;
}

void CSignDoc::OnCloseDocument() {
    // The path and lock move into locals first, because nothing of this object may be touched once
    // the framework's close has run.
    const CString autoSave = m_strAutoSavePath;
    m_strAutoSavePath.Empty();
    // Let go only once the copy is gone: the framework's close deletes the document.
    const AutoSaveLock lock = std::move(m_autoSaveLock);
    COleSheetDoc::OnCloseDocument();
    if (!autoSave.IsEmpty()) {
        std::remove(autoSave);
        AutoSaveCopies::Forget(autoSave);
    }
}

// ---- extent and redraws ----

floatBBox& CSignDoc::GetExtent(floatBBox& out) {
    COleSheetDoc::GetExtent(out);
    // An empty sheet adds no box, so its stale bounds never widen the extent.
    if (m_sheet.GetSize() > 0) out += m_sheet.m_bbExtent;
    return out;
}

void CSignDoc::FullRedrawIfExtentChanged(const floatBBox& before) {
    floatBBox after;
    GetExtent(after);
    // Any differing byte of the extent triggers a repaint of every view with no hint.
    if (std::memcmp(&before, &after, sizeof before) != 0) UpdateAllViews(nullptr);
}

int CSignDoc::ImportFile(LPCSTR path) {
    SerialScope serials(m_serials);
    // Returns 0 with no importer or no path; imported objects draw this document's serials.
    return services->importer && path != nullptr ? services->importer(*this, path) : 0;
}

BOOL CSignDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Each command routed through the document runs with its counter current, so objects made by
    // handlers take its numbers.
    SerialScope serials(m_serials);
    return COleSheetDoc::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CSignDoc::ExportFile(LPCSTR path) {
    // A path with control characters exports nothing and returns 0.
    if (path != nullptr && RefuseControlCharacters(path)) return 0;
    return services->exporter && path != nullptr ? services->exporter(*this, path) : 0;
}

void CSignDoc::AddObject(CSignObj* obj, BOOL select, int index) {
    if (obj == nullptr) return;
    // An object made while another counter is current is renumbered against the whole sheet.
    if (&SerialCounter::Current() != &m_serials) TakeUnusedSerials(m_sheet, obj, m_serials);
    floatBBox before;
    GetExtent(before);
    if (select) {
        m_sheet.UnselectAll();
        obj->Select();
    }
    obj->RefreshBBox();
    InvalidateUndoBox(obj->GetBBox());
    // An index below zero or past the end appends: with 5 objects, -1 and 6 append, 5 inserts at
    // the end, and 2 inserts before the third.
    if (index < 0 || index > m_sheet.GetSize())
        m_sheet.Add(obj);
    else
        m_sheet.InsertAt(index, obj);
    m_sheet.CountLayerObjects();
    m_sheet.RefreshBounds(1);
    m_sheet.UpdateSelection();
    PostChangedToViews();
    floatBBox after;
    GetExtent(after);
    // A changed extent repaints everything; otherwise only the selected objects' boxes are
    // repainted.
    if (std::memcmp(&before, &after, sizeof before) != 0)
        UpdateAllViews(nullptr);
    else
        UpdateSelectedObjects();
}

void CSignDoc::DeleteSelection() {
    floatBBox before;
    GetExtent(before);
    // The selected boxes are repainted while the objects still exist to supply them.
    UpdateSelectedObjects();
    m_sheet.DeleteSelected();
    m_sheet.CountLayerObjects();
    m_sheet.UpdateSelection();
    m_sheet.RefreshBounds(1);
    FullRedrawIfExtentChanged(before);
    PostChangedToViews();
}

void CSignDoc::RecalcBounds() {
    floatBBox before;
    GetExtent(before);
    m_sheet.CountLayerObjects();
    m_sheet.RefreshBounds(1);
    m_sheet.UpdateSelection();
    PostChangedToViews();
    FullRedrawIfExtentChanged(before);
}

void CSignDoc::DistortSelection(NonLinearTrans* pTrans, int flag) {
    if (!flag || pTrans == nullptr) return;
    CWaitCursor wait;
    floatBBox before;
    GetExtent(before);
    m_sheet.UpdateSelection();
    // With nothing selected the call ends before any change or repaint.
    if (m_sheet.m_nSelected == 0) return;
    // The selection box is repainted before and after the distortion so both the old and new areas
    // are redrawn.
    InvalidateUndoBox(&m_sheet.m_bbSelection);
    m_sheet.DistortSelection(pTrans, flag, DocSettings().DistortionRasterStep);
    m_sheet.RefreshBounds(1);
    m_sheet.UpdateSelection();
    InvalidateUndoBox(&m_sheet.m_bbSelection);
    FullRedrawIfExtentChanged(before);
    PostChangedToViews();
}

// Repaints the box of each selected object and returns how many there were; objects without a box
// are skipped and not counted.
int CSignDoc::UpdateSelectedObjects() {
    int count = 0;
    for (int i = 0; i < m_sheet.GetSize(); ++i) {
        CSignObj* obj = m_sheet.GetObj(i);
        if (obj == nullptr || !obj->m_bSelected) continue;
        const floatBBox* box = obj->GetBBox();
        if (box == nullptr) continue;
        // An outline stroked along open lines reaches half its width out of the box.
        floatBBox painted = *box;
        if (obj->m_clrOutline != NO_COLOR && obj->m_fOutlineWidth > 0)
            painted.Inflate(obj->m_fOutlineWidth / 2);
        InvalidateUndoBox(&painted);
        ++count;
        // At detail 1 a clipped object's clip box is repainted too.
        if (DocSettings().Detail == 1)
            if (auto* clipped = dynamic_cast<CClippedObj*>(obj))
                InvalidateUndoBox(&clipped->m_bbClip);
    }
    return count;
}

void CSignDoc::RedrawLayer(signed char layer) {
    CObjIterator it(&m_sheet);
    // The loop ends when the iterator has no current object.
    for (it.First(); CSignObj* obj = it.Current(); it.Next())
        if (obj->GetLayer() == layer)
            if (const floatBBox* box = obj->GetBBox()) InvalidateUndoBox(box);
}

namespace {

// Undo or Redo; a step that cannot be applied left the design as it was, and the user is told.
template <class Apply>
void ApplyOrTell(Apply apply) {
    try {
        // The exception is deleted here, and the caller goes on to refresh bounds and views either
        // way.
        apply();
    } catch (CException* e) {
        e->Delete();
        CString text;
        text.LoadString(IDS_UNDO_STEP_UNREADABLE);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
}

} // namespace

void CSignDoc::Undo() {
    floatBBox before;
    GetExtent(before);
    ApplyOrTell([this] { UndoList::Undo(); });
    // Bounds are refreshed before the extent is compared, so the comparison sees the undone
    // design.
    m_sheet.RefreshBounds(1);
    FullRedrawIfExtentChanged(before);
    m_sheet.CountLayerObjects();
    m_sheet.UpdateSelection();
    PostChangedToViews();
}

void CSignDoc::Redo() {
    floatBBox before;
    GetExtent(before);
    ApplyOrTell([this] { UndoList::Redo(); });
    m_sheet.RefreshBounds(1);
    FullRedrawIfExtentChanged(before);
    m_sheet.CountLayerObjects();
    m_sheet.UpdateSelection();
    PostChangedToViews();
}

BOOL CSignDoc::RevertUnrecordedChanges() {
    floatBBox before;
    GetExtent(before);
    // If RevertToBaseline fails, nothing is refreshed and FALSE is returned.
    if (!RevertToBaseline()) return FALSE;
    m_sheet.RefreshBounds(1);
    FullRedrawIfExtentChanged(before);
    m_sheet.CountLayerObjects();
    m_sheet.UpdateSelection();
    PostChangedToViews();
    return TRUE;
}

// ---- undo's side ----

DWORD CSignDoc::GetUndoStateHash() {
    // Covers the state outside the objects, the same fields SerializeDocState writes; the
    // guide-line count is hashed before the lines' raw bytes.
    DWORD h = 0;
    HashBytes(&m_bFontEditing, sizeof m_bFontEditing, &h);
    HashBytes(&m_fDocWidth, sizeof m_fDocWidth, &h);
    HashBytes(&m_fDocHeight, sizeof m_fDocHeight, &h);
    HashBytes(&m_nFontEditValue, sizeof m_nFontEditValue, &h);
    HashBytes(m_glyphCodes, sizeof m_glyphCodes, &h);
    HashBytes(m_glyphObjA, sizeof m_glyphObjA, &h);
    HashBytes(m_glyphObjB, sizeof m_glyphObjB, &h);
    HashBytes(&m_nCurrentTextSerial, sizeof m_nCurrentTextSerial, &h);
    const DWORD count = m_guideLines.Filled();
    HashBytes(&count, sizeof count, &h);
    if (count) HashBytes(m_guideLines.first(), count * sizeof(GuideLine), &h);
    return h;
}

void CSignDoc::InvalidateUndoBox(const floatBBox* pBox) {
    // No box means every view repaints in full.
    if (pBox == nullptr) {
        UpdateAllViews(nullptr);
        return;
    }
    // The box is copied so the hint points at a value that lives through the UpdateAllViews call.
    floatBBox box = *pBox;
    UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(&box));
}

void CSignDoc::SerializeDocState(CArchive& ar) {
    // The font-editing switch and the page size it brings, then the font-editing block and
    // the guide lines.
    if (ar.IsStoring()) {
        // The load branch reads these in exactly this order, so any change here must be made to
        // both.
        ar << m_bFontEditing << m_fDocWidth << m_fDocHeight;
        ar << m_nFontEditValue;
        for (WORD code : m_glyphCodes)
            ar << code;
        for (DWORD s : m_glyphObjA)
            ar << s;
        for (DWORD s : m_glyphObjB)
            ar << s;
        ar << m_nCurrentTextSerial;
        SerializeGuideLines(ar);
        return;
    }
    float width = 0, height = 0;
    ar >> m_bFontEditing >> width >> height;
    // A page size that differs from the current one repaints every view.
    if (width != m_fDocWidth || height != m_fDocHeight) {
        m_fDocWidth = width;
        m_fDocHeight = height;
        InvalidateUndoBox(nullptr);
    }
    ar >> m_nFontEditValue;
    for (WORD& code : m_glyphCodes)
        ar >> code;
    for (DWORD& s : m_glyphObjA)
        ar >> s;
    for (DWORD& s : m_glyphObjB)
        ar >> s;
    ar >> m_nCurrentTextSerial;
    DWORD count = 0;
    ar >> count;
    // More than 0xFFFE guide lines fails the load with an archive exception.
    if (count > 0xFFFE)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    // Each line needs 16 bytes, so 3 lines require 48 before any is read.
    ar.RequireBytes(std::uint64_t(count) * 16);
    // With the same count the lines are updated in place, and views repaint only if one differs;
    // any other count rebuilds the list and always repaints.
    if (count == m_guideLines.Filled()) {
        bool differs = false;
        for (DWORD i = 0; i < count; ++i) {
            GuideLine g;
            ar >> g.x >> g.y >> g.angle;
            GuideLine& old = m_guideLines[i];
            if (std::memcmp(&old, &g, sizeof g) != 0) {
                old = g;
                differs = true;
            }
        }
        if (differs) InvalidateUndoBox(nullptr);
        return;
    }
    m_guideLines.Destroy();
    for (DWORD i = 0; i < count; ++i) {
        GuideLine g;
        ar >> g.x >> g.y >> g.angle;
        *m_guideLines.Append() = g;
    }
    InvalidateUndoBox(nullptr);
}
