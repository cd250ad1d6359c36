/*
 * Wraps menu handles in CMenu objects, using the same scheme of permanent and temporary handle
 * maps as the drawing objects, here without a lock. Attach registers an owner and refuses a handle
 * another object already holds; Detach unregisters it; DestroyMenu detaches and then destroys the
 * menu. FromHandle and GetSubMenu return the owner or a temporary wrapper that lasts until
 * AfxDeleteTempMenus. The item methods pass m_hMenu straight to the matching Win32 menu call.
 */
#include "mfc/CMenu.h"

#include <memory>
#include <unordered_map>

#include "mfc/CWinApp.h"
#include "mfc/CWnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

struct MenuMaps {
    std::unordered_map<HMENU, CMenu*> permanent;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> temporary;
};

MenuMaps& maps() {
    // Never destroyed: menus of static storage made before it (the application's) still
    // detach from it as they go at exit.
    static auto* m = new MenuMaps;
    return *m;
}

} // namespace

void AfxDeleteTempMenus() {
    // The temporaries are moved out and the map cleared, so the map is empty before any wrapper is
    // destroyed. The wrappers go when doomed leaves scope, after their handles are cleared, so
    // their destructors destroy no menu.
    auto doomed = std::move(maps().temporary);
    maps().temporary.clear();
    for (auto& [h, m] : doomed) m->m_hMenu = nullptr;
}

// Only a menu still attached is destroyed, and only temporaries have their handles cleared first.
CMenu::~CMenu() {
    if (m_hMenu != nullptr) DestroyMenu();
}

// A temporary made here stays in the map for that handle until AfxDeleteTempMenus, so repeated
// calls return the same pointer.
CMenu* CMenu::FromHandle(HMENU hMenu) {
    if (hMenu == nullptr) return nullptr;
    if (auto it = maps().permanent.find(hMenu); it != maps().permanent.end()) return it->second;
    auto& temporary = maps().temporary;
    if (auto it = temporary.find(hMenu); it != temporary.end()) return it->second.get();
    auto menu = std::make_unique<CMenu>();
    menu->m_hMenu = hMenu;
    CMenu* result = menu.get();
    temporary.emplace(hMenu, std::move(menu));
    return result;
}

BOOL CMenu::Attach(HMENU hNewMenu) {
    // Fails if this object already holds a menu, if the handle is null, or if another object owns
    // it. The null case also covers a failed CreateMenu or LoadMenu.
    if (m_hMenu != nullptr || hNewMenu == nullptr || maps().permanent.count(hNewMenu) != 0)
        return FALSE;
    m_hMenu = hNewMenu;
    maps().permanent[hNewMenu] = this;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU hMenu = m_hMenu;
    if (hMenu != nullptr) {
        auto it = maps().permanent.find(hMenu);
        if (it != maps().permanent.end() && it->second == this) maps().permanent.erase(it);
    }
    m_hMenu = nullptr;
    return hMenu;
}

HMENU CMenu::GetSafeHmenu() const {
    const CMenu* self = this;
    // The empty asm hides from the optimiser that self came from this, so calling through a null
    // CMenu pointer returns nullptr.
    asm("" : "+r"(self));
    return self == nullptr ? nullptr : self->m_hMenu;
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    // The ID is cut to 16 bits for MAKEINTRESOURCE, so 0x10001 loads resource 1.
    return LoadMenu(MAKEINTRESOURCEA(WORD(nIDResource)));
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
    return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu() {
    if (m_hMenu == nullptr) return FALSE;
    // Detach first removes the map entry, then the returned handle is destroyed.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

int CMenu::GetMenuItemCount() const {
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const {
    return ::GetMenuItemID(m_hMenu, nPos);
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    // Returns a temporary wrapper for the submenu, or nullptr when the position has no submenu.
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // The first call, with no buffer, only measures. Example: for "Open" it returns 4, the buffer
    // is sized for 4 characters, and length + 1 leaves room for the terminator.
    const int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    // A missing item or an empty string leaves rString empty and returns 0.
    if (length <= 0) {
        rString.Empty();
        return 0;
    }
    const int copied = ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(length), length + 1,
                                        nFlags);
    // ReleaseBuffer sets the string's length to what the second call copied, so a failed copy
    // leaves it empty.
    rString.ReleaseBuffer(copied < 0 ? 0 : copied);
    return rString.GetLength();
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return UINT(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return UINT(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect) {
    // The 0 is the reserved parameter. A null window is passed as a null owner.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd != nullptr ? pWnd->m_hWnd : nullptr,
                            lpRect);
}
