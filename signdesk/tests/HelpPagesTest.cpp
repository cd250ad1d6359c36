// The help the program ships: every context the program can ask for (a menu item, a bar
// button, a dialog, the frame, no context) opens an existing page about it, no page links to a
// page or an anchor that is not there, and the page of every dialog (the program's, the cut
// sheet's and the cutter setup's) names each of its controls in the words on screen.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <mfc/CPrintDialog.h>
#include <mfc/CWinApp.h>
#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/SpoolerTesting.h>
#include <win32/dialog.h>
#include <win32/help.h>
#include <win32/menu.h>
#include <win32/user.h>

#include "ResourceModuleTest.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text of a help target: its page, or the section of it that its anchor names, from that
// heading to the next of its rank; empty when either is not there.
std::string SectionOf(const fs::path& help, const std::string& target) {
    const size_t hash = target.find('#');
    const std::string text = ReadText(help / target.substr(0, hash));
    if (text.empty() || hash == std::string::npos) return text;
    const size_t at = text.find("<h2 id=\"" + target.substr(hash + 1) + "\"");
    if (at == std::string::npos) return "";
    return text.substr(at, text.find("<h2", at + 1) - at);
}

// The title of a section (its first heading).
std::string HeadingOf(const std::string& section) {
    const size_t h1 = section.find("<h1"), h2 = section.find("<h2");
    const size_t title = section.find('>', std::min(h1, h2)) + 1;
    return section.substr(title, section.find("</h", title) - title);
}

// A paragraph after the title that is not the closing line about OK and Cancel.
bool SaysWhatItIsFor(const std::string& section) {
    const size_t start =
        section.find("</h1") != std::string::npos ? section.find("</h1") : section.find("</h2");
    for (size_t at = section.find("<p>", start); at != std::string::npos;
         at = section.find("<p>", at + 1)) {
        const std::string opening = section.substr(at + 3, 16);
        if (opening.rfind("OK takes", 0) != 0 && opening.rfind("Cancel leaves", 0) != 0)
            return true;
    }
    return false;
}

// Context ids and the pages they open, as the help control reads them.
std::map<unsigned long, std::string> ReadContextMap(const fs::path& help) {
    std::map<unsigned long, std::string> context;
    std::ifstream map(help / "context.map");
    for (std::string line; std::getline(map, line);) {
        std::istringstream f(line);
        std::string id, page;
        if (!(f >> id >> page) || id[0] == '#') continue;
        context[std::stoul(id, nullptr, 0)] = page;
    }
    return context;
}

class HelpPagesTest : public ResourceModuleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(help)) << help;
        context = ReadContextMap(help);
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
    // The recent designs the framework lists after the first share its section.
    EXPECT_NE(context[0x10000 + 57616].find("#c57616"), std::string::npos)
        << context[0x10000 + 57616];
    for (unsigned long id = 57617; id <= 57619; ++id)
        EXPECT_EQ(context[0x10000 + id], context[0x10000 + 57616]) << id;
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

// The words a control shows, as the help writes them: no mnemonic marks, no trailing colon
// or dots, HTML's escapes.
std::string ShownWords(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') plain += '&', ++i;
            continue;
        }
        plain += text[i];
    }
    while (!plain.empty() && (plain.back() == '.' || plain.back() == ':' || plain.back() == ' '))
        plain.pop_back();
    std::string out;
    for (char c : plain)
        out += c == '&'   ? "&amp;"
               : c == '<' ? "&lt;"
               : c == '>' ? "&gt;"
               : c == '"' ? "&quot;"
                          : std::string(1, c);
    return out;
}

INT_PTR CALLBACK SilentDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Each dialog of the modules, made as the program makes it: its page (the section of a sheet's
// page that its anchor names) names every label, button, check box, choice and group by the
// words it shows and says what each of them does; no dialog's page is titled by a number.
TEST_F(HelpPagesTest, EveryDialogsPageNamesEachOfItsControlsInTheWordsOnScreen) {
    const fs::path folder = fs::path(SIGNDESK_RES).parent_path();
    struct Module {
        fs::path file;
        unsigned offset; // the dialogs' help ids: offset + template
    };
    const Module modules[] = {{SIGNDESK_RES, 0},
                              {folder / "jobsheet-res.so", 0x4000},
                              {folder / "cutdrv-coral-res.so", 0x5000}};
    // Every control of every dialog has a description, but for these (help id: how many
    // controls keep the generic line): Trace Settings' Straighten, Corners and connection
    // Angle, which the tracer does not read, and Choose Folder's Help, which has no handler.
    const std::map<unsigned, size_t> undescribedKept{{163, 3}, {1536, 1}};
    HWND owner = ::CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    std::ostringstream faults;
    int dialogs = 0;
    for (const Module& m : modules) {
        void* file = ::dlopen(m.file.c_str(), RTLD_NOW);
        ASSERT_NE(file, nullptr) << m.file;
        const auto* entries =
            static_cast<const SdResourceDirectory*>(::dlsym(file, SD_RESOURCE_TABLE_SYMBOL));
        HINSTANCE instance = ::LoadLibraryA(m.file.c_str());
        ASSERT_TRUE(entries != nullptr && instance != nullptr) << m.file;
        for (std::uint32_t i = 0; i < entries->count; ++i) {
            const SdResourceEntry& e = entries->entries[i];
            if (e.type != 5 || e.name != nullptr) continue;
            const unsigned helpId = m.offset + e.id;
            const std::string what = m.file.filename().string() + " dialog " + std::to_string(e.id);
            auto page = context.find(0x20000 + helpId);
            if (page == context.end()) {
                faults << "  " << what << ": no page\n";
                continue;
            }
            const std::string section = SectionOf(help, page->second);
            if (section.empty()) {
                faults << "  " << what << ": " << page->second << " is missing\n";
                continue;
            }
            const std::string heading = HeadingOf(section);
            if (heading.rfind("Tool bar ", 0) == 0 || heading.rfind("Dialog ", 0) == 0)
                faults << "  " << what << ": titled \"" << heading << "\"\n";
            if (!SaysWhatItIsFor(section))
                faults << "  " << what << " (" << heading << "): says nothing of what it is for\n";
            size_t undescribed = 0;
            for (size_t at = section.find("\"undescribed\""); at != std::string::npos;
                 at = section.find("\"undescribed\"", at + 1))
                ++undescribed;
            const auto kept = undescribedKept.find(helpId);
            if (undescribed != (kept == undescribedKept.end() ? 0 : kept->second))
                faults << "  " << what << " (" << heading << "): " << undescribed
                       << " controls without a description\n";
            HWND dialog = ::CreateDialogIndirectParamA(
                instance, static_cast<LPCDLGTEMPLATEA>(e.data), owner, SilentDialogProc, 0);
            if (dialog == nullptr) {
                faults << "  " << what << ": cannot be made\n";
                continue;
            }
            ++dialogs;
            bool worked = false; // a control other than OK, Cancel and Help
            for (HWND c = ::GetWindow(dialog, GW_CHILD); c != nullptr;
                 c = ::GetWindow(c, GW_HWNDNEXT)) {
                const int id = ::GetDlgCtrlID(c);
                char kind[32] = {}, shown[256] = {};
                ::GetClassNameA(c, kind, sizeof kind);
                ::GetWindowTextA(c, shown, sizeof shown);
                if (id == IDOK || id == IDCANCEL || id == 9) continue;
                worked = true;
                if (std::string(kind) != "Static" && std::string(kind) != "Button") continue;
                // A picture's static holds its resource ("#377"), not words.
                if (shown[0] == '#') continue;
                const std::string words = ShownWords(shown);
                if (!words.empty() && section.find(words) == std::string::npos)
                    faults << "  " << what << " (" << heading << "): \"" << words
                           << "\" is not named\n";
            }
            // Controls that show no words (a field, a list, a slider) are listed all the same.
            if (worked && section.find("<dl>") == std::string::npos)
                faults << "  " << what << " (" << heading << "): lists none of its controls\n";
            ::DestroyWindow(dialog);
        }
        ::FreeLibrary(instance);
        ::dlclose(file);
    }
    ::DestroyWindow(owner);
    EXPECT_GT(dialogs, 60);
    EXPECT_TRUE(faults.str().empty()) << faults.str();
}

// The description of a control in a section ("<dt>name</dt><dd>what</dd>"); empty without one.
std::string DescriptionOf(const std::string& section, const std::string& name) {
    const std::string open = "<dt>" + name + "</dt><dd>";
    const size_t at = section.find(open);
    if (at == std::string::npos) return "";
    const size_t from = at + open.size();
    return section.substr(from, section.find("</dd>", from) - from);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Options, Clipboard: each format's check box is described as that format, not as its
// neighbour.
TEST_F(HelpPagesTest, EachClipboardFormatIsDescribedAsItself) {
    const std::string section =
        SectionOf(help, context[0x20000 + 175]); // the Clipboard page of Options
    ASSERT_FALSE(section.empty()) << context[0x20000 + 175];
    const struct {
        const char* box;
        const char* format;
    } formats[] = {{"Own format with text paths", "own format"},
                   {"Windows metafile", "windows metafile"},
                   {"Enhanced metafile", "enhanced metafile"},
                   {"Bitmap", "bitmap"}};
    for (const auto& f : formats) {
        const std::string what = Lower(DescriptionOf(section, f.box));
        EXPECT_NE(what.find(f.format), std::string::npos) << f.box << ": " << what;
        for (const auto& other : formats) {
            if (std::strcmp(other.format, f.format) == 0) continue;
            EXPECT_EQ(what.find(other.format), std::string::npos) << f.box << ": " << what;
        }
    }
}

// The framework's print dialogs on a printer of the test's own.
class PrintDialogHelpTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SdInstallFakeSpooler();
        SdAddFakePrinter("Proof");
    }
    void TearDown() override {
        SdRemoveFakeSpooler();
        PlatformTest::TearDown();
    }
};

// F1 in File > Print Setup, and in Print, opens a page about that dialog, which says what it
// is for and names each of its controls in the words on screen.
TEST_F(PrintDialogHelpTest, F1OpensAPageAboutTheDialog) {
    const fs::path help = HELP_DIR;
    const auto context = ReadContextMap(help);
    CWinApp app("signdesk");
    for (const BOOL setupOnly : {TRUE, FALSE}) {
        SCOPED_TRACE(setupOnly ? "Print Setup" : "Print");
        CPrintDialog dialog(setupOnly);
        std::vector<std::string> shown;
        std::string caption;
        SdClearHelpLog();
        SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
            sdtest::PressKey(hwnd, VK_F1);
            char text[256] = {};
            ::GetWindowTextA(hwnd, text, sizeof text);
            caption = text;
            for (HWND c = ::GetWindow(hwnd, GW_CHILD); c != nullptr;
                 c = ::GetWindow(c, GW_HWNDNEXT)) {
                const int id = ::GetDlgCtrlID(c);
                ::GetWindowTextA(c, text, sizeof text);
                char kind[32] = {};
                ::GetClassNameA(c, kind, sizeof kind);
                if (id == IDOK || id == IDCANCEL) continue;
                if (std::string(kind) != "Static" && std::string(kind) != "Button") continue;
                shown.push_back(ShownWords(text));
            }
            sdtest::Click(hwnd, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        const std::vector<SdHelpRecord> asked = SdHelpLog();
        ASSERT_EQ(asked.size(), 1u);
        ASSERT_EQ(asked[0].command, UINT(HELP_CONTEXT));
        const auto page = context.find(asked[0].data);
        ASSERT_NE(page, context.end()) << std::hex << asked[0].data << " has no page";
        const std::string section = SectionOf(help, page->second);
        ASSERT_FALSE(section.empty()) << page->second;
        EXPECT_EQ(HeadingOf(section), caption) << page->second;
        EXPECT_TRUE(SaysWhatItIsFor(section)) << page->second;
        EXPECT_FALSE(shown.empty());
        for (const std::string& words : shown)
            EXPECT_NE(section.find(words), std::string::npos) << words << " in " << page->second;
        ::GlobalFree(dialog.m_pd.hDevMode);
        ::GlobalFree(dialog.m_pd.hDevNames);
    }
}

} // namespace
