// The text tool's commands, its context menu and the text frame drawn as a band.
#include <algorithm>
#include <app/ToolOptions.h>
#include <cmath>
#include <memory>
#include <vector>

#include <app/AppSettings.h>
#include <app/CSignFrame.h>
#include <dialogs/CGeneralPage.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CMenu.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CWaitCursor.h>
#include <model/COwnedObArray.h>
#include <model/CSign.h>
#include <model/UnitCircle.h>
#include <pathkit/SubPath.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <support/CopyMenuItem.h>
#include <text/BaselineGeometry.h>
#include <text/CCharacter.h>
#include <text/CTextFrame.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/GeneralFont.h>
#include <text/KernPair.h>
#include <text/LetteringHost.h>
#include <text/LetteringSettings.h>
#include <text/TextResourceIds.h>
#include <toolkit/ObjectPages.h>
#include <win32/clipboard.h>
#include <win32/user.h>

#include "texttool/CBaselineShiftDlg.h"
#include "texttool/CKerningDlg.h"
#include "texttool/CTextFramePage.h"
#include "texttool/TextDialogs.h"
#include "texttool/TextMode.h"
#include "texttool/TextToolIds.h"

// Routes the text tool's menu and toolbar commands to handlers that change the edited text, the
// caret's line or, when no text is being edited, the stored defaults. Handlers that edit text
// bracket their work with HideFeedback and ShowFeedback, invalidate affected boxes before and
// after relayout, record the change under an undo label and call SyncFromCaret so the current
// style follows the caret. Update handlers derive enable and check states from EditedText,
// GetCurrentLine and the selection indices, and show MFC's mixed check state 2 when a selection's
// attribute is not uniform. The file also builds the right-click popup from two menu resources,
// turns a dragged band into a new text frame through a property page, and fits one line to a
// circular arc.
BEGIN_MESSAGE_MAP(TextMode, ToolMode)
ON_COMMAND(ID_TEXT_SLANT, OnSlant)
ON_UPDATE_COMMAND_UI(ID_TEXT_SLANT, OnUpdateSlant)
ON_COMMAND_RANGE(ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_RIGHT, OnAlign)
ON_UPDATE_COMMAND_UI_RANGE(ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_RIGHT, OnUpdateAlign)
ON_COMMAND(ID_TEXT_COLOR, OnColor)
ON_COMMAND(ID_TEXT_OUTLINE_WIDTH, OnOutlineWidth)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_COMMAND_RANGE(ID_TEXT_AUTO_KERNING, ID_TEXT_AUTO_KERNING, OnKerningFlag)
ON_COMMAND_RANGE(ID_TEXT_CUSTOM_KERNING, ID_TEXT_CUSTOM_KERNING, OnKerningFlag)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateWithSelection)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateWithSelection)
ON_COMMAND(ID_TEXT_DELETE, OnDeleteText)
ON_UPDATE_COMMAND_UI(ID_TEXT_DELETE, OnUpdateWithSelection)
ON_COMMAND(ID_TEXT_SELECT_ALL, OnSelectAll)
ON_UPDATE_COMMAND_UI(ID_TEXT_SELECT_ALL, OnUpdateWithText)
ON_COMMAND(ID_TEXT_DESELECT, OnDeselect)
ON_UPDATE_COMMAND_UI(ID_TEXT_DESELECT, OnUpdateWithSelection)
ON_COMMAND(ID_TEXT_FIT_TO_ARC, OnFitToArc)
ON_UPDATE_COMMAND_UI(ID_TEXT_FIT_TO_ARC, OnUpdateOneLine)
ON_COMMAND(ID_TEXT_SPACING_MODE, OnSpacingMode)
ON_UPDATE_COMMAND_UI(ID_TEXT_SPACING_MODE, OnUpdateSpacingMode)
ON_COMMAND(ID_TEXT_RIGHT_TO_LEFT, OnRightToLeft)
ON_UPDATE_COMMAND_UI(ID_TEXT_RIGHT_TO_LEFT, OnUpdateRightToLeft)
ON_COMMAND(ID_TEXT_PROPERTIES, OnProperties)
ON_UPDATE_COMMAND_UI(ID_TEXT_PROPERTIES, OnUpdateProperties)
ON_COMMAND(ID_TEXT_SPLIT_LINES, OnSplitToLines)
ON_UPDATE_COMMAND_UI(ID_TEXT_SPLIT_LINES, OnUpdateWithText)
ON_COMMAND(ID_TEXT_SPLIT_CHARS, OnSplitToChars)
ON_UPDATE_COMMAND_UI(ID_TEXT_SPLIT_CHARS, OnUpdateWithText)
ON_COMMAND(ID_TEXT_ADJUST_ALL, OnAdjustAll)
ON_UPDATE_COMMAND_UI(ID_TEXT_ADJUST_ALL, OnUpdateAdjustAll)
ON_COMMAND(ID_TEXT_REVERSE_BASELINE, OnReverseBaseline)
ON_UPDATE_COMMAND_UI(ID_TEXT_REVERSE_BASELINE, OnUpdateOneLine)
ON_COMMAND_RANGE(ID_TEXT_CHAR_ALIGN_0, ID_TEXT_CHAR_ALIGN_2, OnCharAlign)
ON_UPDATE_COMMAND_UI_RANGE(ID_TEXT_CHAR_ALIGN_0, ID_TEXT_CHAR_ALIGN_2, OnUpdateCharAlign)
ON_COMMAND_RANGE(ID_TEXT_AUTO_BL_SHIFT, ID_TEXT_AUTO_BL_SHIFT, OnKerningFlag)
ON_UPDATE_COMMAND_UI_RANGE(ID_TEXT_AUTO_KERNING, ID_TEXT_AUTO_KERNING, OnUpdateFlag)
ON_UPDATE_COMMAND_UI_RANGE(ID_TEXT_CUSTOM_KERNING, ID_TEXT_CUSTOM_KERNING, OnUpdateFlag)
ON_UPDATE_COMMAND_UI_RANGE(ID_TEXT_AUTO_BL_SHIFT, ID_TEXT_AUTO_BL_SHIFT, OnUpdateFlag)
ON_COMMAND(ID_TEXT_SHIFT_TABLE, OnShiftTable)
ON_COMMAND(ID_TEXT_KERNING_EDITOR, OnKerningEditor)
ON_COMMAND(ID_TEXT_SWALLOWED_1, OnSwallowed)
ON_COMMAND(ID_TEXT_SWALLOWED_2, OnSwallowed)
END_MESSAGE_MAP()

namespace {

// With no current line the three toggles address the AppSettings defaults, otherwise the line's
// own bytes. Any id other than the two kerning ids falls to the baseline-shift byte, so the result
// is never null and callers dereference it directly. OnKerningFlag flips through this pointer
// while OnUpdateFlag and the context menu read the same storage, so check marks always match what
// a toggle changes.
BYTE* FlagOf(UINT id, CTextLine* line, AppSettings& s) {
    if (line == nullptr) {
        return id == ID_TEXT_AUTO_KERNING     ? &s.DefAutoKerning
               : id == ID_TEXT_CUSTOM_KERNING ? &s.DefCustomKerning
                                              : &s.DefAutoBLShift;
    }
    return id == ID_TEXT_AUTO_KERNING     ? &line->m_bAutoKerning
           : id == ID_TEXT_CUSTOM_KERNING ? &line->m_bCustomKerning
                                          : &line->m_bAutoBLShift;
}

// Anchor and end are indices along the whole text, and a selection exists only when they differ; a
// null text counts as no selection, so callers can pass EditedText() straight in.
bool HasSelection(CTextObj* text) {
    return text != nullptr && text->m_nSelAnchor != text->m_nSelEnd;
}

} // namespace

// ---- slant and alignment

void TextMode::OnSlant() {
    CTextObj* text = EditedText();
    CharStyle& style = current.Style;
    // The style flips before any check, so with no edited text the new value becomes the Slant
    // default, and with text but an empty selection only current.Style keeps it.
    style.slant = style.slant ? 0 : 1;
    if (text == nullptr) {
        Settings().Slant = int(style.slant);
        return;
    }
    if (!HasSelection(text)) return;
    HideFeedback();
    // The attribute is applied across the selection, after which the selection is uniform, so
    // slantUniform is set and OnUpdateSlant shows a plain check instead of the mixed state.
    ApplyAttributeField(8);
    slantUniform = 1;
    RecordChange("Attribute change");
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnUpdateSlant(CCmdUI* pCmdUI) {
    CTextObj* text = EditedText();
    // State 2 is shown only while a selection exists whose characters do not share one slant;
    // otherwise the check follows the current style.
    if (HasSelection(text) && !slantUniform)
        pCmdUI->SetCheck(2);
    else
        pCmdUI->SetCheck(current.Style.slant ? 1 : 0);
}

void TextMode::OnAlign(UINT id) {
    // The index is the id's offset within the alignment range; the third id in the range, for
    // example, gives 2.
    current.Align = BYTE(id - ID_TEXT_ALIGN_LEFT);
    CTextObj* text = EditedText();
    if (text == nullptr) {
        Settings().DefAlign = current.Align;
        SetAsDefault();
        return;
    }
    HideFeedback();
    if (HasSelection(text)) {
        // ApplyAttributeField returns the first affected line, or a negative value when nothing
        // needs relayout; invalidating before and after LayoutText repaints both the old and the
        // new extent of every line from there on.
        const int from = ApplyAttributeField(9);
        if (from >= 0) {
            InvalidateLinesFrom(text, from);
            text->LayoutText(from, fontCache);
            InvalidateLinesFrom(text, from);
        }
    } else if (CTextLine* line = GetCurrentLine()) {
        if (line->m_nAlign != current.Align) {
            line->m_nAlign = current.Align;
            RelayoutLine(line, line->m_nAlign == 2 ? line->GetCount() - 1 : 0, TRUE);
        }
        SetAdjustLengthFromLine(line);
    }
    alignUniform = 1;
    RecordChange("Align change");
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnUpdateAlign(CCmdUI* pCmdUI) {
    CTextObj* text = EditedText();
    if (HasSelection(text) && !alignUniform)
        pCmdUI->SetCheck(2);
    else
        pCmdUI->SetCheck(current.Align == pCmdUI->m_nID - ID_TEXT_ALIGN_LEFT ? 1 : 0);
}

void TextMode::OnCharAlign(UINT id) {
    current.Style.charAlign = std::uint16_t(id - ID_TEXT_CHAR_ALIGN_0);
    CTextObj* text = EditedText();
    // Unlike OnAlign and OnSlant, no separate Settings field is written here; the default is taken
    // only through SetAsDefault.
    if (text == nullptr) {
        SetAsDefault();
        return;
    }
    if (!HasSelection(text)) return;
    HideFeedback();
    ApplyAttributeField(10);
    charAlignUniform = 1;
    RecordChange("Attribute change");
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnUpdateCharAlign(CCmdUI* pCmdUI) {
    // Character alignment is enabled only while slant is on, and an item is checked only when the
    // selection is uniform and its offset matches the current value.
    pCmdUI->Enable(current.Style.slant != 0);
    pCmdUI->SetCheck(charAlignUniform &&
                     current.Style.charAlign == pCmdUI->m_nID - ID_TEXT_CHAR_ALIGN_0);
}

// ---- colour and width

void TextMode::OnColor() {
    // GetEditedText(TRUE) may yield a CTextFrame or a CTextObj; a frame takes the colours as a
    // whole with no selection needed and returns before any undo record.
    CSignObj* edited = GetEditedText(TRUE);
    CSignDoc* doc = Doc();
    if (edited == nullptr || doc == nullptr) return;
    const AppSettings& s = Settings();
    CSignFrame* signFrame = view ? DYNAMIC_DOWNCAST(CSignFrame, view->GetParentFrame()) : nullptr;
    if (signFrame == nullptr) return;
    // Which colours change is read from the palette bar's two flags on the parent CSignFrame, so
    // one command serves fill, outline or both.
    const BOOL fill = signFrame->paletteBar.fillChanged;
    const BOOL outline = signFrame->paletteBar.outlineChanged;
    if (auto* frame = dynamic_cast<CTextFrame*>(edited)) {
        if (fill) frame->SetColor(s.GetDefaultFillColor());
        if (outline) frame->SetOutlineColor(s.GetDefaultOutlineColor());
        Invalidate(frame->GetBBox());
        return;
    }
    // This cast relies on every edited object that is not a CTextFrame being a CTextObj.
    auto* text = static_cast<CTextObj*>(edited);
    if (!HasSelection(text)) return;
    HideFeedback();
    ForEachSelected(text, [&](int, CTextLine*, CCharacter* ch) {
        // Blank characters are skipped, so spaces keep their colours and their boxes are not
        // repainted.
        if (ch->IsBlank()) return;
        if (fill) ch->SetColor(s.GetDefaultFillColor());
        if (outline) ch->SetOutlineColor(s.GetDefaultOutlineColor());
        Invalidate(ch->GetBBox());
    });
    RecordChange("Color change");
    ShowFeedback();
}

void TextMode::OnOutlineWidth() {
    CSignObj* edited = GetEditedText(TRUE);
    // The width is read before branching; with no edited object only SetAsDefault runs, and a
    // frame takes the width directly without an undo record.
    const float width = Settings().GetDefaultWidth();
    if (edited == nullptr) {
        SetAsDefault();
        return;
    }
    if (auto* frame = dynamic_cast<CTextFrame*>(edited)) {
        frame->m_fOutlineWidth = width;
        Invalidate(frame->GetBBox());
        return;
    }
    auto* text = static_cast<CTextObj*>(edited);
    if (!HasSelection(text)) return;
    HideFeedback();
    ForEachSelected(text, [&](int, CTextLine*, CCharacter* ch) {
        if (ch->IsBlank()) return;
        ch->m_fOutlineWidth = width;
        Invalidate(ch->GetBBox());
    });
    RecordChange("Width change");
    ShowFeedback();
}

// ---- undo

void TextMode::OnEditUndo() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    HideFeedback();
    // feedbackEnabled is 0 only while doc->Undo runs; SyncFromCaret follows so the current style
    // reflects the restored caret, and UpdateWindow flushes pending paint before feedback is drawn
    // again.
    feedbackEnabled = 0;
    doc->Undo();
    feedbackEnabled = 1;
    SyncFromCaret();
    if (view != nullptr && view->m_hWnd != nullptr) view->UpdateWindow();
    ShowFeedback();
}

void TextMode::OnEditRedo() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // Same order as OnEditUndo, with Redo in place of Undo.
    HideFeedback();
    feedbackEnabled = 0;
    doc->Redo();
    feedbackEnabled = 1;
    SyncFromCaret();
    if (view != nullptr && view->m_hWnd != nullptr) view->UpdateWindow();
    ShowFeedback();
}

// ---- kerning flags

void TextMode::OnKerningFlag(UINT id) {
    CTextObj* text = EditedText();
    CTextLine* line = GetCurrentLine();
    // The flag flips before the null checks, so with no current line the AppSettings default
    // toggles; ID_TEXT_AUTO_BL_SHIFT is routed here too and lands on the baseline-shift byte.
    BYTE* flag = FlagOf(id, line, Settings());
    *flag = *flag ? 0 : 1;
    // When either the text or the line is missing the toggled byte stays as it is and nothing is
    // laid out or recorded.
    if (text == nullptr || line == nullptr) return;
    HideFeedback();
    line->RefreshBBox();
    Invalidate(line->GetBBox());
    // The line is laid out once so every character has a place under the new flag, kerned pair by
    // pair, then laid out again so the new kerning takes effect; the box is invalidated before and
    // after to repaint both extents.
    line->Layout(text->m_fontNames, fontCache, nullptr);
    for (int i = 0; i < line->GetCount(); ++i)
        KernPair(line, i, text, fontCache);
    line->Layout(text->m_fontNames, fontCache, nullptr);
    line->RefreshBBox();
    Invalidate(line->GetBBox());
    text->RefreshBBox();
    SyncFromCaret();
    // The undo label follows the same three-way choice of id as FlagOf.
    RecordChange(id == ID_TEXT_AUTO_KERNING     ? "AutoKerning change"
                 : id == ID_TEXT_CUSTOM_KERNING ? "CustomKerning change"
                                                : "AutoBLShift change");
    ShowFeedback();
}

void TextMode::OnUpdateFlag(CCmdUI* pCmdUI) {
    // Reads the byte FlagOf picks, so the check shows the line's flag when a line exists and the
    // default otherwise.
    pCmdUI->SetCheck(*FlagOf(pCmdUI->m_nID, GetCurrentLine(), Settings()) ? 1 : 0);
}

// ---- clipboard and selection

void TextMode::OnEditPaste() {
    PasteFromClipboard();
}

void TextMode::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    // Paste is enabled only with edited text and with the clipboard holding ANSI or Unicode text.
    pCmdUI->Enable(EditedText() != nullptr && (::IsClipboardFormatAvailable(CF_TEXT) ||
                                               ::IsClipboardFormatAvailable(CF_UNICODETEXT)));
}

void TextMode::OnEditCopy() {
    if (HasSelection(EditedText())) CopyToClipboard();
}

void TextMode::OnEditCut() {
    CTextObj* text = EditedText();
    if (!HasSelection(text)) return;
    // Cut is a copy followed by OnDeleteText, which records the undo step under "Delete text".
    CopyToClipboard();
    OnDeleteText();
}

void TextMode::OnUpdateWithSelection(CCmdUI* pCmdUI) {
    pCmdUI->Enable(HasSelection(EditedText()));
}

void TextMode::OnUpdateWithText(CCmdUI* pCmdUI) {
    pCmdUI->Enable(EditedText() != nullptr);
}

void TextMode::OnUpdateOneLine(CCmdUI* pCmdUI) {
    CTextObj* text = EditedText();
    // Shared by Fit to Arc and Reverse Baseline, both of which need exactly one line.
    pCmdUI->Enable(text != nullptr && text->GetLineCount() == 1);
}

void TextMode::OnUpdateAdjustAll(CCmdUI* pCmdUI) {
    CTextObj* text = EditedText();
    // Adjust All is enabled only for texts with more than one line, since it fits every line to
    // the longest.
    pCmdUI->Enable(text != nullptr && text->GetLineCount() > 1);
}

void TextMode::OnUpdateProperties(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    pCmdUI->Enable(doc != nullptr && doc->m_sheet.UpdateSelection() != 0);
}

void TextMode::OnUpdateRightToLeft(CCmdUI* pCmdUI) {
    CTextObj* text = EditedText();
    // Shows the edited text's direction, or the DefReversedLine default when nothing is being
    // edited.
    pCmdUI->SetCheck(text != nullptr ? text->m_bRightToLeft != 0 : Settings().DefReversedLine != 0);
}

void TextMode::OnDeleteText() {
    CTextObj* text = EditedText();
    if (!HasSelection(text)) return;
    HideFeedback();
    {
        // The wait cursor lives only for the deletion; a failed DeleteSelection beeps, yet the
        // caret is still scrolled into view and the change recorded.
        CWaitCursor wait;
        if (!DeleteSelection(text)) MessageBeep(0);
    }
    ScrollCaretIntoView();
    RecordChange("Delete text");
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnSelectAll() {
    CTextObj* text = EditedText();
    if (text == nullptr || text->GetLineCount() == 0) return;
    HideFeedback();
    const bool rtl = text->m_bRightToLeft != 0;
    // The anchor goes to the reading start of the first line and the end to the reading end of the
    // last; in right-to-left text characters are stored reversed, so reading starts at position
    // count and ends at 0. Two left-to-right lines of 3 and 4 characters give caret (0,0) for the
    // anchor and (1,4) for the end, where the caret stays.
    text->m_nCaretLine = 0;
    text->m_nCaretPos = rtl ? text->GetLine(0)->GetCount() : 0;
    text->m_nSelAnchor = text->GetCaretTextIndex();
    text->m_nCaretLine = text->GetLineCount() - 1;
    text->m_nCaretPos = rtl ? 0 : text->GetLine(text->m_nCaretLine)->GetCount();
    text->m_nSelEnd = text->GetCaretTextIndex();
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnDeselect() {
    CTextObj* text = EditedText();
    if (text == nullptr) return;
    HideFeedback();
    // Both indices collapse to the caret, so HasSelection turns false while the caret stays put.
    text->m_nSelAnchor = text->m_nSelEnd = text->GetCaretTextIndex();
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnSpacingMode() {
    // The display mode flips, the toolbar is refreshed and focus returns to the view so keystrokes
    // keep going to the drawing.
    Options().Text.SpacingDisplayMode = Options().Text.SpacingDisplayMode ? 0 : 1;
    UpdateToolBar(0, 0);
    if (view != nullptr && view->m_hWnd != nullptr) view->SetFocus();
}

void TextMode::OnUpdateSpacingMode(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Text.SpacingDisplayMode ? 1 : 0);
}

// ---- text-wide commands

void TextMode::OnRightToLeft() {
    CTextObj* text = EditedText();
    if (text == nullptr) {
        Settings().DefReversedLine = Settings().DefReversedLine ? 0 : 1;
        return;
    }
    HideFeedback();
    InvalidateLinesFrom(text, 0);
    for (int i = 0; i < text->GetLineCount(); ++i) {
        CTextLine* line = text->GetLine(i);
        const int n = line->GetCount();
        // Pairs are swapped from both ends inward; with 5 characters (0,4) and (1,3) swap and the
        // middle one stays.
        for (int a = 0, b = n - 1; a < b; ++a, --b) {
            CObject* t = line->m_children.GetAt(a);
            line->m_children.SetAt(a, line->m_children.GetAt(b));
            line->m_children.SetAt(b, t);
        }
        for (int k = 0; k < n; ++k)
            KernPair(line, k, text, fontCache);
        // After reordering every pair is kerned again, and the last stored character loses its
        // kerning since nothing follows it.
        if (n > 0) line->GetChar(n - 1)->m_style.kerning = 0;
        line->Layout(text->m_fontNames, fontCache, nullptr);
        if (i == text->m_nCaretLine) SetAdjustLengthFromLine(line);
    }
    // The caret keeps its place among the characters.
    const int count = text->GetLineCount() > 0 ? GetCurrentLine()->GetCount() : 0;
    // The caret is mirrored within the caret line's count: with 5 characters, position 2 becomes
    // 3, so it stays between the same two characters.
    text->m_nCaretPos = count - text->m_nCaretPos;
    text->m_bRightToLeft = text->m_bRightToLeft ? 0 : 1;
    // Any selection is collapsed to the caret, because the old indices no longer name the same
    // characters.
    text->m_nSelAnchor = text->m_nSelEnd = text->GetCaretTextIndex();
    text->RefreshBBox();
    InvalidateLinesFrom(text, 0);
    Record("Reverse text");
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnProperties() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    HideFeedback();
    CString title;
    title.LoadString(198);
    CPropertySheet sheet(title);
    CGeneralPage page(doc);
    sheet.AddPage(&page);
    CSign& objects = doc->m_sheet;
    // Called before m_nSelected and m_nFirstSelected are read; object pages are added only when
    // exactly one object is selected.
    objects.UpdateSelection();
    if (objects.m_nSelected == 1 && objects.m_nFirstSelected >= 0)
        AddObjectPages(sheet, *objects.GetObj(objects.m_nFirstSelected), ProgramServices(),
                       Settings());
    sheet.DoModal();
    // The pages the object added are ours to delete; the general page comes first.
    while (sheet.GetPageCount() > 1) {
        CPropertyPage* added = sheet.GetPage(1);
        sheet.RemovePage(1);
        delete added;
    }
    // The layer counts are refreshed and the change recorded whatever DoModal returned.
    objects.CountLayerObjects();
    RecordChange("Property change");
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnSplitToLines() {
    CTextObj* text = EditedText();
    CSignDoc* doc = Doc();
    if (text == nullptr || doc == nullptr) return;
    CWaitCursor wait;
    HideFeedback();
    CSign& sheet = doc->m_sheet;
    // The original becomes the only selected object before the new parts are added, and
    // DeleteSelection later runs on the sheet's selection.
    sheet.UnselectAll();
    text->Select();
    // Index 0 is taken each time, so the parts are added in line order and the line object's
    // ownership moves from the original's children to the part's.
    while (text->GetLineCount() > 0) {
        auto* part = new CTextObj;
        part->m_fontNames.Copy(text->m_fontNames);
        part->m_bRightToLeft = text->m_bRightToLeft;
        CObject* line = text->m_children.GetAt(0);
        text->m_children.RemoveAt(0);
        part->m_children.Add(line);
        part->SetLayer(text->GetLayer(), 0);
        part->RefreshBBox();
        sheet.Add(part);
    }
    sheet.UpdateSelection();
    doc->DeleteSelection();
    // The current text serial is reset to 0 after the original is deleted.
    doc->m_nCurrentTextSerial = 0;
    doc->UpdateAllViews(nullptr);
    Record("Split to lines");
}

void TextMode::OnSplitToChars() {
    CTextObj* text = EditedText();
    CSignDoc* doc = Doc();
    if (text == nullptr || doc == nullptr) return;
    CWaitCursor wait;
    HideFeedback();
    CSign& sheet = doc->m_sheet;
    sheet.UnselectAll();
    text->Select();
    for (int i = 0; i < text->GetLineCount(); ++i) {
        CTextLine* line = text->GetLine(i);
        // Where each glyph stands, taken before the line loses any.
        std::vector<floatTMatrix> placed(size_t(line->GetCount()));
        for (int k = 0; k < line->GetCount(); ++k)
            line->GetCharMatrix(k, line->GetChar(k), placed[size_t(k)], 0);
        for (const floatTMatrix& m : placed) {
            // Index 0 is removed on each step, so the k-th recorded matrix pairs with the k-th
            // character.
            auto* ch = line->GetChar(0);
            line->m_children.RemoveAt(0);
            auto* part = new CTextObj(0, 0, nullptr, 0, 0);
            part->m_fontNames.Copy(text->m_fontNames);
            CTextLine* own = part->GetLine(0);
            // Each part is a single line with the current pitch, alignment 0 and the source line's
            // three flags; the character's kerning is cleared because it now stands alone.
            own->m_fPitch = current.Pitch;
            own->m_nAlign = 0;
            own->m_bAutoKerning = line->m_bAutoKerning;
            own->m_bCustomKerning = line->m_bCustomKerning;
            own->m_bAutoBLShift = line->m_bAutoBLShift;
            ch->m_style.kerning = 0;
            own->m_children.Add(ch);
            // The part is laid out once to find where its own layout puts the glyph, then again
            // after the transform that moves it to the recorded place.
            part->LayoutText(0, fontCache);
            // The glyph's own frame at the origin, carried to where it stood.
            floatTMatrix at;
            own->GetCharMatrix(0, ch, at, 0);
            part->Transform(at.Inv() * m);
            part->LayoutText(0, fontCache);
            // The part takes its fill and layer from the character it holds, not from the original
            // text.
            part->SetFill(ch->m_pFill);
            part->SetLayer(ch->GetLayer(), 0);
            part->RefreshBBox();
            sheet.Add(part);
        }
    }
    sheet.UpdateSelection();
    doc->DeleteSelection();
    doc->m_nCurrentTextSerial = 0;
    doc->UpdateAllViews(nullptr);
    Record("Split to Chars");
}

void TextMode::OnAdjustAll() {
    CTextObj* text = EditedText();
    HideFeedback();
    int mode = Options().Text.AdjustMode;
    // A cancelled dialog only restores feedback; the option keeps its old mode.
    if (!RunAdjustDialog(mode)) {
        ShowFeedback();
        return;
    }
    // The chosen mode is stored even when no text is being edited, and then nothing else changes.
    Options().Text.AdjustMode = mode;
    if (text != nullptr) {
        // All alignments are cleared and the longest length found first, so FitLine gets the same
        // target for each line; lengths 80, 120 and 95 give 120.
        float longest = 0;
        for (int i = 0; i < text->GetLineCount(); ++i) {
            CTextLine* line = text->GetLine(i);
            line->m_nAlign = 0;
            longest = std::max(longest, line->GetLength());
        }
        for (int i = 0; i < text->GetLineCount(); ++i)
            FitLine(text, text->GetLine(i), mode, longest, i);
        RecordChange("Adjust all");
    }
    SyncFromCaret();
    ShowFeedback();
}

void TextMode::OnReverseBaseline() {
    CTextObj* text = EditedText();
    if (text == nullptr || text->GetLineCount() != 1) return;
    CTextLine* line = text->GetLine(0);
    // An empty baseline leaves nothing to reverse.
    if (line->m_baseline.members.Filled() == 0) return;
    HideFeedback();
    floatPoint at;
    floatPoint tangent;
    // The anchor's point on the old baseline is found first, so after Reverse its length can be
    // measured from the new start to the same point and the text stays in place.
    PointAtLength(line->m_baseline, line->m_fAnchor, at, tangent);
    line->m_baseline.Reverse();
    line->m_baseline.RebuildClusters();
    unsigned member = 0;
    std::uint32_t t = 0;
    // Without a hit or a finite length the old anchor is kept.
    if (line->m_baseline.IsBeside(at, SubPath::DefaultAccuracy, member, t)) {
        const float anchor = SubPathLengthTo(line->m_baseline, int(member), t);
        if (std::isfinite(anchor)) line->m_fAnchor = anchor;
    }
    InvalidateLinesFrom(text, 0);
    text->LayoutText(0, fontCache);
    InvalidateLinesFrom(text, 0);
    text->RefreshBBox();
    if (view != nullptr && view->m_hWnd != nullptr) view->UpdateWindow();
    Record("Reverse baseline");
    SyncFromCaret();
    ShowFeedback();
}

// ---- the baseline-shift table

void TextMode::OnShiftTable() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    CBaselineShiftDlg dlg;
    dlg.fontName = Settings().DefaultFont;
    dlg.folders = Settings().Lettering().Folders;
    if (CTextObj* text = EditedText()) {
        CTextLine* line = GetCurrentLine();
        // In left-to-right text the character before the caret sits at caret position minus 1; in
        // right-to-left text, stored reversed, it sits at the caret position itself.
        const int before =
            text->m_bRightToLeft ? int(text->m_nCaretPos) : int(text->m_nCaretPos) - 1;
        if (line != nullptr && before >= 0 && before < line->GetCount()) {
            const unsigned code = line->GetChar(before)->m_nCode;
            // Codes above 0xFF go in as two bytes, high then low; 0x1234 adds 0x12 then 0x34,
            // while 0x41 adds one byte.
            if (code > 0xFF) dlg.character += char(code >> 8);
            dlg.character += char(code & 0xFF);
        }
    }
    dlg.reference = Options().Text.BaselineReference;
    const INT_PTR result = dlg.DoModal();
    // The reference is stored even when the dialog is cancelled.
    Options().Text.BaselineReference = dlg.reference;
    // Only an OK with a changed table reloads the caches and relays out the texts.
    if (result != IDOK || !dlg.tableChanged) return;
    // The fonts the tool and the program hold take the table again; every text is set anew.
    fontCache.ReadBaselineShiftFiles();
    if (CFontCache* kept = ProgramFontCache()) kept->ReadBaselineShiftFiles();
    HideFeedback();
    CSign& sheet = doc->m_sheet;
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (auto* text = dynamic_cast<CTextObj*>(obj)) {
            InvalidateLinesFrom(text, 0);
            text->LayoutText(0, fontCache);
            InvalidateLinesFrom(text, 0);
        } else if (auto* frame = dynamic_cast<CTextFrame*>(obj)) {
            // Frames are relaid out only when they use automatic baseline shift.
            if (!frame->m_bAutoBaselineShift) continue;
            Invalidate(frame->GetBBox());
            frame->Layout();
            Invalidate(frame->GetBBox());
        }
    }
    RecordChange("AutoBLShift change");
    if (view != nullptr && view->m_hWnd != nullptr) view->UpdateWindow();
    ShowFeedback();
}

// ---- the kerning editor

void TextMode::OnKerningEditor() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    CKerningDlg dlg;
    dlg.fontName = Settings().DefaultFont;
    dlg.folders = Settings().Lettering().Folders;
    // The pair.
    if (CTextObj* text = EditedText()) {
        CTextLine* line = GetCurrentLine();
        // Those around the caret, in the line's order (the order they stand in either way of
        // typing).
        int a = int(text->m_nCaretPos) - 1;
        // Two selected characters side by side; a selection counts along the whole text in
        // reading order.
        const int from = std::min(text->m_nSelAnchor, text->m_nSelEnd);
        // An exact two-character selection overrides the caret pair. With a 5-character line at
        // offset 3 and from = 5, k is 2, giving a = 2 left to right and a = 5 - 2 - 2 = 1 right to
        // left; a selection that crosses a line end matches no line and the caret pair stays.
        if (std::max(text->m_nSelAnchor, text->m_nSelEnd) - from == 2) {
            int offset = 0;
            for (int i = 0; i < text->GetLineCount(); ++i) {
                CTextLine* candidate = text->GetLine(i);
                const int n = candidate->GetCount();
                if (from >= offset && from + 2 <= offset + n) {
                    line = candidate;
                    const int k = from - offset;
                    a = text->m_bRightToLeft ? n - 2 - k : k;
                    break;
                }
                offset += n;
            }
        }
        const int n = line != nullptr ? line->GetCount() : 0;
        // The pair is filled only when both indices lie within the line; the kerning of the first
        // character goes to the dialog scaled by 100.
        if (line != nullptr && a >= 0 && a + 1 < n) {
            for (int i = a; i <= a + 1; ++i) {
                const unsigned code = line->GetChar(i)->m_nCode;
                if (code > 0xFF) dlg.pair += char(code >> 8);
                dlg.pair += char(code & 0xFF);
            }
            dlg.value = line->GetChar(a)->m_style.kerning * 100;
        }
    }
    if (dlg.DoModal() != IDOK || !dlg.tableChanged) return;
    // The fonts the tool and the program hold take the table again; every text is kerned and
    // set anew.
    fontCache.ReadKerningFiles();
    if (CFontCache* kept = ProgramFontCache()) kept->ReadKerningFiles();
    HideFeedback();
    CSign& sheet = doc->m_sheet;
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (auto* text = dynamic_cast<CTextObj*>(obj)) {
            InvalidateLinesFrom(text, 0);
            for (int l = 0; l < text->GetLineCount(); ++l) {
                CTextLine* line = text->GetLine(l);
                // Each text is kerned again pair by pair and laid out anew; frames with text are
                // relaid out with all views updated before and after.
                for (int k = 1; k < line->GetCount(); ++k)
                    KernPair(line, k, text, fontCache);
            }
            text->LayoutText(0, fontCache);
            InvalidateLinesFrom(text, 0);
        } else if (auto* frame = dynamic_cast<CTextFrame*>(obj)) {
            if (frame->m_text.IsEmpty()) continue;
            doc->UpdateAllViews(nullptr);
            frame->Layout();
            doc->UpdateAllViews(nullptr);
        }
    }
    if (view != nullptr && view->m_hWnd != nullptr) view->UpdateWindow();
    ShowFeedback();
}

// ---- the context menu

BOOL TextMode::OnRButtonDown(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    // Every path returns TRUE, including when the popup cannot be created.
    if (doc == nullptr || view == nullptr) return TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CSignObj* hit = doc->m_sheet.HitTest(p, PickTolerance(), DocSettings().Detail, 0);
    // A right-click on a text frame makes it the sole selection and the current text before the
    // menu reads the edited text and line; other hits leave the selection alone.
    if (auto* frame = dynamic_cast<CTextFrame*>(hit)) {
        HideFeedback();
        doc->m_sheet.UnselectAll();
        frame->Select();
        doc->m_sheet.UpdateSelection();
        doc->m_nCurrentTextSerial = frame->m_nSerial;
        doc->UpdateAllViews(nullptr);
        SyncFromCaret();
        Record("Selection change");
        ShowFeedback();
    }
    CTextObj* text = EditedText();
    CTextLine* line = GetCurrentLine();
    CMenu source105, source103, popup;
    source105.LoadMenu(IDR_TEXT_CONTEXT_MENU);
    source103.LoadMenu(IDR_TEXT_TOOL_MENU);
    if (!popup.CreatePopupMenu()) return TRUE;
    auto copy = [&](UINT id, bool enabled, bool checked) {
        // The item's text from the text menu, else from the main menu.
        const int before = popup.GetMenuItemCount();
        CopyMenuItem(&source105, &popup, id);
        CString label;
        popup.GetMenuString(id, label, MF_BYCOMMAND);
        if (label.IsEmpty() && source103.m_hMenu != nullptr) {
            popup.DeleteMenu(id, MF_BYCOMMAND);
            CopyMenuItem(&source103, &popup, id);
        }
        if (popup.GetMenuItemCount() == before) return;
        popup.EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        popup.CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    };
    // Enable and check states repeat what the matching OnUpdate handlers compute, so popup and
    // toolbar agree.
    copy(ID_TEXT_PROPERTIES, doc->m_sheet.UpdateSelection() != 0, false);
    popup.AppendMenu(MF_SEPARATOR);
    for (UINT id :
         {UINT(ID_TEXT_AUTO_KERNING), UINT(ID_TEXT_CUSTOM_KERNING), UINT(ID_TEXT_AUTO_BL_SHIFT)})
        copy(id, true, *FlagOf(id, line, Settings()) != 0);
    popup.AppendMenu(MF_SEPARATOR);
    const bool oneLine = text != nullptr && text->GetLineCount() == 1;
    copy(ID_TEXT_KERNING_EDITOR, true, false);
    copy(ID_TEXT_SHIFT_TABLE, true, false);
    copy(ID_TEXT_FIT_TO_ARC, oneLine, false);
    copy(ID_TEXT_REVERSE_BASELINE, oneLine, false);
    copy(ID_TEXT_RIGHT_TO_LEFT, true,
         text != nullptr ? text->m_bRightToLeft != 0 : Settings().DefReversedLine != 0);
    copy(ID_TEXT_ADJUST_ALL, text != nullptr && text->GetLineCount() > 1, false);
    popup.AppendMenu(MF_SEPARATOR);
    copy(ID_TEXT_SPLIT_LINES, text != nullptr, false);
    copy(ID_TEXT_SPLIT_CHARS, text != nullptr, false);
    popup.AppendMenu(MF_SEPARATOR);
    const bool vertical = current.Style.slant != 0;
    for (UINT id :
         {UINT(ID_TEXT_CHAR_ALIGN_0), UINT(ID_TEXT_CHAR_ALIGN_1), UINT(ID_TEXT_CHAR_ALIGN_2)})
        copy(id, vertical,
             charAlignUniform && current.Style.charAlign == id - ID_TEXT_CHAR_ALIGN_0);
    CPoint screen(x, y);
    view->ClientToScreen(&screen);
    // The chosen command is sent to the view's parent frame, and the menu is destroyed right after
    // tracking returns.
    popup.TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, view->GetParentFrame());
    popup.DestroyMenu();
    return TRUE;
}

// ---- a text frame from a band

void TextMode::OnTrackRect(UINT flags, const CRect* rect) {
    // The base class handles the band first; a frame is offered only on top of that.
    COleOperatingMode::OnTrackRect(flags, rect);
    CSignDoc* doc = Doc();
    if (rect == nullptr || doc == nullptr || view == nullptr) return;
    // A short drag is a click, not a frame.
    if (std::max(std::abs(rect->Width()), std::abs(rect->Height())) <=
        4 * view->Sheet().UsableMouseSens())
        return;
    floatPoint a, b;
    view->ClientToWorld(rect->left, rect->top, a);
    view->ClientToWorld(rect->right, rect->bottom, b);
    CTextFramePage page;
    page.options = &Options().Text;
    page.defaultCharSpacing = current.Style.charSpacing;
    page.folders = Settings().Lettering().Folders;
    page.fontName = Settings().DefaultFont;
    page.aspect = current.Style.aspect * 100;
    page.autoKerning = current.AutoKerning;
    page.customKerning = current.CustomKerning;
    page.charSpacing = current.Style.charSpacing * 100;
    page.wordSpacing = current.WordSpacingFactor * 100;
    page.autoBaselineShift = current.AutoBLShift;
    page.alignment = current.Align;
    page.lineSpacing = Settings().LineSpacing;
    // The page gets the lower-left corner and absolute sizes, so a band dragged in any direction
    // gives the same frame; aspect and spacings are passed scaled by 100.
    page.left = std::min(a.x, b.x);
    page.bottom = std::min(a.y, b.y);
    page.width = std::fabs(b.x - a.x);
    page.height = std::fabs(b.y - a.y);
    page.pageWidth = doc->m_fDocWidth;
    page.pageHeight = doc->m_fDocHeight;
    CString title;
    title.LoadString(IDS_FRAME_PROPERTIES);
    CPropertySheet sheet(title);
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK) return;
    HideFeedback();
    // The frame is built only after OK and takes the default colours, layer and width before
    // becoming the current text.
    CTextFrame* frame = page.MakeFrame();
    const AppSettings& s = Settings();
    frame->SetColor(s.GetDefaultFillColor());
    frame->SetLayer(static_cast<signed char>(s.GetDefaultLayer(1)), 0);
    frame->SetOutlineColor(s.GetDefaultOutlineColor());
    frame->m_fOutlineWidth = s.GetDefaultWidth();
    frame->m_bFixedOutlineWidth = 0;
    doc->m_sheet.UnselectAll();
    doc->AddObject(frame, TRUE, -1);
    doc->m_nCurrentTextSerial = frame->m_nSerial;
    RecordChange("Frame text");
    UpdateToolBar(1, 0);
    SyncFromCaret();
    doc->UpdateAllViews(nullptr);
    ShowFeedback();
}

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

// To 0.001 degrees, as the dialog shows an angle.
float RoundAngle(double v) {
    // Rounds to thousandths of a degree: 45.6789 gives 45678.897, then 45679.397 after adding 0.5,
    // floored to 45679, which becomes 45.679.
    return float(std::floor(v * 999.99994 + 0.5) * 0.001);
}

// How far the side's edge of the lettering lies from the baseline: the lowest bottom for
// side -1, the highest top for 1, nothing on the line.
float SideOffset(CTextLine* line, int side) {
    return side < 0 ? line->GetMinBottom() : side > 0 ? line->GetMaxTop() : 0.0f;
}

// The contour turns clockwise: its area by the shoelace rule over the members' end points
// and control points (exact in sign for the arcs built here) is negative.
bool ClockwiseArea(const SubPath& sp) {
    double area = 0;
    const unsigned n = sp.members.Filled();
    for (unsigned i = 0; i < n; ++i) {
        const PathMember& m = sp.members[std::uint16_t(i)];
        const floatPoint curve[4] = {m.start, m.ctrl1, m.ctrl2, m.end};
        const floatPoint line[2] = {m.start, m.end};
        const floatPoint* pts = m.IsCurve() ? curve : line;
        const int count = m.IsCurve() ? 4 : 2;
        for (int k = 0; k + 1 < count; ++k)
            area += double(pts[k].x) * pts[k + 1].y - double(pts[k + 1].x) * pts[k].y;
    }
    return area < 0;
}

} // namespace

void TextMode::OnFitToArc() {
    CTextObj* text = EditedText();
    CTextLine* line = GetCurrentLine();
    if (text == nullptr || line == nullptr) {
        MessageBeep(0);
        return;
    }
    HideFeedback();
    line->RefreshBBox();
    line->m_baseline.AccBBox();
    // For a line already on an arc the baseline's bounds are used, else the line's box; the
    // circle's centre is later placed radius below the box top.
    floatBBox box = line->m_fRadius > 0 ? line->m_baseline.accBox : *line->GetBBox();
    const float centreX = (box.left + box.right) / 2;
    const float length = line->GetLength();
    adjustLength = length;
    float radius = line->m_fRadius;
    TextToolOptions& kept = Options().Text;
    int mirrored = kept.ArcMirrored;
    if (!(radius > 0)) {
        // Not on an arc yet: the kept angle decides the radius.
        radius = kept.ArcAngle > 0 ? float(length / (kept.ArcAngle * DegreesToRadians)) : 0.0f;
        if (!(radius > 0) || !std::isfinite(radius)) radius = 100;
        // The start angle follows the alignment: for a 180-degree arc, alignment 1 gives 180,
        // alignment 2 gives 90 and any other gives -90.
        kept.ArcStart = line->m_nAlign == 1   ? (180 - kept.ArcAngle / 2) + 90
                        : line->m_nAlign == 2 ? (360 - kept.ArcAngle) - 90
                                              : -90.0f;
    } else {
        // A clockwise arc runs the text over the circle's top, upright.
        mirrored = ClockwiseArea(line->m_baseline) ? 1 : 0;
        const float d = SideOffset(line, line->m_nArcSide);
        // The lettering's side offset shifts the effective radius, subtracted when mirrored and
        // added otherwise.
        const float r = mirrored ? radius - d : radius + d;
        if (r > 0) {
            // The arc angle is the line length over the radius in degrees: 157.08 over 100 gives
            // 90. With anchor 0 the start is 45 - 180 = -135, negated to 135 when mirrored, then
            // wrapped into (-360, 360).
            kept.ArcAngle = RoundAngle(length / r / DegreesToRadians);
            double start = kept.ArcAngle / 2 + (line->m_fAnchor / r / DegreesToRadians - 180);
            if (mirrored) start = -start;
            if (start <= -360) start += 360;
            if (start >= 360) start -= 360;
            kept.ArcStart = RoundAngle(start);
        }
        // The side -1, 0 or 1 is stored as a choice 0, 1 or 2.
        kept.ArcSideChoice = line->m_nArcSide + 1;
    }
    CArcTextDlg dlg;
    dlg.centreX = centreX;
    dlg.centreY = box.top - radius;
    dlg.radius = radius;
    dlg.arcAngle = kept.ArcAngle;
    dlg.startAngle = kept.ArcStart;
    dlg.fitMode = kept.ArcFitMode;
    dlg.mirrored = mirrored;
    dlg.side = std::clamp(kept.ArcSideChoice, 0, 2);
    dlg.lineLength = length;
    dlg.textObject = text;
    dlg.rememberedRadius = kept.RememberedRadius;
    dlg.rememberedX = kept.RememberedX;
    dlg.rememberedY = kept.RememberedY;
    const INT_PTR result = dlg.DoModal();
    // Remembered radius and position are kept even when the dialog is cancelled.
    kept.RememberedRadius = dlg.rememberedRadius;
    kept.RememberedX = dlg.rememberedX;
    kept.RememberedY = dlg.rememberedY;
    if (result != IDOK) {
        ShowFeedback();
        return;
    }
    kept.ArcAngle = dlg.arcAngle;
    kept.ArcStart = dlg.startAngle;
    kept.ArcSideChoice = std::clamp(dlg.side, 0, 2);
    kept.ArcFitMode = dlg.fitMode;
    kept.ArcMirrored = dlg.mirrored ? 1 : 0;
    line->m_fRadius = dlg.radius;
    // The side choice is clamped to 0 to 2 and stored back on the line as -1 to 1, the range
    // SideOffset expects.
    line->m_nArcSide = static_cast<signed char>(kept.ArcSideChoice - 1);
    const float d = SideOffset(line, line->m_nArcSide);
    float r = dlg.mirrored ? dlg.radius - d : dlg.radius + d;
    // A radius made non-positive or non-finite by the side offset falls back to the dialog's
    // radius.
    if (!(r > 0) || !std::isfinite(r)) r = dlg.radius;
    Path circle;
    MakeUnitCircle(circle);
    SubPath arc(circle.subPaths[0]);
    // The unit circle is scaled by r and moved to the dialog's centre, then reversed when mirrored
    // so the text runs the other way.
    arc.Transform(floatTMatrix(r, 0, 0, r, dlg.centreX, dlg.centreY));
    if (dlg.mirrored) arc.Reverse();
    arc.CtrlBBox();
    arc.AccBBox();
    arc.RebuildClusters();
    Invalidate(line->GetBBox());
    line->m_baseline = arc;
    const double a = dlg.mirrored ? 180 - kept.ArcStart : kept.ArcStart + 180;
    // The start angle becomes a position along the circle less half the arc; unmirrored with start
    // -90, angle 90 and r 100, a is 90 and the anchor is 45 degrees of arc, about 78.54.
    line->m_fAnchor = float((a - kept.ArcAngle / 2) * DegreesToRadians * r);
    for (int i = 0; i < line->GetCount(); ++i)
        KernPair(line, i, text, fontCache);
    // The target length is the arc's length: 90 degrees at radius 100 gives 157.08.
    adjustLength = float(kept.ArcAngle * DegreesToRadians * r);
    if (kept.ArcFitMode >= 0 && kept.ArcFitMode <= 3)
        current.Style.size *= line->FitToLength(kept.ArcFitMode, adjustLength);
    line->Layout(text->m_fontNames, fontCache, nullptr);
    line->RefreshBBox();
    text->RefreshBBox();
    Invalidate(line->GetBBox());
    RecordChange("Fit text to arc");
    SyncFromCaret();
    if (view != nullptr && view->m_hWnd != nullptr) view->UpdateWindow();
    ShowFeedback();
}
