// The help the program ships: every context the program can ask for (a menu item, a bar
// button, a dialog, the frame, no context) opens an existing page about it, and no page links
// to a page or an anchor that is not there.

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <win32/menu.h>

#include "ResourceModuleTest.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HelpPagesTest : public ResourceModuleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(help)) << help;
        std::ifstream map(help / "context.map");
        for (std::string line; std::getline(map, line);) {
            std::istringstream f(line);
            std::string id, page;
            if (!(f >> id >> page) || id[0] == '#') continue;
            context[std::stoul(id, nullptr, 0)] = page;
        }
        ASSERT_FALSE(context.empty());
        ResourceModuleTest::SetUp();
    }

    // Empty when the target (a page, with or without an anchor) is there; else what is missing.
    std::string Missing(const fs::path& from, const std::string& target) const {
        const size_t hash = target.find('#');
        const std::string file = target.substr(0, hash);
        const fs::path page = file.empty() ? from : from.parent_path() / file;
        if (!fs::is_regular_file(page)) return "no page " + page.filename().string();
        if (hash != std::string::npos) {
            const std::string anchor = "id=\"" + target.substr(hash + 1) + "\"";
            if (ReadText(page).find(anchor) == std::string::npos)
                return "no " + anchor + " in " + page.filename().string();
        }
        return "";
    }

    const fs::path help = HELP_DIR;
    std::map<unsigned long, std::string> context;
};

void MenuIds(HMENU menu, std::vector<UINT>& ids) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            MenuIds(sub, ids);
            continue;
        }
        if (::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
        ids.push_back(::GetMenuItemID(menu, i));
    }
}

TEST_F(HelpPagesTest, EveryContextTheProgramCanAskForOpensAPageAboutIt) {
    std::vector<std::pair<unsigned long, std::string>> asked{{0, "no context (F1)"},
                                                             {0x20000 + 103, "the main window"}};
    for (const SdResourceEntry* e : EntriesOf(4)) {
        HMENU menu = ::LoadMenuA(resources, MAKEINTRESOURCEA(e->id));
        ASSERT_NE(menu, nullptr);
        std::vector<UINT> ids;
        MenuIds(menu, ids);
        ::DestroyMenu(menu);
        for (UINT id : ids)
            asked.emplace_back(0x10000 + id,
                               "item " + std::to_string(id) + " of menu " + std::to_string(e->id));
    }
    for (const SdResourceEntry* e : EntriesOf(241)) {
        const auto* bytes = static_cast<const unsigned char*>(e->data);
        const unsigned count = e->size >= 8 ? unsigned(bytes[6] | bytes[7] << 8) : 0;
        for (unsigned i = 0; i < count && 8 + 2 * i + 2 <= e->size; ++i)
            if (const unsigned id = bytes[8 + 2 * i] | bytes[9 + 2 * i] << 8; id != 0)
                asked.emplace_back(0x10000 + id, "button " + std::to_string(id) + " of bar " +
                                                     std::to_string(e->id));
    }
    for (const SdResourceEntry* e : EntriesOf(5))
        asked.emplace_back(0x20000 + e->id, "dialog " + std::to_string(e->id));
    ASSERT_GT(asked.size(), 300u);

    std::ostringstream faults;
    for (const auto& [id, what] : asked) {
        auto page = context.find(id);
        if (page == context.end()) {
            faults << "  " << what << ": no page\n";
            continue;
        }
        if (const std::string missing = Missing(help / "index.html", page->second);
            !missing.empty())
            faults << "  " << what << ": " << missing << "\n";
    }
    EXPECT_TRUE(faults.str().empty()) << faults.str();
    // A command's page speaks of it: its section names the command's own anchor.
    EXPECT_NE(context[0x10000 + 57600].find("#c57600"), std::string::npos)
        << context[0x10000 + 57600];
    EXPECT_EQ(context[0x10000 + 32918], "tool-text.html");
}

TEST_F(HelpPagesTest, NoPageLinksToAMissingPageOrAnchor) {
    const std::regex link("href=\"([^\"]*)\"");
    std::ostringstream faults;
    int pages = 0;
    for (const auto& e : fs::directory_iterator(help)) {
        if (e.path().extension() != ".html") continue;
        ++pages;
        const std::string text = ReadText(e.path());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), link);
             m != std::sregex_iterator(); ++m) {
            const std::string target = (*m)[1];
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
                continue;
            if (const std::string missing = Missing(e.path(), target); !missing.empty())
                faults << "  " << e.path().filename().string() << " -> " << target << ": "
                       << missing << "\n";
        }
    }
    EXPECT_GT(pages, 30);
    EXPECT_TRUE(faults.str().empty()) << faults.str();
    // The walk-through and the cutter set-up are reachable from the first page.
    const std::string index = ReadText(help / "index.html");
    EXPECT_NE(index.find("first-sign.html"), std::string::npos);
    EXPECT_NE(index.find("cutter-linux.html"), std::string::npos);
}

} // namespace
