// Every command the program handles is within the user's reach: carried by a menu item with a
// text, a tool-bar button, an accelerator, a context menu, a field a tool puts on the tool
// bar, or a control of the dialog (page, sheet, bar) that handles it; and every menu item has
// a text and a handler or a rule that disables it. What is handled is read from every message
// map of the program (the framework's own maps stay out). The program is wired as it runs
// (ProgramWiring) and started headless on a new design.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDialog.h>
#include <mfc/CDialogBar.h>
#include <mfc/CMenu.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CView.h>
#include <mfc/FrameworkIds.h>
#include <mfc/MessageMaps.h>
#include <model/CPathObj.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/SheetIds.h>
#include <support/CCurveDlg.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <view/SignViewIds.h>
#include <win32/ResourceTable.h>
#include <win32/dialog.h>
#include <win32/menu.h>

#include <app/CSignFrame.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

// Ids handled but carried by nothing of the resources, each for its reason. Ranges are
// inclusive.
struct Exception {
    UINT first, last;
    const char* reason;
};
const Exception exceptions[] = {
    {32768, 32768, "in-place editing's cancel, sent by the container item"},
    {32856, 32856, "sent by the palette bar when its colours change"},
    {32894, 32894, "sent by the palette bar when its width changes"},
    {32931, 32931, "the autosave command, posted by the frame's timer"},
    {32932, 32932, "a command that does nothing, for resources that need a harmless id"},
    {33124, 33124, "a command disabled for good, for resources that need a greyed item"},
    {33125, 33125, "the view's command disabled for good"},
    {33127, 33127, "the second id of Redraw All, for resources that bind it"},
    {32888, 32888, "taken by the selection tool and ignored, for other tools' bars"},
    {33001, 33001, "taken by the selection tool and ignored, for other tools' bars"},
    {33106, 33107, "taken by the selection tool and ignored, for other tools' bars"},
    {33122, 33123, "swallowed by the text tool while it is active, for other tools' bars"},
    {ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_DIRECT,
     "printing without the dialog, asked by the "
     "desktop's print verb"},
    {ID_DEFAULT_HELP, ID_DEFAULT_HELP, "the framework's help when no context has its own"},
    {ID_UNIT_TABLE_FIRST, ID_UNIT_TABLE_LAST,
     "the units of Units.cfg, put into the ruler's "
     "units menu when it is built"},
    {ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST, "an embedded object's verbs, listed by the object"},
    {ID_EDIT_PASTE_LINK, ID_EDIT_PASTE_LINK, "links to other programs' data are not made"},
    {ID_OLE_EDIT_LINKS, ID_OLE_EDIT_CONVERT,
     "links and conversions of embedded objects of "
     "other programs"},
    {ID_INDICATOR_EXT, ID_INDICATOR_OVR, "the status bar's key indicators"},
    {ID_FILE_MRU_FILE2, ID_FILE_MRU_LAST,
     "the recent designs after the first, put into the File menu by its first's update"},
    {38001, 38999, "the image filter commands, listed when filter plug-ins are loaded"},
};

const Exception* ExceptionFor(UINT id) {
    for (const Exception& e : exceptions)
        if (id >= e.first && id <= e.last) return &e;
    return nullptr;
}

// Keys the selection and node tools take themselves; the menus show them beside their
// commands.
const std::set<std::string> toolKeys = {
    "Del", "Shift+Right", "Shift+Left", "Shift+End", "Shift+Home", "C", "L", "S", "+"};

struct Handled {
    bool command = false;
    bool update = false;
    std::string where;
    std::set<std::string> classes; // the classes whose maps name the id as a command
};

void CollectEntries(const AFX_MSGMAP* map, const std::string& name, std::map<UINT, Handled>& out) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
        if (e->nMessage != WM_COMMAND) continue;
        if (e->nCode != CN_COMMAND && e->nCode != CN_UPDATE_COMMAND_UI) continue;
        for (UINT id = e->nID; id <= e->nLastID; ++id) {
            Handled& h = out[id];
            (e->nCode == CN_COMMAND ? h.command : h.update) = true;
            if (e->nCode == CN_COMMAND) h.classes.insert(name);
            if (h.where.empty()) h.where = name;
        }
    }
}

// A target's map with its bases (the framework's among them).
void CollectMap(const CCmdTarget* target, const char* name, std::map<UINT, Handled>& out) {
    for (const AFX_MSGMAP* map = target->GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        CollectEntries(map, name, out);
        if (map->pfnGetBaseMap == nullptr || map->pfnGetBaseMap() == map) break;
    }
}

// Whether code lies in the program (this test program links the program's libraries), not
// in the framework's shared library.
bool InProgram(const void* code) {
    static const void* programBase = [] {
        Dl_info self{};
        ::dladdr(reinterpret_cast<const void*>(&CollectEntries), &self);
        return self.dli_fbase;
    }();
    Dl_info info{};
    return ::dladdr(code, &info) != 0 && info.dli_fbase == programBase;
}

// Whether the class's windows are made from a dialog template (dialogs, property pages,
// dialog bars): followed by the base names the maps give, and by the run-time classes for
// bases without a map of their own.
bool IsTemplated(const std::string& cls, const std::map<std::string, std::string>& baseOf) {
    static const std::set<std::string> templated = {"CDialog", "CPropertyPage", "CDialogBar"};
    std::string name = cls;
    for (int depth = 0; depth < 32 && !name.empty(); ++depth) {
        if (templated.count(name)) return true;
        auto base = baseOf.find(name);
        if (base != baseOf.end()) {
            name = base->second;
            continue;
        }
        const CRuntimeClass* runtime = CRuntimeClass::FromName(name.c_str());
        return runtime != nullptr && (runtime->IsDerivedFrom(RUNTIME_CLASS(CDialog)) ||
                                      runtime->IsDerivedFrom(RUNTIME_CLASS(CPropertyPage)) ||
                                      runtime->IsDerivedFrom(RUNTIME_CLASS(CDialogBar)));
    }
    return false;
}

// What carries commands to the user, and the commands handled.
struct Reach {
    std::set<UINT> carried;                            // menus, bars, keys
    std::map<std::string, std::set<UINT>> ownControls; // class -> ids of its bar fields
    std::map<UINT, std::set<UINT>> templates;          // dialog template -> control ids
    std::set<std::string> templatedClasses;            // classes whose windows are templates
};

// A class's command is carried by its own dialog's control: one template holds every control
// id the class handles, this one among them. A control of a dialog never carries a command
// of another class.
bool CarriedByOwnDialog(UINT id, const std::string& cls, const std::map<UINT, Handled>& handled,
                        const Reach& reach) {
    if (!reach.templatedClasses.count(cls)) return false;
    // The class's other commands that some dialog has a control for: its own template holds
    // them all.
    auto inSomeTemplate = [&](UINT other) {
        for (const auto& [templ, controls] : reach.templates)
            if (controls.count(other)) return true;
        return false;
    };
    std::set<UINT> wanted;
    for (const auto& [other, h] : handled)
        if (h.classes.count(cls) && !reach.carried.count(other) && inSomeTemplate(other))
            wanted.insert(other);
    for (const auto& [templ, controls] : reach.templates) {
        if (!controls.count(id)) continue;
        bool all = true;
        for (UINT w : wanted)
            all = all && controls.count(w);
        if (all) return true;
    }
    return false;
}

// The handled commands that nothing carries, one line each.
std::string Unreached(const std::map<UINT, Handled>& handled, const Reach& reach,
                      CFrameWnd* frame) {
    std::ostringstream unreached;
    for (const auto& [id, h] : handled) {
        if (reach.carried.count(id) || ExceptionFor(id)) continue;
        bool own = false;
        for (const std::string& cls : h.classes) {
            auto fields = reach.ownControls.find(cls);
            own = own || (fields != reach.ownControls.end() && fields->second.count(id)) ||
                  CarriedByOwnDialog(id, cls, handled, reach);
        }
        if (own) continue;
        // A tool command whose tool is not registered is disabled and stays on its bar.
        const ToolTable& tools = Services::Of(frame->GetActiveDocument()).tools;
        if (tools.Find(id) != nullptr && !tools.IsRegistered(id)) continue;
        // A command that only an update rule knows is disabled there: nothing to reach.
        if (!h.command) {
            CTestCmdUI ui;
            ui.m_nID = id;
            frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
            if (!ui.m_bEnabled) continue;
        }
        unreached << "  " << id << " (" << h.where << ")\n";
    }
    return unreached.str();
}

struct MenuItem {
    UINT id;
    std::string text;
    std::string path; // menu id and pop-up titles, for the messages
};

// Every item of a menu and its pop-ups; pop-ups without a title are reported as items of id 0.
void WalkMenu(HMENU menu, const std::string& path, std::vector<MenuItem>& items) {
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        ::GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            if (text[0] == '\0') items.push_back({0, "", path + " > (untitled pop-up)"});
            WalkMenu(sub, path + " > " + text, items);
            continue;
        }
        const UINT state = ::GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) continue;
        items.push_back({::GetMenuItemID(menu, i), text, path});
    }
}

// The control ids of a dialog template (DLGTEMPLATE or DLGTEMPLATEEX).
std::vector<UINT> DialogControls(const BYTE* data, size_t size) {
    std::vector<UINT> ids;
    size_t at = 0;
    auto word = [&]() -> WORD {
        if (at + 2 > size) throw std::runtime_error("dialog template too short");
        WORD w;
        std::memcpy(&w, data + at, 2);
        at += 2;
        return w;
    };
    auto dword = [&]() -> DWORD { return DWORD(word()) | DWORD(word()) << 16; };
    auto nameOrOrdinal = [&] {
        const WORD first = word();
        if (first == 0xFFFF) {
            word();
            return;
        }
        if (first == 0) return;
        while (word() != 0) {
        }
    };
    auto text = [&] {
        while (word() != 0) {
        }
    };
    const bool extended = size >= 4 && data[2] == 0xFF && data[3] == 0xFF;
    DWORD style;
    WORD count;
    if (extended) {
        word(), word();
        dword(); // help id
        dword(); // extended style
        style = dword();
        count = word();
    } else {
        style = dword();
        dword();
        count = word();
    }
    word(), word(), word(), word(); // x, y, cx, cy
    nameOrOrdinal();                // menu
    nameOrOrdinal();                // class
    text();                         // caption
    if (style & DS_SETFONT) {
        word();
        if (extended) word(), word();
        text();
    }
    for (WORD i = 0; i < count; ++i) {
        at = (at + 3) & ~size_t(3);
        DWORD id;
        if (extended) {
            dword(), dword(), dword(); // help id, extended style, style
            word(), word(), word(), word();
            id = dword();
        } else {
            dword(), dword();
            word(), word(), word(), word();
            id = word();
        }
        ids.push_back(UINT(id & 0xFFFF));
        nameOrOrdinal(); // class
        nameOrOrdinal(); // text
        const WORD extra = word();
        at += extra;
    }
    return ids;
}

// A shortcut as the menu writes it, as accelerator entries (flags without FVIRTKEY, key).
std::vector<std::pair<int, int>> ShortcutKeys(const std::string& shortcut) {
    int flags = 0;
    std::string key = shortcut;
    for (const auto& [prefix, bit] :
         {std::pair<std::string, int>{"Ctrl+", 0x08}, {"Shift+", 0x04}, {"Alt+", 0x10}}) {
        // Modifiers come in any order before the key.
        for (size_t p; (p = key.find(prefix)) != std::string::npos;) {
            flags |= bit;
            key.erase(p, prefix.size());
        }
    }
    std::vector<int> codes;
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
        codes = {std::toupper(static_cast<unsigned char>(key[0]))};
    else if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1])))
        codes = {0x6F + std::stoi(key.substr(1))};
    else if (key == "Plus")
        codes = {0x6B, 0xBB};
    else if (key == "Minus")
        codes = {0x6D, 0xBD};
    else if (key == "Del")
        codes = {0x2E};
    std::vector<std::pair<int, int>> keys;
    for (int code : codes)
        keys.emplace_back(flags, code);
    return keys;
}

class CommandReachTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        resources = app->m_hResources;
        ASSERT_NE(resources, nullptr);
        module = ::dlopen(SIGNDESK_RES, RTLD_NOW);
        ASSERT_NE(module, nullptr);
        table = static_cast<const SdResourceDirectory*>(::dlsym(module, SD_RESOURCE_TABLE_SYMBOL));
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        if (module != nullptr) ::dlclose(module);
        Exit();
        SignAppTest::TearDown();
    }

    std::vector<const SdResourceEntry*> EntriesOf(std::uint32_t type) const {
        std::vector<const SdResourceEntry*> out;
        for (std::uint32_t i = 0; i < table->count; ++i)
            if (table->entries[i].type == type && table->entries[i].name == nullptr)
                out.push_back(&table->entries[i]);
        return out;
    }

    std::vector<MenuItem> MenuItems() const {
        std::vector<MenuItem> items;
        for (const SdResourceEntry* e : EntriesOf(4)) {
            HMENU menu = ::LoadMenuA(resources, MAKEINTRESOURCEA(e->id));
            EXPECT_NE(menu, nullptr) << "menu " << e->id;
            if (menu == nullptr) continue;
            WalkMenu(menu, "menu " + std::to_string(e->id), items);
            ::DestroyMenu(menu);
        }
        return items;
    }

    // (flags without FVIRTKEY and the end bit, key) -> command, of every accelerator table.
    std::multimap<std::pair<int, int>, UINT> Accelerators() const {
        std::multimap<std::pair<int, int>, UINT> keys;
        for (const SdResourceEntry* e : EntriesOf(9)) {
            const auto* bytes = static_cast<const BYTE*>(e->data);
            for (std::uint32_t at = 0; at + 8 <= e->size; at += 8)
                keys.emplace(
                    std::pair<int, int>(bytes[at] & 0x7E, bytes[at + 2] | bytes[at + 3] << 8),
                    UINT(bytes[at + 4] | bytes[at + 5] << 8));
        }
        return keys;
    }

    std::set<UINT> ToolBarButtons() const {
        std::set<UINT> ids;
        for (const SdResourceEntry* e : EntriesOf(241)) {
            const auto* bytes = static_cast<const BYTE*>(e->data);
            const UINT count = e->size >= 8 ? UINT(bytes[6] | bytes[7] << 8) : 0;
            for (UINT i = 0; i < count && 8 + 2 * i + 2 <= e->size; ++i)
                ids.insert(UINT(bytes[8 + 2 * i] | bytes[9 + 2 * i] << 8));
        }
        return ids;
    }

    std::map<UINT, std::set<UINT>> DialogTemplates() const {
        std::map<UINT, std::set<UINT>> templates;
        for (const SdResourceEntry* e : EntriesOf(5))
            for (UINT id : DialogControls(static_cast<const BYTE*>(e->data), e->size))
                templates[e->id].insert(id);
        return templates;
    }

    // What the program handles: the application, the frame, the document and the view with
    // their bases, and every message map of the program's own classes (tools, the palette
    // bar, dialogs, pages, sheets, bars and controls).
    std::map<UINT, Handled> HandledCommands() const {
        std::map<UINT, Handled> handled;
        CFrameWnd* frame = Frame();
        CView* view = frame->GetActiveView();
        EXPECT_NE(view, nullptr);
        CollectMap(app.get(), "application", handled);
        CollectMap(frame, "frame", handled);
        if (view != nullptr) {
            CollectMap(view, "view", handled);
            CollectMap(view->GetDocument(), "document", handled);
        }
        for (const SdMessageMapRecord& r : SdMessageMaps())
            if (InProgram(reinterpret_cast<const void*>(r.getMap)))
                CollectEntries(r.getMap(), r.className, handled);
        return handled;
    }

    // Menus, bars and keys; the fields each registered tool puts on the tool-options bar while
    // it is current (with the whole design selected, as the tools that need a selection want);
    // the dialog templates and the classes whose windows are made from one.
    Reach WhatReaches() {
        Reach reach;
        reach.carried = ToolBarButtons();
        for (const MenuItem& item : MenuItems())
            if (!item.text.empty()) reach.carried.insert(item.id);
        for (const auto& [key, id] : Accelerators())
            reach.carried.insert(id);
        reach.templates = DialogTemplates();
        std::map<std::string, std::string> baseOf;
        for (const SdMessageMapRecord& r : SdMessageMaps())
            baseOf[r.className] = r.baseName;
        for (const SdMessageMapRecord& r : SdMessageMaps())
            if (IsTemplated(r.className, baseOf)) reach.templatedClasses.insert(r.className);

        CSignFrame* frame = Frame();
        auto* view = dynamic_cast<CSignView*>(frame->GetActiveView());
        if (view == nullptr || view->GetSignDoc() == nullptr) return reach;
        CSignDoc* doc = view->GetSignDoc();
        auto* box = new CPathObj;
        BuildBox(floatBBox(10, 10, 60, 40), box->m_path);
        box->m_path.Prepare();
        box->RefreshBBox();
        doc->AddObject(box, TRUE, -1);
        for (const ToolRow* row = ToolTable::begin(); row != ToolTable::end(); ++row) {
            if (!view->ProgramServices().tools.IsRegistered(row->command)) continue;
            for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
                doc->m_sheet.GetObj(i)->Select();
            doc->m_sheet.UpdateSelection();
            frame->SendMessage(WM_COMMAND, row->command);
            PumpMessages();
            if (view->mode == nullptr) continue;
            std::set<UINT>& fields =
                reach.ownControls[view->mode->GetRuntimeClass()->m_lpszClassName];
            for (HWND child = ::GetWindow(frame->toolOptionsBar.m_hWnd, GW_CHILD); child != nullptr;
                 child = ::GetWindow(child, GW_HWNDNEXT))
                fields.insert(UINT(::GetDlgCtrlID(child)));
        }
        frame->SendMessage(WM_COMMAND, SignViewIds::SelectTool);
        PumpMessages();
        doc->SetModifiedFlag(FALSE);
        return reach;
    }

    HINSTANCE resources = nullptr;
    void* module = nullptr;
    const SdResourceDirectory* table = nullptr;
};

TEST_F(CommandReachTest, EveryHandledCommandIsCarriedByAMenuABarAKeyOrItsOwnDialog) {
    const std::map<UINT, Handled> handled = HandledCommands();
    // The maps of the palette bar, a sheet's pages and the dialogs are read.
    for (const char* cls : {"CPaletteBar", "CCleanupPage", "CTextFramePage", "CArcTextDlg"}) {
        bool found = false;
        for (const auto& [id, h] : handled)
            found = found || h.classes.count(cls);
        EXPECT_TRUE(found) << cls;
    }
    const std::string unreached = Unreached(handled, WhatReaches(), Frame());
    EXPECT_TRUE(unreached.empty()) << "handled but out of reach:\n" << unreached;
}

// The test of the test: a command only the palette bar's map names is caught, and so is a
// frame's command that has the id of a control of some dialog.
TEST_F(CommandReachTest, ACommandOnlyAMapNamesIsCaughtAndADialogCarriesOnlyItsOwn) {
    std::map<UINT, Handled> handled = HandledCommands();
    const Reach reach = WhatReaches();
    ASSERT_TRUE(Unreached(handled, reach, Frame()).empty());
    Handled added;
    added.command = true;
    added.where = "CPaletteBar";
    added.classes = {"CPaletteBar"};
    handled[33190] = added;
    // The arc dialog's sample button: a control of dialog 269, not a command of the frame.
    ASSERT_TRUE(reach.templates.at(269).count(2770));
    Handled framed;
    framed.command = true;
    framed.where = "CSignFrame";
    framed.classes = {"CSignFrame"};
    handled[2770] = framed;
    const std::string unreached = Unreached(handled, reach, Frame());
    EXPECT_NE(unreached.find("33190 (CPaletteBar)"), std::string::npos) << unreached;
    EXPECT_NE(unreached.find("2770 (CSignFrame)"), std::string::npos) << unreached;
}

TEST_F(CommandReachTest, EveryMenuItemHasATextAndAHandlerOrARuleThatDisablesIt) {
    // A tool's own menus (its context menu) are handled while the tool is current.
    const std::map<UINT, Handled> handled = HandledCommands();
    std::ostringstream faults;
    for (const MenuItem& item : MenuItems()) {
        if (item.id == 0 || item.text.empty()) {
            faults << "  " << item.path << ": item " << item.id << " has no text\n";
            continue;
        }
        AFX_CMDHANDLERINFO info{};
        if (Frame()->OnCmdMsg(item.id, CN_COMMAND, nullptr, &info)) continue;
        if (auto at = handled.find(item.id); at != handled.end() && at->second.command) continue;
        CTestCmdUI ui;
        ui.m_nID = item.id;
        if (Frame()->OnCmdMsg(item.id, CN_UPDATE_COMMAND_UI, &ui, nullptr) && !ui.m_bEnabled)
            continue;
        faults << "  " << item.path << ": \"" << item.text << "\" (" << item.id
               << ") is neither handled nor disabled\n";
    }
    EXPECT_TRUE(faults.str().empty()) << faults.str();
}

TEST_F(CommandReachTest, EveryShortcutAMenuShowsIsAnAcceleratorOfItsCommand) {
    const auto accelerators = Accelerators();
    std::ostringstream faults;
    for (const MenuItem& item : MenuItems()) {
        const size_t tab = item.text.find('\t');
        if (tab == std::string::npos) continue;
        const std::string shortcut = item.text.substr(tab + 1);
        if (toolKeys.count(shortcut)) continue;
        const auto keys = ShortcutKeys(shortcut);
        if (keys.empty()) faults << "  " << item.path << ": \"" << shortcut << "\" unknown\n";
        for (const auto& key : keys) {
            bool found = false;
            for (auto [at, end] = accelerators.equal_range(key); at != end; ++at)
                found = found || at->second == item.id;
            if (!found)
                faults << "  " << item.path << ": " << shortcut << " does not run " << item.id
                       << "\n";
        }
    }
    EXPECT_TRUE(faults.str().empty()) << faults.str();
}

TEST_F(CommandReachTest, TheStandardBarCutsAndOutputsAndTheToolsBarStartsEveryRegisteredTool) {
    const std::set<UINT> buttons = ToolBarButtons();
    EXPECT_TRUE(buttons.count(32940)) << "Output";
    EXPECT_TRUE(buttons.count(33138)) << "Cut";
    // A tool is started by its own command's button or by one of another command of the same
    // tool (the regular-shape tool's rectangle and ellipse).
    const ToolTable& tools = Services::Of(Frame()->GetActiveDocument()).tools;
    std::set<CRuntimeClass*> started;
    for (UINT button : buttons)
        if (tools.IsRegistered(button)) started.insert(tools.ClassOf(button));
    for (const ToolRow* row = ToolTable::begin(); row != ToolTable::end(); ++row)
        if (tools.IsRegistered(row->command)) {
            EXPECT_TRUE(buttons.count(row->command) || started.count(tools.ClassOf(row->command)))
                << row->command;
        }
}

TEST_F(CommandReachTest, ABitmapsContextMenuHoldsItsFiveItemsWithTextsAndNoEmptyPopup) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CBitmapObj bitmap;
    bitmap.ExtendContextMenu(&menu);
    std::vector<MenuItem> items;
    WalkMenu(menu.GetSafeHmenu(), "bitmap", items);
    std::vector<UINT> ids;
    for (const MenuItem& item : items) {
        EXPECT_FALSE(item.text.empty()) << item.path << " " << item.id;
        ids.push_back(item.id);
    }
    EXPECT_EQ(ids, (std::vector<UINT>{32872, 32854, 33044, 33069, 33070}));
    EXPECT_EQ(::GetMenuItemCount(menu.GetSafeHmenu()), 6); // the separator, then the five
    menu.DestroyMenu();
}

} // namespace
