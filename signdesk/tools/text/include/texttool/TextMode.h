#pragma once
// The text tool: a double click starts a text on paper or on a path; a click picks a text
// or a text frame for editing; keys type, select, break lines and delete; the options bar
// carries the current attributes; a band draws a text frame. The text under edit is found
// by the serial number the document keeps, so undo or another tool ending it ends editing.
// Every change is one named undo step.

#include <functional>
#include <memory>
#include <string>

#include <mfc/CControls.h>
#include <mfc/CString.h>
#include <pathkit/Path.h>
#include <support/CBmpComboBox.h>
#include <support/CCommitSpinCtrl.h>
#include <support/CFilterEdit.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>
#include <toolkit/ToolMode.h>

class CCharacter;
class CFontDisplay;
class CSignDoc;
class CSignObj;
class CTextLine;
class CTextObj;
class CTextFrame;

class TextMode : public ToolMode {
    DECLARE_DYNCREATE(TextMode)
public:
    TextMode();
    ~TextMode() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // A letter the code page lacks: left out, and the status bar says so.
    BOOL OnUniChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnTrackRect(UINT flags, const CRect* rect) override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void SetView(COleSheetView* sheetView, BOOL fresh) override;

    // ---- the object under edit
    // The text (or, with allowFrame, the text frame) whose serial the document keeps.
    CSignObj* GetEditedText(BOOL allowFrame);
    CTextObj* EditedText();
    CTextLine* GetCurrentLine();
    // Makes obj (a text or a frame) the object under edit and the only selection.
    void EditObject(CSignObj* obj);

    // The current values from the caret's place; the bar refreshed.
    void SyncFromCaret();
    // The codes in reading order (a double-byte code as its two bytes).
    CString GetText(int maxChars, BOOL selectionOnly, BOOL withLineEnds);

    // ---- edits of the text under edit
    void InsertChar(CTextLine* line, CCharacter* ch, int pos);
    void DeleteChar(CTextLine* line, int pos);
    void InsertLine(CTextObj* text, int index);
    void RemoveLine(CTextObj* text, int index);
    void JoinLines(CTextObj* text, int index);
    // false, and nothing deleted, where the lines after the selection would pass the float
    // range following the line it starts in.
    bool DeleteSelection(CTextObj* text);
    void RelayoutLine(CTextLine* line, int fromPos, BOOL redraw);
    void PlaceChar(CTextLine* line, int i, BOOL redraw);
    void ScrollCaretIntoView();
    // One code typed at the caret (Backspace, Tab, Enter and Ctrl+Y act as keys).
    void TypeChar(unsigned code);
    // The selection as CF_TEXT; the clipboard's text typed at the caret (another program's
    // in the letters the code page holds, those it lacks left out).
    void CopyToClipboard();
    void PasteFromClipboard();
    // Types the bytes of ANSI text: a lead byte with its trail byte as one code; line feeds
    // and control codes other than Tab and CR dropped.
    void TypeAnsiText(const char* bytes, size_t length);

    // ---- the current attributes and the options bar
    void BuildToolBar();
    void DestroyToolBar();
    // apply 0: the bar from the current values (from the selection when there is one);
    // apply 1: field controlId (0 all) into the current values and onto the selection.
    void UpdateToolBar(int apply, UINT controlId);
    // The default style := the current one; a beep and "Set as default".
    void SetAsDefault();
    // Copies the current value of field k onto every selected character; the first line to
    // lay out again for fields 2 and 9 (-1 none).
    int ApplyAttributeField(int k);
    // A font chosen with no characters selected: the current font goes to every character of
    // the caret's line as well.
    void ApplyFontToCaretLine();
    // The current values reset from the defaults.
    void ResetCurrentValues();
    // What new characters are made with: the program's settings in the current style and font.
    LetteringSettings CurrentLettering() const;
    // A new line takes the current line attributes.
    void UseCurrentLineValues(CTextLine& line) const;

    // The handle at a world point: 0 the anchor handle, 1 the adjust handle, -1 none.
    int HitHandle(const floatPoint& p);

    static int IsCtrlKeyDown();
    static int IsShiftKeyDown();

    // ---- state
    // The current attributes: the style, word spacing and line attributes that new characters
    // and lines take, the bar shows and the caret follows.
    LetteringSettings current;
    UINT toolBarReady = 0;
    CFontCache fontCache;
    int currentFontIndex = -1;
    int selectionAnchor = 0;
    int handleHit = -1;
    UINT alignUniform = 1, slantUniform = 1, charAlignUniform = 1;
    floatPoint dragReference{0, 0};
    float adjustLength = 0;
    float handleValue = 0;
    Path anchorHandle, adjustHandle;
    UINT bandActive = 0;
    UINT feedbackEnabled = 1;
    // Where the object under edit stood on the sheet when last found: looked at first.
    int editedIndex = -1;
    // The text's font index of the first character that typing, pasting or a face change
    // left drawn as its font's missing-glyph box; -1 none.
    int boxedFont = -1;
    // Letters the code page lacks left out of the lettering since the last click or paste,
    // each once.
    std::u32string leftOut;

    // The bar's controls.
    CBmpComboBox fontList;
    CFilterEdit fields[7]; // 1512..1518
    CString shownText[7];  // what each field showed last
    CStatic labels[6];
    CCommitSpinCtrl spins[5];
    // Beside the font list while it is open: the text in the highlighted font.
    std::unique_ptr<CFontDisplay> fontPreview;

    // Caret and handles (the tool's feedback), and the selection, XOR-drawn.
    void ShowCaret();
    void HideCaret();
    void ShowSelection();
    void HideSelection();

protected:
    CSignObj* EditedTextOnly();
    float PickTolerance() const;
    float SnapTolerance() const;
    void Invalidate(const floatBBox* box);
    void InvalidateLinesFrom(CTextObj* text, int from);
    void Record(const char* name);
    void RecordChange(const char* name);
    void Status(const char* text);
    // After typing, pasting or a face change that left boxes (boxedFont): the status bar
    // names the letters the face lacks and an installed face that has them.
    void TellMissingLetters();
    // The status bar names the letters left out (leftOut) and the locale that has them.
    void TellLeftOutLetters();
    // What the tool waits for now: typing while a text or frame is under edit, else how a
    // text begins.
    void ShowStatePrompt();
    CFilterEdit* Field(UINT id);
    int LocateCaret(int x, int y, CTextObj* text);
    // The caret at the place of the text nearest to the client point (its stroke nearest);
    // 0 for a text without lines.
    int LocateNearestCaret(int x, int y, CTextObj* text);
    // The topmost unlocked text on a visible layer with a line whose glyphs' box holds the
    // world point (within the pick tolerance), or whose characters' cells do (from the
    // descender to the ascender, within a few pixels more).
    CTextObj* LetteringAt(floatPoint p);
    void DrawXorFeedback(CDC* dc, const floatTMatrix& m) override;
    void DrawSelection(CDC* dc, const floatTMatrix& m);
    XorFeedback selectionFeedback{*this,
                                  [this](CDC* dc, const floatTMatrix& m) { DrawSelection(dc, m); }};
    void PickText(int x, int y);
    void CreateText(floatPoint p);
    void DragHandle(floatPoint p);
    void EndHandleDrag();
    void SetAdjustLengthFromLine(CTextLine* line);
    void FitLine(CTextObj* text, CTextLine* line, int mode, float length, int lineIndex);
    void OnFieldCommitted(UINT id);
    void OnFontNotify(int code);
    void OpenFontPreview();
    void CloseFontPreview();
    // The selected characters in reading order with their line index.
    void ForEachSelected(CTextObj* text,
                         const std::function<void(int, CTextLine*, CCharacter*)>& f);

    // ---- commands
    void OnSlant();
    void OnUpdateSlant(CCmdUI* pCmdUI);
    void OnAlign(UINT id);
    void OnUpdateAlign(CCmdUI* pCmdUI);
    void OnColor();
    void OnOutlineWidth();
    void OnEditUndo();
    void OnEditRedo();
    void OnKerningFlag(UINT id);
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnEditCopy();
    void OnEditCut();
    void OnUpdateWithSelection(CCmdUI* pCmdUI);
    void OnDeleteText();
    void OnSelectAll();
    void OnUpdateWithText(CCmdUI* pCmdUI);
    void OnDeselect();
    void OnFitToArc();
    void OnSpacingMode();
    void OnUpdateSpacingMode(CCmdUI* pCmdUI);
    void OnRightToLeft();
    void OnProperties();
    void OnSplitToLines();
    void OnSplitToChars();
    void OnAdjustAll();
    void OnReverseBaseline();
    void OnCharAlign(UINT id);
    void OnShiftTable();
    void OnKerningEditor();
    void OnUpdateOneLine(CCmdUI* pCmdUI);
    void OnUpdateAdjustAll(CCmdUI* pCmdUI);
    void OnUpdateProperties(CCmdUI* pCmdUI);
    void OnUpdateRightToLeft(CCmdUI* pCmdUI);
    void OnUpdateCharAlign(CCmdUI* pCmdUI);
    void OnUpdateFlag(CCmdUI* pCmdUI);
    void OnSwallowed() {}
    DECLARE_MESSAGE_MAP()
};
