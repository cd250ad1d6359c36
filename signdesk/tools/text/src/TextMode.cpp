/*
 * An interactive tool mode for typing into and editing lettering objects on the sheet. A press
 * picks a text object (or starts a rubber band), a double-click creates one, and the edited object
 * is found again through the document's current text serial. Keys, WM_CHAR and clipboard text
 * become character and line insertions, deletions, joins and splits, each followed by kerning and
 * relayout of the affected characters and lines. Selections are flat text indices in which each
 * line end counts as one place. Caret, handles and selection are drawn with XOR, so edits sit
 * between HideFeedback and ShowFeedback. The `current` lettering values are copied from the
 * character before the caret by SyncFromCaret, and named steps are recorded in the document.
 */
#include "texttool/TextMode.h"

#include <algorithm>
#include <app/ToolOptions.h>
#include <cmath>
#include <cstring>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <model/COwnedObArray.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <model/FiniteGeometry.h>
#include <pathkit/SubPath.h>
#include <settings/CUnit.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <text/BaselineGeometry.h>
#include <text/CCharacter.h>
#include <text/CTextFrame.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/CodePageLetters.h>
#include <text/FontCache.h>
#include <text/GeneralFont.h>
#include <text/KernPair.h>
#include <text/LetteringSettings.h>
#include <text/MissingGlyphs.h>
#include <win32/clipboard.h>
#include <win32/nls.h>
#include <win32/user.h>

#include "texttool/CFontDisplay.h"
#include "texttool/TextDialogs.h"
#include "texttool/TextToolIds.h"

IMPLEMENT_DYNCREATE(TextMode, ToolMode)

namespace {

// These are character codes as WM_CHAR delivers them. Ctrl+Y arrives as 25, and TypeChar treats it
// as deleting the caret's line.
constexpr unsigned Backspace = 8, Tab = 9, LineFeed = 10, Enter = 13, CtrlY = 25;

// A closed triangle of three points.
void Triangle(Path& p, floatPoint a, floatPoint b, floatPoint c) {
    // The path is reset first, so calling this again replaces the triangle rather than adding to
    // it.
    p = Path();
    p.MoveTo(a);
    p.LineTo(b);
    p.LineTo(c);
    p.LineTo(a);
    p.ClosePath();
}

// Character i has just come into line from another line: it takes the glyph this line builds
// before it is kerned, as kerning reads its width and a line read from an older record builds
// its glyphs otherwise than a line of today.
void TakeLinesGlyph(CTextLine* line, int i, CTextObj* text, CFontCache& cache) {
    line->GetChar(i)->PrepareGlyph(text->m_fontNames, cache, line->LeftAlignsGlyphs());
}

// An edge on which p lies (cross product 0) is skipped, so points on the outline count as inside.
// A triangle collapsed to a line accepts any point on that line.
bool Inside(const floatPoint* t, floatPoint p) {
    // Same side of all three edges.
    int sign = 0;
    for (int i = 0; i < 3; ++i) {
        const floatPoint& a = t[i];
        const floatPoint& b = t[(i + 1) % 3];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0) continue;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

// These are in units of the character size, with the tip at the handle's place on the line. The
// anchor triangle hangs below the baseline, and the adjust triangle points back along the line
// from its right.
const floatPoint AnchorTriangle[3] = {{0, 0}, {-0.2f, -0.2f}, {0.2f, -0.2f}};
const floatPoint AdjustTriangle[3] = {{0, 0}, {0.2f, -0.2f}, {0.2f, 0.2f}};

// The storage position of the character read at reading index k of a line of n characters.
int StorageOf(const CTextObj* text, int n, int k) {
    // For example, with n = 5 in right-to-left text, reading index 0 is storage 4; left-to-right,
    // indices are the same.
    return text->m_bRightToLeft ? n - 1 - k : k;
}

// A character's cell in its own frame (mm, the origin where its advance starts on the
// baseline): across its advance and the gap after it, from the descender to the ascender in
// units of its size, or to its glyph where that reaches further.
constexpr float CellDescender = 0.3f, CellAscender = 1.0f;

// Whether world point p lies in the cell of one of the line's characters grown by `margin`
// (mm): the line's own box, which a press of the text tool takes as a press on the line even
// where the glyphs leave paper (before the first letter, above and below the letters).
bool InsideLineCells(CTextLine& line, floatPoint p, float margin) {
    // The point is carried into each character's frame through the inverse of its layout matrix.
    // There, the cell runs from 0 to the advance plus a non-negative gap, so tight kerning never
    // makes it narrower than the advance. With size 10, the cell spans y from -3 to 10 unless the
    // glyph's own bottom or top reaches further.
    std::vector<floatTMatrix> frames;
    line.GetLayoutMatrices(frames);
    for (int k = 0; k < line.GetCount(); ++k) {
        const CCharacter* ch = line.GetChar(k);
        // An unusable style counts as size 0, so only the glyph's own extent bounds the cell
        // vertically.
        const float size = ch->m_style.IsUsable() ? ch->m_style.size : 0.0f;
        const float right = ch->UsableWidth() + std::max(ch->Gap(), 0.0f);
        const float bottom = std::min(ch->m_fBottom, -CellDescender * size);
        const float top = std::max(ch->m_fTop, CellAscender * size);
        float x = p.x, y = p.y;
        frames[std::size_t(k)].Inv().Transform(x, y);
        if (x >= -margin && x <= right + margin && y >= bottom - margin && y <= top + margin)
            return true;
    }
    return false;
}

// How far beyond the pick distance a press still reaches a line's box, in view pixels.
constexpr int LineReachPixels = 8;

// Whether the baselines of the lines from `from` on stay within the float range moved by d.
bool LinesStayFiniteMoved(CTextObj* text, int from, const floatPoint& d) {
    // A non-finite shift is refused before any baseline is checked.
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return false;
    floatTMatrix move;
    move.Translate(d.x, d.y);
    for (int i = std::max(from, 0); i < text->GetLineCount(); ++i)
        if (!PathStaysFinite(text->GetLine(i)->m_baseline, move)) return false;
    return true;
}

// Whether the lines after line `removed` stay within the float range when it goes and they
// follow line `kept` instead: each lies one step from the line before it, so they move by the
// way from the one to the other.
bool LinesStayFiniteWithout(CTextObj* text, int kept, int removed) {
    // The shift is the way from the removed line's first point to the kept line's first point. For
    // example, removed at (0,-20) and kept at (0,0) gives (0,20) for every line after the removed
    // one. A baseline with no members gives nothing to measure and is accepted.
    const SubPath& from = text->GetLine(removed)->m_baseline;
    const SubPath& to = text->GetLine(kept)->m_baseline;
    if (from.members.Filled() == 0 || to.members.Filled() == 0) return true;
    const floatPoint& a = from.members.first()->start;
    const floatPoint& b = to.members.first()->start;
    return LinesStayFiniteMoved(text, removed + 1, floatPoint(b.x - a.x, b.y - a.y));
}

} // namespace

TextMode::TextMode() = default;

TextMode::~TextMode() {
    DestroyToolBar();
}

float TextMode::PickTolerance() const {
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    // The length of the matrix's first row is the world-to-pixel scale. Dividing the mouse
    // sensitivity in pixels by it gives a world distance, so 4 pixels at 2 pixels per unit is 2
    // units. A degenerate matrix gives 0.
    const double scale = std::hypot(double(m.m11), double(m.m12));
    return scale > 0 ? float(view->Sheet().UsableMouseSens() / scale) : 0.0f;
}

float TextMode::SnapTolerance() const {
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    const double scale = std::hypot(double(m.m11), double(m.m12));
    // Same conversion as PickTolerance, for the sheet's snap distance.
    return scale > 0 ? float(view->Sheet().SnapProximity / scale) : 0.0f;
}

int TextMode::IsCtrlKeyDown() {
    // GetKeyState sets the high bit, making the result negative, while the key is down.
    return ::GetKeyState(VK_CONTROL) < 0 ? 1 : 0;
}

int TextMode::IsShiftKeyDown() {
    return ::GetKeyState(VK_SHIFT) < 0 ? 1 : 0;
}

// ---- the object under edit

CSignObj* TextMode::GetEditedText(BOOL allowFrame) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_nCurrentTextSerial == 0) return nullptr;
    CSign& sheet = doc->m_sheet;
    const DWORD serial = doc->m_nCurrentTextSerial;
    auto edited = [&](CSignObj* obj) -> CSignObj* {
        if (obj->IsKindOf(RUNTIME_CLASS(CTextObj))) return obj;
        if (allowFrame && obj->IsKindOf(RUNTIME_CLASS(CTextFrame))) return obj;
        return nullptr;
    };
    // Serials are unique on a sheet: the object where it was found last is the one while it
    // stays there.
    if (editedIndex >= 0 && editedIndex < sheet.GetSize()) {
        CSignObj* obj = sheet.GetObj(editedIndex);
        // When the cached object has the serial but is of another kind, nullptr comes back without
        // a scan.
        if (obj != nullptr && obj->m_nSerial == serial) return edited(obj);
    }
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (obj->m_nSerial != serial) continue;
        if (CSignObj* found = edited(obj)) {
            editedIndex = i;
            return found;
        }
    }
    return nullptr;
}

CSignObj* TextMode::EditedTextOnly() {
    return GetEditedText(FALSE);
}

CTextObj* TextMode::EditedText() {
    return static_cast<CTextObj*>(GetEditedText(FALSE));
}

CTextLine* TextMode::GetCurrentLine() {
    CTextObj* text = EditedText();
    if (text == nullptr || text->GetLineCount() == 0) return nullptr;
    // The caret line is clamped only for this read and is not written back.
    const int line = std::clamp(int(text->m_nCaretLine), 0, text->GetLineCount() - 1);
    return text->GetLine(line);
}

// A text object starts with caret and selection at its very start. The document's serial is set
// last, and the cached index is refreshed on the next lookup.
void TextMode::EditObject(CSignObj* obj) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || obj == nullptr) return;
    doc->m_sheet.UnselectAll();
    if (auto* text = dynamic_cast<CTextObj*>(obj)) {
        text->m_nCaretLine = 0;
        text->m_nCaretPos = 0;
        text->m_nSelAnchor = text->m_nSelEnd = 0;
    }
    obj->Select();
    doc->m_sheet.UpdateSelection();
    doc->m_nCurrentTextSerial = obj->m_nSerial;
}

LetteringSettings TextMode::CurrentLettering() const {
    // Settings supply everything else, such as fonts and folders; only the per-tool style and line
    // switches are laid over them.
    LetteringSettings lettering = Settings().Lettering();
    lettering.Style = current.Style;
    lettering.WordSpacingFactor = current.WordSpacingFactor;
    lettering.Pitch = current.Pitch;
    lettering.Align = current.Align;
    lettering.AutoKerning = current.AutoKerning;
    lettering.CustomKerning = current.CustomKerning;
    lettering.AutoBLShift = current.AutoBLShift;
    return lettering;
}

void TextMode::UseCurrentLineValues(CTextLine& line) const {
    line.m_fPitch = current.Pitch;
    line.m_nAlign = current.Align;
    line.m_bAutoKerning = current.AutoKerning;
    line.m_bCustomKerning = current.CustomKerning;
    line.m_bAutoBLShift = current.AutoBLShift;
}

void TextMode::ResetCurrentValues() {
    // Replaces every per-tool value, including kerning and the line switches, with the settings'
    // lettering.
    current = Settings().Lettering();
}

void TextMode::SetAdjustLengthFromLine(CTextLine* line) {
    if (line == nullptr) return;
    adjustLength = line->GetLength();
    // With alignment 1 the handle covers half the line. For example, a length of 120 gives 60.
    if (line->m_nAlign == 1) adjustLength *= 0.5f;
}

void TextMode::SyncFromCaret() {
    CSignObj* edited = GetEditedText(TRUE);
    if (edited == nullptr) {
        // No object under edit: the caret feedback is dropped rather than hidden.
        feedback.Forget();
        return;
    }
    CTextObj* text = dynamic_cast<CTextObj*>(edited);
    if (text != nullptr && text->GetLineCount() > 0) {
        // The caret's line and position are clamped into the text and written back, so later code
        // can index lines and characters directly.
        if (text->m_nCaretLine >= text->GetLineCount())
            text->m_nCaretLine = text->GetLineCount() - 1;
        if (text->m_nCaretLine < 0) text->m_nCaretLine = 0;
        CTextLine* line = text->GetLine(text->m_nCaretLine);
        text->m_nCaretPos = std::clamp(int(text->m_nCaretPos), 0, line->GetCount());
        // The line's switches become the ones new lines and characters get.
        current.Pitch = line->m_fPitch;
        current.Align = line->m_nAlign;
        current.AutoKerning = line->m_bAutoKerning;
        current.CustomKerning = line->m_bCustomKerning;
        current.AutoBLShift = line->m_bAutoBLShift;
        // The character before the caret in reading order.
        const int n = line->GetCount();
        const int before =
            text->m_bRightToLeft ? int(text->m_nCaretPos) : int(text->m_nCaretPos) - 1;
        if (before >= 0 && before < n) {
            CCharacter* ch = line->GetChar(before);
            current.Style = ch->m_style;
            // The copied style leaves out kerning, so a typed character does not take over its
            // neighbour's pair kerning.
            current.Style.kerning = 0;
            if (ch->m_nFontIndex < text->m_fontNames.GetSize())
                Settings().DefaultFont = text->m_fontNames[ch->m_nFontIndex];
            const float per = ch->m_style.size * ch->m_style.aspect;
            // A space's width sets the word spacing in units of size × aspect. For example, width
            // 3 at size 10 and aspect 1 gives 0.3. A zero size or a non-finite ratio leaves the
            // factor.
            if (ch->m_nCode == 32 && per > 0 && std::isfinite(ch->m_fWidth / per))
                current.WordSpacingFactor = ch->m_fWidth / per;
        }
        SetAdjustLengthFromLine(line);
    }
    // The toolbar is refreshed even for a frame, whose values are not read.
    UpdateToolBar(0, 0);
}

// Each character and each line end takes one flat index. For "AB" then "C": A=0, B=1, line end=2,
// C=3. A maxChars of 0 means no limit. An empty selection with selectionOnly returns an empty
// string.
CString TextMode::GetText(int maxChars, BOOL selectionOnly, BOOL withLineEnds) {
    CString out;
    CTextObj* text = EditedText();
    if (text == nullptr) return out;
    const int a = std::min(text->m_nSelAnchor, text->m_nSelEnd);
    const int b = std::max(text->m_nSelAnchor, text->m_nSelEnd);
    if (selectionOnly && a == b) return out;
    int index = 0, taken = 0;
    for (int i = 0; i < text->GetLineCount(); ++i) {
        CTextLine* line = text->GetLine(i);
        const int n = line->GetCount();
        for (int k = 0; k < n; ++k, ++index) {
            if (selectionOnly && (index < a || index >= b)) continue;
            if (maxChars != 0 && taken >= maxChars) return out;
            const unsigned code = line->GetChar(StorageOf(text, n, k))->m_nCode;
            // Codes above 0xFF are double-byte letters and are written lead byte first.
            if (code > 0xFF) out += char(code >> 8);
            out += char(code & 0xFF);
            ++taken;
        }
        // The line's end.
        if (i < text->GetLineCount() - 1 && withLineEnds &&
            (!selectionOnly || (index >= a && index < b)))
            out += "\n";
        ++index;
    }
    return out;
}

// Uses the same flat indexing as GetText and passes characters in reading order, with the line's
// index. An empty selection calls nothing.
void TextMode::ForEachSelected(CTextObj* text,
                               const std::function<void(int, CTextLine*, CCharacter*)>& f) {
    const int a = std::min(text->m_nSelAnchor, text->m_nSelEnd);
    const int b = std::max(text->m_nSelAnchor, text->m_nSelEnd);
    if (a == b) return;
    int index = 0;
    for (int i = 0; i < text->GetLineCount(); ++i) {
        CTextLine* line = text->GetLine(i);
        const int n = line->GetCount();
        for (int k = 0; k < n; ++k, ++index)
            if (index >= a && index < b) f(i, line, line->GetChar(StorageOf(text, n, k)));
        ++index;
    }
}

// ---- invalidation and steps

void TextMode::Invalidate(const floatBBox* box) {
    if (view != nullptr && view->m_hWnd != nullptr && box != nullptr) {
        // A caret or handle may stick out of the glyphs' box by its size.
        floatBBox grown = *box;
        // The box grows by 0.3 of the current size on every side, 3 units for size 10. A
        // non-finite size leaves the box as it is.
        const float g = current.Style.size * 0.3f;
        if (std::isfinite(g)) {
            grown.left -= g;
            grown.bottom -= g;
            grown.right += g;
            grown.top += g;
        }
        view->InvalidateWorldRect(&grown, TRUE, 4);
    }
}

// Each line's box is refreshed before invalidation, so the area repainted is where the line is
// now. Callers invoke this before and after a change to cover the old and new places.
void TextMode::InvalidateLinesFrom(CTextObj* text, int from) {
    for (int i = std::max(0, from); i < text->GetLineCount(); ++i) {
        CTextLine* line = text->GetLine(i);
        line->RefreshBBox();
        Invalidate(line->GetBBox());
    }
}

void TextMode::Record(const char* name) {
    if (CSignDoc* doc = Doc()) doc->RecordStep(name);
}

// Bounds are recalculated before the step is recorded.
void TextMode::RecordChange(const char* name) {
    if (CSignDoc* doc = Doc()) {
        doc->RecalcBounds();
        doc->RecordStep(name);
    }
}

void TextMode::Status(const char* text) {
    if (view == nullptr) return;
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

void TextMode::TellMissingLetters() {
    CTextObj* text = EditedText();
    // boxedFont holds the font index of the first character typed without a glyph. It is -1 when
    // there is none, and OnChar and PasteFromClipboard reset it before their input.
    if (text == nullptr || boxedFont < 0) return;
    const std::vector<std::uint16_t> codes = MissingGlyphCodes(*text, boxedFont);
    if (codes.empty()) return;
    // The face that drew them: a font that is not installed is drawn in its stand-in.
    const CString name = FontNameAt(text->m_fontNames, boxedFont);
    const GeneralFont* font = fontCache.GetFont(GetFontIndex(name, fontCache));
    Status(MissingLettersNote(font != nullptr ? font->fontName : name, codes,
                              Settings().InstalledFonts));
}

void TextMode::TellLeftOutLetters() {
    if (!leftOut.empty()) Status(LeftOutLettersNote(leftOut));
}

void TextMode::ShowStatePrompt() {
    CString text;
    if (text.LoadString(GetEditedText(TRUE) != nullptr ? IDS_PROMPT_TEXT_TYPING : IDS_PROMPT_TEXT))
        Status(text);
}

// ---- line and character edits

void TextMode::PlaceChar(CTextLine* line, int i, BOOL redraw) {
    CTextObj* text = EditedText();
    if (text == nullptr || i < 0 || i >= line->GetCount()) return;
    CCharacter* ch = line->GetChar(i);
    // With redraw, both the old and the new box are invalidated so the character's moved glyph
    // repaints.
    if (redraw) Invalidate(ch->GetBBox());
    // Pair kerning is redone here only on a baseline of several members or a single curve, where
    // the character's place changes the pair.
    if (line->m_baseline.members.Filled() > 1 ||
        (line->m_baseline.members.Filled() == 1 && line->m_baseline.members.first()->IsCurve()))
        KernPair(line, i, text, fontCache);
    ch->PrepareGlyph(text->m_fontNames, fontCache, line->LeftAlignsGlyphs());
    floatTMatrix m;
    line->GetCharMatrix(i, ch, m, 0);
    ch->PlaceGlyph(m);
    ch->RefreshBBox();
    if (redraw) Invalidate(ch->GetBBox());
}

void TextMode::RelayoutLine(CTextLine* line, int fromPos, BOOL redraw) {
    CTextObj* text = EditedText();
    if (text == nullptr || line == nullptr) return;
    CWaitCursor wait;
    line->RefreshBBox();
    // With an alignment other than 0, every character may move, so the whole old box is
    // invalidated.
    if (redraw || line->m_nAlign != 0) Invalidate(line->GetBBox());
    const int n = line->GetCount();
    switch (line->m_nAlign) {
    // Alignment 1 moves the whole line when one character changes, so every character is placed
    // again.
    case 1:
        for (int i = 0; i < n; ++i)
            PlaceChar(line, i, FALSE);
        break;
    case 2:
        // Right alignment places from fromPos back to the start. fromPos past the end is clamped,
        // and an empty line gives -1 and places nothing.
        for (int i = std::min(fromPos, n - 1); i >= 0; --i)
            PlaceChar(line, i, redraw);
        break;
    default:
        for (int i = std::max(0, fromPos); i < n; ++i)
            PlaceChar(line, i, redraw);
        break;
    }
    line->RefreshBBox();
    Invalidate(line->GetBBox());
    text->RefreshBBox();
}

// The new character is kerned against both neighbours. It keeps kerning only when something
// follows it. Relayout starts one before it because the predecessor's kerning changed.
void TextMode::InsertChar(CTextLine* line, CCharacter* ch, int pos) {
    CTextObj* text = EditedText();
    line->m_children.InsertAt(pos, ch);
    KernPair(line, pos, text, fontCache);
    KernPair(line, pos + 1, text, fontCache);
    if (pos + 1 >= line->GetCount()) ch->m_style.kerning = 0;
    // A right-aligned line is placed from the new character back to its start.
    RelayoutLine(line, line->m_nAlign == 2 ? pos : std::max(pos - 1, 0), TRUE);
}

void TextMode::DeleteChar(CTextLine* line, int pos) {
    CTextObj* text = EditedText();
    if (pos < 0 || pos >= line->GetCount()) return;
    // The box is invalidated before deletion because the character is gone afterwards.
    Invalidate(line->GetChar(pos)->GetBBox());
    line->m_children.DeleteAt(pos, 1);
    KernPair(line, pos, text, fontCache);
    // The character that became the last one loses its kerning.
    if (pos > 0 && pos == line->GetCount()) line->GetChar(pos - 1)->m_style.kerning = 0;
    RelayoutLine(line, pos > 0 ? pos - 1 : 0, TRUE);
}

void TextMode::InsertLine(CTextObj* text, int index) {
    // Index 0 copies the first line's baseline. The new line takes the previous line's baseline,
    // alignment and anchor, and LayoutText then relays out the lines from index on.
    CTextLine* before = text->GetLine(std::max(0, index - 1));
    auto* line = new CTextLine;
    UseCurrentLineValues(*line);
    line->m_baseline = SubPath(before->m_baseline);
    line->m_nAlign = before->m_nAlign;
    line->m_fAnchor = before->m_fAnchor;
    InvalidateLinesFrom(text, index);
    text->m_children.InsertAt(index, line);
    text->LayoutText(index, fontCache);
    InvalidateLinesFrom(text, index);
}

void TextMode::RemoveLine(CTextObj* text, int index) {
    if (index < 0 || index >= text->GetLineCount()) return;
    InvalidateLinesFrom(text, index);
    // When the first line goes, the second takes its baseline so the text stays where it was. The
    // first line's baseline is emptied before it is deleted.
    if (index == 0 && text->GetLineCount() >= 2) {
        text->GetLine(1)->m_baseline = SubPath(text->GetLine(0)->m_baseline);
        text->GetLine(0)->m_baseline = SubPath();
    }
    text->m_children.DeleteAt(index, 1);
    text->LayoutText(index, fontCache);
    InvalidateLinesFrom(text, index);
}

void TextMode::JoinLines(CTextObj* text, int index) {
    if (index < 0 || index + 1 >= text->GetLineCount()) return;
    CTextLine* line = text->GetLine(index);
    CTextLine* next = text->GetLine(index + 1);
    Invalidate(line->GetBBox());
    // In right-to-left storage the next line's last stored character is read first, so characters
    // move from its end to this line's front, one at a time. Each is kerned with the character
    // after it.
    if (text->m_bRightToLeft) {
        while (next->GetCount() > 0) {
            CObject* ch = next->m_children.GetAt(next->GetCount() - 1);
            next->m_children.RemoveAt(next->GetCount() - 1);
            line->m_children.InsertAt(0, ch);
            TakeLinesGlyph(line, 0, text, fontCache);
            KernPair(line, 1, text, fontCache);
        }
    } else {
        // Left-to-right, characters move from the next line's start to this line's end, each
        // kerned with the one before it.
        while (next->GetCount() > 0) {
            CObject* ch = next->m_children.GetAt(0);
            next->m_children.RemoveAt(0);
            line->m_children.Add(ch);
            TakeLinesGlyph(line, line->GetCount() - 1, text, fontCache);
            KernPair(line, line->GetCount() - 1, text, fontCache);
        }
    }
    // All characters are placed again, since the joined line's layout changes throughout.
    for (int i = 0; i < line->GetCount(); ++i)
        PlaceChar(line, i, FALSE);
    line->RefreshBBox();
    Invalidate(line->GetBBox());
    // Removing the emptied line also lays out the lines after it again.
    RemoveLine(text, index + 1);
}

// Returns false without touching the text when the lines after the selection could not be moved
// into float range. Otherwise it returns true, also for an empty selection. Afterwards the caret
// and a collapsed selection stand at the selection's lower index.
bool TextMode::DeleteSelection(CTextObj* text) {
    const int a = std::min(text->m_nSelAnchor, text->m_nSelEnd);
    const int b = std::max(text->m_nSelAnchor, text->m_nSelEnd);
    if (a == b) return true;
    int la = 0, pa = 0, lb = 0, pb = 0;
    text->TextIndexToCaret(a, la, pa);
    text->TextIndexToCaret(b, lb, pb);
    // An end past the text stands at the end of the last line.
    if (b > text->GetCaretTextIndex() && lb == 0 && pb == 0 && text->GetLineCount() > 0) {
        // Each line counts its characters plus its end. Lines of 2 and 3 characters give a total
        // of 7, so b of 7 or more lies past the text.
        int total = 0;
        for (int i = 0; i < text->GetLineCount(); ++i)
            total += text->GetLine(i)->GetCount() + 1;
        if (b >= total) {
            lb = text->GetLineCount() - 1;
            pb = text->m_bRightToLeft ? 0 : text->GetLine(lb)->GetCount();
        }
    }
    // The lines after the selection follow the line it starts in.
    if (la != lb && !LinesStayFiniteWithout(text, la, lb)) return false;
    HideSelection();
    const bool rtl = text->m_bRightToLeft != 0;
    // Within one line, lo to hi is a storage range, deleted in one call and then kerned and relaid
    // out.
    if (la == lb) {
        CTextLine* line = text->GetLine(la);
        const int lo = std::min(pa, pb), hi = std::max(pa, pb);
        line->RefreshBBox();
        Invalidate(line->GetBBox());
        line->m_children.DeleteAt(lo, hi - lo);
        KernPair(line, lo, text, fontCache);
        if (lo > 0 && lo == line->GetCount()) line->GetChar(lo - 1)->m_style.kerning = 0;
        RelayoutLine(line, lo > 0 ? lo - 1 : 0, TRUE);
    } else {
        InvalidateLinesFrom(text, la);
        // Lines between the first and the last are deleted from the back, so the indices still to
        // delete stay valid. The last line then sits at la + 1.
        for (int i = lb - 1; i > la; --i)
            text->m_children.DeleteAt(i, 1);
        CTextLine* first = text->GetLine(la);
        CTextLine* last = text->GetLine(la + 1);
        // The first line keeps what is read before a, the last what is read from b on.
        if (rtl)
            first->m_children.DeleteAt(0, pa);
        else
            first->m_children.DeleteAt(pa, first->GetCount() - pa);
        if (rtl)
            last->m_children.DeleteAt(pb, last->GetCount() - pb);
        else
            last->m_children.DeleteAt(0, pb);
        JoinLines(text, la);
        text->LayoutText(la, fontCache);
        InvalidateLinesFrom(text, la);
    }
    text->m_nSelAnchor = text->m_nSelEnd = a;
    int line = 0, pos = 0;
    text->TextIndexToCaret(a, line, pos);
    text->m_nCaretLine = line;
    text->m_nCaretPos = pos;
    text->RefreshBBox();
    return true;
}

void TextMode::TypeChar(unsigned code) {
    // The caret's position is held by reference, so `pos` writes go straight into the text. After
    // any edit, the caret is clamped and the selection collapses at the caret's flat index.
    CTextObj* text = EditedText();
    if (text == nullptr || text->GetLineCount() == 0) {
        MessageBeep(0);
        return;
    }
    const bool rtl = text->m_bRightToLeft != 0;
    const bool hasSelection = text->m_nSelAnchor != text->m_nSelEnd;
    auto clampCaret = [&] {
        text->m_nCaretLine = std::clamp(int(text->m_nCaretLine), 0, text->GetLineCount() - 1);
        text->m_nCaretPos =
            std::clamp(int(text->m_nCaretPos), 0, text->GetLine(text->m_nCaretLine)->GetCount());
    };
    clampCaret();
    CTextLine* line = text->GetLine(text->m_nCaretLine);
    int& pos = text->m_nCaretPos;
    switch (code) {
    // Left-to-right, the character before the caret is at pos - 1 and the caret steps back.
    // Right-to-left, it is at pos, and the caret stays.
    case Backspace:
        if (hasSelection) {
            if (!DeleteSelection(text)) {
                MessageBeep(0);
                return;
            }
        } else if (!rtl && pos > 0) {
            DeleteChar(line, pos - 1);
            --pos;
        } else if (rtl && pos < line->GetCount()) {
            DeleteChar(line, pos);
        } else if (text->m_nCaretLine > 0) {
            if (!LinesStayFiniteWithout(text, text->m_nCaretLine - 1, text->m_nCaretLine)) {
                MessageBeep(0);
                return;
            }
            const int moved = line->GetCount();
            --text->m_nCaretLine;
            const int kept = text->GetLine(text->m_nCaretLine)->GetCount();
            JoinLines(text, text->m_nCaretLine);
            text->m_nCaretPos = rtl ? moved : kept;
        } else {
            MessageBeep(0);
        }
        break;
    case Enter: {
        const SubPath& base = line->m_baseline;
        // A line on a closed baseline takes no line break.
        if (base.members.Filled() > 0 && base.IsClosed()) {
            MessageBeep(0);
            return;
        }
        if (hasSelection) {
            if (!DeleteSelection(text)) {
                MessageBeep(0);
                return;
            }
            // The line pointer is fetched again because deleting the selection may have removed or
            // joined lines.
            line = text->GetLine(text->m_nCaretLine);
        }
        const int at = text->m_nCaretLine + 1;
        // The new line lies one step of its pitch across the caret's line and moves every
        // later line by that step: past the float range the step could not be recorded.
        if (!LinesStayFiniteMoved(text, at - 1,
                                  CTextLine::StepFrom(line->m_baseline, current.Pitch, 0))) {
            MessageBeep(0);
            break;
        }
        InsertLine(text, at);
        CTextLine* old = text->GetLine(at - 1);
        CTextLine* fresh = text->GetLine(at);
        Invalidate(old->GetBBox());
        // Left-to-right, the characters from the caret to the end move to the new line in order.
        if (!rtl) {
            while (old->GetCount() > pos) {
                CObject* ch = old->m_children.GetAt(pos);
                old->m_children.RemoveAt(pos);
                fresh->m_children.Add(ch);
                TakeLinesGlyph(fresh, fresh->GetCount() - 1, text, fontCache);
                KernPair(fresh, fresh->GetCount() - 1, text, fontCache);
            }
        } else {
            // Right-to-left, storage 0 to pos - 1 holds what is read after the caret. Those
            // characters go, last first, to the new line's front.
            for (int k = pos - 1; k >= 0; --k) {
                CObject* ch = old->m_children.GetAt(k);
                old->m_children.RemoveAt(k);
                fresh->m_children.InsertAt(0, ch);
                TakeLinesGlyph(fresh, 0, text, fontCache);
                KernPair(fresh, 1, text, fontCache);
            }
        }
        // The old line's new last character loses its kerning.
        if (old->GetCount() > 0) old->GetChar(old->GetCount() - 1)->m_style.kerning = 0;
        for (int i = 0; i < old->GetCount(); ++i)
            PlaceChar(old, i, FALSE);
        for (int i = 0; i < fresh->GetCount(); ++i)
            PlaceChar(fresh, i, FALSE);
        text->LayoutText(at - 1, fontCache);
        InvalidateLinesFrom(text, at - 1);
        text->m_nCaretLine = at;
        // The caret stands at the new line's start in reading order, which right-to-left is its
        // storage end.
        pos = rtl ? fresh->GetCount() : 0;
        break;
    }
    case CtrlY:
        if (hasSelection && !DeleteSelection(text)) {
            MessageBeep(0);
            return;
        }
        clampCaret();
        // The lines after the one deleted follow the one before it; the first line's place
        // goes to the second.
        if (text->GetLineCount() > 1 &&
            !(text->m_nCaretLine > 0
                  ? LinesStayFiniteWithout(text, text->m_nCaretLine - 1, text->m_nCaretLine)
                  : LinesStayFiniteWithout(text, 0, 1))) {
            MessageBeep(0);
            return;
        }
        // A single line is emptied rather than removed, so the text keeps one line.
        if (text->GetLineCount() == 1) {
            CTextLine* only = text->GetLine(0);
            only->RefreshBBox();
            Invalidate(only->GetBBox());
            only->m_children.DeleteAt(0, only->GetCount());
            only->RefreshBBox();
        } else {
            RemoveLine(text, text->m_nCaretLine);
        }
        pos = 0;
        break;
    default: {
        if (hasSelection) {
            if (!DeleteSelection(text)) {
                MessageBeep(0);
                return;
            }
            line = text->GetLine(text->m_nCaretLine);
        }
        const LetteringSettings lettering = CurrentLettering();
        CCharacter* ch =
            MakeCharacter(std::uint16_t(code), nullptr, text, line, fontCache, lettering);
        if (ch == nullptr) return;
        InsertChar(line, ch, pos);
        // Only the first font found lacking a glyph is kept for TellMissingLetters.
        if (ch->IsMissingGlyph() && boxedFont < 0) boxedFont = ch->m_nFontIndex;
        // Right-to-left, the new character sits at storage pos, which already lies before the
        // caret in reading order.
        if (!rtl) ++pos;
        break;
    }
    }
    clampCaret();
    const int index = text->GetCaretTextIndex();
    text->m_nSelAnchor = text->m_nSelEnd = index;
    selectionAnchor = index;
    text->RefreshBBox();
}

void TextMode::ScrollCaretIntoView() {
    CTextLine* line = GetCurrentLine();
    CTextObj* text = EditedText();
    if (line == nullptr || view == nullptr || view->m_hWnd == nullptr) return;
    floatTMatrix frame;
    // The caret's place on the line is found from its frame origin and compared with the client
    // area.
    line->GetCharMatrix(text->m_nCaretPos, nullptr, frame, 1, current.Style);
    float x = 0, y = 0;
    frame.Transform(x, y);
    CPoint p;
    view->WorldToClient(x, y, p);
    CRect client;
    view->GetClientRect(&client);
    int dx = 0, dy = 0;
    // When the caret is off screen on an axis, the view scrolls by its distance from the centre,
    // so it ends up centred on that axis.
    if (p.x < client.left || p.x >= client.right) dx = p.x - client.CenterPoint().x;
    if (p.y < client.top || p.y >= client.bottom) dy = p.y - client.CenterPoint().y;
    if (dx != 0 || dy != 0) {
        // XOR feedback is hidden around the scroll so no stale copy is left in the scrolled
        // pixels.
        HideFeedback();
        const CPoint at = view->GetScrollPosition();
        view->ScrollWithRulers(CPoint(at.x + dx, at.y + dy));
        view->Invalidate();
        ShowFeedback();
    }
    SetAdjustLengthFromLine(line);
}

// ---- caret, handles and selection

void TextMode::DrawXorFeedback(CDC* target, const floatTMatrix& toClient) {
    CTextObj* text = EditedText();
    CTextLine* line = GetCurrentLine();
    if (text == nullptr || line == nullptr) return;
    const float size = current.Style.size;
    // A zero, negative or non-finite size draws nothing.
    if (!(size > 0) || !std::isfinite(size)) return;
    CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
    CBrush brush(RGB(255, 0, 0));
    CGdiSelection penSelection(target, &pen);
    CGdiSelection brushSelection(target, &brush);
    // NOTXOR drawing is undone by drawing the same shapes again, which is how HideCaret and
    // ShowCaret work.
    const int oldRop = target->SetROP2(R2_NOTXORPEN);
    auto mapped = [&](const floatTMatrix& frame, float u, float v) {
        float x = u * size, y = v * size;
        frame.Transform(x, y);
        toClient.Transform(x, y);
        return CPoint(int(std::lround(x)), int(std::lround(y)));
    };
    floatTMatrix caret;
    line->GetCharMatrix(std::clamp(int(text->m_nCaretPos), 0, line->GetCount()), nullptr, caret, 1,
                        current.Style);
    // The caret is a stroke from the baseline up one size, with serifs of 0.2 size across its foot
    // and top.
    const float strokes[3][4] = {{0, 0, 0, 1}, {-0.1f, 0, 0.1f, 0}, {-0.1f, 1, 0.1f, 1}};
    for (const auto& s : strokes) {
        target->MoveTo(mapped(caret, s[0], s[1]));
        target->LineTo(mapped(caret, s[2], s[3]));
    }
    auto triangle = [&](float at, const floatPoint* t) {
        floatTMatrix frame;
        line->GetPlacementAt(at, 0, frame);
        POINT p[3];
        for (int i = 0; i < 3; ++i) {
            const CPoint c = mapped(frame, t[i].x, t[i].y);
            p[i] = POINT{c.x, c.y};
        }
        // A null pen leaves the triangles filled by the brush alone.
        CPen none(PS_NULL, 0, 0);
        CGdiSelection beforeSelection(target, &none);
        target->Polygon(p, 3);
    };
    triangle(line->m_fAnchor, AnchorTriangle);
    // A right-aligned line has no adjust handle; HitHandle agrees.
    if (line->m_nAlign != 2) triangle(line->m_fAnchor + adjustLength, AdjustTriangle);
    target->SetROP2(oldRop);
}

void TextMode::DrawSelection(CDC* target, const floatTMatrix& m) {
    CTextObj* text = EditedText();
    if (text == nullptr || text->m_nSelAnchor == text->m_nSelEnd) return;
    CPen pen(PS_SOLID, 5, RGB(0, 0, 0));
    CGdiSelection penSelection(target, &pen);
    const int oldRop = target->SetROP2(R2_NOTXORPEN);
    ForEachSelected(text, [&](int, CTextLine*, CCharacter* ch) {
        // Blank characters such as spaces have no outline to show.
        if (!ch->IsBlank()) ch->PaintOutline(target, m, 0);
    });
    target->SetROP2(oldRop);
}

void TextMode::ShowCaret() {
    if (feedbackEnabled && EditedText() != nullptr) feedback.Show();
}

void TextMode::HideCaret() {
    feedback.Hide();
}

void TextMode::ShowSelection() {
    if (feedbackEnabled && EditedText() != nullptr) selectionFeedback.Show();
}

void TextMode::HideSelection() {
    selectionFeedback.Hide();
}

void TextMode::HideFeedback() {
    HideCaret();
    HideSelection();
}

void TextMode::ShowFeedback() {
    ShowCaret();
    ShowSelection();
}

void TextMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    COleOperatingMode::DrawFeedback(dc, matrix);
    if (!feedbackEnabled) return;
    // The repaint covered what was drawn: it is drawn again into the paint.
    feedback.Repaint(dc, matrix);
    selectionFeedback.Repaint(dc, matrix);
}

// ---- handles

int TextMode::HitHandle(const floatPoint& p) {
    CTextLine* line = GetCurrentLine();
    const float size = current.Style.size;
    if (line == nullptr || !(size > 0)) return -1;
    // The press is carried into the handle's frame scaled by the current size, so it meets the
    // triangles in their own units.
    auto local = [&](float at) {
        floatTMatrix frame;
        line->GetPlacementAt(at, 0, frame);
        floatTMatrix scale(size, 0, 0, size, 0, 0);
        const floatTMatrix whole = scale * frame;
        float x = p.x, y = p.y;
        whole.Inv().Transform(x, y);
        return floatPoint(x, y);
    };
    // The anchor is tested first, so where both handles overlap it wins. The result is 0 for the
    // anchor, 1 for the adjust handle and -1 for none.
    if (Inside(AnchorTriangle, local(line->m_fAnchor))) return 0;
    if (line->m_nAlign == 2) return -1;
    if (Inside(AdjustTriangle, local(line->m_fAnchor + adjustLength))) return 1;
    return -1;
}

void TextMode::DragHandle(floatPoint p) {
    CTextLine* line = GetCurrentLine();
    CSignDoc* doc = Doc();
    if (line == nullptr || doc == nullptr) return;
    const SubPath& base = line->m_baseline;
    if (base.members.Filled() == 1 && !base.members.first()->IsCurve()) {
        const floatPoint& a = base.members.first()->start;
        const floatPoint& b = base.members.first()->end;
        // Snapping applies only on a single straight segment that is horizontal or vertical.
        if (a.x == b.x || a.y == b.y) doc->SnapPoint(&p, SnapTolerance(), 0);
    }
    // Only the horizontal movement since the press counts. For example, anchor 10 pressed at x =
    // 50 and moved to x = 65 gives 25. A non-finite result leaves the handle where it is.
    const float value = handleValue + (p.x - dragReference.x);
    if (!std::isfinite(value)) return;
    HideCaret();
    if (handleHit == 0)
        line->m_fAnchor = value;
    else
        adjustLength = value - line->m_fAnchor;
    ShowCaret();
}

// ---- locating the caret

int TextMode::LocateCaret(int x, int y, CTextObj* text) {
    floatPoint p;
    view->ClientToWorld(x, y, p);
    const float tolerance = PickTolerance();
    // Later lines and characters are tried first, so they win where glyphs overlap. On a miss the
    // caret is not touched and 0 comes back.
    for (int i = text->GetLineCount() - 1; i >= 0; --i) {
        CTextLine* line = text->GetLine(i);
        for (int k = line->GetCount() - 1; k >= 0; --k) {
            CCharacter* ch = line->GetChar(k);
            // A copy goes to HitTest so the point used below stays the pressed one.
            floatPoint q = p;
            if (ch->HitTest(q, ch->GetLayer(), tolerance, DocSettings().Detail, 0) == nullptr)
                continue;
            text->m_nCaretLine = i;
            text->m_nCaretPos = k;
            floatTMatrix m0, m1;
            line->GetCharMatrix(k, nullptr, m0, 1, current.Style);
            line->GetCharMatrix(k + 1, nullptr, m1, 1, current.Style);
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            m0.Transform(x0, y0);
            m1.Transform(x1, y1);
            const float dx = x1 - x0, dy = y1 - y0;
            const float len2 = dx * dx + dy * dy;
            // The caret goes after the character when the press lies past half of its step. For
            // example, step 10 and a projection of 6 gives 0.6, so the caret goes after.
            if (len2 != 0 && ((p.x - x0) * dx + (p.y - y0) * dy) / len2 > 0.5f) ++text->m_nCaretPos;
            return 1;
        }
    }
    return 0;
}

// Measures the distance to every caret place, including the one after the last character of each
// line. An empty line offers place 0 at the current size. Ties go to the earlier place, and 0
// comes back only for a text without lines.
int TextMode::LocateNearestCaret(int x, int y, CTextObj* text) {
    floatPoint p;
    view->ClientToWorld(x, y, p);
    double best = INFINITY;
    int bestLine = -1, bestPos = 0;
    for (int i = 0; i < text->GetLineCount(); ++i) {
        CTextLine* line = text->GetLine(i);
        const int n = line->GetCount();
        for (int k = 0; k <= n; ++k) {
            // The caret's stroke there, as tall as the character it stands at.
            const CCharacter* at = n > 0 ? line->GetChar(std::min(k, n - 1)) : nullptr;
            const float size = at != nullptr ? at->m_style.size : current.Style.size;
            floatTMatrix m;
            line->GetCharMatrix(k, nullptr, m, 1, current.Style);
            float x0 = 0, y0 = 0, x1 = 0, y1 = std::isfinite(size) ? size : 0.0f;
            m.Transform(x0, y0);
            m.Transform(x1, y1);
            const double dx = double(x1) - x0, dy = double(y1) - y0;
            const double len2 = dx * dx + dy * dy;
            // The press is projected on the caret stroke and clamped to its ends, so the distance
            // is to the stroke and not to its extended line.
            double t = len2 > 0 ? ((double(p.x) - x0) * dx + (double(p.y) - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - p.x, ey = y0 + t * dy - p.y;
            const double d = ex * ex + ey * ey;
            if (d < best) {
                best = d;
                bestLine = i;
                bestPos = k;
            }
        }
    }
    if (bestLine < 0) return 0;
    text->m_nCaretLine = bestLine;
    text->m_nCaretPos = bestPos;
    return 1;
}

CTextObj* TextMode::LetteringAt(floatPoint p) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return nullptr;
    CSign& sheet = doc->m_sheet;
    const float tolerance = PickTolerance();
    // The extra reach is LineReachPixels divided by Scale(), added to the pick tolerance.
    const float reach = tolerance + float(LineReachPixels) / Scale();
    // Topmost objects come first. Locked texts, texts on hidden layers and empty lines are passed
    // over.
    for (int i = sheet.GetSize() - 1; i >= 0; --i) {
        auto* text = dynamic_cast<CTextObj*>(sheet.GetObj(i));
        if (text == nullptr || text->m_bLocked) continue;
        const int layer = text->GetLayer();
        if (layer != NO_LAYER && !sheet.IsLayerVisible(layer)) continue;
        for (int k = 0; k < text->GetLineCount(); ++k) {
            CTextLine* line = text->GetLine(k);
            if (line->GetCount() == 0) continue;
            if (line->GetBBox()->IsInside(p, tolerance) || InsideLineCells(*line, p, reach))
                return text;
        }
    }
    return nullptr;
}

void TextMode::PickText(int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    CSign& sheet = doc->m_sheet;
    // Each press starts from an empty selection and no edited object. A frame is selected without
    // a caret, and a named step is recorded for every press.
    sheet.UnselectAll();
    floatPoint p;
    view->ClientToWorld(x, y, p);
    // Kept for LetteringAt, as p itself is handed to HitTest.
    const floatPoint at = p;
    CSignObj* hit = sheet.HitTest(p, PickTolerance(), DocSettings().Detail, 0);
    if (hit != nullptr && hit->m_bLocked) hit = nullptr;
    // A press between the glyphs of a line (a counter, a word space, the body of a glyph
    // drawn as outlines) is on the lettering as well.
    if (dynamic_cast<CTextObj*>(hit) == nullptr && dynamic_cast<CTextFrame*>(hit) == nullptr)
        if (CTextObj* lettering = LetteringAt(at)) hit = lettering;
    doc->m_nCurrentTextSerial = 0;
    if (auto* text = dynamic_cast<CTextObj*>(hit)) {
        doc->m_nCurrentTextSerial = text->m_nSerial;
        text->m_nCaretLine = 0;
        text->m_nCaretPos = 0;
        // Off the glyphs, the caret goes to the nearest place; the selection then collapses there.
        if (!LocateCaret(x, y, text)) LocateNearestCaret(x, y, text);
        text->m_nSelAnchor = text->m_nSelEnd = text->GetCaretTextIndex();
        selectionAnchor = text->m_nSelAnchor;
        text->Select();
    } else if (auto* frame = dynamic_cast<CTextFrame*>(hit)) {
        doc->m_nCurrentTextSerial = frame->m_nSerial;
        frame->Select();
    }
    sheet.UpdateSelection();
    doc->UpdateAllViews(nullptr);
    SyncFromCaret();
    Record("Text selection");
}

// ---- mouse

BOOL TextMode::OnLButtonDown(UINT flags, int x, int y) {
    if (view == nullptr || Doc() == nullptr) return TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    bandActive = 0;
    leftOut.clear();
    // Handles exist only while a text is under edit.
    handleHit = EditedText() != nullptr ? HitHandle(p) : -1;
    HideFeedback();
    if (handleHit >= 0) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEWE));
        CTextLine* line = GetCurrentLine();
        if (handleHit == 0) {
            // The drag's reference is the handle's own place on the line, which DragHandle
            // measures the horizontal movement against.
            line->GetAnchorPoint(dragReference);
            handleValue = line->m_fAnchor;
        } else {
            handleValue = line->m_fAnchor + adjustLength;
            floatTMatrix frame;
            line->GetPlacementAt(handleValue, 0, frame);
            dragReference = floatPoint(0, 0);
            frame.Transform(dragReference.x, dragReference.y);
        }
    } else {
        PickText(x, y);
        // When nothing editable was picked, the base mode runs a rubber band, without the capture
        // taken below.
        if (GetEditedText(TRUE) == nullptr) {
            bandActive = 1;
            ::SetCursor(
                ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_TEXT_BAND_CURSOR)));
            return COleOperatingMode::OnLButtonDown(flags, x, y);
        }
    }
    // The capture keeps the drag's moves and release coming here, for both handle drags and
    // selection drags.
    view->SetCapture();
    captured = TRUE;
    ShowFeedback();
    return TRUE;
}

void TextMode::EndHandleDrag() {
    CTextObj* text = EditedText();
    CTextLine* line = GetCurrentLine();
    if (text == nullptr || line == nullptr) return;
    CWaitCursor wait;
    line->RefreshBBox();
    Invalidate(line->GetBBox());
    // A moved anchor changes every character's place, so all pairs are kerned again. The whole
    // line is relaid out, from its end for right alignment.
    if (handleHit == 0) {
        for (int i = 0; i < line->GetCount(); ++i)
            KernPair(line, i, text, fontCache);
        RelayoutLine(line, line->m_nAlign == 2 ? line->GetCount() - 1 : 0, TRUE);
        RecordChange("Startpoint move");
    } else {
        HideCaret();
        int mode = Options().Text.AdjustMode;
        // A cancelled dialog leaves the line as it was. SyncFromCaret then resets adjustLength
        // from the line, putting the handle back.
        if (RunAdjustDialog(mode)) {
            Options().Text.AdjustMode = mode;
            FitLine(text, line, mode, adjustLength, text->m_nCaretLine);
            RecordChange("Adjust text");
        }
        SyncFromCaret();
    }
}

void TextMode::FitLine(CTextObj* text, CTextLine* line, int mode, float length, int lineIndex) {
    line->RefreshBBox();
    Invalidate(line->GetBBox());
    // The fitting factor is applied to the current size too, so typing goes on at the fitted size.
    current.Style.size *= line->FitToLength(mode, length);
    // The line is laid out, kerned with the new sizes, and laid out again with that kerning.
    line->Layout(text->m_fontNames, fontCache, nullptr);
    for (int i = 0; i < line->GetCount(); ++i)
        KernPair(line, i, text, fontCache);
    line->Layout(text->m_fontNames, fontCache, nullptr);
    line->RefreshBBox();
    Invalidate(line->GetBBox());
    // Mode 1 also lays out the lines after lineIndex again and repaints them.
    if (mode == 1) {
        InvalidateLinesFrom(text, lineIndex);
        text->LayoutText(lineIndex + 1, fontCache);
        InvalidateLinesFrom(text, lineIndex);
    }
    text->RefreshBBox();
}

BOOL TextMode::OnLButtonUp(UINT flags, int x, int y) {
    if (view == nullptr) return TRUE;
    // A release ends one of three drags: a handle drag, a band, or a selection drag, which records
    // a selection step.
    if (handleHit >= 0 && captured) {
        ::ReleaseCapture();
        captured = FALSE;
        HideFeedback();
        EndHandleDrag();
        handleHit = -1;
        ShowFeedback();
        return TRUE;
    }
    if (bandActive) {
        bandActive = 0;
        COleOperatingMode::OnLButtonUp(flags, x, y);
        // The band's size read-out ends with the band.
        ShowStatePrompt();
        return TRUE;
    }
    if (captured) {
        ::ReleaseCapture();
        captured = FALSE;
    }
    SyncFromCaret();
    Record("Text selection");
    ShowStatePrompt();
    return TRUE;
}

BOOL TextMode::OnLButtonDblClk(UINT, int x, int y) {
    if (view == nullptr || Doc() == nullptr) return TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CreateText(p);
    return TRUE;
}

void TextMode::CreateText(floatPoint p) {
    CSignDoc* doc = Doc();
    // A path under the press is used as a baseline only when unlocked and neither a character nor
    // a frame. Otherwise a free text starts at the snapped point.
    doc->SnapPoint(&p, SnapTolerance(), 0);
    HideFeedback();
    CSign& sheet = doc->m_sheet;
    floatPoint hitPoint = p;
    const float tolerance = PickTolerance();
    CSignObj* hit = sheet.HitTest(hitPoint, tolerance, DocSettings().Detail, 0);
    auto* path = dynamic_cast<CPathObj*>(hit);
    if (path != nullptr && (path->m_bLocked || dynamic_cast<CCharacter*>(path) != nullptr ||
                            dynamic_cast<CTextFrame*>(path) != nullptr))
        path = nullptr;
    // The new text starts from the settings, not from the values of the text edited before.
    ResetCurrentValues();
    UpdateToolBar(0, 0);
    CTextObj* text = nullptr;
    unsigned subPath = 0, member = 0;
    std::uint32_t param = 0;
    if (path != nullptr && path->m_path.IsBeside(p, tolerance, subPath, member, param)) {
        SubPath copy(path->m_path.subPaths[subPath]);
        if (copy.members.Filled() > 0) {
            const bool closed = copy.members.first()->start == copy.members.last()->end;
            // A closed subpath with state bit 0 clear is reversed, and the press is located again
            // on the reversed copy so member and param refer to it.
            if (closed && (copy.state & 1) == 0) {
                copy.Reverse();
                copy.RebuildClusters();
                unsigned m = 0;
                std::uint32_t t = 0;
                if (copy.IsBeside(p, tolerance, m, t)) {
                    member = m;
                    param = t;
                }
            }
            // The anchor is the length along the subpath up to the press; a non-finite length
            // gives 0.
            const float anchor = SubPathLengthTo(copy, int(member), param);
            text = new CTextObj(p.x, p.y, &copy, std::isfinite(anchor) ? anchor : 0.0f, 0);
        }
    }
    if (text == nullptr) {
        text = new CTextObj(p.x, p.y, nullptr, 0, int(current.Style.slant));
        text->m_bRightToLeft = BYTE(Settings().DefReversedLine ? 1 : 0);
    }
    UseCurrentLineValues(*text->GetLine(0));
    // The default font is the text's first font name, index 0.
    text->m_fontNames.Add(Settings().DefaultFont);
    // Texts left empty go before a new one starts.
    for (int i = sheet.GetSize() - 1; i >= 0; --i) {
        auto* other = dynamic_cast<CTextObj*>(sheet.GetObj(i));
        if (other == nullptr) continue;
        bool empty = true;
        for (int k = 0; k < other->GetLineCount(); ++k)
            if (other->GetLine(k)->GetCount() > 0) empty = false;
        if (empty) ObArrayDeleteAt(sheet, i, 1);
    }
    sheet.UnselectAll();
    text->RefreshBBox();
    doc->AddObject(text, TRUE, -1);
    doc->m_nCurrentTextSerial = text->m_nSerial;
    // The new text's single empty line puts both the caret and the selection anchor at index 0.
    selectionAnchor = 0;
    RecordChange("Create Text");
    SyncFromCaret();
    ShowFeedback();
    ShowStatePrompt();
}

void TextMode::OnMouseMove(UINT flags, int x, int y) {
    if (view == nullptr) return;
    // During a band the status shows its width and height in the current unit.
    if (bandActive) {
        COleOperatingMode::OnMouseMove(flags, x, y);
        floatPoint a, b;
        view->ClientToWorld(bandStart.x, bandStart.y, a);
        view->ClientToWorld(bandEnd.x, bandEnd.y, b);
        CString format;
        if (format.LoadString(IDS_TEXT_BAND_SIZE)) {
            char out[128];
            std::snprintf(out, sizeof out, format, double(MmToCurrentUnit(std::fabs(b.x - a.x))),
                          double(MmToCurrentUnit(std::fabs(b.y - a.y))));
            Status(out);
        }
        return;
    }
    floatPoint p;
    view->ClientToWorld(x, y, p);
    if (captured && handleHit >= 0) {
        DragHandle(p);
        return;
    }
    CTextObj* text = EditedText();
    if (captured && text != nullptr) {
        HideFeedback();
        // A drag with no selection yet anchors it at the caret's place from the press.
        if (text->m_nSelAnchor == text->m_nSelEnd) text->m_nSelAnchor = text->GetCaretTextIndex();
        // Off the glyphs (past a line's end, between words) the nearest place counts.
        if (LocateCaret(x, y, text) || LocateNearestCaret(x, y, text))
            text->m_nSelEnd = text->GetCaretTextIndex();
        SyncFromCaret();
        ShowFeedback();
        return;
    }
    LPCSTR cursor = IDC_ARROW;
    if (CSignDoc* doc = Doc()) {
        floatPoint q = p;
        CSignObj* hit = doc->m_sheet.HitTest(q, PickTolerance(), DocSettings().Detail, 0);
        if (hit != nullptr && !hit->m_bLocked) {
            // Text and frames show a cross, and so does any point LetteringAt accepts. Other paths
            // show an I-beam, since a double-click there writes along them. A handle shows the
            // sizing arrow.
            if (dynamic_cast<CTextObj*>(hit) || dynamic_cast<CTextFrame*>(hit))
                cursor = IDC_CROSS;
            else if (dynamic_cast<CPathObj*>(hit))
                cursor = IDC_IBEAM;
        }
        // A press there picks the lettering (PickText).
        if (cursor != IDC_CROSS && LetteringAt(p) != nullptr) cursor = IDC_CROSS;
    }
    if (!captured && text != nullptr && HitHandle(p) >= 0) cursor = IDC_SIZEWE;
    view->cursor = ::LoadCursorA(nullptr, cursor);
    ::SetCursor(view->cursor);
}

// ---- keys

void TextMode::OnKeyDown(UINT nChar, UINT, UINT) {
    CTextObj* text = EditedText();
    CTextLine* line = GetCurrentLine();
    if (text == nullptr || line == nullptr) {
        MessageBeep(0);
        return;
    }
    // VK_END to VK_DOWN covers End, Home, Left, Up, Right and Down. Any other key apart from
    // Delete only redraws the caret.
    const bool caretKey = nChar >= VK_END && nChar <= VK_DOWN;
    if (!caretKey && nChar != VK_DELETE) {
        HideCaret();
        ShowCaret();
        return;
    }
    HideFeedback();
    const bool shift = IsShiftKeyDown() != 0;
    if (caretKey) {
        // Shift keeps or starts the anchor at the caret and moves only the selection's end.
        // Without Shift, the selection collapses at the new caret.
        if (shift) {
            if (text->m_nSelAnchor == text->m_nSelEnd)
                text->m_nSelAnchor = text->GetCaretTextIndex();
        } else {
            text->m_nSelAnchor = text->m_nSelEnd = text->GetCaretTextIndex();
        }
        const bool rtl = text->m_bRightToLeft != 0;
        switch (nChar) {
        case VK_END:
            if (IsCtrlKeyDown()) text->m_nCaretLine = text->GetLineCount() - 1;
            text->m_nCaretPos = rtl ? 0 : text->GetLine(text->m_nCaretLine)->GetCount();
            break;
        case VK_HOME:
            if (IsCtrlKeyDown()) text->m_nCaretLine = 0;
            text->m_nCaretPos = rtl ? text->GetLine(text->m_nCaretLine)->GetCount() : 0;
            break;
        case VK_LEFT:
            if (!text->CaretLeft()) MessageBeep(0);
            break;
        case VK_UP:
            if (!text->CaretUp()) MessageBeep(0);
            break;
        case VK_RIGHT:
            if (!text->CaretRight()) MessageBeep(0);
            break;
        case VK_DOWN:
            if (!text->CaretDown()) MessageBeep(0);
            break;
        }
        const int index = text->GetCaretTextIndex();
        if (shift)
            text->m_nSelEnd = index;
        else
            text->m_nSelAnchor = text->m_nSelEnd = index;
    } else {
        const int pos = text->m_nCaretPos;
        // Delete removes what is read after the caret: storage pos left-to-right, or storage pos -
        // 1 right-to-left, where the caret then steps back.
        const int deleteAt = text->m_bRightToLeft ? pos - 1 : pos;
        // A delete that would take a line past the float range leaves text and selection.
        bool refused = false;
        if (text->m_nSelAnchor != text->m_nSelEnd) {
            CWaitCursor wait;
            refused = !DeleteSelection(text);
        } else if (deleteAt >= 0 && deleteAt < line->GetCount()) {
            DeleteChar(line, deleteAt);
            if (text->m_bRightToLeft) --text->m_nCaretPos;
        } else if (text->m_nCaretLine < text->GetLineCount() - 1) {
            refused = !LinesStayFiniteWithout(text, text->m_nCaretLine, text->m_nCaretLine + 1);
            if (!refused) {
                const int kept = line->GetCount();
                const int moved = text->GetLine(text->m_nCaretLine + 1)->GetCount();
                JoinLines(text, text->m_nCaretLine);
                text->m_nCaretPos = text->m_bRightToLeft ? moved : kept;
            }
        } else {
            MessageBeep(0);
        }
        if (refused)
            MessageBeep(0);
        else
            text->m_nSelAnchor = text->m_nSelEnd = text->GetCaretTextIndex();
    }
    // The step is recorded on key release, in OnKeyUp.
    if (CSignDoc* doc = Doc()) doc->RecalcBounds();
    SyncFromCaret();
    ScrollCaretIntoView();
    ShowFeedback();
    if (view->m_hWnd) view->UpdateWindow();
}

void TextMode::OnKeyUp(UINT nChar, UINT, UINT) {
    if ((nChar >= VK_END && nChar <= VK_DOWN) || nChar == VK_DELETE) {
        if (EditedText() != nullptr) Record("Text input");
    }
}

void TextMode::OnChar(UINT nChar, UINT, UINT) {
    if (EditedText() == nullptr) {
        MessageBeep(0);
        return;
    }
    // Only the low byte is kept; letters beyond the code page come through OnUniChar.
    unsigned code = nChar & 0xFF;
    // Control characters other than the editing keys (Escape, Ctrl with a letter) type nothing.
    if ((code < 32 && code != Backspace && code != Tab && code != Enter && code != CtrlY) ||
        code == 127)
        return;
    HideFeedback();
    // A lead byte is joined with the next WM_CHAR taken from the queue, trying up to 10 times. For
    // example, 0x82 then 0xA0 gives 0x82A0. With none waiting, the lead byte is typed alone.
    if (::GetSystemMetrics(SM_DBCSENABLED) && ::IsDBCSLeadByte(BYTE(code))) {
        MSG next;
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (::PeekMessageA(&next, view->m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
                code = code * 256 + (unsigned(next.wParam) & 0xFF);
                break;
            }
        }
    }
    // Reset so that only glyphs missing from this input are reported.
    boxedFont = -1;
    TypeChar(code);
    RecordChange("Text input");
    SyncFromCaret();
    ScrollCaretIntoView();
    ShowFeedback();
    TellMissingLetters();
    if (view->m_hWnd) view->UpdateWindow();
}

BOOL TextMode::OnUniChar(UINT nChar, UINT, UINT) {
    // Answering TRUE to UNICODE_NOCHAR tells the sender that WM_UNICHAR is handled.
    if (nChar == UNICODE_NOCHAR) return TRUE;
    if (EditedText() == nullptr) {
        MessageBeep(0);
        return FALSE;
    }
    // Only letters the code page lacks come this way; the text is left as it is.
    const char32_t letter = char32_t(nChar);
    // Each letter is kept once for the note; FALSE is returned for it.
    if (leftOut.find(letter) == std::u32string::npos) leftOut += letter;
    TellLeftOutLetters();
    return FALSE;
}

// ---- clipboard text

void TextMode::CopyToClipboard() {
    const CString selected = GetText(0, TRUE, TRUE);
    std::string bytes;
    for (int i = 0; i < selected.GetLength(); ++i) {
        // CF_TEXT lines end in CR LF, so each line end becomes both.
        if (selected[i] == '\n')
            bytes += "\r\n";
        else
            bytes += selected[i];
    }
    // One extra byte holds the terminating zero copied along. Once SetClipboardData succeeds, the
    // clipboard owns the memory; otherwise it is freed here.
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size() + 1);
    if (mem == nullptr) return;
    if (char* p = static_cast<char*>(::GlobalLock(mem))) {
        std::memcpy(p, bytes.c_str(), bytes.size() + 1);
        ::GlobalUnlock(mem);
    }
    if (!::OpenClipboard(view != nullptr ? view->m_hWnd : nullptr)) {
        ::GlobalFree(mem);
        return;
    }
    ::EmptyClipboard();
    if (::SetClipboardData(CF_TEXT, mem) == nullptr) ::GlobalFree(mem);
    ::CloseClipboard();
}

void TextMode::TypeAnsiText(const char* bytes, size_t length) {
    const bool dbcs = ::GetSystemMetrics(SM_DBCSENABLED) != 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned code = BYTE(bytes[i]);
        // A lead byte joins the next byte only when that byte exists and is not 0. A lead byte at
        // the end is typed alone.
        if (dbcs && ::IsDBCSLeadByte(BYTE(code)) && i + 1 < length && bytes[i + 1] != 0) {
            code = code * 256 + BYTE(bytes[++i]);
        } else if (code == LineFeed) {
            continue;
        } else if (code < 32 && code != Tab && code != Enter) {
            // Other control bytes would act as keys (Backspace, Ctrl+Y): dropped.
            continue;
        } else if (code == 127) {
            continue;
        }
        TypeChar(code);
    }
}

void TextMode::PasteFromClipboard() {
    if (EditedText() == nullptr) {
        MessageBeep(0);
        return;
    }
    std::string bytes;
    leftOut.clear();
    if (::OpenClipboard(view != nullptr ? view->m_hWnd : nullptr)) {
        // Another program's text as it was, so that letters the code page lacks are known as
        // such (its CF_TEXT holds '?' for them); the program's own copy is CF_TEXT only.
        if (HANDLE mem = ::GetClipboardData(CF_UNICODETEXT)) {
            const size_t size = ::GlobalSize(mem);
            if (const auto* p = static_cast<const char16_t*>(::GlobalLock(mem))) {
                bytes = AnsiLettersOf(std::u16string(p, size / sizeof(char16_t)), leftOut);
                ::GlobalUnlock(mem);
            }
        } else if (HANDLE mem = ::GetClipboardData(CF_TEXT)) {
            const size_t size = ::GlobalSize(mem);
            if (const char* p = static_cast<const char*>(::GlobalLock(mem))) {
                // strnlen stops at the terminator and never reads past the block.
                bytes.assign(p, strnlen(p, size));
                ::GlobalUnlock(mem);
            }
        }
        ::CloseClipboard();
    }
    HideFeedback();
    boxedFont = -1;
    {
        CWaitCursor wait;
        // Every byte goes through TypeChar, and the whole paste records one step.
        TypeAnsiText(bytes.data(), bytes.size());
    }
    RecordChange("Text input");
    SyncFromCaret();
    ScrollCaretIntoView();
    ShowFeedback();
    // What is not there at all says more than boxes that are.
    TellMissingLetters();
    TellLeftOutLetters();
}

// ---- life

void TextMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    if (view != nullptr) view->cursor = ::LoadCursorA(nullptr, IDC_IBEAM);
    // The handle paths are built from the same triangles that HitHandle and DrawXorFeedback use.
    Triangle(anchorHandle, AnchorTriangle[0], AnchorTriangle[1], AnchorTriangle[2]);
    Triangle(adjustHandle, AdjustTriangle[0], AdjustTriangle[1], AdjustTriangle[2]);
    // No handle drag carries over to a new view.
    handleHit = -1;
    const LetteringSettings fromSettings = Settings().Lettering();
    // Fonts the tool makes from now on read their kerning files from the view's settings.
    fontCache.m_folders = fromSettings.Folders;
    // The style, word spacing and pitch start from the settings; the kerning and the line
    // switches stay as they are.
    const float kerning = current.Style.kerning;
    current.Style = fromSettings.Style;
    current.Style.kerning = kerning;
    current.WordSpacingFactor = fromSettings.WordSpacingFactor;
    current.Pitch = fromSettings.Pitch;
}

void TextMode::Activate() {
    BuildToolBar();
    UpdateToolBar(0, 0);
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // Only when UpdateSelection reports 1, and the selected object is a text or frame, does that
    // object come under edit.
    if (doc->m_sheet.UpdateSelection() == 1) {
        CSignObj* selected = nullptr;
        for (int i = 0; i < doc->m_sheet.GetSize() && selected == nullptr; ++i)
            if (doc->m_sheet.GetObj(i)->m_bSelected) selected = doc->m_sheet.GetObj(i);
        if (dynamic_cast<CTextObj*>(selected) || dynamic_cast<CTextFrame*>(selected)) {
            EditObject(selected);
            SyncFromCaret();
            Record("Text selection");
        }
    }
    ShowFeedback();
    ShowStatePrompt();
}

void TextMode::Deactivate(COleOperatingMode*) {
    HideFeedback();
    CSignDoc* doc = Doc();
    DestroyToolBar();
    if (doc == nullptr) return;
    CSign& sheet = doc->m_sheet;
    CSignObj* edited = GetEditedText(TRUE);
    // The edited object is left as the only selection.
    if (edited != nullptr) {
        sheet.UnselectAll();
        edited->Select();
    }
    bool removed = false;
    for (int i = sheet.GetSize() - 1; i >= 0; --i) {
        auto* text = dynamic_cast<CTextObj*>(sheet.GetObj(i));
        // Texts holding a single empty line are removed. Views are redrawn only when something
        // went.
        if (text != nullptr && text->GetLineCount() == 1 && text->GetLine(0)->GetCount() == 0) {
            ObArrayDeleteAt(sheet, i, 1);
            removed = true;
        }
    }
    sheet.UpdateSelection();
    if (removed) {
        doc->RecalcBounds();
        doc->UpdateAllViews(nullptr);
    }
}
