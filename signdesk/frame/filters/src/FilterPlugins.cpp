/*
 * Keeps the program's single filter host and moves its filter list to and from the list file.
 * FilterHost creates the host on first call and ShutDownFilterHost releases it. Save and Load walk
 * the list by index through the host's working fields (category, name, entryPoint, module):
 * Extract fills them from entry i, and Register appends them as a new entry. BuildFilterMenu reads
 * the list the same way, and RunPhotoShopFilter runs one entry by its index.
 */
#include "filters/FilterPlugins.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <set>
#include <unistd.h>

#include <mfc/CMenu.h>
#include <mfc/CWinApp.h>
#include <rasterkit/PhotoShopInterface.h>
#include <settings/CIniFile.h>
#include <settings/ProgramFolders.h>
#include <win32/user.h>

#include "filters/FilterIds.h"

namespace {

constexpr int listLimit = 65534; // the host's list holds no more

// A function-local static, so the host lives until ShutDownFilterHost resets it or the program
// ends.
std::unique_ptr<PhotoShopInterface>& HostSlot() {
    static std::unique_ptr<PhotoShopInterface> host;
    return host;
}

// A count as stored: negative or missing is none, and never beyond the limit.
int StoredCount(CIniFile& ini, const char* key, int limit) {
    int n = int(ini.GetInt("Main", key, 0));
    // For example, -4 gives 0 and 70000 gives 65534.
    return n < 0 ? 0 : n > limit ? limit : n;
}

void ReadField(CIniFile& ini, const char* section, const char* key, char* out, unsigned size) {
    ini.GetString(section, key, "", out, size);
}

} // namespace

PhotoShopInterface& FilterHost() {
    if (!HostSlot()) HostSlot() = std::make_unique<PhotoShopInterface>();
    return *HostSlot();
}

void ShutDownFilterHost() {
    if (HostSlot()) HostSlot()->Destroy();
    HostSlot().reset();
}

CString FilterListPath() {
    return GetDataFilePath("signdesk.plg");
}

void SaveFilterList(const char* path) {
    PhotoShopInterface& host = FilterHost();
    CIniFile ini(path);
    const int n = PhotoShopInterface::GetNoFilters();
    ini.WriteInt("Main", "Number of Filters", n);
    for (int i = 0; i < n; ++i) {
        // Loads entry i into the working fields written below.
        host.Extract(unsigned(i));
        char section[16];
        std::snprintf(section, sizeof section, "%d", i);
        // The key is spelled exactly as LoadFilterList reads it.
        ini.WriteString(section, "Cathegory", host.category);
        ini.WriteString(section, "Name", host.name);
        ini.WriteString(section, "Entry", host.entryPoint);
        ini.WriteString(section, "Module", host.module);
    }
}

void LoadFilterList(const char* path) {
    PhotoShopInterface& host = FilterHost();
    host.Collect(""); // empties the list; no folder is searched
    host.Destroy();
    // A missing or unreadable file leaves the list empty.
    if (access(path, R_OK) != 0) return;
    CIniFile ini(path);
    const int n = StoredCount(ini, "Number of Filters", listLimit);
    // Sections the file lacks are read as empty without asking the file for each key.
    CStringArray names;
    ini.GetSectionNames(names);
    std::set<int> present;
    for (int k = 0; k < names.GetSize(); ++k) {
        const CString& name = names[k];
        char* end = nullptr;
        long i = std::strtol(name, &end, 10);
        // Only section names that are a whole decimal number below the count qualify: "3" does,
        // while "Main" and "3a" do not.
        if (end != LPCSTR(name) && *end == '\0' && i >= 0 && i < n) present.insert(int(i));
    }
    for (int i = 0; i < n; ++i) {
        // Init clears the working fields and Register appends them. Every index below the count
        // therefore gets an entry, an empty one where its section is absent, and file index i
        // stays list index i.
        host.Init();
        if (present.count(i)) {
            char section[16];
            std::snprintf(section, sizeof section, "%d", i);
            ReadField(ini, section, "Cathegory", host.category, sizeof host.category);
            ReadField(ini, section, "Name", host.name, sizeof host.name);
            ReadField(ini, section, "Entry", host.entryPoint, sizeof host.entryPoint);
            ReadField(ini, section, "Module", host.module, sizeof host.module);
        }
        host.Register();
    }
    // Leaves the working fields cleared after the loop.
    host.Init();
}

void BuildFilterMenu(CMenu* parent, unsigned firstId) {
    if (!parent) return;
    PhotoShopInterface& host = FilterHost();
    if (PhotoShopInterface::GetNoFilters() == 0) LoadFilterList(FilterListPath());
    CMenu group;
    CString groupCategory;
    bool open = false;
    // Filters without a category stand in parent itself: a popup needs a title.
    auto close = [&] {
        if (!open) return;
        // Detach hands the popup's handle to parent. A group with no items or no title is instead
        // copied into parent as plain items and then destroyed.
        if (group.GetMenuItemCount() > 0 && !groupCategory.IsEmpty()) {
            parent->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(group.Detach()), groupCategory);
        } else {
            for (int k = 0; k < group.GetMenuItemCount(); ++k) {
                CString text;
                group.GetMenuString(UINT(k), text, MF_BYPOSITION);
                parent->AppendMenu(MF_STRING, group.GetMenuItemID(k), text);
            }
            group.DestroyMenu();
        }
        open = false;
    };
    const int n = PhotoShopInterface::GetNoFilters();
    for (int i = 0; i < n; ++i) {
        const unsigned id = firstId + unsigned(i);
        // Ids rise with i, so the first one past the last command ends the menu.
        if (id > ID_FILTER_LAST) break;
        host.Extract(unsigned(i));
        // Only consecutive filters share a popup: categories A, B, A make three popups, two of
        // them titled A.
        if (!open || std::strcmp(groupCategory, host.category) != 0) {
            close();
            group.CreatePopupMenu();
            groupCategory = host.category;
            open = true;
        }
        // A filter with an empty or missing module path still opens or continues its group, but it
        // adds no item and leaves its id unused.
        if (host.module[0] && access(host.module, F_OK) == 0)
            group.AppendMenu(MF_STRING, id, host.name);
    }
    close();
    host.Init();
}

int RunPhotoShopFilter(int i, AbortHandler* handler, CDib& image) {
    int result = FilterHost().Run(i, image, 1, handler);
    // Any other result goes back to the caller without a message.
    if (result == -3 || result == -2) {
        AfxMessageBox(result == -3 ? IDS_FILTER_NO_ENTRY : IDS_FILTER_NOT_LOADED,
                      MB_OK | MB_ICONEXCLAMATION);
    }
    return result;
}
