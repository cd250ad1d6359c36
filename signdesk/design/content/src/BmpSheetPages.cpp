// The bitmap sheet's three pages: effects, colour depth and size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <imaging/KovaImg.h>
#include <imaging/KovaKern.h>
#include <mfc/CDataExchange.h>
#include <mfc/CString.h>
#include <rasterkit/TexturePaint.h>
#include <shared/CSharedBmp.h>
#include <win32/controls.h>

#include "content/BmpEffectTable.h"
#include "content/CBmpSheet.h"

namespace {

// Bits per pixel for each depth radio button, in order; the colour count follows as 1 << bits, so
// index 2 gives 8 bits and 256 colours.
constexpr int kDepths[5] = {1, 4, 8, 16, 24};
// Flag word for each dither radio button, in order, combined with a palette bit in
// ApplyColorResolution; the first adds nothing.
constexpr int kDither[3] = {0, 0x10000, 0x70000};

CString Text(CWnd* page, int id) {
    CString s;
    page->GetDlgItemText(id, s);
    return s;
}

// A control that is not on the page is skipped instead of dereferenced.
void Enable(CWnd* page, int id, bool on) {
    if (CWnd* w = page->GetDlgItem(id)) w->EnableWindow(on);
}

} // namespace

// ---- effects

BEGIN_MESSAGE_MAP(BmpEffectsPage, BmpSheetPage)
ON_CONTROL(LBN_SELCHANGE, IDC_BMP_EFFECTS, OnEffectChosen)
ON_CONTROL(CBN_SELCHANGE, IDC_BMP_DIRECTION, OnDirectionChosen)
ON_WM_HSCROLL()
ON_COMMAND(IDC_BMP_SLIDER, OnSliderCommand)
END_MESSAGE_MAP()

BOOL BmpEffectsPage::OnInitDialog() {
    // Rows are added in table order, so a list index is also the row index that OnEffectChosen
    // stores and RunBmpEffect switches on.
    for (const BmpEffect& e : BmpEffectTable) {
        CString name;
        name.LoadString(e.name);
        ::SendDlgItemMessage(m_hWnd, IDC_BMP_EFFECTS, LB_ADDSTRING, 0, LPARAM(LPCSTR(name)));
    }
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_EFFECTS, LB_SETCURSEL, 0, 0);
    // Eight direction strings; the chosen index becomes the direction passed to RunBmpEffect,
    // which only the emboss row uses.
    for (UINT id = IDS_BMP_DIRECTION_FIRST; id < IDS_BMP_DIRECTION_FIRST + 8; ++id) {
        CString name;
        name.LoadString(id);
        ::SendDlgItemMessage(m_hWnd, IDC_BMP_DIRECTION, CB_ADDSTRING, 0, LPARAM(LPCSTR(name)));
    }
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_DIRECTION, CB_SETCURSEL, 0, 0);
    // Matches the first list and combo entries selected just above.
    effect = 0;
    direction = 0;
    return BmpSheetPage::OnInitDialog();
}

void BmpEffectsPage::Refresh(bool) {
    const BmpEffect& row = BmpEffectTable[effect];
    // Every refresh starts from the row's default, so a switch of effect never keeps the
    // previous row's position.
    value = m_lastValue = row.initial;
    // With no target the page shows nothing to edit: its controls are disabled and any preview
    // result is dropped.
    const bool on = sheet->target != nullptr;
    ShowTarget();
    Enable(this, IDC_BMP_EFFECTS, on);
    // Rows with no setting (invert, grey, find edges, sketch) have minimum and maximum both 0, so
    // their slider stays disabled.
    Enable(this, IDC_BMP_SLIDER, on && row.minimum != row.maximum);
    if (!on) {
        Enable(this, IDC_BMP_DIRECTION, false);
        sheet->previewResult.Destroy();
        if (CWnd* w = GetDlgItem(IDC_BMP_PREVIEW)) w->Invalidate();
        return;
    }
    // For brightness this reads "Value: -100...100 steps"; a row without a range shows empty text,
    // and a before-string that fails to load gets no colon.
    CString range;
    if (row.minimum != row.maximum) {
        CString before, after;
        if (row.before != 0 && before.LoadString(row.before)) before += ": ";
        if (row.after != 0) after.LoadString(row.after);
        range.Format("%s%d...%d %s", LPCSTR(before), row.minimum, row.maximum, LPCSTR(after));
    }
    SetDlgItemText(IDC_BMP_RANGE, range);
    // The direction combo is only enabled for the effect that takes a direction.
    Enable(this, IDC_BMP_DIRECTION, effect == BmpDirectedEffect);
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETRANGE, FALSE,
                         MAKELPARAM(row.minimum, row.maximum));
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETRANGEMIN, FALSE, row.minimum);
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETRANGEMAX, FALSE, row.maximum);
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETPAGESIZE, 0, row.page);
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETPOS, TRUE, row.initial);
    // Shown signed, so a minimum like -100 keeps its minus sign.
    SetDlgItemInt(IDC_BMP_VALUE, UINT(row.initial), TRUE);
    UpdatePreview();
}

void BmpEffectsPage::OnEffectChosen() {
    const LRESULT i = ::SendDlgItemMessage(m_hWnd, IDC_BMP_EFFECTS, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected; that, or an index past the
    // table, leaves the current effect.
    if (i < 0 || i >= BmpEffectCount) return;
    effect = int(i);
    Refresh(false);
}

void BmpEffectsPage::OnDirectionChosen() {
    const LRESULT i = ::SendDlgItemMessage(m_hWnd, IDC_BMP_DIRECTION, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL's negative no-selection result falls back to the first direction.
    direction = i < 0 ? 0 : int(i);
    if (sheet->target != nullptr) UpdatePreview();
}

void BmpEffectsPage::OnHScroll(UINT, UINT, CScrollBar*) {
    // Scroll messages and the slider command both end up in SliderMoved, which filters repeats.
    SliderMoved();
}

void BmpEffectsPage::OnSliderCommand() {
    SliderMoved();
}

void BmpEffectsPage::SliderMoved() {
    const int pos = int(::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_GETPOS, 0, 0));
    // Several notifications can arrive for one position; only a real change updates the value text
    // and reruns the preview.
    if (pos == m_lastValue) return;
    value = m_lastValue = pos;
    SetDlgItemInt(IDC_BMP_VALUE, UINT(pos), TRUE);
    if (sheet->target != nullptr) UpdatePreview();
}

// Works on picture in place; when a step fails before the effect runs, picture is left as it was.
void BmpEffectsPage::ApplyEffect(CDib& picture) {
    if (picture.IsEmpty()) return;
    {
        // The effects work on 24 bits: a picture of that size must be possible.
        CDib probe;
        // If a 24-bit picture of the same size cannot be allocated, returns without touching the
        // picture.
        if (!probe.Create(picture.GetWidth(), picture.GetHeight(), 24)) return;
    }
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (ConvertDibToToolkitBitmap(&picture, &bitmap) != 0) return;
    // The effect's result code is not checked; the bitmap is converted back in either case.
    RunBmpEffect(effect, &bitmap, value, direction);
    ConvertToolkitBitmapToDib(&bitmap, &picture);
}

// ---- colour depth

BEGIN_MESSAGE_MAP(ColorResPage, BmpSheetPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_BMP_DITHER_NONE, IDC_BMP_DEPTH_24, OnRadio)
ON_CONTROL_RANGE(BN_CLICKED, IDC_BMP_PALETTE_OWN, IDC_BMP_PALETTE_FIXED, OnRadio)
ON_CONTROL(EN_CHANGE, IDC_BMP_COLORS, OnColorsTyped)
END_MESSAGE_MAP()

BOOL ColorResPage::OnInitDialog() {
    // Notifications raised while the base class fills the controls reach OnRadio and
    // OnColorsTyped, which ignore them while m_showing is set.
    m_showing = true;
    const BOOL r = BmpSheetPage::OnInitDialog();
    m_showing = false;
    return r;
}

void ColorResPage::DoDataExchange(CDataExchange* pDX) {
    BmpSheetPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_BMP_DITHER_NONE, ditherIndex);
    DDX_Radio(pDX, IDC_BMP_DEPTH_1, depthIndex);
    DDX_Text(pDX, IDC_BMP_COLORS, colorCount);
    DDX_Radio(pDX, IDC_BMP_PALETTE_OWN, paletteIndex);
}

void ColorResPage::EnableDitherAndPalette() {
    // Dither and palette choices only matter at 8 bits or fewer (the first three depths); the
    // clamp keeps an out-of-range index inside kDepths.
    const bool palette = kDepths[std::clamp(depthIndex, 0, 4)] <= 8;
    for (int id = IDC_BMP_DITHER_NONE; id <= IDC_BMP_DITHER_DIFFUSION; ++id)
        Enable(this, id, palette);
    Enable(this, IDC_BMP_PALETTE_OWN, palette);
    Enable(this, IDC_BMP_PALETTE_FIXED, palette);
}

void ColorResPage::Refresh(bool) {
    if (sheet->target != nullptr && !sheet->target->image.IsEmpty()) {
        const int bits = sheet->target->image.GetBitsPerPixel();
        // A depth not in kDepths, such as 32 bits, gives index 5, clamped to 4, so it shows as 24
        // bits with 16777216 colours.
        depthIndex = int(std::find(kDepths, kDepths + 5, bits) - kDepths);
        if (depthIndex > 4) depthIndex = 4;
        colorCount = 1 << kDepths[depthIndex];
    }
    // The previous guard is restored rather than cleared, so a call made while already guarded
    // stays guarded.
    const bool was = m_showing;
    m_showing = true;
    UpdateData(FALSE);
    m_showing = was;
    EnableDitherAndPalette();
    ShowTarget();
    UpdatePreview();
}

void ColorResPage::OnRadio(UINT) {
    if (m_showing) return;
    // Held while SetDlgItemInt below fires EN_CHANGE, so OnColorsTyped does not take the count
    // back as typed input.
    m_showing = true;
    // Each group keeps its old index if none of its buttons is checked.
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(IDC_BMP_DITHER_NONE + i)) ditherIndex = i;
    for (int i = 0; i < 5; ++i)
        if (IsDlgButtonChecked(IDC_BMP_DEPTH_1 + i)) depthIndex = i;
    for (int i = 0; i < 2; ++i)
        if (IsDlgButtonChecked(IDC_BMP_PALETTE_OWN + i)) paletteIndex = i;
    // A new depth resets the count to its full range, e.g. 4 bits gives 16.
    colorCount = 1 << kDepths[depthIndex];
    SetDlgItemInt(IDC_BMP_COLORS, UINT(colorCount), FALSE);
    m_showing = false;
    EnableDitherAndPalette();
    UpdatePreview();
}

void ColorResPage::OnColorsTyped() {
    if (m_showing) return;
    const CString text = Text(this, IDC_BMP_COLORS);
    char* end = nullptr;
    const long long typed = std::strtoll(text, &end, 10);
    // Only text that parses completely counts; empty text or "12a" leaves colorCount as it was.
    if (end == LPCSTR(text) || *end != '\0') return;
    const long long most = 1LL << kDepths[depthIndex];
    colorCount = int(std::clamp(typed, 0LL, most));
    // Typing 1000 at 8 bits stores 256 and rewrites the edit; values within range, including
    // negatives clamped to 0, keep the text as typed.
    if (typed > most) {
        m_showing = true;
        SetDlgItemInt(IDC_BMP_COLORS, UINT(colorCount), FALSE);
        m_showing = false;
    }
    UpdatePreview();
}

void ColorResPage::ApplyColorResolution(CDib& picture) {
    if (picture.IsEmpty()) return;
    const int bits = kDepths[std::clamp(depthIndex, 0, 4)];
    // The count is capped by the depth's full range and taken as 0 when negative.
    const long long colours = std::min<long long>(1LL << bits, std::max(colorCount, 0));
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (ConvertDibToToolkitBitmap(&picture, &bitmap) != 0) return;
    // Up to 256 colours uses the chosen dither flags plus the palette bit; larger counts use a
    // fixed flag word with no dither choice.
    if (colours <= 256)
        KovaColorRes(&bitmap, &bitmap, bits,
                     kDither[std::clamp(ditherIndex, 0, 2)] | (paletteIndex == 1 ? 8 : 2), nullptr,
                     int(colours), 0, 0);
    else
        KovaColorRes(&bitmap, &bitmap, bits, 4, nullptr, int(colours), 0, 0);
    ConvertToolkitBitmapToDib(&bitmap, &picture);
}

// ---- size

BEGIN_MESSAGE_MAP(ResizePage, BmpSheetPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_BMP_BY_PIXELS, IDC_BMP_BY_PERCENT, OnOptions)
ON_CONTROL_RANGE(BN_CLICKED, IDC_BMP_KEEP_ASPECT, IDC_BMP_TRUE_COLOR, OnOptions)
ON_CONTROL_RANGE(EN_CHANGE, IDC_BMP_WIDTH, IDC_BMP_ASPECT, OnEdit)
END_MESSAGE_MAP()

BOOL ResizePage::OnInitDialog() {
    // Raised before the spin setup and base initialisation so that the EN_CHANGE they cause is
    // ignored by OnEdit.
    m_showing = true;
    const struct {
        int spin, buddy, most;
    } spins[4] = {{IDC_BMP_WIDTH_SPIN, IDC_BMP_WIDTH, 16384},
                  {IDC_BMP_HEIGHT_SPIN, IDC_BMP_HEIGHT, 16384},
                  {IDC_BMP_WIDTH_PERCENT_SPIN, IDC_BMP_WIDTH_PERCENT, 5000},
                  {IDC_BMP_HEIGHT_PERCENT_SPIN, IDC_BMP_HEIGHT_PERCENT, 5000}};
    // Each spin drives its edit: 1 to 16384 pixels, 1 to 5000 percent.
    for (const auto& s : spins) {
        ::SendDlgItemMessage(m_hWnd, s.spin, UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, s.buddy)),
                             0);
        ::SendDlgItemMessage(m_hWnd, s.spin, UDM_SETRANGE32, 1, s.most);
    }
    const BOOL r = BmpSheetPage::OnInitDialog();
    m_showing = false;
    return r;
}

void ResizePage::DoDataExchange(CDataExchange* pDX) {
    BmpSheetPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_BMP_KEEP_ASPECT, keepAspect);
    DDX_Check(pDX, IDC_BMP_TRUE_COLOR, trueColor);
    DDX_Radio(pDX, IDC_BMP_BY_PIXELS, byPercent);
    // The numeric fields only go out to the controls; OnEdit parses and stores them itself as the
    // user types.
    if (!pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_BMP_WIDTH, widthPixels);
        DDX_Text(pDX, IDC_BMP_HEIGHT, heightPixels);
        DDX_Text(pDX, IDC_BMP_WIDTH_PERCENT, widthPercent);
        DDX_Text(pDX, IDC_BMP_HEIGHT_PERCENT, heightPercent);
        DDX_Text(pDX, IDC_BMP_ASPECT, aspect);
    }
    // Pixel edits are enabled in pixel mode and percent edits in percent mode, and all of them
    // only with a target.
    const bool on = sheet->target != nullptr;
    Enable(this, IDC_BMP_WIDTH, on && !byPercent);
    Enable(this, IDC_BMP_HEIGHT, on && !byPercent);
    Enable(this, IDC_BMP_WIDTH_PERCENT, on && byPercent);
    Enable(this, IDC_BMP_HEIGHT_PERCENT, on && byPercent);
    Enable(this, IDC_BMP_ASPECT, on);
    ShowMemory();
}

// The result's bytes: whole 32-bit words a row.
void ResizePage::ShowMemory() {
    // The bits text is the one Refresh wrote, i.e. the picture's current depth, unless true colour
    // is ticked.
    const int bits = trueColor ? 24 : int(GetDlgItemInt(IDC_BMP_BITS_TEXT, nullptr, FALSE));
    // Rows are padded to 32-bit words: 100 pixels at 24 bits is (2400 + 31) / 32 = 75 words, 300
    // bytes, so 50 rows take 15000 bytes.
    const unsigned long long bytes =
        (unsigned long long)((unsigned long long)widthPixels * unsigned(bits) + 31) / 32 * 4 *
        heightPixels;
    char text[32];
    std::snprintf(text, sizeof text, "%llu", bytes);
    SetDlgItemText(IDC_BMP_MEMORY_TEXT, text);
}

void ResizePage::ShowAll(int) {
    const bool was = m_showing;
    m_showing = true;
    UpdateData(FALSE);
    m_showing = was;
}

// Starts from the target's own size: 300 by 200 gives aspect 1.5 and 100 percent each way.
void ResizePage::Refresh(bool) {
    ShowTarget();
    if (sheet->target != nullptr && !sheet->target->image.IsEmpty()) {
        CDib& image = sheet->target->image;
        widthPixels = UINT(image.GetWidth());
        heightPixels = UINT(image.GetHeight());
        aspect = float(image.GetWidth()) / float(image.GetHeight());
        widthPercent = heightPercent = 100;
        const bool was = m_showing;
        m_showing = true;
        SetDlgItemInt(IDC_BMP_BITS_TEXT, UINT(image.GetBitsPerPixel()), FALSE);
        m_showing = was;
    }
    // Runs even without a target, so the controls are disabled through DoDataExchange.
    ShowAll(0);
    if (CWnd* w = GetDlgItem(IDC_BMP_PREVIEW)) w->Invalidate();
}

void ResizePage::OnOptions(UINT) {
    if (m_showing) return;
    keepAspect = IsDlgButtonChecked(IDC_BMP_KEEP_ASPECT) ? 1 : 0;
    trueColor = IsDlgButtonChecked(IDC_BMP_TRUE_COLOR) ? 1 : 0;
    // The pixels/percent radio index is 1 when the percent button is checked.
    byPercent = IsDlgButtonChecked(IDC_BMP_BY_PERCENT) ? 1 : 0;
    ShowAll(0);
}

// Each edit keeps the others consistent with it; pixel counts are whole numbers.
void ResizePage::OnEdit(UINT id) {
    // Ignores its own writes to the edits and any edit made while there is no picture to measure
    // against.
    if (m_showing || sheet->target == nullptr || sheet->target->image.IsEmpty()) return;
    const CString text = Text(this, int(id));
    if (text.IsEmpty()) return;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Rejects partial numbers, infinities, NaN and negatives, leaving every field unchanged.
    if (end == LPCSTR(text) || *end != '\0' || !std::isfinite(v) || v < 0) return;
    const double oldW = sheet->target->image.GetWidth(), oldH = sheet->target->image.GetHeight();
    // Caps at 1e9, and the conversion drops the fraction, so 199.7 becomes 199.
    auto pixels = [](double p) { return UINT(std::min(p, 1e9)); };
    switch (id) {
    case IDC_BMP_WIDTH:
        widthPixels = pixels(v);
        // With the aspect kept, width 300 at aspect 1.5 gives height 200; otherwise the aspect
        // follows the new shape.
        if (keepAspect && aspect > 0)
            heightPixels = pixels(widthPixels / aspect);
        else if (heightPixels > 0)
            aspect = float(double(widthPixels) / heightPixels);
        break;
    case IDC_BMP_HEIGHT:
        heightPixels = pixels(v);
        if (keepAspect)
            widthPixels = pixels(heightPixels * aspect);
        else if (heightPixels > 0)
            aspect = float(double(widthPixels) / heightPixels);
        break;
    case IDC_BMP_WIDTH_PERCENT:
        // Percentages are of the picture's current size: 50 percent of 300 gives 150 pixels.
        widthPixels = pixels(v * 0.01 * oldW);
        if (keepAspect && aspect > 0)
            heightPixels = pixels(widthPixels / aspect);
        else if (heightPixels > 0)
            aspect = float(double(widthPixels) / heightPixels);
        break;
    case IDC_BMP_HEIGHT_PERCENT:
        heightPixels = pixels(v * 0.01 * oldH);
        if (keepAspect)
            widthPixels = pixels(heightPixels * aspect);
        else if (heightPixels > 0)
            aspect = float(double(widthPixels) / heightPixels);
        break;
    case IDC_BMP_ASPECT:
        // A zero aspect is refused; a valid one keeps the width and sets the height, so aspect 2
        // at width 300 gives 150.
        if (v <= 0) return;
        aspect = float(v);
        heightPixels = pixels(widthPixels / v);
        break;
    default:
        return;
    }
    // Percentages are worked back from the pixels, e.g. 150 of 300 gives 50.
    if (id != IDC_BMP_WIDTH_PERCENT) widthPercent = float(widthPixels / oldW * 100);
    if (id != IDC_BMP_HEIGHT_PERCENT) heightPercent = float(heightPixels / oldH * 100);
    // The others shown; the edit being typed in keeps its text.
    const bool was = m_showing;
    m_showing = true;
    // Written with %g, so 50 shows as "50" and 1.5 as "1.5".
    char t[32];
    if (id != IDC_BMP_WIDTH) SetDlgItemInt(IDC_BMP_WIDTH, widthPixels, FALSE);
    if (id != IDC_BMP_HEIGHT) SetDlgItemInt(IDC_BMP_HEIGHT, heightPixels, FALSE);
    std::snprintf(t, sizeof t, "%g", widthPercent);
    if (id != IDC_BMP_WIDTH_PERCENT) SetDlgItemText(IDC_BMP_WIDTH_PERCENT, t);
    std::snprintf(t, sizeof t, "%g", heightPercent);
    if (id != IDC_BMP_HEIGHT_PERCENT) SetDlgItemText(IDC_BMP_HEIGHT_PERCENT, t);
    std::snprintf(t, sizeof t, "%g", aspect);
    if (id != IDC_BMP_ASPECT) SetDlgItemText(IDC_BMP_ASPECT, t);
    ShowMemory();
    m_showing = was;
}

void ResizePage::DoApply() {
    if (sheet->target == nullptr || sheet->target->image.IsEmpty()) return;
    CDib& image = sheet->target->image;
    // A zero width or height counts as 1 here, as in Resample, so a request that would not change
    // the size leaves the picture and the undo history alone.
    if (std::max(widthPixels, 1u) == UINT(image.GetWidth()) &&
        std::max(heightPixels, 1u) == UINT(image.GetHeight()))
        return;
    sheet->PrepareUndo();
    // Checked again after PrepareUndo before the target is used.
    if (sheet->target == nullptr) return;
    Resample(sheet->target->image);
    if (!sheet->target->mask.IsEmpty()) Resample(sheet->target->mask);
    // The preview is marked stale and Refresh reloads the fields from the new size.
    sheet->previewReady = 0;
    Refresh(true);
}

// A picture never shrinks below one pixel either way.
void ResizePage::Resample(CDib& picture) {
    if (picture.IsEmpty()) return;
    // Each side is kept within 1 to 65535 pixels.
    const int w = int(std::clamp(widthPixels, 1u, 65535u)),
              h = int(std::clamp(heightPixels, 1u, 65535u));
    if (w == picture.GetWidth() && h == picture.GetHeight()) return;
    floatTMatrix m;
    // Maps the old pixel rectangle onto the new one, scaling each axis on its own.
    m.BoxTransformation(0, 0, float(picture.GetWidth()), float(picture.GetHeight()), 0, 0, float(w),
                        float(h));
    CDib resized;
    // True colour paints into a 24-bit result; otherwise the result keeps the source depth and
    // palette.
    if (trueColor) {
        if (!resized.Create(w, h, 24)) return;
        TexturePaint(picture, m, RECT{0, 0, w, h}, resized, 10);
    } else {
        // If the result cannot be allocated, the picture keeps its old size.
        if (!resized.Create(w, h, picture.GetBitsPerPixel())) return;
        resized.CopyPaletteFrom(picture);
        TexturePaint(picture, m, RECT{0, 0, w, h}, resized, 2);
    }
    // The picture is replaced only after the new one has been painted.
    picture = std::move(resized);
}
