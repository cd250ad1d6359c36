/*
 * An owner-drawn combo box whose entries show their text and a picture cut from one bitmap strip.
 * AddItem keeps each entry's record in m_items and stores the record's address as the entry's
 * data. GetItemText and DrawItem use that data only when it is one of these records, so entries
 * added another way show and give just the list's text. Drawing a newly highlighted entry also
 * tells the parent CBN_SELCHANGE.
 */
#include "support/CBmpComboBox.h"

#include <algorithm>

#include <mfc/CDC.h>
#include <mfc/CWinApp.h>
#include <win32/resource.h>
#include <win32/userdraw.h>
#include <win32/wingdi.h>

IMPLEMENT_DYNCREATE(CBmpComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CBmpComboBox, CComboBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBmpComboBox::CBmpComboBox(UINT nBitmapID) {
    // Without this bitmap in the resource module the strip stays empty, and entries are drawn with
    // text only.
    if (HBITMAP strip = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nBitmapID)))
        m_strip.Attach(strip);
}

CBmpComboBox::~CBmpComboBox() {
    m_items.clear();
    m_strip.DeleteObject();
}

int CBmpComboBox::AddItem(LPCSTR text, DWORD imageIndex) {
    m_items.push_back(std::make_unique<Item>(Item{imageIndex, text ? text : ""}));
    const int index = AddString(text ? text : "");
    if (index < 0) return index;
    // The index, not CB_SETITEMDATA's own answer: callers select the entry they added.
    const int stored = SetItemData(index, reinterpret_cast<DWORD_PTR>(m_items.back().get()));
    return stored < 0 ? stored : index;
}

void CBmpComboBox::GetItemText(int index, CString& text) const {
    text.Empty();
    // -1 (no selection) gives an empty text.
    if (index == -1) return;
    const auto* item = reinterpret_cast<const Item*>(GetItemData(index));
    const bool own = std::any_of(m_items.begin(), m_items.end(),
                                 [item](const auto& p) { return p.get() == item; });
    if (own)
        text = item->text;
    else
        GetLBText(index, text);
}

BOOL CBmpComboBox::PreCreateWindow(CREATESTRUCT& cs) {
    // Fixed height, so one MeasureItem serves every entry; the list keeps the strings that
    // GetLBText returns.
    cs.style |= CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    return CComboBox::PreCreateWindow(cs);
}

void CBmpComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    CRect window;
    GetWindowRect(&window);
    mis->itemWidth = UINT(window.Width());
    mis->itemHeight = PictureHeight;
}

void CBmpComboBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = CDC::FromHandle(dis->hDC);
    const RECT& r = dis->rcItem;
    if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dis->hDC, &r);
    const int saved = dc->SaveDC();
    CBrush brush;
    if (dis->itemState & ODS_SELECTED) {
        brush.CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
        dc->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        const int index = int(dis->itemID);
        // Sent as the highlight moves through the list, once for each new entry; redrawing the
        // same highlighted entry sends nothing.
        if (index != m_nLastNotified) {
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(m_hWnd));
            m_nLastNotified = index;
        }
    } else {
        brush.CreateSolidBrush(dc->GetBkColor());
    }
    dc->SetBkMode(TRANSPARENT);
    dc->FillRect(&r, &brush);
    const int index = int(dis->itemID);
    // itemID is -1 for an empty list or no selection, and then only the background is filled.
    if (index >= 0) {
        const auto* item = reinterpret_cast<const Item*>(dis->itemData);
        const bool own = std::any_of(m_items.begin(), m_items.end(),
                                     [item](const auto& p) { return p.get() == item; });
        if (own && m_strip.m_hObject != nullptr) {
            CDC memory;
            if (memory.CreateCompatibleDC(dc)) {
                // The picture's column in the strip: with imageIndex 2 it is read from x = 2 ×
                // PictureWidth.
                CBitmap* old = memory.SelectObject(&m_strip);
                // AND: white picture pixels keep the background.
                dc->BitBlt(r.left, r.top, PictureWidth, PictureHeight, &memory,
                           int(PictureWidth * item->imageIndex), 0, SRCAND);
                memory.SelectObject(old);
            }
        }
        CString text;
        GetLBText(index, text);
        dc->TextOut(r.left + TextIndent, r.top, text, text.GetLength());
    }
    // Gives back the text colour and background mode changed above.
    dc->RestoreDC(saved);
}

void CBmpComboBox::OnDestroy() {
    m_items.clear();
    CComboBox::OnDestroy();
}
