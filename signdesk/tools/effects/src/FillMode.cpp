/*
 * Edits the fills of the selected objects. CollectFills gathers the selection's distinct fills
 * into fills and holds a shared reference to each. The toolbar's controls, the handles and most
 * commands act only when exactly one fill is found (TheFill). Every edit either clones that fill
 * through ChangeFill or builds a new fill. ApplyFill then puts it on the whole selection, gathers
 * the fills again and records an undo step. A handle drag works on dragCopy, drawn as XOR handles,
 * and is applied on release only after a real move. Colours dropped from the palette bar or picked
 * by a double click become new colour stops.
 */
#include "effects/FillMode.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <app/CSignFrame.h>
#include <app/ModeToolBar.h>
#include <app/PaletteFiles.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFileDialog.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CMenu.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <model/CFillObj.h>
#include <model/CFountainFill.h>
#include <model/CObjTreeIterator.h>
#include <model/CSign.h>
#include <model/CTextureFill.h>
#include <select/Picking.h>
#include <settings/NumberFields.h>
#include <shared/CSharedBmp.h>
#include <sheet/COleSheetView.h>
#include <support/CopyMenuItem.h>
#include <view/CSignView.h>
#include <win32/clipboard.h>
#include <win32/user.h>
#include <win32/wingdi.h>

IMPLEMENT_DYNCREATE(FillMode, SelectMode)

BEGIN_MESSAGE_MAP(FillMode, SelectMode)
ON_COMMAND_RANGE(FillIds::KindFirst, FillIds::KindLast, OnNewFountain)
ON_UPDATE_COMMAND_UI_RANGE(FillIds::KindFirst, FillIds::KindLast, OnUpdateHasSelection)
ON_COMMAND(FillIds::TextureFile, OnTextureFile)
ON_UPDATE_COMMAND_UI(FillIds::TextureFile, OnUpdateHasSelection)
ON_COMMAND(FillIds::ColorsChanged, OnColorToHandle)
ON_COMMAND(FillIds::Delete, OnBeep)
ON_COMMAND(FillIds::Fit, OnFit)
ON_COMMAND(FillIds::NaturalSize, OnNaturalSize)
ON_COMMAND(FillIds::Grey, OnGrey)
ON_COMMAND(FillIds::Paste, OnPasteTexture)
ON_UPDATE_COMMAND_UI(FillIds::Paste, OnUpdatePaste)
ON_COMMAND(FillIds::PasteSpecial, OnDoNothing)
ON_UPDATE_COMMAND_UI(FillIds::PasteSpecial, OnUpdateDisabled)
ON_COMMAND(ID_EDIT_UNDO, OnUndo)
ON_COMMAND(ID_EDIT_REDO, OnRedo)
END_MESSAGE_MAP()

namespace {

// The high bit of GetKeyState is set while the key is down.
bool KeyDown(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

void SetStatusText(COleSheetView* view, const char* text) {
    if (view == nullptr) return;
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

CString LoadText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

// A whole number as the count list takes it; false for anything else.
bool ParseWhole(const CString& text, int& value) {
    float f = 0;
    if (!ParseFloatText(text, f)) return false;
    // Values beyond about a billion are refused so the int conversion cannot overflow. The rest is
    // truncated toward zero, so "4.7" gives 4 and "-2.5" gives -2.
    if (f < -1e9f || f > 1e9f) return false;
    value = int(f);
    return true;
}

// A texture is grey when its picture was loaded under the grey marker or turned grey.
bool IsGreyTexture(const CTextureFill* fill) {
    if (fill == nullptr || fill->m_pBitmap == nullptr) return false;
    const CString& key = fill->m_pBitmap->fileName;
    const int n = key.GetLength();
    // A bitmap keyed "wood.bmp[*]", for example, counts as grey whatever its pixels.
    return (n >= 3 && key.Mid(n - 3) == "[*]") || fill->m_pBitmap->image.IsGrayScale();
}

} // namespace

// New fountains run from yellow to black.
FillMode::FillMode() : startColor(RGB(255, 255, 0)), endColor(RGB(0, 0, 0)) {}

// The dragged copy is owned outright, while the collected fills are only referenced, so they are
// released rather than deleted.
FillMode::~FillMode() {
    delete dragCopy;
    ClearFills();
}

// Mouse sensitivity in pixels, turned into world units. With no view the tolerance is zero, so
// only an exact hit counts.
float FillMode::PickTolerance() const {
    return view != nullptr ? float(view->Sheet().UsableMouseSens()) / Scale() : 0;
}

// A selection with several different fills, or with none, gives nullptr, which turns the per-fill
// commands into beeps.
CFillObj* FillMode::TheFill() const {
    return fills.GetSize() == 1 ? static_cast<CFillObj*>(fills.GetAt(0)) : nullptr;
}

void FillMode::ClearFills() {
    for (int i = 0; i < fills.GetSize(); ++i)
        ReleaseShared(static_cast<CFillObj*>(fills.GetAt(i)));
    fills.RemoveAll();
}

// The handles are XOR drawn, so toggling them off before f and on after it erases the old picture
// and draws the new one. If they were not shown, f runs alone.
template <class F> void FillMode::WithFeedbackHidden(F&& f) {
    const BOOL shown = handlesShown;
    if (shown) ToggleFeedback(TRUE, FALSE);
    f();
    if (shown) ToggleFeedback(TRUE, FALSE);
}

// ---- activation and the bar

void FillMode::Activate() {
    BuildToolBar();
    CollectFills();
    ShowSelectionStatus();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
}

void FillMode::Deactivate(COleOperatingMode* next) {
    // A capture left from a handle drag is released. The fill references are dropped only after
    // the base deactivation.
    if (handleDragging) {
        ::ReleaseCapture();
        handleDragging = FALSE;
    }
    delete dragCopy;
    dragCopy = nullptr;
    SelectMode::Deactivate(next);
    ClearFills();
}

void FillMode::BuildToolBar() {
    // Zero entries are slots that BuildFillBar turns into controls or separators: 0, 2 and 13 take
    // combos, 4 takes the percent field, and 1, 3, 6, 12 and 14 become separators.
    static const UINT buttons[16] = {0,     0,     0,     0,     0, 0, 0, 33004,
                                     33005, 33006, 33007, 33008, 0, 0, 0, FillIds::TextureFile};
    if (CToolBar* bar = BuildFillBar(FillIds::ToolBar, buttons, 16)) RecalcModeToolBar(bar);
}

CToolBar* FillMode::BuildFillBar(UINT resource, const UINT* buttons, int count) {
    auto* signView = dynamic_cast<CSignView*>(view);
    // A live kind combo means the bar is already built, so it is built only once until
    // DestroyToolBar runs.
    if (signView == nullptr || kindCombo.m_hWnd != nullptr) return nullptr;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return nullptr;
    signView->LoadModeToolBar(resource);
    bar->SetButtons(buttons, count);
    for (int i : {1, 3, 6, 12, 14})
        bar->SetButtonInfo(i, ID_SEPARATOR, TBBS_SEPARATOR, 8);
    const HFONT font = ModeToolBarFont(view);
    auto placeCombo = [&](int index, UINT id, int width, DWORD style, CComboBox& combo) {
        bar->SetButtonInfo(index, id, TBBS_SEPARATOR, width);
        CRect r;
        bar->GetItemRect(index, &r);
        // A combo's window height includes its drop-down list, so 150 pixels sets how tall the
        // list opens.
        r.bottom = r.top + 150;
        combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | style, r, bar, id);
        if (font != nullptr && combo.m_hWnd != nullptr)
            combo.SendMessage(WM_SETFONT, WPARAM(font), TRUE);
    };
    placeCombo(0, FillIds::KindCombo, 70, CBS_DROPDOWNLIST, kindCombo);
    // Kind entries: 0 is no fill, 1 to 5 are the fountain kinds and 6 is a texture, as
    // OnKindChosen and RefreshFillBar read them.
    for (UINT id : FillIds::KindNames)
        kindCombo.AddString(LoadText(id));
    kindCombo.SetCurSel(1);
    placeCombo(2, FillIds::CountCombo, 40, CBS_DROPDOWN, countCombo);
    // The count list offers 3 to 15, and selection 1 shows 4.
    for (int n = 3; n <= 15; ++n) {
        CString item;
        item.Format("%d", n);
        countCombo.AddString(item);
    }
    countCombo.SetCurSel(1);
    barFields.Add(bar, view,
                  {.index = 4,
                   .edit = &percentField,
                   .id = FillIds::PercentField,
                   .widest = "888",
                   .allowed = "0123456789",
                   .label = &percentLabel,
                   .labelId = FillIds::PercentLabel,
                   .labelWidth = 20,
                   .labelBitmap = FillIds::PercentLabelBitmap,
                   .spin = &percentSpin,
                   .spinId = FillIds::PercentSpin,
                   .commit = [this] {
                       CString text;
                       // Commits only when the field exists and is enabled, so a disabled field's
                       // text is ignored.
                       if (EnabledFieldText(percentField, text)) OnPercentText(text);
                   }});
    if (percentSpin.m_hWnd != nullptr) percentSpin.SetRange(FillIds::MinRatio, FillIds::MaxRatio);
    placeCombo(13, FillIds::TextureModeCombo, 90, CBS_DROPDOWNLIST, textureModeCombo);
    for (UINT id : FillIds::TextureModeNames)
        textureModeCombo.AddString(LoadText(id));
    textureModeCombo.SetCurSel(0);
    return bar;
}

// Destroying the combos clears their windows, which lets BuildFillBar build them again.
void FillMode::DestroyToolBar() {
    barFields.Destroy();
    for (CWnd* w : std::initializer_list<CWnd*>{&kindCombo, &countCombo, &textureModeCombo})
        if (w->m_hWnd != nullptr) w->DestroyWindow();
}

BOOL FillMode::EnabledFieldText(CFilterEdit& field, CString& text) {
    if (field.m_hWnd == nullptr || !field.IsWindowEnabled()) return FALSE;
    field.GetWindowText(text);
    return TRUE;
}

void FillMode::RefreshFillBar() {
    if (kindCombo.m_hWnd == nullptr || countCombo.m_hWnd == nullptr) return;
    CFillObj* fill = TheFill();
    auto* fountain = dynamic_cast<CFountainFill*>(fill);
    auto* texture = dynamic_cast<CTextureFill*>(fill);
    auto enablePercent = [this](BOOL on) {
        if (percentField.m_hWnd != nullptr) percentField.EnableWindow(on);
        if (percentSpin.m_hWnd != nullptr) percentSpin.EnableWindow(on);
    };
    if (fountain != nullptr) {
        kindCombo.EnableWindow(TRUE);
        countCombo.EnableWindow(TRUE);
        if (textureModeCombo.m_hWnd != nullptr) textureModeCombo.EnableWindow(FALSE);
        // The kind combo index is the fountain kind plus one, since index 0 means no fill.
        kindCombo.SetCurSel(fountain->m_nKind + 1);
        const bool sided =
            fountain->m_nKind == Gradient::Polygon || fountain->m_nKind == Gradient::Star;
        // The count applies only to polygon and star fountains, and the percent only to stars.
        countCombo.EnableWindow(sided);
        if (sided) {
            CString count;
            count.Format("%d", fountain->m_nSides);
            countCombo.SetWindowText(count);
        }
        const bool star = fountain->m_nKind == Gradient::Star;
        enablePercent(star);
        if (star && percentField.m_hWnd != nullptr) {
            CString ratio;
            // The ratio is stored as a fraction and shown as a rounded percent: 0.375 becomes 37.5
            // + 0.5, floored to 38.
            ratio.Format("%g", double(std::floor(fountain->m_fStarRatio * 100 + 0.5f)));
            percentField.SetWindowText(ratio);
        }
    } else if (texture != nullptr) {
        kindCombo.EnableWindow(TRUE);
        kindCombo.SetCurSel(6);
        countCombo.EnableWindow(FALSE);
        enablePercent(FALSE);
        if (textureModeCombo.m_hWnd != nullptr) {
            textureModeCombo.EnableWindow(TRUE);
            textureModeCombo.SetCurSel(int(texture->m_nTileMode));
        }
        if (texture->m_pBitmap != nullptr) SetStatusText(view, texture->m_pBitmap->fileName);
    } else {
        // With no single fill, whether none or several, every control is disabled.
        kindCombo.EnableWindow(FALSE);
        countCombo.EnableWindow(FALSE);
        enablePercent(FALSE);
        if (textureModeCombo.m_hWnd != nullptr) textureModeCombo.EnableWindow(FALSE);
    }
}

// ---- the fills of the selection

void FillMode::CollectFills() {
    CSignDoc* doc = Doc();
    CObArray found;
    if (doc != nullptr) {
        CObjTreeIterator it(&doc->m_sheet);
        // Walks the whole object tree. Each selected object's fill is listed once, in order of
        // first appearance, compared by pointer.
        for (it.First(); !it.IsDone(); it.Next()) {
            CSignObj* obj = it.Current();
            if (obj == nullptr || !obj->m_bSelected || obj->m_pFill == nullptr) continue;
            bool listed = false;
            for (int i = 0; i < found.GetSize() && !listed; ++i)
                listed = found.GetAt(i) == obj->m_pFill;
            if (!listed) found.Add(obj->m_pFill);
        }
    }
    SetFills(found);
}

void FillMode::SetFills(const CObArray& found) {
    // same tells whether the list is unchanged, which skips the repaint below.
    bool same = found.GetSize() == fills.GetSize();
    for (int i = 0; same && i < found.GetSize(); ++i)
        same = found.GetAt(i) == fills.GetAt(i);
    // The new fills are acquired before ClearFills releases the old ones. A fill in both lists is
    // therefore never left without this mode's reference in between.
    for (int i = 0; i < found.GetSize(); ++i)
        AcquireShared(static_cast<CFillObj*>(found.GetAt(i)));
    ClearFills();
    for (int i = 0; i < found.GetSize(); ++i)
        fills.Add(found.GetAt(i));
    CFillObj* fill = TheFill();
    // A highlighted handle index that the new fill does not have is dropped.
    if (fill == nullptr || highlighted >= fill->GetHandleCount()) highlighted = -1;
    // The handles are drawn after the repaint.
    if (!same && view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    RefreshFillBar();
}

void FillMode::ApplyFill(CFillObj* fill) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // Passing nullptr removes the fill from the selection (kind index 0).
    doc->m_sheet.SetSelectionFill(fill);
    // The objects now carry the new fill, so the list is gathered again before the undo step is
    // recorded.
    CollectFills();
    doc->UpdateSelectedObjects();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    doc->RecordStep("Setting Fill");
}

// Edits a clone of the single fill and applies the clone to the selection, leaving the old fill
// unchanged. The clone's reference is held across change and ApplyFill and released afterwards.
// With no single fill it beeps.
void FillMode::ChangeFill(const std::function<void(CFillObj*)>& change) {
    CFillObj* fill = TheFill();
    if (fill == nullptr) {
        ::MessageBeep(0);
        return;
    }
    CFillObj* copy = fill->Clone();
    AcquireShared(copy);
    change(copy);
    ApplyFill(copy);
    ReleaseShared(copy);
}

int FillMode::HitFillHandle(const floatPoint& p, CFillObj* fill) {
    if (fill == nullptr) fill = TheFill();
    if (fill == nullptr) return -1;
    const float tol = PickTolerance();
    // The first handle in index order within the square tolerance wins. A fill such as an edited
    // copy can be passed in; nullptr means TheFill.
    for (int i = 0; i < fill->GetHandleCount(); ++i) {
        floatPoint h;
        if (!fill->GetHandlePoint(i, h)) continue;
        if (std::max(std::fabs(h.x - p.x), std::fabs(h.y - p.y)) <= tol) return i;
    }
    return -1;
}

void FillMode::ShowHandleColor(int index) {
    CFillObj* fill = TheFill();
    if (fill == nullptr || index < 0) return;
    const COLORREF color = fill->GetStopColor(index);
    // A handle with no colour stop leaves the status text as it is.
    if (color == NO_FILL_COLOR) return;
    SetStatusText(view, GetColorName(color, Settings().ColorDisplayMode));
}

void FillMode::ShowSelectionStatus() {
    // While a handle is highlighted, its colour name stays in the status bar instead of the
    // selection text.
    if (highlighted == -1) SelectMode::ShowSelectionStatus();
}

// ---- new fills

void FillMode::NewFountain(int kind) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return;
    const floatBBox box = doc->m_sheet.m_bbSelection;
    auto* fill = new CFountainFill(box, startColor, endColor);
    AcquireShared(fill);
    fill->m_nKind = kind;
    if (kind == Gradient::Polygon || kind == Gradient::Star) {
        if (countCombo.m_hWnd != nullptr) {
            countCombo.EnableWindow(TRUE);
            CString text;
            countCombo.GetWindowText(text);
            float n = 0;
            // The side count is taken from the count combo only when it parses and lies within
            // MinCount..MaxCount; otherwise the fill keeps its own.
            if (ParseFloatText(text, n) && n >= FillIds::MinCount && n <= FillIds::MaxCount)
                fill->m_nSides = int(n);
        }
    }
    // Holding Ctrl while the kind is chosen passes 1 to SetFrame instead of 0.
    fill->SetFrame(box, KeyDown(VK_CONTROL) ? 1 : 0);
    ApplyFill(fill);
    ReleaseShared(fill);
}

void FillMode::NewTexture(const char* path) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return;
    const std::filesystem::path file(path);
    // The texture's folder is remembered as the file dialog's next starting folder.
    Settings().TexturePath = file.parent_path().string().c_str();
    auto* fill = new CTextureFill(path, UsesGreyTextures());
    AcquireShared(fill);
    // Combo index 0 leaves the new texture's own tile mode in place.
    if (textureModeCombo.m_hWnd != nullptr && textureModeCombo.GetCurSel() > 0)
        fill->m_nTileMode = DWORD(textureModeCombo.GetCurSel());
    fill->SetFrame(doc->m_sheet.m_bbSelection, 0);
    ApplyFill(fill);
    ReleaseShared(fill);
}

void FillMode::OnNewFountain(UINT id) {
    NewFountain(int(id - FillIds::KindFirst));
}

void FillMode::OnTextureFile() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, LoadText(FillIds::TextureFilter),
                       view);
    const CString folder = Settings().TexturePath;
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
    // On cancel the bar is refreshed, so a kind combo left on the texture entry returns to the
    // real fill.
    if (dialog.DoModal() != IDOK) {
        RefreshFillBar();
        return;
    }
    NewTexture(dialog.GetPathName());
}

void FillMode::OnPasteTexture() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return;
    auto* bitmap = new CSharedBmp;
    if (!bitmap->image.CreateFromClipboard()) {
        // Nothing readable: nothing changes.
        delete bitmap;
        ::MessageBeep(0);
        return;
    }
    // When grey textures are in use, the pasted picture is turned grey before the fill takes it.
    if (UsesGreyTextures()) bitmap->image.GrayScale();
    auto* fill = new CTextureFill;
    AcquireShared(fill);
    fill->SetBitmap(bitmap);
    if (textureModeCombo.m_hWnd != nullptr && textureModeCombo.GetCurSel() > 0)
        fill->m_nTileMode = DWORD(textureModeCombo.GetCurSel());
    fill->SetFrame(doc->m_sheet.m_bbSelection, 0);
    ApplyFill(fill);
    ReleaseShared(fill);
}

void FillMode::OnUpdatePaste(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    // Enabled only with a DIB on the clipboard and a selection to fill.
    pCmdUI->Enable(::IsClipboardFormatAvailable(CF_DIB) && doc != nullptr &&
                   doc->m_sheet.m_nSelected != 0);
}

void FillMode::OnUpdateDisabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}

void FillMode::OnUpdateHasSelection(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    pCmdUI->Enable(doc != nullptr && doc->m_sheet.UpdateSelection() != 0);
}

void FillMode::OnBeep() {
    ::MessageBeep(0);
}

void FillMode::OnUndo() {
    // Undo and redo can change the selection's fills, so the list is rebuilt and the view
    // repainted either way.
    if (CSignDoc* doc = Doc(); doc != nullptr && doc->CanUndo()) doc->Undo();
    CollectFills();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
}

void FillMode::OnRedo() {
    if (CSignDoc* doc = Doc(); doc != nullptr && doc->CanRedo()) doc->Redo();
    CollectFills();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
}

// ---- the fill's menu commands

void FillMode::OnFit() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    const floatBBox box = doc->m_sheet.m_bbSelection;
    // Refits the fill's frame to the selection's current box.
    ChangeFill([&](CFillObj* copy) {
        copy->SetFrame(box, 0);
        return true;
    });
}

void FillMode::OnNaturalSize() {
    CSignDoc* doc = Doc();
    auto* texture = dynamic_cast<CTextureFill*>(TheFill());
    if (doc == nullptr || texture == nullptr || texture->m_pBitmap == nullptr ||
        texture->m_pBitmap->image.IsEmpty()) {
        ::MessageBeep(0);
        return;
    }
    // Pixels become world units at 25.4 per inch, using 150 dpi when the document's DPI is not
    // positive. A 300-pixel-wide picture at 150 dpi comes out 50.8 wide. The box is centred on the
    // selection.
    const int dpi = DocSettings().DPI > 0 ? DocSettings().DPI : 150;
    const float w = float(texture->m_pBitmap->image.GetWidth() * 25.4 / dpi);
    const float h = float(texture->m_pBitmap->image.GetHeight() * 25.4 / dpi);
    const floatBBox& sel = doc->m_sheet.m_bbSelection;
    const float cx = (sel.left + sel.right) / 2, cy = (sel.bottom + sel.top) / 2;
    const floatBBox box(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
    ChangeFill([&](CFillObj* copy) {
        copy->SetFrame(box, 0);
        return true;
    });
}

void FillMode::OnGrey() {
    auto* texture = dynamic_cast<CTextureFill*>(TheFill());
    // Beeps when the single fill is not a texture or is already grey.
    if (texture == nullptr || texture->m_pBitmap == nullptr || IsGreyTexture(texture)) {
        ::MessageBeep(0);
        return;
    }
    ChangeFill([](CFillObj* copy) {
        auto* grey = static_cast<CTextureFill*>(copy);
        CSharedBmp* own = grey->m_pBitmap->Clone();
        own->image.GrayScale();
        // Marked as grey under the file's key, so that the same file loaded grey shares it.
        const CString key = grey->m_pBitmap->fileName;
        // A texture with no file name gets no key and is not added to the shared list.
        if (!key.IsEmpty()) {
            own->fileName = key + "[*]";
            // If a grey version under this key is already listed, the new one is not added again.
            if (CSharedBmp::FindByName(own->fileName) < 0) SharedBitmapList().Add(own);
        }
        grey->SetBitmap(own);
        return true;
    });
}

void FillMode::OnColorToHandle() {
    auto* frame = view != nullptr ? dynamic_cast<CSignFrame*>(view->GetParentFrame()) : nullptr;
    CFillObj* fill = TheFill();
    floatPoint at;
    // Needs one fill, a highlighted handle with a position, and no colour drag in progress on the
    // frame.
    if (fill == nullptr || highlighted < 0 || (frame != nullptr && frame->colorDrag) ||
        !fill->GetHandlePoint(highlighted, at)) {
        ::MessageBeep(0);
        return;
    }
    // The default fill colour becomes a new stop at the handle's spot.
    InsertColorAt(at, Settings().DefaultFillColor);
}

void FillMode::InsertColorAt(const floatPoint& p, COLORREF color) {
    const float tol = PickTolerance();
    // After DropColor the copy is hit-tested at p, so the handle of the new stop becomes both
    // current and highlighted.
    ChangeFill([&](CFillObj* copy) {
        copy->DropColor(p, tol, color);
        const int handle = HitFillHandle(p, copy);
        currentHandle = highlighted = handle;
        return true;
    });
    ShowHandleColor(highlighted);
}

// ---- the bar's controls

void FillMode::OnKindChosen(int index) {
    CFillObj* fill = TheFill();
    if (index == 0) {
        // Index 0 removes the fill, and only when there is one.
        if (fill != nullptr) ApplyFill(nullptr);
        return;
    }
    // Indices 1 to 5 are fountain kinds 0 to 4. Without a fountain a new one is made; with one,
    // only a different kind changes it.
    if (index >= 1 && index <= 5) {
        const int kind = index - 1;
        auto* fountain = dynamic_cast<CFountainFill*>(fill);
        if (fountain == nullptr) {
            NewFountain(kind);
        } else if (fountain->m_nKind != kind) {
            ChangeFill([kind](CFillObj* copy) {
                static_cast<CFountainFill*>(copy)->m_nKind = kind;
                return true;
            });
        }
        return;
    }
    // The texture entry opens the file dialog only when the fill is not already a texture.
    if (index == 6 && dynamic_cast<CTextureFill*>(fill) == nullptr) OnTextureFile();
}

void FillMode::OnCountText(const CString& text) {
    int n = 0;
    // Bad or out-of-range counts beep and change nothing; an unchanged count makes no undo step.
    if (!ParseWhole(text, n) || n < FillIds::MinCount || n > FillIds::MaxCount) {
        ::MessageBeep(0);
        return;
    }
    auto* fountain = dynamic_cast<CFountainFill*>(TheFill());
    if (fountain == nullptr || fountain->m_nSides == n) return;
    ChangeFill([n](CFillObj* copy) {
        static_cast<CFountainFill*>(copy)->m_nSides = n;
        return true;
    });
}

void FillMode::OnPercentText(const CString& text) {
    float p = 0;
    // The field holds a percent, so "40" becomes a ratio of 0.4. Bad or out-of-range text beeps,
    // and the bar then restores the fill's value.
    if (!ParseFloatText(text, p) || p < FillIds::MinRatio || p > FillIds::MaxRatio) {
        ::MessageBeep(0);
        RefreshFillBar();
        return;
    }
    auto* fountain = dynamic_cast<CFountainFill*>(TheFill());
    if (fountain == nullptr || fountain->m_fStarRatio == p * 0.01f) return;
    ChangeFill([p](CFillObj* copy) {
        static_cast<CFountainFill*>(copy)->m_fStarRatio = p * 0.01f;
        return true;
    });
}

void FillMode::OnTextureModeChosen(int index) {
    auto* texture = dynamic_cast<CTextureFill*>(TheFill());
    // A negative index (no selection) or the current mode changes nothing.
    if (texture == nullptr || index < 0 || DWORD(index) == texture->m_nTileMode) return;
    ChangeFill([index](CFillObj* copy) {
        static_cast<CTextureFill*>(copy)->m_nTileMode = DWORD(index);
        return true;
    });
}

BOOL FillMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    using namespace FillIds;
    if (nID == KindCombo || nID == CountCombo || nID == TextureModeCombo) {
        // A non-null pHandlerInfo is MFC asking whether a handler exists; answering TRUE keeps the
        // combo commands in this mode.
        if (pHandlerInfo != nullptr) return TRUE;
        if (nID == KindCombo) {
            if (nCode == int(CBN_SELENDOK) && kindCombo.m_hWnd != nullptr)
                OnKindChosen(kindCombo.GetCurSel());
        } else if (nID == CountCombo) {
            if (countCombo.m_hWnd == nullptr) return TRUE;
            CString text;
            // During CBN_SELCHANGE the combo's edit text is not yet updated, so the chosen item's
            // text is read from the list.
            if (nCode == int(CBN_SELCHANGE)) {
                const int sel = countCombo.GetCurSel();
                if (sel >= 0) countCombo.GetLBText(sel, text);
                OnCountText(text);
            } else if (nCode == int(CBN_EDITCHANGE)) {
                countCombo.GetWindowText(text);
                OnCountText(text);
            }
        } else if (nCode == int(CBN_SELENDOK) && textureModeCombo.m_hWnd != nullptr) {
            OnTextureModeChosen(textureModeCombo.GetCurSel());
        }
        return TRUE;
    }
    return SelectMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- handles on the sheet

void FillMode::ShowFillHandles(CDC* dc, const floatTMatrix& m) {
    // During a drag, the copy's handles are shown in place of the fill's.
    CFillObj* fill = dragCopy != nullptr ? dragCopy : TheFill();
    if (fill == nullptr) return;
    // Handles are drawn NOTXOR with a black brush and no pen, so a second drawing erases them.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    CGdiSelection penSelection(dc, GdiStock{NULL_PEN});
    CGdiSelection brushSelection(dc, GdiStock{BLACK_BRUSH});
    fill->DrawHandles(dc, m, highlighted);
    brushSelection.Restore();
    penSelection.Restore();
    dc->SetROP2(oldRop);
}

void FillMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    ShowFillHandles(dc, m);
}

int FillMode::HitHandle(floatPoint&) {
    // No resize handles: a press on the selection moves it, on a fill handle drags that.
    return -1;
}

void FillMode::UpdateCursor(int handle) {
    // The size cursor appears only over a handle of a single fill.
    const bool onHandle = TheFill() != nullptr && handle != -1;
    SetViewCursor(::LoadCursorA(nullptr, onHandle ? IDC_SIZEALL : IDC_ARROW));
}

BOOL FillMode::OnLButtonDown(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr) return FALSE;
    // With the right button also held, the press goes to the base selection handling.
    if (flags & MK_RBUTTON) return SelectMode::OnLButtonDown(flags, x, y);
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CFillObj* fill = TheFill();
    const int hit = HitFillHandle(p, nullptr);
    // The hit handle, or -1, becomes current and highlighted while the handles are hidden, so the
    // highlight redraws cleanly.
    WithFeedbackHidden([&] { currentHandle = highlighted = hit; });
    UpdateCursor(hit);
    ShowHandleColor(hit);
    if (hit >= 0 && fill != nullptr) {
        handlePress = CPoint(x, y);
        view->SetCapture();
        captured = TRUE;
        handleDragging = TRUE;
        WithFeedbackHidden([&] {
            delete dragCopy;
            dragCopy = fill->Clone();
        });
        // Running the move at once puts the copy under the pointer without waiting for the first
        // real move.
        OnMouseMove(flags, x, y);
        return TRUE;
    }
    // A press inside the fill but off any handle is swallowed, so it neither moves nor reselects;
    // a double click there drops a colour instead.
    if (fill != nullptr && fill->GetColorAt(p, PickTolerance()) != NO_FILL_COLOR) return TRUE;
    return SelectMode::OnLButtonDown(flags, x, y);
}

void FillMode::OnMouseMove(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr) return;
    if (handleDragging) {
        CFillObj* fill = TheFill();
        if (fill == nullptr) return;
        floatPoint p;
        view->ClientToWorld(x, y, p);
        // Each move clones the unchanged fill again and moves the handle to p, so the copy never
        // piles up earlier steps.
        WithFeedbackHidden([&] {
            delete dragCopy;
            dragCopy = fill->Clone();
            dragCopy->MoveHandle(currentHandle, p, view->crossHairAngle, flags);
        });
        const KeyHints keys = fill->HandleKeys(currentHandle);
        ShowKeyHints(keys.shift, keys.ctrl, keys.shiftCtrl, keys.alt);
        return;
    }
    // A selection drag started by the base class carries on there.
    if (dragState != DragNone) {
        SelectMode::OnMouseMove(flags, x, y);
        return;
    }
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CSignObj* obj = PickObject(doc->m_sheet, p, PickTolerance(), DocSettings().Detail);
    const int handle = HitFillHandle(p, nullptr);
    // Off the handles, the cursor is a cross over a selected object and an arrow elsewhere.
    if (handle == -1)
        SetViewCursor(
            ::LoadCursorA(nullptr, obj != nullptr && obj->m_bSelected ? IDC_CROSS : IDC_ARROW));
    else
        UpdateCursor(handle);
    ShowKeyHints(obj != nullptr, 0, 0, 0);
}

BOOL FillMode::OnLButtonUp(UINT flags, int x, int y) {
    if (!handleDragging) {
        // A plain release may change the selection, so the fills are gathered again.
        const BOOL result = SelectMode::OnLButtonUp(flags, x, y);
        CollectFills();
        if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
        return result;
    }
    ::ReleaseCapture();
    captured = FALSE;
    handleDragging = FALSE;
    const int sens = view != nullptr ? view->Sheet().UsableMouseSens() : 0;
    // A release within the mouse sensitivity of the press counts as a click. With sensitivity 3
    // and a press at (100,100), a release at (102,103) changes nothing, while one at (100,104)
    // applies the copy.
    const bool moved = std::abs(x - handlePress.x) > sens || std::abs(y - handlePress.y) > sens;
    CFillObj* copy = nullptr;
    WithFeedbackHidden([&] {
        copy = dragCopy;
        dragCopy = nullptr;
    });
    if (moved && copy != nullptr) {
        AcquireShared(copy);
        ApplyFill(copy);
        ReleaseShared(copy);
        // If the applied fill has fewer handles, the highlight is cleared.
        if (CFillObj* fill = TheFill(); fill == nullptr || highlighted >= fill->GetHandleCount())
            highlighted = -1;
    } else {
        // A click only highlighted the handle, so the untouched copy is dropped.
        delete copy;
    }
    return TRUE;
}

BOOL FillMode::OnLButtonDblClk(UINT, int x, int y) {
    CFillObj* fill = TheFill();
    if (fill == nullptr || view == nullptr) {
        ::MessageBeep(0);
        return TRUE;
    }
    floatPoint p;
    view->ClientToWorld(x, y, p);
    // Takes the colour under the pointer and inserts it there as a new stop; outside the fill it
    // beeps.
    const COLORREF color = fill->GetColorAt(p, PickTolerance());
    if (color == NO_FILL_COLOR) {
        ::MessageBeep(0);
        return TRUE;
    }
    InsertColorAt(p, color);
    return TRUE;
}

BOOL FillMode::OnRButtonDown(UINT flags, int x, int y) {
    // With the left button also held, the base handling applies. Otherwise a popup opens with
    // three fill commands, each enabled to suit the fill.
    if (flags & MK_LBUTTON) return SelectMode::OnRButtonDown(flags, x, y);
    if (view == nullptr) return TRUE;
    CMenu source, menu;
    if (!source.LoadMenu(FillIds::FillMenu) || !menu.CreatePopupMenu()) return TRUE;
    for (UINT id : {FillIds::Fit, FillIds::NaturalSize, FillIds::Grey})
        CopyMenuItem(&source, &menu, id);
    source.DestroyMenu();
    CFillObj* fill = TheFill();
    auto* texture = dynamic_cast<CTextureFill*>(fill);
    auto state = [](bool on) { return MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED); };
    menu.EnableMenuItem(FillIds::Fit, state(fill != nullptr));
    menu.EnableMenuItem(FillIds::NaturalSize, state(texture != nullptr));
    // Grey is offered only for a texture that is not already grey.
    menu.EnableMenuItem(FillIds::Grey, state(texture != nullptr && !IsGreyTexture(texture)));
    CPoint screen(x, y);
    view->ClientToScreen(&screen);
    // The view is the popup's owner, so it receives the chosen command.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, view);
    menu.DestroyMenu();
    return TRUE;
}

// ---- colours dragged from the palette bar

namespace {

// Only drags sent by the palette bar are handled in this mode; the others go to the base class.
CPaletteBar* PaletteBarOf(CWnd* sender) {
    return sender != nullptr ? DYNAMIC_DOWNCAST(CPaletteBar, sender) : nullptr;
}

void ShowResourceCursor(UINT id) {
    ::SetCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
}

} // namespace

BOOL FillMode::OnCtrlDragEnter(CWnd* sender, UINT flags, int x, int y) {
    if (PaletteBarOf(sender) == nullptr) return SelectMode::OnCtrlDragEnter(sender, flags, x, y);
    // Entering is treated as a move, so the cursor is set right away.
    return OnCtrlDragOver(sender, flags, x, y);
}

BOOL FillMode::OnCtrlDragLeave(CWnd* sender, UINT flags, int x, int y) {
    if (PaletteBarOf(sender) == nullptr) return SelectMode::OnCtrlDragLeave(sender, flags, x, y);
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL FillMode::OnCtrlDragOver(CWnd* sender, UINT flags, int x, int y) {
    if (PaletteBarOf(sender) == nullptr) return SelectMode::OnCtrlDragOver(sender, flags, x, y);
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CFillObj* fill = TheFill();
    // The drop cursor shows only over the single fill.
    const bool onFill = fill != nullptr && fill->HitTest(p, PickTolerance());
    ShowResourceCursor(onFill ? FillIds::CursorDrop : FillIds::CursorNoDrop);
    return TRUE;
}

BOOL FillMode::OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) {
    CPaletteBar* bar = PaletteBarOf(sender);
    if (bar == nullptr) return SelectMode::OnCtrlDrop(sender, flags, x, y);
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CFillObj* fill = TheFill();
    // The colour carried by the bar becomes a new stop where it is dropped; a drop off the fill is
    // ignored.
    if (fill != nullptr && fill->HitTest(p, PickTolerance())) InsertColorAt(p, bar->draggedColor);
    return TRUE;
}

void FillMode::OnDocumentChanged() {
    SelectMode::OnDocumentChanged();
    // During a handle drag the list is kept as it is, since each move clones TheFill afresh.
    if (!handleDragging) CollectFills();
}
