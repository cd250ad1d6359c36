// Builds the program's help folder from the written pages and the resource module: a page per
// menu of the main menu with a section per command, a page of the other menus, one of the tool
// bars, a page per dialog, the contents and the context map that the help control reads.
//
//   make_help <resource module> <written pages folder> <help folder>
//
// The written pages' "topics.txt" gives commands and dialogs a page of their own: lines
// "command <id> <page>" and "dialog <id> <page>". The context ids are the framework's:
// 0x10000 + command for menu items and buttons, 0x20000 + template for dialogs and the frame.

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <win32/ResourceTable.h>
#include <win32/menu.h>
#include <win32/module.h>
#include <win32/resource.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kCommandBase = 0x10000, kResourceBase = 0x20000;
constexpr unsigned kMainMenu = 103;

HINSTANCE resources = nullptr;

std::string String(unsigned id) {
    char text[2048] = {};
    ::LoadStringA(resources, id, text, sizeof text);
    return text;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A menu or control text as the user reads it: no mnemonic marks, no shortcut.
std::string Plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ':' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string Shortcut(const std::string& text) {
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? "" : text.substr(tab + 1);
}

std::string Prompt(unsigned id) {
    const std::string s = String(id);
    return s.substr(0, s.find('\n'));
}

std::string Tip(unsigned id) {
    const std::string s = String(id);
    const size_t nl = s.find('\n');
    return nl == std::string::npos ? "" : s.substr(nl + 1);
}

std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           Escape(title) +
           " - signdesk help</title><link rel=\"stylesheet\" href=\"help.css\"></head><body>\n"
           "<p class=\"nav\"><a href=\"index.html\">Help contents</a></p>\n<h1>" +
           Escape(title) + "</h1>\n";
}

const std::string kFoot = "</body></html>\n";

struct Item {
    unsigned id;
    std::string text;
    std::string path;
};

void WalkMenu(HMENU menu, const std::string& path, std::vector<Item>& items) {
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        ::GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            WalkMenu(sub, path.empty() ? Plain(text) : path + " > " + Plain(text), items);
            continue;
        }
        if (::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
        items.push_back({::GetMenuItemID(menu, i), text, path});
    }
}

struct Control {
    unsigned id;
    unsigned kind; // the class ordinal: 0x80 button, 0x81 edit, 0x82 static, 0x83 list, 0x85 combo
    unsigned style;
    std::string text;
};

struct Dialog {
    unsigned id;
    std::string caption;
    std::vector<Control> controls;
};

// A dialog template's caption and controls (DLGTEMPLATE or DLGTEMPLATEEX); false when it is
// cut short.
bool ReadDialog(const unsigned char* data, size_t size, Dialog& out) {
    size_t at = 0;
    bool ok = true;
    auto word = [&]() -> unsigned {
        if (at + 2 > size) {
            ok = false;
            return 0;
        }
        const unsigned w = data[at] | data[at + 1] << 8;
        at += 2;
        return w;
    };
    auto dword = [&]() -> unsigned { return word() | word() << 16; };
    auto text = [&]() -> std::string {
        std::string s;
        for (unsigned w; ok && (w = word()) != 0;)
            s += w < 256 ? char(w) : '?';
        return s;
    };
    // A name or an ordinal; the ordinal in `ordinal`, the name returned.
    auto nameOrOrdinal = [&](unsigned& ordinal) -> std::string {
        ordinal = 0;
        const unsigned first = word();
        if (first == 0xFFFF) {
            ordinal = word();
            return "";
        }
        if (first == 0) return "";
        std::string s(1, first < 256 ? char(first) : '?');
        return s + text();
    };
    const bool extended = size >= 4 && data[2] == 0xFF && data[3] == 0xFF;
    unsigned style, count, ordinal;
    if (extended) {
        word(), word(), dword(), dword();
        style = dword();
        count = word();
    } else {
        style = dword();
        dword();
        count = word();
    }
    word(), word(), word(), word();
    nameOrOrdinal(ordinal);
    nameOrOrdinal(ordinal);
    out.caption = text();
    if (style & 0x40) { // DS_SETFONT
        word();
        if (extended) word(), word();
        text();
    }
    for (unsigned i = 0; i < count && ok; ++i) {
        at = (at + 3) & ~size_t(3);
        Control c{};
        if (extended) {
            dword(), dword();
            c.style = dword();
            word(), word(), word(), word();
            c.id = dword() & 0xFFFF;
        } else {
            c.style = dword();
            dword();
            word(), word(), word(), word();
            c.id = word();
        }
        const std::string className = nameOrOrdinal(c.kind);
        if (c.kind == 0) {
            if (className == "Button") c.kind = 0x80;
            if (className == "Static") c.kind = 0x82;
        }
        unsigned textOrdinal;
        c.text = nameOrOrdinal(textOrdinal);
        at += word();
        out.controls.push_back(c);
    }
    return ok;
}

std::vector<const SdResourceEntry*> EntriesOf(const SdResourceDirectory* table, unsigned type) {
    std::vector<const SdResourceEntry*> out;
    for (unsigned i = 0; i < table->count; ++i)
        if (table->entries[i].type == type && table->entries[i].name == nullptr)
            out.push_back(&table->entries[i]);
    return out;
}

// A section for a command: its name, where it is, its keys, what it does, its own page.
std::string CommandSection(unsigned id, const std::string& name, const std::string& where,
                           const std::string& keys, const std::map<unsigned, std::string>& pages) {
    std::ostringstream s;
    s << "<h2 id=\"c" << id << "\">" << Escape(name) << "</h2>\n<p>";
    const std::string prompt = Prompt(id);
    s << Escape(prompt.empty() ? name : prompt) << ".";
    if (!where.empty()) s << " <span class=\"where\">" << Escape(where) << "</span>";
    if (!keys.empty()) s << " Key: <kbd>" << Escape(keys) << "</kbd>.";
    s << "</p>\n";
    if (auto page = pages.find(id); page != pages.end())
        s << "<p>More: <a href=\"" << page->second << "\">" << Escape(name) << "</a>.</p>\n";
    return s.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_help <resource module> <pages folder> <help folder>\n";
        return 2;
    }
    const fs::path pages = argv[2], out = argv[3];
    void* module = ::dlopen(argv[1], RTLD_NOW);
    resources = ::LoadLibraryA(argv[1]);
    if (module == nullptr || resources == nullptr) {
        std::cerr << "make_help: cannot load " << argv[1] << "\n";
        return 1;
    }
    const auto* table =
        static_cast<const SdResourceDirectory*>(::dlsym(module, SD_RESOURCE_TABLE_SYMBOL));
    if (table == nullptr) return 1;

    fs::remove_all(out);
    fs::create_directories(out);
    for (const auto& e : fs::directory_iterator(pages))
        if (e.path().extension() == ".html" || e.path().extension() == ".css")
            fs::copy_file(e.path(), out / e.path().filename());

    std::map<unsigned, std::string> commandPages, dialogPages;
    {
        std::ifstream topics(pages / "topics.txt");
        for (std::string line; std::getline(topics, line);) {
            std::istringstream f(line);
            std::string kind, page;
            unsigned id;
            if (!(f >> kind >> id >> page) || kind[0] == '#') continue;
            (kind == "command" ? commandPages : dialogPages)[id] = page;
        }
    }

    std::map<unsigned, std::string> context; // context id -> page
    std::ostringstream contents;
    contents << Head("All commands and dialogs");

    // The main menu: a page per top-level menu.
    HMENU main = ::LoadMenuA(resources, MAKEINTRESOURCEA(kMainMenu));
    contents << "<h2>Menus</h2>\n<ul>\n";
    for (int m = 0; main != nullptr && m < ::GetMenuItemCount(main); ++m) {
        char title[256] = {};
        ::GetMenuStringA(main, UINT(m), title, sizeof title, MF_BYPOSITION);
        HMENU sub = ::GetSubMenu(main, m);
        if (sub == nullptr) continue;
        std::vector<Item> items;
        WalkMenu(sub, "", items);
        const std::string file = "menu-" + std::to_string(m + 1) + ".html";
        std::ofstream page(out / file);
        page << Head("The " + Plain(title) + " menu");
        for (const Item& item : items) {
            const std::string where =
                "Menu: " + Plain(title) + (item.path.empty() ? "" : " > " + item.path) + ".";
            page << CommandSection(item.id, Plain(item.text), where, Shortcut(item.text),
                                   commandPages);
            if (!context.count(kCommandBase + item.id)) {
                auto own = commandPages.find(item.id);
                context[kCommandBase + item.id] =
                    own != commandPages.end() ? own->second : file + "#c" + std::to_string(item.id);
            }
        }
        page << kFoot;
        contents << "<li><a href=\"" << file << "\">" << Escape(Plain(title)) << "</a></li>\n";
    }
    contents << "</ul>\n";
    if (main != nullptr) ::DestroyMenu(main);

    // The other menus (context menus of the view, of the palette bar, of text) and the bars'
    // buttons that no menu carries.
    {
        std::ofstream page(out / "other-commands.html");
        page << Head("Context menus and tool bar buttons");
        page << "<p>Commands of the right-click menus and of the tool bars that the main menu "
                "does not list. Rest the pointer on a button to see its name; the status bar "
                "says what it does.</p>\n";
        auto add = [&](unsigned id, const std::string& name, const std::string& where) {
            if (context.count(kCommandBase + id)) return;
            page << CommandSection(id, name, where, "", commandPages);
            auto own = commandPages.find(id);
            context[kCommandBase + id] = own != commandPages.end()
                                             ? own->second
                                             : "other-commands.html#c" + std::to_string(id);
        };
        for (const SdResourceEntry* e : EntriesOf(table, 4)) {
            if (e->id == kMainMenu) continue;
            HMENU menu = ::LoadMenuA(resources, MAKEINTRESOURCEA(e->id));
            if (menu == nullptr) continue;
            std::vector<Item> items;
            WalkMenu(menu, "", items);
            ::DestroyMenu(menu);
            for (const Item& item : items)
                add(item.id, Plain(item.text),
                    "Right-click menu" + (item.path.empty() ? "" : ": " + item.path) + ".");
        }
        for (const SdResourceEntry* e : EntriesOf(table, 241)) {
            const auto* bytes = static_cast<const unsigned char*>(e->data);
            const unsigned count = e->size >= 8 ? unsigned(bytes[6] | bytes[7] << 8) : 0;
            for (unsigned i = 0; i < count && 8 + 2 * i + 2 <= e->size; ++i) {
                const unsigned id = bytes[8 + 2 * i] | bytes[9 + 2 * i] << 8;
                if (id == 0) continue;
                const std::string tip = Tip(id);
                add(id, tip.empty() ? Prompt(id) : tip, "A tool bar button.");
            }
        }
        page << kFoot;
        contents
            << "<p><a href=\"other-commands.html\">Context menus and tool bar buttons</a></p>\n";
    }

    // Dialogs and option pages.
    contents << "<h2>Dialogs and pages</h2>\n<ul>\n";
    for (const SdResourceEntry* e : EntriesOf(table, 5)) {
        Dialog d;
        d.id = e->id;
        if (!ReadDialog(static_cast<const unsigned char*>(e->data), e->size, d)) continue;
        const std::string title =
            d.caption.empty() ? "Tool bar " + std::to_string(d.id) : Plain(d.caption);
        if (auto own = dialogPages.find(d.id); own != dialogPages.end()) {
            context[kResourceBase + d.id] = own->second;
            contents << "<li><a href=\"" << own->second << "\">" << Escape(title) << "</a></li>\n";
            continue;
        }
        const std::string file = "dialog-" + std::to_string(d.id) + ".html";
        std::ofstream page(out / file);
        page << Head(title);
        page << "<p>What you can set here:</p>\n<ul>\n";
        std::set<std::string> seen;
        for (const Control& c : d.controls) {
            const std::string label = Plain(c.text);
            if (label.empty() || c.id == 1 || c.id == 2 || c.id == 9 || !seen.insert(label).second)
                continue;
            const unsigned buttonKind = c.style & 0xF;
            std::string what;
            if (c.kind == 0x82)
                what = "";
            else if (buttonKind == 2 || buttonKind == 3 || buttonKind == 5 || buttonKind == 6)
                what = " (check box)";
            else if (buttonKind == 4 || buttonKind == 9)
                what = " (choice)";
            else if (buttonKind == 7)
                what = " (group)";
            else if (c.kind == 0x80)
                what = " (button)";
            page << "<li>" << Escape(label) << what << "</li>\n";
        }
        page << "</ul>\n<p>OK takes what you set; Cancel leaves everything as it was. Lengths "
                "are in the unit the status bar shows; Tools &gt; Options changes it.</p>\n"
             << kFoot;
        context[kResourceBase + d.id] = file;
        contents << "<li><a href=\"" << file << "\">" << Escape(title) << "</a></li>\n";
    }
    contents << "</ul>\n" << kFoot;
    std::ofstream(out / "contents.html") << contents.str();

    // The frame's own context and no context at all open the contents.
    context[0] = "index.html";
    context[kResourceBase + kMainMenu] = "index.html";
    std::ofstream map(out / "context.map");
    map << "# context id, page\n";
    for (const auto& [id, page] : context)
        map << "0x" << std::hex << id << std::dec << " " << page << "\n";
    ::FreeLibrary(resources);
    ::dlclose(module);
    return 0;
}
