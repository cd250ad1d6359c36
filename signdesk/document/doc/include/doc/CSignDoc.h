#pragma once
// The program's document: one open design. It owns the design's object list, the guide
// lines and the settings stored with the design, and keeps undo by difference through its
// second base. Every edit goes through its operations, which keep the list's counts and
// boxes current and redraw exactly what changed.

#include <mfc/CString.h>
#include <model/CSign.h>
#include <model/SerialCounter.h>
#include <model/UndoList.h>
#include <sheet/COleSheetDoc.h>

#include "doc/AutoSaveLock.h"
#include "doc/CPaletteColors.h"
#include "doc/DocResourceIds.h"
#include "doc/DocumentServices.h"
#include "doc/GuideLine.h"
#include "doc/SignDocSettings.h"

class ColorWPFWriter;
class NonLinearTrans;
class ISignDocFrame;

namespace SignDocIds {
// Posted by the main frame's autosave timer.
constexpr UINT AutoSave = 32931;
// Display detail levels 2, 0, 1, 3.
constexpr UINT DetailNormal = 32779;
constexpr UINT DetailOutline = 32774;
constexpr UINT DetailFill = 32885;
constexpr UINT DetailFull = 32891;
// Display colours taken from the palette.
constexpr UINT TakeCurveColor = 32913;
constexpr UINT TakeLineColor = 32912;
constexpr UINT TakeTraceColor = 32915;
constexpr UINT TakeSelectionColor = 32916;
// Snapping switches.
constexpr UINT SnapToObject = 33060;
constexpr UINT SnapToGuideLines = 33061;
constexpr UINT SnapToCorners = 33108;
// Scanning: one picture into the design; the scanner chosen.
constexpr UINT ScanAcquire = 32910;
constexpr UINT ScanSelectSource = 32911;
// Strings: the text path copy could not be written; the autosave status prompt; the status
// prompts while the scanner interface looks for scanners and scans.
constexpr UINT WriteCopyFailed = IDS_WRITE_COPY_FAILED;
constexpr UINT AutoSavingPrompt = IDS_AUTOSAVING;
constexpr UINT LookingForScannersPrompt = IDS_LOOKING_FOR_SCANNERS;
constexpr UINT ScanningPrompt = IDS_SCANNING;
} // namespace SignDocIds

class CSignDoc : public COleSheetDoc, public UndoList {
    DECLARE_DYNCREATE(CSignDoc)
public:
    CSignDoc();
    ~CSignDoc() override;

    // .wtp layout for every name but one ending in .wmp (any case), which gets the .wmp
    // field order in a plain archive.
    void Serialize(CArchive& ar) override;
    // The undo list's settings record.
    void SerializeDocState(CArchive& ar);

    void DeleteContents() override;
    // The stored default page of new designs, else 1000 x 600 mm.
    void ApplyDefaultSheetSize() override;
    BOOL OnNewDocument() override;
    // Opening and saving a .wtp moves the document folder (WMPPath) to the file's. A path
    // with a control character is not saved to (the user is told where it stands); the
    // design and its modified state stay as they were.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCSTR lpszPathName) override;
    // The same for an autosave copy: the document folder stays, and a saved copy leaves the
    // document's file path as it was.
    BOOL OpenCopy(LPCSTR lpszPathName);
    BOOL SaveCopy(LPCSTR lpszPathName);
    void OnCloseDocument() override;
    // A new name (Save As) takes the autosave copy along: from now on it is the copy of the
    // design under that name, and a run that ends without closing it offers it back so.
    void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    // A modified design asks whether to save it: Yes saves (a .wmp or unnamed design through
    // the Save As dialog), No drops the changes; FALSE when the user cancels the question or
    // the dialog, or the save fails; the document is then as it was.
    BOOL SaveModified() override;
    // A document read for another one reports its failures through that one. An error of the
    // path library names the file and what could not be done with it.
    void ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving,
                                 UINT nIDPDefault) override;
    // Opens a plain archive into this document (a temporary one of a .wmp open).
    BOOL OpenPlainFile(LPCSTR lpszPathName);
    // The file the next open reads instead of the named one, when one is handed over.
    CFile* GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) override;

    floatBBox& GetExtent(floatBBox& out) override;
    // Corners, outlines and guides (as switched on) before the grid; flags is the object
    // not to snap to (ExcludeSelection: the selection).
    BOOL SnapX(floatPoint* p, float tolerance, INT_PTR flags) override;
    BOOL SnapY(floatPoint* p, float tolerance, INT_PTR flags) override;
    BOOL SnapPoint(floatPoint* p, float tolerance, INT_PTR flags) override;
    // SnapPoint with the guide lines left out whatever SnapToGuideLines says (a guide line
    // being placed or dragged snaps to no guide).
    BOOL SnapPointPastGuides(floatPoint* p, float tolerance, INT_PTR flags);
    // Appends the guide, snaps its anchor (guides left out) with the active view's snap
    // distance, records the step; TRUE.
    BOOL AddGuideLine(const floatPoint* p, double angle) override;

    // Operations on the design.
    void AddObject(CSignObj* obj, BOOL select, int index);
    void DeleteSelection();
    void RecalcBounds();
    // With flag set: every selected object that can be bent goes through the transformation;
    // the old and the new selection area are redrawn (all views when the extent changed).
    void DistortSelection(NonLinearTrans* pTrans, int flag);
    int UpdateSelectedObjects();
    void RedrawLayer(signed char layer);
    void Undo() override;
    void Redo() override;
    // After a command or a tool stopped halfway on an error: what it changed and did not
    // record goes back, so that the design is as the newest undo step left it, and the views
    // are told. FALSE when nothing had changed.
    BOOL RevertUnrecordedChanges();

    // A foreign file (another design, text paths, pictures, files of the converters) made
    // into one selected object in one undo step "Import": 1, or 0 when nothing was added
    // (the reason shown). The readers are the services' importer; without one: 0.
    int ImportFile(LPCSTR path);
    // The design, or its selection, written in the format the path's extension names: 1, or
    // 0 when nothing was written. The services' exporter writes; without one: 0. A path with a
    // control character is refused (0), the user told where it stands.
    int ExportFile(LPCSTR path);

    // The readers, writers and scanned-picture maker of the program, handed by the template
    // that made the document (a scanned picture becomes an object of the content); a document
    // made on its own has none, and its scans add nothing.
    const DocumentServices& Services() const { return *services; }
    void UseServices(const DocumentServices& handed) { services = &handed; }

    // Commands.
    void OnFileSave();
    void OnFileSaveAs();
    void OnAutoSave();
    // A copy of a run that ended, opened into this design, goes on as its autosave copy under
    // the lock taken on it, noted as the copy of the design's path (or of an untitled design).
    void AdoptAutoSaveCopy(const CString& path, AutoSaveLock&& lock);
    // The page frame, then the design, as a text path file; FALSE after reporting a write
    // failure (string 203 and the path).
    BOOL WriteWpfCopy(LPCSTR path, int selectedOnly);
    void WriteDesignWpf(ColorWPFWriter& writer, const floatTMatrix& m, int selectedOnly);
    // The name Save As writes to; FALSE when the user cancels.
    virtual BOOL PromptSaveAsName(CString& path);

    // The undo list's side.
    CSign& GetUndoSign() override { return m_sheet; }
    void SerializeUndoSettings(CArchive& ar) override { SerializeDocState(ar); }
    DWORD GetUndoStateHash() override;
    void InvalidateUndoBox(const floatBBox* pBox) override;
    void SetUndoModified() override { SetModifiedFlag(); }
    CSignDoc* GetUndoDoc() override { return this; }

    // The serial numbers of this design's objects. The document's reading and writing, its
    // opening, imports and commands draw from them; so do its views' messages.
    SerialCounter& Serials() { return m_serials; }
    // Commands handled here make objects with the document's serial numbers.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The program's settings the document reads, handed by the template that made it; a
    // document made on its own (a file read for another, a test) has defaults of its own.
    SignDocSettings& DocSettings() const { return *docSettings; }
    void UseDocSettings(SignDocSettings& settings) { docSettings = &settings; }

    // The frame that receives the document's timer and status requests (may be null).
    static inline ISignDocFrame* Frame = nullptr;
    // The palette bar's colours, stored with every design: the program's one list, handed by
    // the template that made the document; a document made on its own (a file read for
    // another or for an import, a test) has a list of its own.
    CPaletteColors& Palette() const { return *palette; }
    void UsePalette(CPaletteColors& colors) { palette = &colors; }

    CString m_strFilePath;
    // The document this one is read for, which reports its failures.
    CSignDoc* m_pReadFor = nullptr;
    // The file the next GetFile hands over (a .wmp's contents); owned until then.
    CFile* m_pHandedFile = nullptr;
    DWORD m_nReserved = 0;
    CSign m_auxSheet;
    IDPairDynArr m_idPairs{10, 0xFFFE};
    DWORD m_bHasAuxSheet = 0;
    CSign m_sheet;
    DWORD m_bFontEditing = 0;
    CString m_strFontName;
    DWORD m_nFontEditValue = 0;
    WORD m_glyphCodes[10] = {};
    DWORD m_glyphObjA[10] = {};
    DWORD m_glyphObjB[10] = {};
    DWORD m_nCurrentTextSerial = 0;
    BYTE m_nPrintOrientation = 1;
    WORD m_nPaperSize = 9;
    DWORD m_outputLayout[10];
    DWORD m_bHasPlotLayout = 0;
    DWORD m_plotLayout[7];
    CString m_strAutoSavePath;
    GuideLineDynArr m_guideLines{10, 0xFFFE};

protected:
    SerialCounter m_serials;
    SignDocSettings ownDocSettings;
    SignDocSettings* docSettings = &ownDocSettings;
    CPaletteColors ownPalette;
    CPaletteColors* palette = &ownPalette;
    static const DocumentServices noServices;
    const DocumentServices* services = &noServices;
    // Held from the first autosave until the copy goes with the design (none where the data
    // folder takes no locks).
    AutoSaveLock m_autoSaveLock;

    void ResetOutputLayout();
    // The copy this design autosaves to from now on, with its lock; FALSE after saying why
    // none could be had.
    BOOL ClaimAutoSaveCopy();
    // Tells that the index could not note the design of the autosave copy.
    void TellAutoSaveNotRecorded();
    BOOL OpenDesign(LPCSTR lpszPathName, BOOL moveFolder);
    // Moves what a document read from a file holds into this emptied one; a compound file's
    // objects and layout values only.
    void TakeDesignFrom(CSignDoc& from, BOOL compound);
    void RefreshPrinterValues();
    void SerializeWtp(CArchive& ar);
    void SerializeWmp(CArchive& ar);
    void SerializeFontBlock(CArchive& ar);
    void SerializeGuideLines(CArchive& ar);
    void WritePreview(CArchive& ar, CSign& sheet, BOOL whiteFill);
    // Reads the version word and skips a preview block; returns the layout version.
    WORD ReadVersion(CArchive& ar);
    void FullRedrawIfExtentChanged(const floatBBox& before);
    // The own snaps on a copy of p; TRUE with q set when one took it.
    BOOL SnapToDesign(const floatPoint& p, floatPoint& q, float tolerance, INT_PTR flags,
                      BOOL guides = TRUE);

    void OnDetail(UINT nID);
    void OnUpdateDetail(CCmdUI* pCmdUI);
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    void OnTakeCurveColor();
    void OnTakeLineColor();
    void OnTakeTraceColor();
    void OnTakeSelectionColor();
    void OnSnapToObject();
    void OnUpdateSnapToObject(CCmdUI* pCmdUI);
    void OnSnapToGuideLines();
    void OnUpdateSnapToGuideLines(CCmdUI* pCmdUI);
    void OnSnapToCorners();
    void OnUpdateSnapToCorners(CCmdUI* pCmdUI);
    // 32910: one scan through the scanner interface, added as the one selected object in one
    // step "Import"; a scanner that is not there, a cancel or a failure adds and says nothing.
    void OnScanAcquire();
    // 32911: the scanner interface's chooser.
    void OnScanSelectSource();

    DECLARE_MESSAGE_MAP()
};

// The extension after the last '.', upper-cased; empty when there is none.
CString DocFileExtension(LPCSTR path);
