// The edit control: its text one line or many (wrapped at spaces unless it scrolls
// sideways), the selection in the highlight colours while it shows, the caret where the
// focus is, password characters, read-only and disabled backgrounds through WM_CTLCOLOR*.
// A line too long for the field scrolls so that the caret stays in view. One layout serves
// both the picture and the control's question which character lies under a point.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CharWidths.h"
#include "ControlLook.h"

namespace sdlook {

namespace {

constexpr int margin = 1; // pixels between the border and the text on either side

// The field's characters, measured once each per layout (CharWidths), and runs of them.
struct Widths : sdgdi::CharWidths {
    using CharWidths::CharWidths;
    int extent(const std::string& text, std::size_t from, std::size_t to) {
        int w = 0;
        for (std::size_t i = from; i < to && i < text.size(); i = next(text, i))
            w += of(text, i);
        return w;
    }
};

using Line = std::pair<std::size_t, std::size_t>; // [begin, end) of the text

// Lines as [begin, end) ranges of the text; a wrapped line ends after its last space.
std::vector<Line> layoutLines(Widths& widths, const std::string& text, bool multiLine, bool wrap,
                              int width) {
    std::vector<Line> lines;
    if (!multiLine) {
        lines.emplace_back(0, text.size());
        return lines;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        std::size_t from = start;
        if (wrap) {
            // Greedy: as many words as fit; a word wider than the field stands alone.
            while (widths.extent(text, from, stop) > width) {
                std::size_t cut = from, fit = std::string::npos;
                while (true) {
                    std::size_t space = text.find(' ', cut);
                    if (space == std::string::npos || space >= stop) break;
                    if (widths.extent(text, from, space) > width) break;
                    fit = space + 1;
                    cut = space + 1;
                }
                if (fit == std::string::npos || fit <= from) break;
                lines.emplace_back(from, fit);
                from = fit;
            }
        }
        lines.emplace_back(from, stop);
        if (last) break;
        start = end + 1;
    }
    return lines;
}

// The field's text laid out as it is painted, with the view brought to the caret.
struct EditLayout {
    explicit EditLayout(HDC dc) : widths(dc) {}

    Widths widths;
    std::string text; // as shown: password characters in place of the text's
    std::vector<Line> lines;
    RECT client{};
    int width = 0; // room for text between the margins
    int lineHeight = 1;
    DWORD align = 0;
    std::size_t caret = 0;
    std::size_t caretLine = 0;
    std::size_t first = 0; // the first line shown
    int scrollX = 0;       // of the caret's line

    int top() const { return int(client.top) + margin; }
    // Where line i's first character starts, aligned and (the caret's line) scrolled.
    int lineLeft(std::size_t i) {
        const auto [begin, end] = lines[i];
        int x = int(client.left) + margin;
        if (align == ES_CENTER)
            x += (width - widths.extent(text, begin, end)) / 2;
        else if (align == ES_RIGHT)
            x += width - widths.extent(text, begin, end);
        return i == caretLine ? x - scrollX : x;
    }
};

// Lays out the control's text on dc (its font selected) and moves the view only as far as
// the caret needs: the first line so that the caret's line shows, the caret's line sideways
// so that the caret lies between the margins, never scrolled past what the text needs.
bool layOut(HWND hwnd, HDC dc, SdEditView& view, EditLayout& l) {
    const DWORD style = styleOf(hwnd);
    TEXTMETRICA tm{};
    if (!GetTextMetricsA(dc, &tm)) return false;
    l.client = clientOf(hwnd);
    l.text = windowText(hwnd);
    const char password = char(SendMessageA(hwnd, EM_GETPASSWORDCHAR, 0, 0));
    if (password) std::fill(l.text.begin(), l.text.end(), password);
    l.lineHeight = std::max<int>(1, int(tm.tmHeight));
    l.width = std::max(0, int(l.client.right - l.client.left) - 2 * margin);
    l.align = style & (ES_CENTER | ES_RIGHT);
    const bool multiLine = style & ES_MULTILINE;
    l.lines =
        layoutLines(l.widths, l.text, multiLine, multiLine && !(style & ES_AUTOHSCROLL), l.width);

    l.caret = std::min<std::size_t>(view.caret, l.text.size());
    for (std::size_t i = 0; i < l.lines.size(); ++i)
        if (l.lines[i].first <= l.caret) l.caretLine = i;
    const std::size_t visibleLines =
        std::size_t(std::max(1, int(l.client.bottom - l.client.top) / l.lineHeight));
    std::size_t first = std::size_t(std::max(0, view.firstLine));
    if (l.caretLine < first)
        first = l.caretLine;
    else if (l.caretLine >= first + visibleLines)
        first = l.caretLine + 1 - visibleLines;
    if (l.lines.size() > visibleLines)
        first = std::min(first, l.lines.size() - visibleLines);
    else
        first = 0;
    l.first = first;

    l.scrollX = 0;
    const int lineStart = l.lineLeft(l.caretLine);
    const auto [begin, end] = l.lines[l.caretLine];
    const int leftmost = int(l.client.left) + margin;
    const int rightmost = int(l.client.right) - margin - 1; // the caret's last column
    const int lineEnd = lineStart + l.widths.extent(l.text, begin, end);
    int scroll = std::clamp(view.scrollX, 0, std::max(0, lineEnd - rightmost));
    const int caretAt = lineStart + l.widths.extent(l.text, begin, l.caret) - scroll;
    if (caretAt > rightmost)
        scroll += caretAt - rightmost;
    else if (caretAt < leftmost)
        scroll = std::max(0, scroll - (leftmost - caretAt));
    l.scrollX = scroll;
    view.firstLine = int(first);
    view.scrollX = scroll;
    return true;
}

// Draws text[from, to) at x, leaving out the characters wholly outside [left, right).
void visibleText(HDC dc, Widths& widths, int x, int y, const std::string& text, std::size_t from,
                 std::size_t to, int left, int right) {
    std::size_t a = from;
    while (a < to && x + widths.of(text, a) <= left) {
        x += widths.of(text, a);
        a = widths.next(text, a);
    }
    std::size_t b = a;
    for (int at = x; b < to && at < right; b = widths.next(text, b))
        at += widths.of(text, b);
    if (b > a) TextOutA(dc, x, y, text.data() + a, int(b - a));
}

// Rounds towards minus infinity, for rows above the field.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

void paintEdit(HWND hwnd, HDC dc, const SdLookState& state) {
    const DWORD style = styleOf(hwnd);
    const RECT client = clientOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool readOnly = style & ES_READONLY;
    FontScope font(dc, controlFont(hwnd));
    // A field that holds a file name shows the letters of its UTF-8.
    SdSetTextCodePage(dc, SdEditCodePage(hwnd));
    HBRUSH brush =
        controlColour(hwnd, dc, readOnly || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &client, brush);
    const COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);

    DWORD selStart = 0, selEnd = 0;
    SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                 reinterpret_cast<LPARAM>(&selEnd));
    // Without a view of its own the field shows its selection's end from the start.
    SdEditView fresh;
    fresh.caret = selEnd;
    SdEditView& view = state.edit ? *state.edit : fresh;
    EditLayout l(dc);
    if (!layOut(hwnd, dc, view, l)) return;
    const std::string& text = l.text;
    selStart = std::min<DWORD>(selStart, DWORD(text.size()));
    selEnd = std::min<DWORD>(selEnd, DWORD(text.size()));
    const bool focused = GetFocus() == hwnd;
    const bool showSelection = (focused || (style & ES_NOHIDESEL)) && selEnd > selStart;

    IntersectClipRect(dc, int(client.left), int(client.top), int(client.right), int(client.bottom));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int caretX = -1, caretY = 0;
    for (std::size_t i = l.first; i < l.lines.size(); ++i) {
        const int y = l.top() + int(i - l.first) * l.lineHeight;
        if (y >= client.bottom) break;
        const auto [begin, end] = l.lines[i];
        const int x = l.lineLeft(i);
        if (i == l.caretLine) {
            caretX = x + l.widths.extent(text, begin, l.caret);
            caretY = y;
        }
        const std::size_t a = std::clamp<std::size_t>(selStart, begin, end);
        const std::size_t b = std::clamp<std::size_t>(selEnd, begin, end);
        const int xa = x + l.widths.extent(text, begin, a);
        const int xb = x + l.widths.extent(text, begin, b);
        SetTextColor(dc, textColour);
        const int left = int(client.left), right = int(client.right);
        if (!showSelection || a == b) {
            visibleText(dc, l.widths, x, y, text, begin, end, left, right);
            continue;
        }
        visibleText(dc, l.widths, x, y, text, begin, a, left, right);
        fillSys(dc, RECT{std::max(xa, left - 1), y, std::min(xb, right + 1), y + l.lineHeight},
                COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        visibleText(dc, l.widths, xa, y, text, a, b, left, right);
        SetTextColor(dc, textColour);
        visibleText(dc, l.widths, xb, y, text, b, end, left, right);
    }
    // The caret: an inverted line as tall as the font, where the focus is.
    if (focused && caretX >= 0) PatBlt(dc, caretX, caretY, 1, l.lineHeight, DSTINVERT);
}

DWORD editCharFromPoint(HWND hwnd, SdEditView& view, POINT at) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return view.caret;
    DWORD found = view.caret;
    {
        FontScope font(dc, controlFont(hwnd));
        SdSetTextCodePage(dc, SdEditCodePage(hwnd));
        EditLayout l(dc);
        if (layOut(hwnd, dc, view, l)) {
            // The line under the point; above or below the field, the line beyond its edge.
            const long row = long(l.first) + floorDiv(int(at.y) - l.top(), l.lineHeight);
            const auto line = std::size_t(std::clamp<long>(row, 0, long(l.lines.size()) - 1));
            const auto [begin, end] = l.lines[line];
            // A wrapped line's end is the next line's start: a click past it stays on it.
            std::size_t last = end;
            if (line + 1 < l.lines.size() && l.lines[line + 1].first == end && end > begin) --last;
            int x = l.lineLeft(line);
            std::size_t nearest = begin;
            int distance = std::abs(x - int(at.x));
            for (std::size_t i = begin; i < last; i = l.widths.next(l.text, i)) {
                x += l.widths.of(l.text, i);
                if (std::abs(x - int(at.x)) < distance) {
                    distance = std::abs(x - int(at.x));
                    nearest = l.widths.next(l.text, i);
                }
            }
            found = DWORD(nearest);
        }
    }
    DeleteDC(dc);
    return found;
}

} // namespace sdlook
