// What the program's resource module tells a user before anything is clicked: every button of
// every tool bar has a status prompt and a tool tip, every menu item a status prompt, and no
// prompt calls something unavailable.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <win32/menu.h>
#include <win32/resource.h>

#include "ResourceModuleTest.h"

namespace {

constexpr std::uint32_t kPaletteMenu = 178;

class ResourceTextsTest : public ResourceModuleTest {
protected:
    std::string String(UINT id) const {
        char text[1024] = {};
        ::LoadStringA(resources, id, text, sizeof text);
        return text;
    }
};

// Items of a menu and its pop-ups: (id, path).
void WalkMenu(HMENU menu, const std::string& path,
              std::vector<std::pair<UINT, std::string>>& items) {
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        ::GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            WalkMenu(sub, path + " > " + text, items);
            continue;
        }
        if (::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
        items.emplace_back(::GetMenuItemID(menu, i), path + " > " + text);
    }
}

TEST_F(ResourceTextsTest, EveryToolBarButtonHasAPromptAndATip) {
    std::ostringstream faults;
    int buttons = 0;
    for (const SdResourceEntry* e : EntriesOf(241)) {
        const auto* bytes = static_cast<const BYTE*>(e->data);
        const UINT count = e->size >= 8 ? UINT(bytes[6] | bytes[7] << 8) : 0;
        for (UINT i = 0; i < count && 8 + 2 * i + 2 <= e->size; ++i) {
            const UINT id = UINT(bytes[8 + 2 * i] | bytes[9 + 2 * i] << 8);
            if (id == 0) continue; // a separator, or a place a control takes
            ++buttons;
            const std::string text = String(id);
            const size_t newline = text.find('\n');
            if (newline == 0 || newline == std::string::npos || newline + 1 == text.size())
                faults << "  bar " << e->id << " button " << id << ": \"" << text << "\"\n";
            else if (text.find("not available") != std::string::npos)
                faults << "  bar " << e->id << " button " << id << " says: " << text << "\n";
        }
    }
    EXPECT_GT(buttons, 50);
    EXPECT_TRUE(faults.str().empty()) << "buttons without a prompt and a tip:\n" << faults.str();
}

TEST_F(ResourceTextsTest, EveryMenuItemHasAPrompt) {
    std::ostringstream faults;
    int items = 0;
    for (const SdResourceEntry* e : EntriesOf(4)) {
        // The palette bar's own menu is not walked here.
        if (e->id == kPaletteMenu) continue;
        HMENU menu = ::LoadMenuA(resources, MAKEINTRESOURCEA(e->id));
        ASSERT_NE(menu, nullptr) << e->id;
        std::vector<std::pair<UINT, std::string>> found;
        WalkMenu(menu, "menu " + std::to_string(e->id), found);
        ::DestroyMenu(menu);
        for (const auto& [id, path] : found) {
            ++items;
            const std::string text = String(id);
            const std::string prompt = text.substr(0, text.find('\n'));
            if (prompt.empty())
                faults << "  " << path << " (" << id << ")\n";
            else if (prompt.find("not available") != std::string::npos)
                faults << "  " << path << " (" << id << ") says: " << prompt << "\n";
        }
    }
    EXPECT_GT(items, 100);
    EXPECT_TRUE(faults.str().empty()) << "menu items without a prompt:\n" << faults.str();
}

// The menu shows Ctrl+Plus for Zoom In: the main keyboard's plus is Shift with '=', so Ctrl+Shift+=
// zooms in as well as Ctrl+= and the keypad's plus.
TEST_F(ResourceTextsTest, CtrlShiftEqualsZoomsInLikeCtrlPlus) {
    std::vector<std::pair<int, int>> zoomIn; // (flags without FVIRTKEY and the end bit, key)
    for (const SdResourceEntry* e : EntriesOf(9)) {
        const auto* bytes = static_cast<const BYTE*>(e->data);
        for (std::uint32_t at = 0; at + 8 <= e->size; at += 8)
            if ((bytes[at + 4] | bytes[at + 5] << 8) == 33104)
                zoomIn.emplace_back(bytes[at] & 0x7E, bytes[at + 2] | bytes[at + 3] << 8);
    }
    constexpr int ctrl = 0x08, shift = 0x04;
    for (const auto& key :
         {std::pair{ctrl, 0xBB}, std::pair{ctrl | shift, 0xBB}, std::pair{ctrl, 0x6B}})
        EXPECT_NE(std::find(zoomIn.begin(), zoomIn.end(), key), zoomIn.end())
            << std::hex << key.first << " " << key.second;
}

} // namespace
