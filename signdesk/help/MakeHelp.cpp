// Builds the program's help folder from the written pages and the resource modules: a page per
// menu of the main menu with a section per command, a page of the other menus, one of the tool
// bars, a page per dialog (or per sheet, a section per page), the contents and the context map
// that the help control reads.
//
//   make_help <resource module> <written pages folder> <help folder> [name=module@offset]...
//
// The written pages' "topics.txt" gives commands and dialogs a page of their own: lines
// "command <id> <page>" and "dialog <id> <page> [title]" (a dialog that no module holds, one
// the framework makes, by its help id and title); "sheet <page> <key>,<key>... <title>" puts
// the pages of a sheet on one page. A key is "<id>" for the program's module or "<name>:<id>"
// for another module named on the command line. "dialogs.txt" says of each dialog ("[key]")
// what it is for and, by control id, what each control does; a leading "[Name]" names a
// control that shows no words, and OK (1) and Cancel (2) are said after the list, in the
// dialog's own words where it gives them. The context ids are the framework's: 0x10000 + command
// for menu items and buttons, 0x20000 + help id for dialogs and the frame, a dialog's help id being
// its template id plus its module's offset.

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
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
// The framework's recent-file commands: the menu holds the first, which the framework turns
// into the list; the others share its section.
constexpr unsigned kRecentFileFirst = 0xE110, kRecentFileLast = 0xE11F;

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
    std::string className; // a class given by name, as "msctls_updown32"
    int x = 0, y = 0;      // its place, in dialog units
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
            c.x = int(short(word())), c.y = int(short(word()));
            word(), word();
            c.id = dword() & 0xFFFF;
        } else {
            c.style = dword();
            dword();
            c.x = int(short(word())), c.y = int(short(word()));
            word(), word();
            c.id = word();
        }
        c.className = nameOrOrdinal(c.kind);
        if (c.kind == 0) {
            if (c.className == "Button") c.kind = 0x80;
            if (c.className == "Edit") c.kind = 0x81;
            if (c.className == "Static") c.kind = 0x82;
            if (c.className == "ComboBox") c.kind = 0x85;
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

// What dialogs.txt says of a dialog.
struct DialogText {
    std::string title; // when the template has no caption
    std::string about;
    std::map<unsigned, std::string> controls;
    std::string like; // a dialog whose descriptions of the same controls hold here too
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Sections "[key]", then "title: ...", "like: <key>", "<control id> <what it does>" and other
// lines of text about the dialog; "#" starts a comment line.
std::map<std::string, DialogText> ReadDialogTexts(const fs::path& file) {
    std::map<std::string, DialogText> out;
    std::ifstream in(file);
    DialogText* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &out[line.substr(1, line.size() - 2)];
            continue;
        }
        if (current == nullptr) continue;
        if (line.rfind("title:", 0) == 0) {
            current->title = Trim(line.substr(6));
            continue;
        }
        if (line.rfind("like:", 0) == 0) {
            current->like = Trim(line.substr(5));
            continue;
        }
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        if (digits > 0 && digits < line.size() && line[digits] == ' ') {
            std::string& what = current->controls[unsigned(std::stoul(line.substr(0, digits)))];
            what += (what.empty() ? "" : " ") + Trim(line.substr(digits));
            continue;
        }
        current->about += (current->about.empty() ? "" : " ") + line;
    }
    for (auto& [key, text] : out)
        if (auto like = out.find(text.like); !text.like.empty() && like != out.end())
            for (const auto& [id, what] : like->second.controls)
                text.controls.emplace(id, what);
    return out;
}

// One line of a dialog's list: a control by the words it shows and what it does.
struct ControlEntry {
    std::string name;
    std::string what;
    std::string kind; // said when nothing is written of the control
    bool group = false;
};

// The controls of a dialog as the user names them: a button by its text, a field, a list or a
// value shown by the label before it, a group by its heading, and a unit written right of a
// field with the field; a label that names nothing heads what follows it. A control without
// words (a picture button, an up-down) joins the line before it unless its description names
// it.
std::vector<ControlEntry> EntriesOfDialog(const Dialog& d, const DialogText* text) {
    std::vector<ControlEntry> out;
    std::string label;
    const Control* field = nullptr; // the last field, for a unit right of it
    auto heading = [&] {
        if (!label.empty()) out.push_back({label, "", "", true});
        label.clear();
    };
    for (const Control& c : d.controls) {
        if (c.id == 1 || c.id == 2 || c.id == 9) continue; // OK, Cancel, Help
        std::string what, named;
        if (text != nullptr)
            if (auto t = text->controls.find(c.id); t != text->controls.end()) what = t->second;
        if (what.size() > 2 && what[0] == '[') {
            const size_t close = what.find(']');
            if (close != std::string::npos) {
                named = what.substr(1, close - 1);
                what = Trim(what.substr(close + 1));
            }
        }
        const std::string own = c.text.size() > 1 && c.text[0] == '#' ? "" : Plain(c.text);
        const unsigned buttonKind = c.style & 0xF;
        auto attach = [&] {
            if (what.empty()) return;
            if (out.empty())
                out.push_back({named, what, "", false});
            else
                out.back().what += (out.back().what.empty() ? "" : " ") + what;
        };
        const bool isStatic = c.kind == 0x82;
        if (isStatic && named.empty() && !own.empty() && (c.id == 0xFFFF || what.empty())) {
            // Words right of the last field on its row are its unit.
            if (field != nullptr && label.empty() && !out.empty() && c.text.back() != ':' &&
                std::abs(c.y - field->y) <= 4 && c.x > field->x) {
                out.back().name += " (" + own + ")";
                field = nullptr;
                continue;
            }
            heading();
            label = own;
            continue;
        }
        if (c.kind == 0x80 && buttonKind == 7) {
            heading();
            out.push_back({own, what, "", true});
            field = nullptr;
            continue;
        }
        std::string name = named, kind;
        const bool upDown = c.className == "msctls_updown32";
        if (c.kind == 0x80 || isStatic) {
            name = !named.empty() ? named : !own.empty() ? own : label;
            if (name == label) {
                label.clear();
            } else {
                heading();
            }
            kind = isStatic ? "Shows a value."
                   : buttonKind == 2 || buttonKind == 3 || buttonKind == 5 || buttonKind == 6
                       ? "A check box."
                   : buttonKind == 4 || buttonKind == 9 ? "A choice."
                   : buttonKind == 11                   ? "A picture."
                                                        : "A button.";
            field = nullptr;
        } else if (!upDown) {
            if (name.empty()) name = label;
            label.clear();
            kind = c.kind == 0x85   ? "A list to choose from."
                   : c.kind == 0x83 ? "A list."
                                    : "A field.";
            field = &c;
        }
        if (name.empty()) {
            attach();
            continue;
        }
        out.push_back({name, what, kind, false});
    }
    heading();
    return out;
}

// A dialog's words: what it is for and its controls, each with what it does.
std::string DialogBody(const Dialog& d, const DialogText* text) {
    std::ostringstream s;
    if (text != nullptr && !text->about.empty()) s << "<p>" << Escape(text->about) << "</p>\n";
    const std::vector<ControlEntry> entries = EntriesOfDialog(d, text);
    if (!entries.empty()) {
        s << "<dl>\n";
        for (const ControlEntry& e : entries) {
            if (e.group) {
                s << "<dt class=\"group\">" << Escape(e.name) << "</dt>";
                if (!e.what.empty()) s << "<dd>" << Escape(e.what) << "</dd>";
                s << "\n";
                continue;
            }
            s << "<dt>" << Escape(e.name) << "</dt>";
            if (e.what.empty())
                s << "<dd class=\"undescribed\">" << Escape(e.kind) << "</dd>\n";
            else
                s << "<dd>" << Escape(e.what) << "</dd>\n";
        }
        s << "</dl>\n";
    }
    bool ok = false, cancel = false;
    for (const Control& c : d.controls) {
        ok = ok || c.id == 1;
        cancel = cancel || c.id == 2;
    }
    if (!ok && !cancel) return s.str();
    // OK and Cancel in the dialog's own words where it gives them ("1 ...", "2 ..."), else
    // what they do in every dialog.
    auto own = [&](unsigned id) {
        if (text == nullptr) return std::string();
        auto t = text->controls.find(id);
        return t == text->controls.end() ? std::string() : t->second;
    };
    const std::string okWords = ok ? own(1) : "", cancelWords = cancel ? own(2) : "";
    if (okWords.empty() && cancelWords.empty()) {
        s << "<p>" << (ok ? "OK takes what you set; " : "")
          << "Cancel leaves everything as it was.</p>\n";
        return s.str();
    }
    std::string closing;
    if (ok) closing = okWords.empty() ? "OK takes what you set." : okWords;
    if (cancel)
        closing += (closing.empty() ? "" : " ") +
                   (cancelWords.empty() ? "Cancel leaves everything as it was." : cancelWords);
    s << "<p>" << Escape(closing) << "</p>\n";
    return s.str();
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
    if (argc < 4) {
        std::cerr << "usage: make_help <resource module> <pages folder> <help folder> "
                     "[name=module@offset]...\n";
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

    std::map<unsigned, std::string> commandPages, dialogPages, dialogTitles;
    {
        std::ifstream topics(pages / "topics.txt");
        for (std::string line; std::getline(topics, line);) {
            std::istringstream f(line);
            std::string kind, page;
            unsigned id;
            if (!(f >> kind >> id >> page) || kind[0] == '#') continue;
            (kind == "command" ? commandPages : dialogPages)[id] = page;
            std::string title;
            std::getline(f, title);
            if (kind == "dialog" && !Trim(title).empty()) dialogTitles[id] = Trim(title);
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
    if (auto first = context.find(kCommandBase + kRecentFileFirst); first != context.end())
        for (unsigned id = kRecentFileFirst + 1; id <= kRecentFileLast; ++id)
            context.emplace(kCommandBase + id, first->second);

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

    // Dialogs and option pages: the program's, then those of the modules named.
    struct Source {
        std::string name; // "" for the program's module
        unsigned offset = 0;
        std::vector<Dialog> dialogs;
    };
    std::vector<Source> sources(1);
    auto readDialogs = [](const SdResourceDirectory* from, Source& into) {
        for (const SdResourceEntry* e : EntriesOf(from, 5)) {
            Dialog d;
            d.id = e->id;
            if (ReadDialog(static_cast<const unsigned char*>(e->data), e->size, d))
                into.dialogs.push_back(d);
        }
    };
    readDialogs(table, sources[0]);
    std::vector<void*> opened;
    for (int a = 4; a < argc; ++a) {
        const std::string arg = argv[a];
        const size_t equals = arg.find('='), at = arg.rfind('@');
        if (equals == std::string::npos || at == std::string::npos || at < equals) {
            std::cerr << "make_help: a module is name=file@offset, not " << arg << "\n";
            return 2;
        }
        const std::string file = arg.substr(equals + 1, at - equals - 1);
        void* other = ::dlopen(file.c_str(), RTLD_NOW);
        const auto* otherTable =
            other != nullptr
                ? static_cast<const SdResourceDirectory*>(::dlsym(other, SD_RESOURCE_TABLE_SYMBOL))
                : nullptr;
        if (otherTable == nullptr) {
            std::cerr << "make_help: cannot load " << file << "\n";
            return 1;
        }
        opened.push_back(other);
        Source source;
        source.name = arg.substr(0, equals);
        source.offset = unsigned(std::stoul(arg.substr(at + 1), nullptr, 0));
        readDialogs(otherTable, source);
        sources.push_back(source);
    }
    const std::map<std::string, DialogText> texts = ReadDialogTexts(pages / "dialogs.txt");
    auto keyOf = [](const Source& source, unsigned id) {
        return source.name.empty() ? std::to_string(id) : source.name + ":" + std::to_string(id);
    };
    auto textOf = [&](const std::string& key) -> const DialogText* {
        auto t = texts.find(key);
        return t == texts.end() ? nullptr : &t->second;
    };
    auto titleOf = [&](const Dialog& d, const DialogText* text) {
        if (!d.caption.empty()) return Plain(d.caption);
        return text != nullptr && !text->title.empty() ? text->title
                                                       : "Dialog " + std::to_string(d.id);
    };

    // Sheets: one page, a section per page of the sheet.
    std::map<std::string, std::string> placed; // dialog key -> page#anchor
    contents << "<h2>Dialogs and pages</h2>\n<ul>\n";
    {
        std::ifstream topics(pages / "topics.txt");
        for (std::string line; std::getline(topics, line);) {
            std::istringstream f(line);
            std::string kind, file, keys;
            if (!(f >> kind >> file >> keys) || kind != "sheet") continue;
            std::string title;
            std::getline(f, title);
            title = Trim(title);
            std::ofstream page(out / file);
            page << Head(title);
            if (const DialogText* about = textOf(file); about != nullptr && !about->about.empty())
                page << "<p>" << Escape(about->about) << "</p>\n";
            std::ostringstream sections;
            page << "<p>Its pages:";
            std::istringstream list(keys);
            bool first = true;
            for (std::string key; std::getline(list, key, ',');) {
                for (const Source& source : sources)
                    for (const Dialog& d : source.dialogs) {
                        if (keyOf(source, d.id) != key) continue;
                        const DialogText* text = textOf(key);
                        const std::string anchor = "d" + std::to_string(d.id);
                        page << (first ? " " : ", ") << "<a href=\"#" << anchor << "\">"
                             << Escape(titleOf(d, text)) << "</a>";
                        first = false;
                        sections << "<h2 id=\"" << anchor << "\">" << Escape(titleOf(d, text))
                                 << "</h2>\n"
                                 << DialogBody(d, text);
                        placed[key] = file + "#" + anchor;
                        context[kResourceBase + source.offset + d.id] = placed[key];
                    }
            }
            page << ".</p>\n" << sections.str() << kFoot;
            contents << "<li><a href=\"" << file << "\">" << Escape(title) << "</a></li>\n";
        }
    }
    for (const Source& source : sources)
        for (const Dialog& d : source.dialogs) {
            const std::string key = keyOf(source, d.id);
            if (placed.count(key)) continue;
            const DialogText* text = textOf(key);
            const std::string title = titleOf(d, text);
            if (auto own = dialogPages.find(d.id);
                source.name.empty() && own != dialogPages.end()) {
                context[kResourceBase + d.id] = own->second;
                contents << "<li><a href=\"" << own->second << "\">" << Escape(title)
                         << "</a></li>\n";
                continue;
            }
            const std::string file = (source.name.empty() ? "dialog" : source.name) + "-" +
                                     std::to_string(d.id) + ".html";
            std::ofstream page(out / file);
            page << Head(title) << DialogBody(d, text) << kFoot;
            context[kResourceBase + source.offset + d.id] = file;
            contents << "<li><a href=\"" << file << "\">" << Escape(title) << "</a></li>\n";
        }
    // The framework's own dialogs, which no module holds: the page written of each.
    for (const auto& [id, page] : dialogPages) {
        if (context.count(kResourceBase + id)) continue;
        context[kResourceBase + id] = page;
        const auto title = dialogTitles.find(id);
        contents << "<li><a href=\"" << page << "\">"
                 << Escape(title != dialogTitles.end() ? title->second : page) << "</a></li>\n";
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
    for (void* other : opened)
        ::dlclose(other);
    return 0;
}
