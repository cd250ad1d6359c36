// Resources of resource modules: strings and generic entries.

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "CodePageText.h"
#include "ModuleTable.h"
#include "win32/kernel.h"
#include "win32/nls.h"
#include "win32/resource.h"

using namespace sdmodule;

namespace {

// RT_STRING's number, the only type LoadStringA searches.
constexpr std::uint32_t stringType = 6;
// Masks off the index half of an HRSRC; decoding relies on module handles having their low 16 bits
// clear.
constexpr UINT_PTR resourceIndexMask = 0xFFFF;

// A resource type or name: a number (MAKEINTRESOURCE or "#123") or a name.
struct ResourceKey {
    bool numeric = false;
    std::uint32_t number = 0;
    const char* name = nullptr;
};

// A "#" name counts as numeric only with 1 to 5 digits and a value up to 0xFFFF: "#42" gives 42,
// while "#70000", "#123456", "#" and "#1a" stay names.
ResourceKey keyOf(LPCSTR value) {
    ResourceKey key;
    if (IS_INTRESOURCE(value)) {
        key.numeric = true;
        // For an integer resource the pointer's value is itself the number.
        key.number = std::uint32_t(reinterpret_cast<UINT_PTR>(value));
        return key;
    }
    if (value[0] == '#' && value[1] &&
        std::strspn(value + 1, "0123456789") == std::strlen(value + 1) &&
        std::strlen(value + 1) <= 5) {
        unsigned long n = std::strtoul(value + 1, nullptr, 10);
        if (n <= 0xFFFF) {
            key.numeric = true;
            key.number = std::uint32_t(n);
            return key;
        }
    }
    key.name = value;
    return key;
}

bool matches(const SdResourceEntry& entry, const ResourceKey& id) {
    // Numeric keys match only unnamed entries and named keys only named ones; names compare
    // without regard to case.
    if (id.numeric) return !entry.name && entry.id == id.number;
    return entry.name && strcasecmp(entry.name, id.name) == 0;
}

bool ofType(const SdResourceEntry& entry, const ResourceKey& type) {
    if (type.numeric) return !entry.typeName && entry.type == type.number;
    return entry.typeName && strcasecmp(entry.typeName, type.name) == 0;
}

const SdResourceEntry* findEntry(const SdResourceDirectory* table, const ResourceKey& type,
                                 const ResourceKey& id, std::uint32_t* index) {
    // Linear scan in which the first match wins, so a later duplicate entry is never found.
    for (std::uint32_t i = 0; i < table->count; ++i) {
        if (ofType(table->entries[i], type) && matches(table->entries[i], id)) {
            if (index) *index = i;
            return &table->entries[i];
        }
    }
    return nullptr;
}

// An HRSRC is the module handle with the entry's index + 1 in the low 16 bits.
const SdResourceEntry* entryOf(HRSRC resource) {
    UINT_PTR value = reinterpret_cast<UINT_PTR>(resource);
    UINT_PTR index = value & resourceIndexMask;
    HMODULE module = reinterpret_cast<HMODULE>(value & ~resourceIndexMask);
    // Index 0 is never handed out, so a zero low half or a null module is rejected; an index
    // beyond the table's count is rejected too.
    if (!module || index == 0) return nullptr;
    const SdResourceDirectory* table = resourceDirectory(module);
    if (!table || index > table->count) return nullptr;
    return &table->entries[index - 1];
}

} // namespace

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The buffer is emptied first so every failure after this point leaves an empty string.
    buffer[0] = '\0';
    ModuleLock lock = lockModules();
    const SdResourceDirectory* table = resourceDirectory(instance);
    if (!table) return 0;
    // Ids above 0xFFFF cannot be stored as numbers and are reported as not found.
    const SdResourceEntry* entry =
        id <= 0xFFFF ? findEntry(table, ResourceKey{true, stringType, nullptr},
                                 ResourceKey{true, id, nullptr}, nullptr)
                     : nullptr;
    if (!entry || !entry->data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Resource texts are stored in 1252; another ANSI code page gets them in its own bytes.
    std::string text(static_cast<const char*>(entry->data), entry->size);
    text = sdnls::convertText(1252, CP_ACP, text);
    // Cut at a character boundary: a double-byte character is not split.
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        // A lead byte in the last position takes one byte. Example with size 4 and text "ab"
        // followed by a two-byte character: "a" gives count 1, "b" count 2, then 2 + 2 > 3 stops,
        // and "ab" is copied.
        const size_t n = IsDBCSLeadByte(BYTE(text[i])) && i + 1 < text.size() ? 2 : 1;
        // size - 1 keeps room for the terminating zero.
        if (count + n > size_t(size) - 1) break;
        i += n;
        count = i;
    }
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return int(count);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ModuleLock lock = lockModules();
    HMODULE owner = resourceModule(module);
    const SdResourceDirectory* table = resourceDirectory(owner);
    if (!table) return nullptr;
    ResourceKey typeKey = keyOf(type);
    std::uint32_t index = 0;
    // On a miss a second scan tells an unknown type apart from a known type that lacks this name.
    if (!findEntry(table, typeKey, keyOf(name), &index)) {
        bool typeKnown = false;
        for (std::uint32_t i = 0; i < table->count; ++i)
            typeKnown = typeKnown || ofType(table->entries[i], typeKey);
        SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    // Stores index + 1 so a valid HRSRC never has a zero low half.
    return reinterpret_cast<HRSRC>(reinterpret_cast<UINT_PTR>(owner) | (index + 1));
}

BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
    if (!type || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ModuleLock lock = lockModules();
    HMODULE owner = resourceModule(module);
    const SdResourceDirectory* table = resourceDirectory(owner);
    if (!table) return FALSE;
    ResourceKey typeKey = keyOf(type);
    bool found = false;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const SdResourceEntry& entry = table->entries[i];
        if (!ofType(entry, typeKey)) continue;
        found = true;
        // Numbered entries reach the callback as MAKEINTRESOURCEA values and named ones as their
        // own strings.
        LPSTR name = entry.name ? const_cast<LPSTR>(entry.name) : MAKEINTRESOURCEA(WORD(entry.id));
        // A callback returning FALSE stops the walk with ERROR_RESOURCE_ENUM_USER_STOP.
        if (!proc(owner, type, name, param)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
        // The callback may have freed the module.
        if (resourceDirectory(owner) != table) return TRUE;
    }
    // A type with no entries fails even though the callback was never called.
    if (!found) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// The module argument is ignored because the HRSRC carries its own module.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    static const char empty = 0;
    ModuleLock lock = lockModules();
    const SdResourceEntry* entry = entryOf(resource);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An entry without data yields the address of a static zero byte, so success always returns
    // non-null; SizeofResource then reports the real length.
    return const_cast<void*>(entry->data ? entry->data : &empty);
}

LPVOID LockResource(HGLOBAL resourceData) {
    // The loaded pointer already is the data, so locking returns it unchanged.
    return resourceData;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    ModuleLock lock = lockModules();
    const SdResourceEntry* entry = entryOf(resource);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->size;
}

BOOL FreeResource(HGLOBAL) {
    // Loading allocates nothing, so nothing is released here.
    return FALSE;
}

void SdSetResourceModule(HINSTANCE module) {
    ModuleLock lock = lockModules();
    // Set under the module lock so lookups running at the same time see either the old module or
    // the new one.
    setCurrentResourceModule(module);
}

HINSTANCE SdGetResourceModule() {
    ModuleLock lock = lockModules();
    return resourceModule(nullptr);
}
