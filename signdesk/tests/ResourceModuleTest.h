#pragma once
// The program's resource module opened twice for a test: as a file, for its table of entries,
// and as a module, for the strings and menus the program loads from it.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <vector>

#include <win32/ResourceTable.h>
#include <win32/module.h>

class ResourceModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = ::dlopen(SIGNDESK_RES, RTLD_NOW);
        ASSERT_NE(module, nullptr);
        table = static_cast<const SdResourceDirectory*>(::dlsym(module, SD_RESOURCE_TABLE_SYMBOL));
        ASSERT_NE(table, nullptr);
        resources = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override {
        if (resources != nullptr) ::FreeLibrary(resources);
        if (module != nullptr) ::dlclose(module);
    }

    // The entries of a type that have a number, not a name.
    std::vector<const SdResourceEntry*> EntriesOf(std::uint32_t type) const {
        std::vector<const SdResourceEntry*> out;
        for (std::uint32_t i = 0; i < table->count; ++i)
            if (table->entries[i].type == type && table->entries[i].name == nullptr)
                out.push_back(&table->entries[i]);
        return out;
    }

    void* module = nullptr;
    const SdResourceDirectory* table = nullptr;
    HINSTANCE resources = nullptr;
};
