// The text tool's options bar and its current attributes.
#include <algorithm>
#include <app/ToolOptions.h>
#include <cmath>

#include <app/AppSettings.h>
#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <support/MeasureFields.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCombo.h>
#include <text/FontRegistry.h>
#include <text/KernPair.h>
#include <text/LetteringSettings.h>
#ifdef SIGNDESK_TEXT_TRUETYPE
#include <text/TrueTypeFont.h>
#endif
#include <view/CSignView.h>
#include <win32/controls.h>
#include <win32/nls.h>
#include <win32/user.h>

#include "texttool/CFontDisplay.h"
#include "texttool/TextMode.h"
#include "texttool/TextToolIds.h"

namespace {

// Characters the toolbar's number fields accept, handed to each field as its allowed set: digits,
// the decimal point and the minus sign.
constexpr const char* NumberChars = "0123456789.-";

// Field index of an id 1512..1518, else -1.
int FieldIndex(UINT id) {
    return id >= IDC_TEXT_SIZE && id <= IDC_TEXT_ITALIC ? int(id - IDC_TEXT_SIZE) : -1;
}

// Rounds a fraction to a whole percentage, halves upward: 0.125 gives floor(12.5 + 0.5) = 13, and
// 0.8 gives 80.
float Percent(float v) {
    return std::floor(v * 100.0f + 0.5f);
}

// False for NaN and both infinities, which the parsers and the divisions by size below can
// produce.
bool Finite(float v) {
    return std::isfinite(v);
}

} // namespace

// Null for any id outside the seven number fields, so every caller checks before use.
CFilterEdit* TextMode::Field(UINT id) {
    const int i = FieldIndex(id);
    return i >= 0 ? &fields[i] : nullptr;
}

// Builds once: it returns when the view is no CSignView or the font list already has a window, so
// a second call does nothing until DestroyToolBar has run.
void TextMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    if (signView == nullptr || fontList.m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    // The bar must already exist as a window before buttons and child controls can be laid into
    // it.
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(IDR_TEXT_TOOLBAR);
    // Status panes 3 to 6 are blanked each time the bar is built.
    if (auto* frame = dynamic_cast<COleSheetFrame*>(view->GetParentFrame()))
        if (CStatusBar* status = frame->GetStatusBar())
            for (int pane = 3; pane <= 6; ++pane)
                status->SetPaneText(pane, "");
    // Placeholders for the list, the labels and the fields, then the five buttons.
    UINT buttons[24] = {};
    // None of the positions used below (0 for the list, then 2, 3, 5, 14, 16, 18 and 20 for the
    // rows) is one of these button slots, so each of them keeps its zero placeholder.
    buttons[8] = ID_TEXT_ALIGN_LEFT;
    buttons[9] = ID_TEXT_ALIGN_CENTRE;
    buttons[10] = ID_TEXT_ALIGN_RIGHT;
    buttons[12] = ID_TEXT_SLANT;
    buttons[23] = ID_TEXT_SPACING_MODE;
    bar->SetButtons(buttons, 24);
    // The font list at position 0.
    bar->SetButtonInfo(0, IDC_TEXT_FONT, TBBS_SEPARATOR, 170);
    // Position 0 is made a 170-wide separator whose rectangle the combo box takes; the bottom is
    // stretched to 250 so the dropped list has room.
    CRect r;
    bar->GetItemRect(0, &r);
    r.bottom = r.top + 250;
    fontList.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, r, bar,
                    IDC_TEXT_FONT);
    FillFontCombo(&fontList, Settings().InstalledFonts);
    // One row per number field: its toolbar position, its edit id, an optional label with its id,
    // bitmap and width, and an optional spin with its id and range; a zero id means none.
    struct Row {
        int at;
        UINT field;
        UINT label, bitmap, spin;
        int labelWidth, low, high;
    };
    static const Row rows[7] = {
        {2, IDC_TEXT_SIZE, 0, 0, 0, 0, 0, 0},
        {3, IDC_TEXT_PITCH, IDC_TEXT_LABEL_PITCH, IDB_TEXT_LABEL_PITCH, 0, 20, 0, 0},
        {5, IDC_TEXT_WORDS, IDC_TEXT_LABEL_WORDS, IDB_TEXT_LABEL_WORDS, IDC_TEXT_SPIN_WORDS, 55, 1,
         500},
        {14, IDC_TEXT_ASPECT, IDC_TEXT_LABEL_ASPECT, IDB_TEXT_LABEL_ASPECT, IDC_TEXT_SPIN_ASPECT,
         20, 10, 1000},
        {16, IDC_TEXT_SPACING, IDC_TEXT_LABEL_SPACING, IDB_TEXT_LABEL_SPACING,
         IDC_TEXT_SPIN_SPACING, 20, -200, 200},
        {18, IDC_TEXT_SHIFT, IDC_TEXT_LABEL_SHIFT, IDB_TEXT_LABEL_SHIFT, IDC_TEXT_SPIN_SHIFT, 20,
         -100, 100},
        {20, IDC_TEXT_ITALIC, IDC_TEXT_LABEL_ITALIC, IDB_TEXT_LABEL_ITALIC, IDC_TEXT_SPIN_ITALIC,
         20, -45, 45},
    };
    const HFONT font = ModeToolBarFont(view);
    // Labels and spins are taken from their arrays in row order, so six labels and five spins are
    // used: size has neither, and pitch has a label but no spin.
    int label = 0, spin = 0;
    for (const Row& row : rows) {
        CFilterEdit* edit = Field(row.field);
        CStatic* labelWnd = row.label != 0 ? &labels[label++] : nullptr;
        CCommitSpinCtrl* spinWnd = row.spin != 0 ? &spins[spin++] : nullptr;
        // The commit callback captures the row's field id, so each edit reaches OnFieldCommitted
        // with its own id; when Add fails, the row's range and font are skipped, but its label and
        // spin slots are still used up.
        if (!barFields.Add(bar, view,
                           {.index = row.at,
                            .edit = edit,
                            .id = row.field,
                            .allowed = NumberChars,
                            .label = labelWnd,
                            .labelId = row.label,
                            .labelWidth = row.labelWidth,
                            .labelBitmap = row.bitmap,
                            .spin = spinWnd,
                            .spinId = row.spin,
                            .commit = [this, id = row.field] { OnFieldCommitted(id); }}))
            continue;
        // Only rows with a spin get a range; the italic spin, for example, runs from -45 to 45,
        // the same bounds UpdateToolBar enforces on typed angles.
        if (spinWnd != nullptr) spinWnd->SetRange32(row.low, row.high);
        if (font != nullptr && labelWnd != nullptr)
            labelWnd->SendMessage(WM_SETFONT, WPARAM(font), TRUE);
    }
    if (font != nullptr) fontList.SendMessage(WM_SETFONT, WPARAM(font), TRUE);
    // An empty default face is filled from a string resource when that string loads.
    if (Settings().DefaultFont.IsEmpty()) {
        CString name;
        if (name.LoadString(282)) Settings().DefaultFont = name;
#ifdef SIGNDESK_TEXT_TRUETYPE
        // The letters of a double-byte system want a face that has them: the one the system
        // maps its character set to.
        if (::GetSystemMetrics(SM_DBCSENABLED) && FindSystemTrueTypeFace(name) == 0)
            Settings().DefaultFont = name;
#endif
    }
    // The fill runs now that the list exists, which also sets toolBarReady; RecalcModeToolBar then
    // lays the bar out with its new children.
    UpdateToolBar(0, 0);
    RecalcModeToolBar(bar);
}

// The preview goes first, then the fields, then the list; once the list's window is gone,
// BuildToolBar may build again.
void TextMode::DestroyToolBar() {
    CloseFontPreview();
    barFields.Destroy();
    if (fontList.m_hWnd != nullptr) fontList.DestroyWindow();
}

// Copies the current character style into the application settings so that later text starts with
// it; the face is not copied here, since UpdateToolBar writes Settings().DefaultFont itself, and
// pitch and word spacing are not saved.
void TextMode::SetAsDefault() {
    ::MessageBeep(0xFFFFFFFF);
    CString text;
    if (!text.LoadString(IDS_TEXT_SET_AS_DEFAULT)) text = "Set as default";
    Status(text);
    AppSettings& s = Settings();
    const CharStyle& style = current.Style;
    s.CharSize = style.size;
    s.AspectRatio = style.aspect;
    s.BaseLineShift = style.baselineShift;
    s.CharSpacing = style.charSpacing;
    s.ItalicAngle = style.italicAngle;
    s.Slant = int(style.slant);
    s.ChrAlign = BYTE(style.charAlign);
}

// An apply of 0 reads the selection back into the current attributes and redraws every field; any
// other apply takes controlId's control (or every control when controlId is 0) and writes its
// value into the current attributes and the selection.
void TextMode::UpdateToolBar(int apply, UINT controlId) {
    CTextObj* text = EditedText();
    CharStyle& style = current.Style;
    if (apply == 0) {
        // Each flag stays true while every selected character (or its line, for pitch) matches the
        // first; a false flag blanks its field instead of showing the first value.
        bool font = true, size = true, aspect = true, shift = true, spacing = true, italic = true,
             pitch = true, words = true;
        // Each is 1 while the selection agrees and 0 once two characters or lines differ.
        alignUniform = slantUniform = charAlignUniform = 1;
        if (text != nullptr && text->m_nSelAnchor != text->m_nSelEnd) {
            CCharacter* first = nullptr;
            CTextLine* firstLine = nullptr;
            float firstSpace = -1;
            ForEachSelected(text, [&](int, CTextLine* line, CCharacter* ch) {
                // This is the character's width per unit of size; for a space it is the
                // word-spacing ratio, and it is 0 when the size is not positive.
                const float ratio = ch->m_style.size > 0 ? ch->m_fWidth / ch->m_style.size : 0;
                if (first == nullptr) {
                    first = ch;
                    firstLine = line;
                } else {
                    const CharStyle& a = first->m_style;
                    const CharStyle& b = ch->m_style;
                    font &= first->m_nFontIndex == ch->m_nFontIndex;
                    size &= a.size == b.size;
                    aspect &= a.aspect == b.aspect;
                    shift &= a.baselineShift == b.baselineShift;
                    spacing &= a.charSpacing == b.charSpacing;
                    italic &= a.italicAngle == b.italicAngle;
                    if (a.slant != b.slant) slantUniform = 0;
                    if (a.charAlign != b.charAlign) charAlignUniform = 0;
                    pitch &= line->m_fPitch == firstLine->m_fPitch;
                    if (line->m_nAlign != firstLine->m_nAlign) alignUniform = 0;
                }
                // Spaces agree when their ratios differ by under 0.1 percent of the first: 0.5 and
                // 0.5004 give |1.0008 - 1| = 0.0008 and stay uniform; a first ratio of 0 requires
                // every later one to be exactly 0.
                if (ch->m_nCode == 32) {
                    if (firstSpace < 0)
                        firstSpace = ratio;
                    else if (firstSpace == 0 ? ratio != 0
                                             : std::fabs(ratio / firstSpace - 1) >= 0.001f)
                        words = false;
                }
            });
            if (first != nullptr) {
                // The face is taken only when it is uniform and its index lies within the text's
                // font names.
                if (font && first->m_nFontIndex < text->m_fontNames.GetSize())
                    Settings().DefaultFont = text->m_fontNames[first->m_nFontIndex];
                if (size) style.size = first->m_style.size;
                if (aspect) style.aspect = first->m_style.aspect;
                if (shift) style.baselineShift = first->m_style.baselineShift;
                if (spacing) style.charSpacing = first->m_style.charSpacing;
                if (italic) style.italicAngle = first->m_style.italicAngle;
                if (pitch) current.Pitch = firstLine->m_fPitch;
                // A space is size x aspect x factor wide (see ApplyAttributeField case 3), so
                // factor = ratio / aspect, using the current aspect: size 10, aspect 0.8 and width
                // 4 give ratio 0.4 and factor 0.5.
                const float per = style.aspect;
                if (words && firstSpace > 0 && per > 0)
                    current.WordSpacingFactor = firstSpace / per;
            }
        }
        // A uniform face that the list holds is selected and refreshes currentFontIndex; a mixed
        // face, or one the list lacks, clears the selection.
        if (fontList.m_hWnd != nullptr) {
            if (font && fontList.SelectString(-1, Settings().DefaultFont) >= 0)
                currentFontIndex = GetFontIndex(Settings().DefaultFont, fontCache);
            else
                fontList.SetCurSel(-1);
        }
        // The text each field shows is stored in shownText, so a later commit can tell an
        // untouched field from an edited one.
        auto show = [&](UINT id, bool uniform, auto&& fill) {
            CFilterEdit* edit = Field(id);
            if (edit == nullptr || edit->m_hWnd == nullptr) return;
            if (uniform)
                fill(edit);
            else
                edit->SetWindowText("");
            edit->GetWindowText(shownText[id - IDC_TEXT_SIZE]);
        };
        // In percent mode, word spacing, letter spacing and baseline shift show as percentages;
        // otherwise they show as lengths scaled by the size. With size 10, aspect 0.8 and factor
        // 0.5, the words field shows 40 in percent mode or a length of 4.
        const bool percent = Options().Text.SpacingDisplayMode != 0;
        show(IDC_TEXT_SIZE, size, [&](CWnd* e) { SetWindowMeasure(e, style.size); });
        show(IDC_TEXT_PITCH, pitch, [&](CWnd* e) { SetWindowMeasure(e, current.Pitch); });
        show(IDC_TEXT_WORDS, words, [&](CWnd* e) {
            const float factor = current.WordSpacingFactor;
            if (percent)
                SetWindowFloat(e, Percent(factor * style.aspect));
            else
                SetWindowMeasure(e, style.size * style.aspect * factor);
        });
        show(IDC_TEXT_ASPECT, aspect, [&](CWnd* e) { SetWindowFloat(e, Percent(style.aspect)); });
        show(IDC_TEXT_SPACING, spacing, [&](CWnd* e) {
            if (percent)
                SetWindowFloat(e, Percent(style.charSpacing));
            else
                SetWindowMeasure(e, style.charSpacing * style.size);
        });
        show(IDC_TEXT_SHIFT, shift, [&](CWnd* e) {
            if (percent)
                SetWindowFloat(e, Percent(style.baselineShift));
            else
                SetWindowMeasure(e, style.baselineShift * style.size);
        });
        show(IDC_TEXT_ITALIC, italic, [&](CWnd* e) { SetWindowFloat(e, style.italicAngle); });
        // Commits are ignored until a fill has run with the list created; once set, the flag stays
        // 1.
        toolBarReady = fontList.m_hWnd != nullptr ? 1 : toolBarReady;
        return;
    }
    if (!toolBarReady) return;
    // The font comes first, then each number field in turn, each through its own single-control
    // path.
    if (controlId == 0) {
        for (UINT id : {UINT(IDC_TEXT_FONT), UINT(IDC_TEXT_SIZE), UINT(IDC_TEXT_PITCH),
                        UINT(IDC_TEXT_WORDS), UINT(IDC_TEXT_ASPECT), UINT(IDC_TEXT_SPACING),
                        UINT(IDC_TEXT_SHIFT), UINT(IDC_TEXT_ITALIC)})
            UpdateToolBar(1, id);
        return;
    }
    const bool selection = text != nullptr && text->m_nSelAnchor != text->m_nSelEnd;
    const bool percent = Options().Text.SpacingDisplayMode != 0;
    // A picked face becomes the default and the current font index even without a selection;
    // characters change only when some are selected.
    if (controlId == IDC_TEXT_FONT) {
        if (fontList.m_hWnd == nullptr) return;
        const int sel = fontList.GetCurSel();
        if (sel < 0) return;
        CString name;
        fontList.GetItemText(sel, name);
        if (name.IsEmpty()) return;
        Settings().DefaultFont = name;
        currentFontIndex = GetFontIndex(name, fontCache);
        if (selection) ApplyAttributeField(0);
        return;
    }
    CFilterEdit* edit = Field(controlId);
    if (edit == nullptr || edit->m_hWnd == nullptr) return;
    // A field left as it was shown changes nothing (a rounded percentage would).
    CString typed;
    edit->GetWindowText(typed);
    if (typed == shownText[controlId - IDC_TEXT_SIZE]) return;
    float v = 0;
    // Size and pitch are always lengths; words, spacing and shift are lengths only outside percent
    // mode; aspect and italic are plain numbers. A parse failure or a non-finite value changes
    // nothing.
    const bool length =
        controlId == IDC_TEXT_SIZE || controlId == IDC_TEXT_PITCH ||
        (!percent && (controlId == IDC_TEXT_WORDS || controlId == IDC_TEXT_SPACING ||
                      controlId == IDC_TEXT_SHIFT));
    if (!(length ? GetWindowMeasure(edit, v) : GetWindowFloat(edit, v)) || !Finite(v)) return;
    switch (controlId) {
    case IDC_TEXT_SIZE: {
        // Outside 0.01 to 100000 it beeps and keeps the old size; a size equal to the current one
        // returns before anything changes.
        if (!(v >= 0.01f && v <= 100000.0f)) {
            MessageBeep(0);
            return;
        }
        const float ratio = v / style.size;
        if (ratio == 1.0f) return;
        style.size = v;
        // Without edited text, the size goes straight into the settings default.
        if (text == nullptr) Settings().CharSize = v;
        if (selection) ApplyAttributeField(1);
        // When there is no text, or only one empty line, the pitch scales with the size: going
        // from 10 to 20 doubles a pitch of 14 to 28.
        bool empty = text == nullptr;
        if (text != nullptr && text->GetLineCount() == 1 && text->GetLine(0)->GetCount() == 0)
            empty = true;
        // A new line takes the pitch: one that is no finite number would take its baseline.
        if (empty && Finite(current.Pitch * ratio)) current.Pitch *= ratio;
        // The fields are redrawn to show the new size and the lengths derived from it.
        UpdateToolBar(0, 0);
        UpdateToolBar(1, IDC_TEXT_PITCH);
        return;
    }
    case IDC_TEXT_PITCH: {
        // Pitches beyond MaxLinePitch in magnitude, and NaN, are dropped without the beep that
        // size, words, aspect, spacing and shift give.
        if (!(std::fabs(v) <= MaxLinePitch)) return;
        current.Pitch = v;
        if (text == nullptr) return;
        // With a selection, ApplyAttributeField(2) returns the first selected line; otherwise the
        // caret line changes, and an unchanged pitch returns early.
        int from = text->m_nCaretLine;
        if (selection) {
            from = ApplyAttributeField(2);
        } else if (CTextLine* line = GetCurrentLine()) {
            if (line->m_fPitch == v) return;
            line->m_fPitch = v;
        }
        if (from < 0) return;
        // The lines are invalidated before and after the layout from that line down, so both where
        // they were and where they move to are redrawn.
        InvalidateLinesFrom(text, from);
        text->LayoutText(from, fontCache);
        InvalidateLinesFrom(text, from);
        return;
    }
    case IDC_TEXT_WORDS: {
        // per is what a factor of 1 shows. In percent mode it is 80 for aspect 0.8, so typing 40
        // gives 0.5; as a length it is size x aspect, 8 for size 10, so typing 4 gives 0.5. A per
        // that is not positive forces -1 and the beep.
        const float per = percent ? style.aspect * 100.0f : style.size * style.aspect;
        const float factor = per > 0 ? v / per : -1.0f;
        if (!(factor >= 0 && factor <= 100)) {
            MessageBeep(0);
            return;
        }
        current.WordSpacingFactor = factor;
        if (selection) ApplyAttributeField(3);
        return;
    }
    case IDC_TEXT_ASPECT:
        // The aspect is typed as a percentage from 1 to 10000 and stored as a fraction: 80 becomes
        // 0.8.
        if (!(v >= 1.0f && v <= 10000.0f)) {
            MessageBeep(0);
            return;
        }
        style.aspect = v * 0.01f;
        if (selection) ApplyAttributeField(4);
        return;
    case IDC_TEXT_SPACING: {
        // A percentage is divided by 100 and a length by the size: 2 at size 10 gives 0.2. A size
        // that is not positive yields NaN, which fails the magnitude test and beeps.
        const float spacing = percent ? v * 0.01f : (style.size > 0 ? v / style.size : NAN);
        if (!(std::fabs(spacing) <= 10.0f)) {
            MessageBeep(0);
            return;
        }
        style.charSpacing = spacing;
        if (selection) {
            ApplyAttributeField(5);
        } else if (text != nullptr) {
            CTextLine* line = GetCurrentLine();
            const int before =
                text->m_bRightToLeft ? int(text->m_nCaretPos) : int(text->m_nCaretPos) - 1;
            if (line != nullptr && before >= 0 && before < line->GetCount()) {
                line->GetChar(before)->m_style.charSpacing = spacing;
                RelayoutLine(line, before, TRUE);
                text->RefreshBBox();
            }
        }
        return;
    }
    case IDC_TEXT_SHIFT: {
        const float shift = percent ? v * 0.01f : (style.size > 0 ? v / style.size : NAN);
        if (!(std::fabs(shift) <= 10.0f)) {
            MessageBeep(0);
            return;
        }
        style.baselineShift = shift;
        if (selection) ApplyAttributeField(6);
        return;
    }
    case IDC_TEXT_ITALIC:
        // Angles outside -45 to 45 are dropped without a beep.
        if (v < -45.0f || v > 45.0f) return;
        style.italicAngle = v;
        if (selection) ApplyAttributeField(7);
        return;
    }
}

// k picks one attribute: 0 face, 1 size, 2 pitch, 3 word spacing, 4 aspect, 5 letter spacing, 6
// baseline shift, 7 italic, 8 slant, 9 alignment, 10 character alignment. It returns -1 when there
// is no edited text.
int TextMode::ApplyAttributeField(int k) {
    CTextObj* text = EditedText();
    if (text == nullptr) return -1;
    const CharStyle& style = current.Style;
    int fontIndex = -1;
    // The index for the default face comes from AddFontName once, before the walk, so every
    // selected character gets the same index.
    if (k == 0) fontIndex = AddFontName(text->m_fontNames, Settings().DefaultFont);
    std::vector<CTextLine*> changed;
    int firstLine = -1;
    ForEachSelected(text, [&](int lineIndex, CTextLine* line, CCharacter* ch) {
        switch (k) {
        case 0:
            ch->m_nFontIndex = std::uint8_t(fontIndex);
            break;
        case 1:
            ch->m_style.size = style.size;
            break;
        case 2:
            line->m_fPitch = current.Pitch;
            break;
        case 3:
            // Only spaces carry word spacing, each scaled by its own size and aspect: size 10,
            // aspect 0.8 and factor 0.5 give a width of 4.
            if (ch->m_nCode == 32)
                ch->m_fWidth = ch->m_style.aspect * ch->m_style.size * current.WordSpacingFactor;
            break;
        case 4:
            ch->m_style.aspect = style.aspect;
            break;
        case 5:
            ch->m_style.charSpacing = style.charSpacing;
            break;
        case 6:
            ch->m_style.baselineShift = style.baselineShift;
            break;
        case 7:
            ch->m_style.italicAngle = style.italicAngle;
            break;
        case 8:
            ch->m_style.slant = style.slant;
            break;
        case 9:
            line->m_nAlign = current.Align;
            break;
        case 10:
            ch->m_style.charAlign = style.charAlign;
            break;
        }
        // Each line is collected once, however many of its characters were selected, and firstLine
        // is the line of the first selected character.
        if (firstLine < 0) firstLine = lineIndex;
        if (std::find(changed.begin(), changed.end(), line) == changed.end())
            changed.push_back(line);
    });
    // For each changed line, the old box is invalidated, the line is laid out, every adjacent pair
    // from index 1 is kerned, it is laid out again with the kerning, and the new box is
    // invalidated.
    for (CTextLine* line : changed) {
        line->RefreshBBox();
        Invalidate(line->GetBBox());
        line->Layout(text->m_fontNames, fontCache, nullptr);
        for (int i = 1; i < line->GetCount(); ++i)
            KernPair(line, i, text, fontCache);
        line->Layout(text->m_fontNames, fontCache, nullptr);
        line->RefreshBBox();
        Invalidate(line->GetBBox());
        SetAdjustLengthFromLine(line);
    }
    // A face given to characters it lacks draws them as boxes.
    if (k == 0 && boxedFont < 0)
        ForEachSelected(text, [&](int, CTextLine*, CCharacter* ch) {
            if (ch->IsMissingGlyph() && boxedFont < 0) boxedFont = ch->m_nFontIndex;
        });
    text->RefreshBBox();
    // Only pitch and alignment move the lines below, so only they report the line where relayout
    // must start.
    return (k == 2 || k == 9) ? firstLine : -1;
}

// Applies the picked face to the whole caret line when nothing is selected and the line has
// characters.
void TextMode::ApplyFontToCaretLine() {
    CTextObj* text = EditedText();
    CTextLine* line = GetCurrentLine();
    if (text == nullptr || line == nullptr || line->GetCount() == 0 ||
        text->m_nSelAnchor != text->m_nSelEnd)
        return;
    // The line as the selection for the one walk, then the caret as it was.
    int start = 0;
    for (int i = 0; i < text->m_nCaretLine; ++i)
        start += text->GetLine(i)->GetCount() + 1;
    const int anchor = text->m_nSelAnchor, end = text->m_nSelEnd;
    text->m_nSelAnchor = start;
    text->m_nSelEnd = start + line->GetCount();
    ApplyAttributeField(0);
    text->m_nSelAnchor = anchor;
    text->m_nSelEnd = end;
}

// The change is recorded after the field is applied, with the feedback hidden; when
// GetEditedText(TRUE) gives null, SetAsDefault also makes the new values the defaults.
void TextMode::OnFieldCommitted(UINT id) {
    HideFeedback();
    UpdateToolBar(1, id);
    RecordChange("Atribute change");
    ShowFeedback();
    if (GetEditedText(TRUE) == nullptr) SetAsDefault();
}

// Any open preview is closed first, so at most one exists; it is placed at the list's right edge
// and top, converted to frame client coordinates.
void TextMode::OpenFontPreview() {
    CloseFontPreview();
    CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr;
    if (frame == nullptr || fontList.m_hWnd == nullptr) return;
    // 300 x 100 beside the list, its top at the list's top.
    CRect list;
    fontList.GetWindowRect(&list);
    POINT at{list.right, list.top};
    ::ScreenToClient(frame->m_hWnd, &at);
    auto preview = std::make_unique<CFontDisplay>();
    preview->folders = Settings().Lettering().Folders;
    // When Create fails, the unique_ptr frees the preview and fontPreview stays empty.
    if (!preview->Create(frame, CRect(at.x, at.y, at.x + 300, at.y + 100))) return;
    ::SetWindowPos(preview->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    fontPreview = std::move(preview);
}

void TextMode::CloseFontPreview() {
    if (fontPreview && fontPreview->m_hWnd != nullptr) fontPreview->DestroyWindow();
    fontPreview.reset();
}

// Handles the font combo's notifications: dropping the list opens the preview, closing it removes
// the preview, moving through it shows the face name and a sample, and a confirmed pick applies
// the face.
void TextMode::OnFontNotify(int code) {
    switch (code) {
    case CBN_SELENDOK:
        HideFeedback();
        // boxedFont is cleared so that ApplyAttributeField can record whether the new face lacks
        // any of the selected letters.
        boxedFont = -1;
        UpdateToolBar(1, IDC_TEXT_FONT);
        ApplyFontToCaretLine();
        // Focus goes back from the list to the view.
        if (view != nullptr && view->m_hWnd != nullptr) view->SetFocus();
        RecordChange("Attribute change");
        ShowFeedback();
        TellMissingLetters();
        break;
    case CBN_DROPDOWN:
        OpenFontPreview();
        break;
    case CBN_CLOSEUP:
        CloseFontPreview();
        break;
    case CBN_SELCHANGE: {
        const int sel = fontList.GetCurSel();
        if (sel >= 0) {
            CString name;
            fontList.GetItemText(sel, name);
            Status(name);
            if (fontPreview) fontPreview->SetSample(name, GetText(10, FALSE, FALSE));
            // With the list closed the face was taken just before (CBN_SELENDOK): what it
            // lacks stays on the bar.
            if (!fontList.GetDroppedState()) TellMissingLetters();
        }
        break;
    }
    default:
        break;
    }
}

// Font-list notifications arrive here with their own codes, not CN_COMMAND; a non-null
// pHandlerInfo is MFC asking whether a handler exists, and it is answered yes without acting.
BOOL TextMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID == IDC_TEXT_FONT && fontList.m_hWnd != nullptr && nCode != CN_COMMAND) {
        if (pHandlerInfo != nullptr) return TRUE;
        OnFontNotify(nCode);
        return TRUE;
    }
    // A unit change redraws the fields in the new units and returns FALSE, so the command still
    // reaches other handlers.
    if (nID == ID_TEXT_UNIT_CHANGED && nCode == CN_COMMAND && pHandlerInfo == nullptr) {
        UpdateToolBar(0, 0);
        return FALSE;
    }
    return ToolMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
