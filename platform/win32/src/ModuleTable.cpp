// LoadLibrary and friends on top of the dynamic loader.

#include "ModuleTable.h"

#include "ElfResourceImage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "win32/ModuleTesting.h"
#include "win32/kernel.h"
#include "win32/module.h"
#include "win32/resource.h"

namespace {

// Handles are plain numbers, not addresses: the first registered module gets 0x10000000, the next
// 0x10010000, and so on.
constexpr UINT_PTR firstHandle = 0x10000000;
constexpr UINT_PTR handleStep = 0x10000; // the low 16 bits number a module's resources
// Upper bound on the entry count that resourceDirectory accepts from a module's own resource
// table; a table that claims more is ignored.
constexpr std::uint32_t maxResourceEntries = 0xFFFE;

// One entry per handle: either code opened with dlopen (dl set) or a file read only for its
// resources (image set).
struct Module {
    void* dl = nullptr;
    std::string path;
    // Raised by each LoadLibraryA or LoadLibraryExA that reuses the entry and lowered by
    // FreeLibrary; at zero the entry is erased and dl closed. Pinned entries stay at 0 and are
    // never counted.
    int references = 0;
    bool pinned = false; // the program, and modules loaded by the system loader
    // Set on the first resourceDirectory call, so the lookup and checks run once; if the table was
    // absent or rejected, resources stays null.
    bool resourcesChecked = false;
    const SdResourceDirectory* resources = nullptr;
    // A module read as data: its resource table, none of its code; dl stays null.
    std::shared_ptr<sdmodule::ElfResourceImage> image;
};

// All shared loader state. Callers hold mutex through lockModules; it is recursive, so code that
// already holds the lock can call functions that lock again.
struct ModuleState {
    std::recursive_mutex mutex;
    // A std::map keeps references to its entries valid across later inserts, so a Module reference
    // survives an addModule made meanwhile.
    std::map<UINT_PTR, Module> modules;
    // Only ever grows, so a freed handle is never handed out again.
    UINT_PTR nextHandle = firstHandle;
    // Zero until programModule first registers the program.
    UINT_PTR program = 0;
    // Lowercased base names after mapFileName (for example "x.so"), which the load functions
    // refuse; filled by SdSetModuleMissing.
    std::set<std::string> missing;
    std::set<std::string> missingExports; // "module base name\nexport name"
    bool folderOverridden = false;
    std::string folderOverride;
    std::string lastError;
    HMODULE currentResources = nullptr; // null: the program
};

ModuleState& moduleState() {
    static auto* state = new ModuleState; // outlives static destructors of other modules
    return *state;
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps tolower away from negative char values, which it does not
    // accept.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string executablePath() {
    char buffer[4096];
    // readlink does not add a NUL, so the byte count it returns builds the string. On failure the
    // result is empty, and a path of 4095 bytes or more is cut short.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

std::string realFolder() {
    std::string exe = executablePath();
    size_t slash = exe.rfind('/');
    // "/opt/app/run" gives "/opt/app"; a path with no slash, including the empty one, gives ".".
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// "dir\X.DLL" -> "dir/X.so" (".ocx" controls likewise); "X" -> "X.so"; "X." -> "X"; other
// extensions stay.
std::string mapFileName(const char* name) {
    std::string s(name);
    // Backslashes become slashes first, so later steps see only '/'. For example, "dir\X.DLL"
    // becomes "dir/X.DLL", with start 4 and dot 5.
    std::replace(s.begin(), s.end(), '\\', '/');
    size_t start = s.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = s.rfind('.');
    // A dot before start belongs to a folder name, so "a.b/X" becomes "a.b/X.so".
    if (dot == std::string::npos || dot < start)
        s += ".so";
    else if (dot + 1 == s.size())
        s.pop_back();
    else if (lower(s.substr(dot)) == ".dll" || lower(s.substr(dot)) == ".ocx")
        s.replace(dot, std::string::npos, ".so");
    return s;
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasFolder(const std::string& mapped) {
    return mapped.find('/') != std::string::npos;
}

std::string programFolder() {
    ModuleState& state = moduleState();
    return state.folderOverridden ? state.folderOverride : realFolder();
}

// The path to load: in the program folder unless a folder is given; a name differing only
// in case stands in for a missing exact one.
std::string resolvePath(const std::string& mapped) {
    // The path always holds a '/', since a bare name gets the folder prefixed, so the rfind below
    // never fails.
    std::string path = hasFolder(mapped) ? mapped : programFolder() + "/" + mapped;
    if (access(path.c_str(), F_OK) == 0) return path;
    // When the exact file is absent, the folder is scanned for a name equal apart from case, and
    // the first one readdir returns wins. If there is none, or the folder can't be opened, the
    // path comes back unchanged and the caller's realpath reports the failure.
    size_t slash = path.rfind('/');
    // A path such as "/x.so" has its slash at 0 and lives in the root folder.
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    std::string wanted = path.substr(slash + 1);
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, wanted.c_str()) == 0) {
                path = folder + "/" + entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return path;
}

// Returns null for any handle not in the table, including null. The pointer stays valid until that
// entry is erased.
Module* findModule(HMODULE module) {
    auto it = moduleState().modules.find(reinterpret_cast<UINT_PTR>(module));
    return it == moduleState().modules.end() ? nullptr : &it->second;
}

// Callers hold the module lock, since this reads and advances nextHandle.
HMODULE addModule(Module module) {
    ModuleState& state = moduleState();
    UINT_PTR handle = state.nextHandle;
    state.nextHandle += handleStep;
    state.modules.emplace(handle, std::move(module));
    return reinterpret_cast<HMODULE>(handle);
}

// Registered lazily. dlopen(nullptr) gives the main program's handle, and pinned makes FreeLibrary
// a no-op for it.
HMODULE programModule() {
    ModuleState& state = moduleState();
    if (!state.program) {
        Module program;
        program.dl = dlopen(nullptr, RTLD_NOW);
        program.path = executablePath();
        program.pinned = true;
        state.program = reinterpret_cast<UINT_PTR>(addModule(std::move(program)));
    }
    return reinterpret_cast<HMODULE>(state.program);
}

// dlsym searches a module's dependencies too; only the module's own symbols count here.
void* ownSymbol(const Module& module, const char* name) {
    // Data images have no dl, so they export nothing.
    if (!module.dl) return nullptr;
    // Clears any stale error before the lookup.
    dlerror();
    void* symbol = dlsym(module.dl, name);
    // For the program, any symbol dlsym finds is accepted. For other modules, the check below
    // runs.
    if (!symbol || reinterpret_cast<UINT_PTR>(module.dl) ==
                       reinterpret_cast<UINT_PTR>(findModule(programModule())->dl))
        return symbol;
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info{};
    // dlinfo gives the module's own link_map, and dladdr1 gives the link_map of the object that
    // holds the symbol's address; if they differ, the symbol came from a dependency and is
    // rejected.
    if (dlinfo(module.dl, RTLD_DI_LINKMAP, &own) != 0 ||
        !dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) ||
        holder != own)
        return nullptr;
    return symbol;
}

std::string pathOf(void* dl) {
    link_map* map = nullptr;
    // The main program's link_map has an empty l_name, so it yields an empty string.
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return map->l_name;
    return {};
}

// Keeps the text for SdLastLoadError and sets the Win32 error code.
void fail(DWORD error, std::string message) {
    moduleState().lastError = std::move(message);
    SetLastError(error);
}

} // namespace

namespace sdmodule {

ModuleLock lockModules() {
    return ModuleLock(moduleState().mutex);
}

// A null handle means the module chosen by setCurrentResourceModule, and without one the program.
HMODULE resourceModule(HMODULE module) {
    if (module) return module;
    HMODULE current = moduleState().currentResources;
    return current ? current : programModule();
}

void setCurrentResourceModule(HMODULE module) {
    moduleState().currentResources = module;
}

const SdResourceDirectory* resourceDirectory(HMODULE module) {
    Module* m = findModule(resourceModule(module));
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A data image uses the directory parsed from its file; this branch runs before the symbol
    // lookup, which would find nothing for it.
    if (!m->resourcesChecked && m->image) {
        m->resourcesChecked = true;
        m->resources = &m->image->directory;
    }
    if (!m->resourcesChecked) {
        m->resourcesChecked = true;
        auto* table =
            static_cast<const SdResourceDirectory*>(ownSymbol(*m, SD_RESOURCE_TABLE_SYMBOL));
        // The table is accepted only if magic and version match, count is at most 0xFFFE, and
        // entries is non-null unless count is 0; otherwise resources stays null for good.
        if (table && table->magic == SD_RESOURCE_MAGIC && table->version == SD_RESOURCE_VERSION &&
            table->count <= maxResourceEntries && (table->entries || table->count == 0))
            m->resources = table;
    }
    // The error is set on every call that finds no table, not only on the first.
    if (!m->resources) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return m->resources;
}

} // namespace sdmodule

using namespace sdmodule;

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The lock is taken only after the null check, and held to the end so the lookup and
    // registration happen as one step.
    ModuleLock lock = lockModules();
    ModuleState& state = moduleState();
    std::string mapped = mapFileName(fileName);
    std::string given(fileName);
    // "plugins\" would otherwise map to "plugins/.so"; a name ending in a separator names no
    // module.
    if (given.empty() || given.back() == '/' || given.back() == '\\') {
        fail(ERROR_MOD_NOT_FOUND, std::string("no module name in \"") + fileName + "\"");
        return nullptr;
    }
    // The check comes before any reuse, so even a module already loaded can't be loaded again
    // while it is marked missing.
    if (state.missing.count(lower(baseName(mapped)))) {
        fail(ERROR_MOD_NOT_FOUND, baseName(mapped) + ": marked missing");
        return nullptr;
    }
    std::string path = resolvePath(mapped);
    char canonical[PATH_MAX];
    // realpath resolves symlinks and "..", so different spellings of one file compare equal in the
    // loop below.
    if (!realpath(path.c_str(), canonical)) {
        fail(ERROR_MOD_NOT_FOUND, path + ": " + std::strerror(errno));
        return nullptr;
    }
    // Only entries that hold loaded code are reused here; the program entry and data images never
    // are.
    for (auto& [handle, module] : state.modules) {
        if (module.path == canonical && handle != state.program && !module.image) {
            ++module.references;
            state.lastError.clear();
            return reinterpret_cast<HMODULE>(handle);
        }
    }
    dlerror();
    // RTLD_NOW resolves every symbol now, so a failure shows here and not at a later call;
    // RTLD_LOCAL keeps the module's symbols out of global lookup.
    void* dl = dlopen(canonical, RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* error = dlerror();
        fail(ERROR_MOD_NOT_FOUND, error ? error : path + ": cannot be loaded");
        return nullptr;
    }
    state.lastError.clear();
    for (auto& [handle, module] : state.modules) {
        // This dlclose drops the extra reference the dlopen just took, and the existing entry is
        // counted instead. An entry that is pinned ignores that count, since FreeLibrary returns
        // early for it.
        if (module.dl && module.dl == dl) { // the same file under another name
            dlclose(dl);
            ++module.references;
            return reinterpret_cast<HMODULE>(handle);
        }
    }
    // A new entry starts with one reference, owned by this call.
    Module module;
    module.dl = dl;
    module.path = canonical;
    module.references = 1;
    return addModule(std::move(module));
}

BOOL FreeLibrary(HMODULE handle) {
    ModuleLock lock = lockModules();
    ModuleState& state = moduleState();
    Module* module = findModule(handle);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Pinned entries report success and are never counted down or closed.
    if (module->pinned) return TRUE;
    // A module loaded twice has 2 references. The first FreeLibrary leaves 1; the second erases
    // the entry.
    if (--module->references > 0) return TRUE;
    // dl is copied out because erase destroys the Module.
    void* dl = module->dl;
    state.modules.erase(reinterpret_cast<UINT_PTR>(handle));
    // Keeps resourceModule from returning a handle that no longer exists.
    if (state.currentResources == handle) state.currentResources = nullptr;
    // A data image has no dl, so erasing its entry releases the image and nothing more.
    if (dl) dlclose(dl);
    return TRUE;
}

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags) {
    // Only a null file handle is accepted.
    if (file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Without either flag this is an ordinary load; with either one, the file is only read for its
    // resources and none of its code runs.
    if (!(flags & (DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE)))
        return LoadLibraryA(fileName);
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ModuleLock lock = lockModules();
    ModuleState& state = moduleState();
    std::string given(fileName);
    // Data files keep their own extension: "res\X.DLL" is looked for as "res/X.DLL". The missing
    // check still uses the mapped name, so marking "X.DLL" missing covers it.
    std::replace(given.begin(), given.end(), '\\', '/');
    if (state.missing.count(lower(baseName(mapFileName(fileName))))) {
        fail(ERROR_MOD_NOT_FOUND, baseName(given) + ": marked missing");
        return nullptr;
    }
    std::string path = resolvePath(given);
    char canonical[PATH_MAX];
    if (!realpath(path.c_str(), canonical)) {
        fail(ERROR_MOD_NOT_FOUND, path + ": " + std::strerror(errno));
        return nullptr;
    }
    // Only data images of the same file are reused, so code and data entries for one file stay
    // apart.
    for (auto& [handle, module] : state.modules) {
        if (module.image && module.path == canonical) {
            ++module.references;
            state.lastError.clear();
            return reinterpret_cast<HMODULE>(handle);
        }
    }
    std::string error;
    // readElfResources fills error when it returns null; that text becomes the last load error.
    std::shared_ptr<ElfResourceImage> image = readElfResources(canonical, error);
    if (!image) {
        fail(ERROR_BAD_EXE_FORMAT, error);
        return nullptr;
    }
    state.lastError.clear();
    Module module;
    module.path = canonical;
    module.references = 1;
    module.image = std::move(image);
    return addModule(std::move(module));
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR procName) {
    ModuleLock lock = lockModules();
    // A null handle means the program.
    Module* module = findModule(handle ? handle : programModule());
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A value that fits in 16 bits is an ordinal, not a name.
    if (procName && IS_INTRESOURCE(procName)) {
        WORD ordinal = WORD(reinterpret_cast<UINT_PTR>(procName));
        auto* table =
            static_cast<const SdOrdinalEntry*>(ownSymbol(*module, SD_ORDINAL_TABLE_SYMBOL));
        // The ordinal table ends at an entry whose ordinal is 0, and at most 65535 entries are
        // read. Ordinal 0 never matches, and entries with a null address are skipped.
        for (int i = 0; table && ordinal != 0 && i < 65535 && table[i].ordinal != 0; ++i)
            if (table[i].ordinal == ordinal && table[i].entry) return table[i].entry;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!procName) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // The key is the module's lowercased base name, a newline, then the name with its case kept.
    // "/app/Foo.so" and "Bar" give "foo.so\nBar", which is also what SdSetModuleExportMissing
    // builds from "Foo.dll".
    void* symbol = moduleState().missingExports.count(lower(baseName(module->path)) + "\n" +
                                                      procName)
                       ? nullptr
                       : ownSymbol(*module, procName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    ModuleLock lock = lockModules();
    ModuleState& state = moduleState();
    if (!moduleName) return programModule();
    std::string mapped = mapFileName(moduleName);
    // With a folder, the canonical path must match; without one, the lowercased base names are
    // compared, and the first entry in handle order wins.
    std::string wanted = lower(baseName(mapped));
    std::string path;
    if (hasFolder(mapped)) {
        char canonical[PATH_MAX];
        if (!realpath(resolvePath(mapped).c_str(), canonical)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        path = canonical;
    }
    for (auto& [handle, module] : state.modules) {
        // The program is found only through a null name.
        if (handle == state.program) continue;
        if (module.image) continue; // read as data: not the loaded module of that name
        if (hasFolder(mapped) ? module.path == path : lower(baseName(module.path)) == wanted)
            return reinterpret_cast<HMODULE>(handle);
    }
    // A module the system loader brought in with the program.
    std::string candidates[] = {hasFolder(mapped) ? path : resolvePath(mapped), mapped};
    for (const std::string& candidate : candidates) {
        if (candidate.empty()) continue;
        // RTLD_NOLOAD returns a handle only for an object that is already in memory; it loads
        // nothing, but it does take a reference.
        if (void* dl = dlopen(candidate.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            for (auto& [handle, module] : state.modules) {
                if (module.dl && module.dl == dl) {
                    // The entry is already known, so the reference NOLOAD took is returned.
                    dlclose(dl);
                    return reinterpret_cast<HMODULE>(handle);
                }
            }
            // The new entry keeps the NOLOAD reference. It is pinned, so FreeLibrary never closes
            // what the system loader brought in.
            Module module;
            module.dl = dl;
            module.path = pathOf(dl);
            module.pinned = true;
            return addModule(std::move(module));
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameA(HMODULE handle, LPSTR fileName, DWORD size) {
    ModuleLock lock = lockModules();
    // A null handle means the program; an unknown handle reports ERROR_MOD_NOT_FOUND.
    Module* module = findModule(handle ? handle : programModule());
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string& path = module->path;
    // A 10-character path with size 11 copies all 11 bytes and returns 10. With size 10, nine
    // characters and a NUL are copied, and the call returns 10 with ERROR_INSUFFICIENT_BUFFER.
    if (path.size() < size) {
        std::memcpy(fileName, path.c_str(), path.size() + 1);
        return DWORD(path.size());
    }
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

void SdSetModuleMissing(LPCSTR fileName, bool missing) {
    if (!fileName) return;
    ModuleLock lock = lockModules();
    // Builds the same key LoadLibraryA checks: "Dir\X.DLL" becomes "x.so".
    std::string key = lower(baseName(mapFileName(fileName)));
    if (missing)
        moduleState().missing.insert(key);
    else
        moduleState().missing.erase(key);
}

void SdSetModuleExportMissing(LPCSTR fileName, LPCSTR procName, bool missing) {
    if (!fileName || !procName) return;
    ModuleLock lock = lockModules();
    // Matches the key GetProcAddress builds from the module's path.
    std::string key = lower(baseName(mapFileName(fileName))) + "\n" + procName;
    if (missing)
        moduleState().missingExports.insert(key);
    else
        moduleState().missingExports.erase(key);
}

void SdSetProgramFolder(LPCSTR folder) {
    ModuleLock lock = lockModules();
    ModuleState& state = moduleState();
    // A null folder goes back to the executable's own folder.
    state.folderOverridden = folder != nullptr;
    state.folderOverride = folder ? folder : "";
}

std::string SdProgramFolder() {
    ModuleLock lock = lockModules();
    return programFolder();
}

std::string SdLastLoadError() {
    ModuleLock lock = lockModules();
    return moduleState().lastError;
}

// Loaded modules, their handles and the program entry are kept; only the settings and the last
// error are reset.
void SdResetModuleTesting() {
    ModuleLock lock = lockModules();
    ModuleState& state = moduleState();
    state.missing.clear();
    state.missingExports.clear();
    state.folderOverridden = false;
    state.folderOverride.clear();
    state.lastError.clear();
    state.currentResources = nullptr;
}
