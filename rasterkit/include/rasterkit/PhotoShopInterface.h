#pragma once
// Host for image filter plug-ins (rasterkit/FilterAbi.h): finds the filters of chosen
// folders, keeps them in one process-wide list and runs one on a 24-bit bitmap.
//
// The list holds one text per filter, "category;name;entry;module" (module a full path).
// Searching reads each module's file as data only; a plug-in's code runs only in Run.

#include <win32/module.h>
#include <win32/resource.h>

#include "rasterkit/export.h"

class AbortHandler;
class CDib;

class RASTERKIT_API PhotoShopInterface {
public:
    PhotoShopInterface();
    PhotoShopInterface(const PhotoShopInterface&) = delete;
    PhotoShopInterface& operator=(const PhotoShopInterface&) = delete;
    // Appends the current category, name, entry and module to the list.
    virtual void Register();
    virtual ~PhotoShopInterface();

    // Empties the list, then searches each folder of list, a ';'-separated sequence of
    // pairs "folder;flag" (flag "r", any case: with subfolders), and sorts the list
    // byte-wise (category, then name).
    void Collect(const char* list);
    void AddFiltersFrom(const char* folder, int recursive);
    // The number of filters registered from that file (0 for anything else).
    int SearchPluginsIn(const char* path);
    // Entry i into the current fields; beyond the list they are emptied.
    void Extract(unsigned i);
    // The first entry of exactly that category and name, or -1.
    static int Find(const char* category, const char* name);
    static int GetNoFilters();
    // 0 done; -1 the plug-in failed, was cancelled or asked for pixels outside the image;
    // -2 the module cannot be loaded; -3 its entry is missing. The picture changes only on
    // 0, and the floating-point environment is as it was before the call.
    int Run(int i, CDib& image, int showDialog, AbortHandler* handler);

    // Unloads the module and frees the work bitmaps; clears the fields.
    void Destroy();
    // Frees the work bitmaps only.
    void Purge();
    void Init();

    static BOOL EnumResNameProc(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param);
    void Process(HMODULE module, LPCSTR type, LPCSTR name);

    // The current filter, as Extract fills them and Register reads them.
    char category[80];
    char name[80];
    char module[256];
    char entryPoint[50];

private:
    struct RunState;
    friend struct RunState;

    int filtersFound = 0;
    HMODULE loaded = nullptr;
    char loadedPath[256];
    CDib* scaledIn = nullptr;
    CDib* scaledOut = nullptr;
    CDib* output = nullptr;
    CDib* image = nullptr;
};
