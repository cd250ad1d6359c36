/*
 * Lays glyphs of a loaded font out as outlines in six cells on the sheet and writes edited cells
 * back into font files. The current cell, each cell's code and the serials of its two objects (a
 * locked reference copy and an editable copy) live in the document, and every method reaches them
 * through Doc(). Typing, keys and clicks move or fill the current cell, then refresh the code
 * field, scroll and selection through ShowCell and record an undo step. WriteNewFont and
 * StoreGlyph map cell outlines back to glyph units with the inverse of CellMatrix. The options bar
 * is built on Activate and destroyed on Deactivate.
 */
#include "fontedit/FontEditMode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <app/AppSettings.h>
#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CClientDC.h>
#include <mfc/CCmdUI.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkIds.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <model/PathConnections.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <text/FontFileWriter.h>
#include <text/FontFolders.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <text/JpFont.h>
#include <texttool/CCharCodeDlg.h>
#include <texttool/CNewFontDlg.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <view/SignViewIds.h>
#include <win32/controls.h>
#include <win32/nls.h>
#include <win32/user.h>

#include "fontedit/FontEditIds.h"

IMPLEMENT_DYNCREATE(FontEditMode, ToolMode)

BEGIN_MESSAGE_MAP(FontEditMode, ToolMode)
ON_COMMAND(ID_FONTEDIT_NEW_FONT, OnNewFont)
ON_COMMAND(ID_FONTEDIT_STORE_GLYPH, OnStoreGlyph)
ON_UPDATE_COMMAND_UI(ID_FONTEDIT_STORE_GLYPH, OnUpdateStoreGlyph)
ON_COMMAND(ID_FONTEDIT_DELETE, OnDelete)
ON_UPDATE_COMMAND_UI(ID_FONTEDIT_DELETE, OnUpdateDelete)
ON_COMMAND(ID_EDIT_UNDO, OnUndo)
ON_COMMAND(ID_EDIT_REDO, OnRedo)
ON_COMMAND(ID_FONTEDIT_IMPORT, OnImport)
END_MESSAGE_MAP()

namespace {

constexpr float CellOrigin = 10.0f, CellPitch = 100.0f, Baseline = 100.0f, Em = 100.0f;

// Shows the string resource id, or the fallback text when the resource cannot be loaded.
void Message(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id)) text = fallback;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

FontEditMode::FontEditMode() = default;

FontEditMode::~FontEditMode() {
    DestroyToolBar();
}

// Example: cell 2 has origin (210, 100), so the em point (0.5, 0.3) lands at (260, 130).
floatTMatrix FontEditMode::CellMatrix(int cell) {
    return floatTMatrix(Em, 0, 0, Em, CellOrigin + CellPitch * float(cell), Baseline);
}

// The extension test ignores case: "abc.ISF" also becomes "abc0.isf".
CString FontEditMode::FamilyFileName(const CString& path) {
    const int length = path.GetLength();
    if (length >= 4 && path.Right(4).CompareNoCase(".isf") == 0)
        return path.Left(length - 4) + "0.isf";
    return path;
}

// The current cell is stored in the document's m_nFontEditValue. It ranges over 0..CellCount,
// where CellCount means past the last cell. Any other value is reset to 0. Without a document,
// callers write into a shared static instead.
int& FontEditMode::CurrentCell() {
    static int none = 0;
    CSignDoc* doc = Doc();
    if (doc == nullptr) return none;
    int& cell = reinterpret_cast<int&>(doc->m_nFontEditValue);
    if (cell < 0 || cell > CellCount) cell = 0;
    return cell;
}

// Serial 0 marks an empty slot and finds nothing. Otherwise the sheet is searched linearly, and
// index, when given, receives the object's position for RemoveAt.
CSignObj* FontEditMode::ObjectBySerial(DWORD serial, int* index) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || serial == 0) return nullptr;
    for (int i = 0; i < int(doc->m_sheet.GetSize()); ++i) {
        CSignObj* obj = doc->m_sheet.GetObj(i);
        if (obj != nullptr && obj->m_nSerial == serial) {
            if (index != nullptr) *index = i;
            return obj;
        }
    }
    return nullptr;
}

// The selection is refreshed first so that m_nSelected and m_nFirstSelected are current. The
// result is null unless exactly one object is selected and it is a path.
CPathObj* FontEditMode::SelectedOutline() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return nullptr;
    CSign& sheet = doc->m_sheet;
    sheet.UpdateSelection();
    if (sheet.m_nSelected != 1 || sheet.m_nFirstSelected < 0 ||
        sheet.m_nFirstSelected >= int(sheet.GetSize()))
        return nullptr;
    return dynamic_cast<CPathObj*>(sheet.GetObj(sheet.m_nFirstSelected));
}

void FontEditMode::Record(const char* name) {
    if (CSignDoc* doc = Doc()) {
        // Bounds are recomputed before the step is recorded, so the step holds the document's
        // current extent.
        doc->RecalcBounds();
        doc->RecordStep(name);
    }
}

// ---- activation and the options bar

void FontEditMode::Activate() {
    // If the selected outline is a cell's editable copy, that cell becomes current. The document's
    // chosen font is then loaded, the code field filled, and the cell's outline selected.
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    if (CPathObj* selected = SelectedOutline())
        for (int i = 0; i < CellCount; ++i)
            if (doc->m_glyphObjB[i] != 0 && doc->m_glyphObjB[i] == selected->m_nSerial)
                CurrentCell() = i;
    BuildToolBar();
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    if (!doc->m_strFontName.IsEmpty()) LoadFont(doc->m_strFontName);
    ShowCode();
    SelectCellOutline();
    ShowFeedback();
}

void FontEditMode::Deactivate(COleOperatingMode*) {
    HideFeedback();
    DestroyToolBar();
}

// Returns early when the combo already exists. A rebuild therefore needs DestroyToolBar first, as
// OnNewFont does.
void FontEditMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    if (signView == nullptr || fontCombo.m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(IDR_FONTEDIT_TOOLBAR);
    // Slot 0 becomes a 250-pixel separator that carries the font combo. Slot 5 takes the code
    // field.
    static const UINT buttons[6] = {0, 0, ID_FONTEDIT_NEW_FONT, ID_FONTEDIT_STORE_GLYPH, 0, 0};
    bar->SetButtons(buttons, 6);
    bar->SetButtonInfo(0, IDC_FONTEDIT_FONT, TBBS_SEPARATOR, 250);
    CRect r;
    bar->GetItemRect(0, &r);
    // A combo box's rectangle includes its drop-down list, so the height of 250 sets the list's
    // size.
    r.bottom = r.top + 250;
    fontCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT,
                     r, bar, IDC_FONTEDIT_FONT);
    // Both native and isf font names go into the sorted list.
    if (const FontRegistry* fonts = Settings().InstalledFonts)
        for (const CStringArray* list : {&fonts->NativeFontNames, &fonts->IsfFontNames})
            for (INT_PTR i = 0; i < list->GetSize(); ++i)
                fontCombo.SendMessage(CB_ADDSTRING, 0, LPARAM(LPCSTR((*list)[i])));
    const HFONT barFont = ModeToolBarFont(view);
    if (barFont != nullptr) fontCombo.SendMessage(WM_SETFONT, WPARAM(barFont), TRUE);
    if (CSignDoc* doc = Doc(); doc != nullptr && !doc->m_strFontName.IsEmpty())
        fontCombo.SendMessage(CB_SELECTSTRING, WPARAM(-1), LPARAM(LPCSTR(doc->m_strFontName)));
    // The code field accepts hexadecimal digits only. It commits on Enter and not on losing focus,
    // so leaving the field does not type a glyph.
    barFields.Add(bar, view,
                  {.index = 5,
                   .edit = &codeField,
                   .id = IDC_FONTEDIT_CODE,
                   .allowed = "0123456789abcdefABCDEF",
                   .commit = [this] { OnCodeEntered(); },
                   .commitOnLeave = false});
    RecalcModeToolBar(bar);
}

void FontEditMode::DestroyToolBar() {
    barFields.Destroy();
    if (fontCombo.m_hWnd != nullptr) fontCombo.DestroyWindow();
}

// The previous font is released before the new one is created. An empty name leaves no font, and
// TypeCode then only beeps.
void FontEditMode::LoadFont(const CString& name) {
    font.reset();
    if (name.IsEmpty()) return;
    font.reset(CreateFontByName(name, ProgramFontFolders()));
}

BOOL FontEditMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The font combo's notifications arrive here. Only CBN_SELCHANGE acts, and a non-null
    // pHandlerInfo is MFC asking whether a handler exists, which is answered TRUE without acting.
    // The chosen name is saved in the document, then loaded, and focus goes back to the view so
    // typed keys reach the tool.
    if (nID == IDC_FONTEDIT_FONT && fontCombo.m_hWnd != nullptr && nCode != CN_COMMAND) {
        if (nCode != int(CBN_SELCHANGE)) return FALSE;
        if (pHandlerInfo != nullptr) return TRUE;
        CSignDoc* doc = Doc();
        const int at = fontCombo.GetCurSel();
        CString name;
        if (at >= 0) fontCombo.GetLBText(at, name);
        if (doc != nullptr) doc->m_strFontName = name;
        if (!name.IsEmpty()) LoadFont(name);
        if (view != nullptr && view->m_hWnd != nullptr) view->SetFocus();
        return TRUE;
    }
    return ToolMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void FontEditMode::OnCodeEntered() {
    CString text;
    codeField.GetWindowText(text);
    // Base 16: "41" gives 0x41. Empty or non-hex text gives 0 and beeps, and so does "10000",
    // which is 0x10000.
    const unsigned long code = std::strtoul(text, nullptr, 16);
    // A code of more than 16 bits names no character.
    if (code == 0 || code > 0xFFFF) {
        ::MessageBeep(0);
        return;
    }
    TypeCode(unsigned(code));
}

// ---- cells

void FontEditMode::ClearCell(int cell) {
    // Both objects of the cell are removed from the sheet and deleted, and their boxes are
    // invalidated. Each serial is zeroed even when its object is already gone.
    CSignDoc* doc = Doc();
    if (doc == nullptr || cell < 0 || cell >= CellCount) return;
    for (DWORD* serial : {&doc->m_glyphObjA[cell], &doc->m_glyphObjB[cell]}) {
        int index = -1;
        if (CSignObj* obj = ObjectBySerial(*serial, &index)) {
            const floatBBox box = *obj->GetBBox();
            doc->m_sheet.RemoveAt(index);
            delete obj;
            doc->InvalidateUndoBox(&box);
        }
        *serial = 0;
    }
    doc->m_glyphCodes[cell] = 0;
    doc->m_sheet.UpdateSelection();
}

void FontEditMode::ShowCode() {
    if (codeField.m_hWnd == nullptr) return;
    CSignDoc* doc = Doc();
    const int cell = CurrentCell();
    CString text;
    // "%4.4X" pads to four hex digits: 0x41 shows as "0041". The field is empty when the cell has
    // no code or the current cell is past the end.
    if (doc != nullptr && cell < CellCount && doc->m_glyphCodes[cell] != 0)
        text.Format("%4.4X", unsigned(doc->m_glyphCodes[cell]));
    codeField.SetWindowText(text);
}

void FontEditMode::SelectCellOutline() {
    CSignDoc* doc = Doc();
    const int cell = CurrentCell();
    if (doc == nullptr || cell >= CellCount) return;
    // Other objects are unselected only when the outline is not already selected, so an existing
    // selection of it is kept.
    if (CSignObj* obj = ObjectBySerial(doc->m_glyphObjB[cell])) {
        if (!obj->m_bSelected) {
            doc->m_sheet.UnselectAll();
            obj->Select();
        }
        doc->m_sheet.UpdateSelection();
        if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    }
}

void FontEditMode::ScrollToCell() {
    if (view == nullptr || view->m_hWnd == nullptr) return;
    CPoint p;
    view->WorldToClient(CellOrigin + CellPitch * float(CurrentCell()), Baseline, p);
    CRect client;
    view->GetClientRect(&client);
    int dx = 0, dy = 0;
    // Scrolls only when the cell's origin is off the client area, and then by its offset from the
    // centre. For example, with a client 800 wide and p.x = 1000, dx = 600, and the origin ends up
    // at x = 400.
    if (p.x < client.left || p.x >= client.right) dx = p.x - client.CenterPoint().x;
    if (p.y < client.top || p.y >= client.bottom) dy = p.y - client.CenterPoint().y;
    if (dx == 0 && dy == 0) return;
    // The XOR feedback is kept hidden while the view scrolls so that it is not left drawn at the
    // old position.
    HiddenFeedback hidden(*this);
    const CPoint at = view->GetScrollPosition();
    view->ScrollWithRulers(CPoint(at.x + dx, at.y + dy));
    view->Invalidate();
}

void FontEditMode::ShowCell() {
    ShowCode();
    ScrollToCell();
    SelectCellOutline();
}

void FontEditMode::TypeCode(unsigned code) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    if (!font) {
        ::MessageBeep(0);
        return;
    }
    // The meaning of each code: backspace (8) steps back and clears that cell; tab and linefeed
    // beep; Enter asks to store the selected outline; space clears the cell and advances. Any
    // other code is a character placed in the current cell.
    HideFeedback();
    int& cell = CurrentCell();
    switch (code) {
    case 8:
        if (cell > 0) --cell;
        ClearCell(cell);
        break;
    case 9:
    case 10:
        ::MessageBeep(0);
        break;
    case 13:
        if (SelectedOutline() != nullptr && view != nullptr && view->m_hWnd != nullptr)
            view->PostMessage(WM_COMMAND, ID_FONTEDIT_STORE_GLYPH, 0);
        break;
    case 32:
        ClearCell(cell);
        // Space may advance to CellCount, past the last cell, where a character only beeps.
        if (cell < CellCount) ++cell;
        break;
    default: {
        if (cell >= CellCount) {
            ::MessageBeep(0);
            break;
        }
        // An unknown code or a glyph with no subpaths beeps and leaves the cell as it was.
        Path glyph;
        if (!font->GetCharPath(std::uint16_t(code), glyph) || glyph.subPaths.Filled() == 0) {
            ::MessageBeep(0);
            break;
        }
        ClearCell(cell);
        // Font units to the em, then the em to the cell: a native font's units are a
        // thousandth of the em, and its glyphs would fill a cell a thousand times over.
        glyph.Prepare();
        glyph.Transform(font->glyphMatrix);
        glyph.Transform(CellMatrix(cell));
        DetectPathConnections(glyph);
        glyph.Prepare();
        // The reference copy is locked, outline-only in the grid colour, with a thin fixed width
        // on layer -127. Clicks skip it and it stays as a guide behind the edit.
        auto* reference = new CPathObj;
        reference->m_path << glyph;
        reference->SetColor(NO_COLOR);
        reference->SetLayer(-127, 0);
        reference->m_clrOutline = view->Sheet().GridColor;
        reference->m_fOutlineWidth = 0.01f;
        reference->m_bFixedOutlineWidth = 1;
        reference->m_bLocked = 1;
        doc->m_sheet.UnselectAll();
        doc->AddObject(reference, FALSE, -1);
        // The editable copy takes the program's default fill, outline and width on layer 1. Its
        // serial is the one clicks, Activate and the store commands look up.
        auto* editable = static_cast<CPathObj*>(reference->Duplicate());
        editable->SetColor(Settings().DefaultFillColor);
        editable->SetLayer(1, 0);
        editable->m_clrOutline = Settings().DefaultOutlineColor;
        editable->m_fOutlineWidth = Settings().DefaultWidth;
        editable->m_bFixedOutlineWidth = 0;
        editable->m_bLocked = 0;
        doc->AddObject(editable, TRUE, -1);
        doc->m_glyphCodes[cell] = std::uint16_t(code);
        doc->m_glyphObjA[cell] = reference->m_nSerial;
        doc->m_glyphObjB[cell] = editable->m_nSerial;
        // After a character the next cell becomes current. This branch records its own "Add
        // letter" step and returns, skipping the "Selection Change" step below.
        ++cell;
        ShowCode();
        ScrollToCell();
        doc->m_sheet.UpdateSelection();
        Record("Add letter");
        ShowFeedback();
        return;
    }
    }
    doc->m_sheet.UnselectAll();
    ShowCell();
    Record("Selection Change");
    ShowFeedback();
}

void FontEditMode::OnChar(UINT nChar, UINT, UINT) {
    if (!font) {
        ::MessageBeep(0);
        return;
    }
    // On a DBCS system a lead byte is joined with the trail byte from the next WM_CHAR, which is
    // looked for up to 10 times. Lead 0x82 with trail 0xA0 gives 0x82A0.
    unsigned code = nChar & 0xFF;
    if (::GetSystemMetrics(SM_DBCSENABLED) && ::IsDBCSLeadByte(BYTE(code)) && view != nullptr) {
        MSG next;
        for (int attempt = 0; attempt < 10; ++attempt)
            if (::PeekMessageA(&next, view->m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
                code = code * 256 + (unsigned(next.wParam) & 0xFF);
                break;
            }
    }
    TypeCode(code);
}

void FontEditMode::OnKeyDown(UINT nChar, UINT, UINT) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    int& cell = CurrentCell();
    // Only Home, End, Left, Right and Delete move or clear. Other keys just refresh the code
    // field.
    switch (nChar) {
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE:
        break;
    default:
        ShowCode();
        return;
    }
    HideFeedback();
    if (nChar == VK_HOME) cell = 0;
    // End goes to the last real cell. Right can go one further, to CellCount.
    if (nChar == VK_END) cell = CellCount - 1;
    if (nChar == VK_LEFT) {
        if (cell > 0)
            --cell;
        else
            ::MessageBeep(0);
    }
    if (nChar == VK_RIGHT) {
        if (cell < CellCount)
            ++cell;
        else
            ::MessageBeep(0);
    }
    if (nChar == VK_DELETE) ClearCell(cell);
    doc->m_sheet.UnselectAll();
    ShowCell();
    Record("Selection Change");
    ShowFeedback();
}

// ---- pointer

BOOL FontEditMode::OnLButtonDown(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    // With the right button also down, the press goes to the base mode after the cursor is
    // updated.
    if (doc == nullptr || view == nullptr || doc->m_sheet.GetSize() == 0) return TRUE;
    if (flags & MK_RBUTTON) {
        OnMouseMove(flags, x, y);
        return COleOperatingMode::OnLButtonDown(flags, x, y);
    }
    floatPoint p;
    view->ClientToWorld(x, y, p);
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    // The mouse sensitivity in pixels divided by the world-to-client scale gives a tolerance in
    // world units. With 4 pixels per unit and a sensitivity of 8, hits count within 2 units.
    const double scale = std::hypot(double(m.m11), double(m.m12));
    const float tolerance = scale > 0 ? float(view->Sheet().UsableMouseSens() / scale) : 0.0f;
    CSignObj* hit = doc->m_sheet.HitTest(p, tolerance, 1, DocSettings().Detail);
    // Locked objects, such as the cells' reference copies, cannot be picked.
    if (hit != nullptr && hit->m_bLocked) hit = nullptr;
    HideFeedback();
    doc->m_sheet.UnselectAll();
    if (auto* path = dynamic_cast<CPathObj*>(hit)) {
        path->Select();
        // Clicking a cell's editable outline makes that cell current.
        for (int i = 0; i < CellCount; ++i)
            if (doc->m_glyphObjB[i] == path->m_nSerial) CurrentCell() = i;
    }
    doc->m_sheet.UpdateSelection();
    view->Invalidate(FALSE);
    ShowCode();
    OnMouseMove(flags, x, y);
    Record("Selection Change");
    ShowFeedback();
    return TRUE;
}

BOOL FontEditMode::OnLButtonDblClk(UINT, int, int) {
    if (view == nullptr || view->m_hWnd == nullptr) return TRUE;
    view->Invalidate();
    // A double click hands over to the node-editing tool through a posted command, after the
    // current message is handled.
    view->PostMessage(WM_COMMAND, SignViewIds::NodeEditTool, 0);
    return TRUE;
}

// Uses the same tolerance and hit test as OnLButtonDown, so the cross cursor shows exactly where a
// click would pick an unlocked path.
void FontEditMode::OnMouseMove(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr) return;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    const double scale = std::hypot(double(m.m11), double(m.m12));
    const float tolerance = scale > 0 ? float(view->Sheet().UsableMouseSens() / scale) : 0.0f;
    CSignObj* hit = doc->m_sheet.GetSize() != 0
                        ? doc->m_sheet.HitTest(p, tolerance, 1, DocSettings().Detail)
                        : nullptr;
    const bool overPath = dynamic_cast<CPathObj*>(hit) != nullptr && !hit->m_bLocked;
    ::SetCursor(::LoadCursorA(nullptr, overPath ? IDC_CROSS : IDC_ARROW));
}

// ---- feedback: the selected outline and the current cell's guides, XOR-drawn

void FontEditMode::DrawXorFeedback(CDC* dc, const floatTMatrix& m) {
    // With R2_NOTXORPEN, drawing the same lines twice restores the pixels, which is how the
    // feedback is removed.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    if (CPathObj* selected = SelectedOutline())
        selected->DrawOutline(dc, m, DocSettings().SelectionColor);
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    // The guides are given in em units and mapped through the cell's matrix, then the view's.
    const floatTMatrix cell = CellMatrix(CurrentCell()) * m;
    // The baseline, the em line and the cell's left edge.
    const float lines[3][4] = {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}};
    for (const auto& l : lines) {
        float x0 = l[0], y0 = l[1], x1 = l[2], y1 = l[3];
        cell.Transform(x0, y0);
        cell.Transform(x1, y1);
        dc->MoveTo(int(std::lround(x0)), int(std::lround(y0)));
        dc->LineTo(int(std::lround(x1)), int(std::lround(y1)));
    }
    penSelection.Restore();
    dc->SetROP2(oldRop);
}

// ---- commands

int FontEditMode::WriteNewFont(const CString& path, const CString& fontName, GeneralFont* source) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return 0;
    CWaitCursor wait;
    // Ascending codes, each once, in em units: the source font's glyphs, then the cells over
    // them; a code held by two cells comes from the later cell.
    std::map<std::uint16_t, Path> glyphs;
    std::map<std::uint16_t, bool> fromCell;
    // A path ending in "wft" counts as native: only codes up to 0xFF are written, and no DBCS
    // codes are gathered.
    const bool native = path.GetLength() >= 3 && path.Right(3).CompareNoCase("wft") == 0;
    if (source != nullptr) {
        auto take = [&](std::uint16_t code) {
            Path glyph;
            if (!source->GetCharPath(code, glyph) || glyph.subPaths.Filled() == 0) return;
            glyph.Prepare();
            glyph.Transform(source->glyphMatrix);
            glyph.Prepare();
            glyphs[code] = std::move(glyph);
        };
        // Source glyphs are taken for 0x21..0xFF. On DBCS systems they are also taken for each
        // lead byte in 0x81..0xFC with trail bytes 0x40..0xFC, except 0x7F.
        for (unsigned code = 0x21; code <= 0xFF; ++code)
            take(std::uint16_t(code));
        if (!native && ::GetSystemMetrics(SM_DBCSENABLED))
            for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
                if (!::IsDBCSLeadByte(BYTE(lead))) continue;
                for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                    if (trail != 0x7F) take(std::uint16_t(lead << 8 | trail));
            }
    }
    for (int i = 0; i < CellCount; ++i) {
        if (doc->m_glyphCodes[i] == 0) continue;
        auto* obj = static_cast<CPathObj*>(ObjectBySerial(doc->m_glyphObjB[i]));
        if (obj == nullptr) continue;
        Path glyph(obj->m_path);
        // The inverse cell matrix takes sheet coordinates back to em units, for example (260, 130)
        // in cell 2 back to (0.5, 0.3).
        glyph.Transform(CellMatrix(i).Inv());
        glyph.Prepare();
        glyphs[doc->m_glyphCodes[i]] = std::move(glyph);
        fromCell[doc->m_glyphCodes[i]] = true;
    }
    FontFileWriter writer;
    // The file is created with its font name and then opened for writing. Either failing is
    // reported and stops the write.
    if (!writer.FontFileCreate(path, fontName) || !writer.FontFileOpen(path)) {
        Message(IDS_FONTEDIT_CREATE_FAILED, "The font file could not be created.");
        return 0;
    }
    int ok = 1;
    // The std::map walks codes in ascending order, as the writer receives them.
    for (auto& [code, glyph] : glyphs) {
        if (native && code > 0xFF) continue;
        if (!writer.FontFileWriteGlyph(code, glyph)) {
            // A source glyph without a place in the family is left out; a cell's stops.
            if (!fromCell.count(code)) continue;
            ok = 0;
            break;
        }
        CString progress;
        // The status bar shows the code just written, for example "0041".
        progress.Format("%4.4X", unsigned(code));
        if (view != nullptr)
            if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(progress);
    }
    if (!writer.FontFileClose()) ok = 0;
    if (!ok) {
        Message(IDS_FONTEDIT_WRITE_FAILED, "A glyph could not be written into the font file.");
        return 0;
    }
    // The installed font lists are reloaded so that the new font appears in them.
    if (FontRegistry* fonts = Settings().InstalledFonts) fonts->Load(Settings().FontDirectory);
    return 1;
}

void FontEditMode::OnNewFont() {
    CNewFontDlg dialog;
    dialog.fontDirectory = Settings().FontDirectory;
    dialog.folders = ProgramFontFolders();
    if (dialog.DoModal() != IDOK) return;
    HiddenFeedback hidden(*this);
    const CString fontName = dialog.fontName;
    // The dialog's path goes through FamilyFileName, and the source font's glyphs are only used
    // when the dialog's fill option is set.
    if (WriteNewFont(FamilyFileName(dialog.filePath), fontName,
                     dialog.fill ? dialog.SourceFont() : nullptr)) {
        // The new font becomes the chosen one.
        if (CSignDoc* doc = Doc()) doc->m_strFontName = fontName;
        LoadFont(fontName);
        // The toolbar is rebuilt so the font combo reads the reloaded lists and selects the new
        // name.
        DestroyToolBar();
        BuildToolBar();
        ShowCode();
    }
}

int FontEditMode::StoreGlyph(std::uint16_t code) {
    auto* jp = dynamic_cast<JpFont*>(font.get());
    CPathObj* selected = SelectedOutline();
    if (jp == nullptr || selected == nullptr) return 0;
    const CString path = jp->familyPath;
    // Back into glyph units through the cell the outline belongs to, else the current one.
    int cell = CurrentCell() < CellCount ? CurrentCell() : CellCount - 1;
    if (CSignDoc* doc = Doc())
        for (int i = 0; i < CellCount; ++i)
            if (doc->m_glyphObjB[i] == selected->m_nSerial) cell = i;
    Path glyph(selected->m_path);
    glyph.Transform(CellMatrix(cell).Inv());
    glyph.Prepare();
    // The font's files are closed before they are replaced.
    const CString name = jp->fontName;
    font.reset();
    FontFileWriter writer;
    int ok = writer.FontFileOpen(path) && writer.FontFileWriteGlyph(code, glyph);
    if (!writer.FontFileClose()) ok = 0;
    // The font is reloaded by name whether or not the write succeeded.
    LoadFont(name);
    return ok;
}

void FontEditMode::OnStoreGlyph() {
    if (dynamic_cast<JpFont*>(font.get()) == nullptr) {
        Message(IDS_FONTEDIT_WRONG_KIND,
                "Glyphs can be stored only into fonts of the editor's kind.");
        return;
    }
    if (SelectedOutline() == nullptr) return;
    CSignDoc* doc = Doc();
    CCharCodeDlg dialog;
    if (!dialog.prompt.LoadString(IDS_FONTEDIT_CODE_PROMPT)) dialog.prompt.Empty();
    const int cell = CurrentCell();
    // The dialog is prefilled with the current cell's code in four hex digits.
    if (doc != nullptr && cell < CellCount && doc->m_glyphCodes[cell] != 0)
        dialog.code.Format("%4.4X", unsigned(doc->m_glyphCodes[cell]));
    if (dialog.DoModal() != IDOK) return;
    const std::uint16_t code = dialog.Code();
    // A code of 0 is reported the same way as a failed write.
    if (code == 0 || !StoreGlyph(code))
        Message(IDS_FONTEDIT_WRITE_FAILED, "A glyph could not be written into the font file.");
}

void FontEditMode::OnUpdateStoreGlyph(CCmdUI* pCmdUI) {
    pCmdUI->Enable(SelectedOutline() != nullptr);
}

void FontEditMode::OnDelete() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // The XOR feedback stays hidden while objects are removed, so it is not left on the screen.
    HiddenFeedback hidden(*this);
    doc->DeleteSelection();
    Record("Delete");
    ShowCode();
}

void FontEditMode::OnUpdateDelete(CCmdUI* pCmdUI) {
    pCmdUI->Enable(SelectedOutline() != nullptr);
}

void FontEditMode::OnUndo() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    HiddenFeedback hidden(*this);
    doc->Undo();
    // Undo can restore the document's codes and current cell, so the field is refreshed.
    ShowCode();
}

void FontEditMode::OnRedo() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    HiddenFeedback hidden(*this);
    doc->Redo();
    ShowCode();
}

void FontEditMode::OnImport() {
    // Without a selection tool the command would come back here again and again.
    if (view == nullptr || view->m_hWnd == nullptr ||
        !ProgramServices().tools.IsRegistered(SignViewIds::SelectTool))
        return;
    // The selection tool is activated first, and the re-posted import command then reaches it
    // instead of this mode.
    view->PostMessage(WM_COMMAND, SignViewIds::SelectTool, 0);
    view->PostMessage(WM_COMMAND, ID_FONTEDIT_IMPORT, 0);
}

FontFolders FontEditMode::ProgramFontFolders() const {
    // The font directory, the kerning directory and the installed font registry, as
    // CreateFontByName and the new-font dialog take them.
    return {Settings().FontDirectory, Settings().KerningDirectory, Settings().InstalledFonts};
}
