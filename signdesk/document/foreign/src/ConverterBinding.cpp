#include "foreign/ConverterBinding.h"

#include <cstring>

#include <win32/module.h>

namespace {
using ConvertEntry = int (*)(const char* source, const char* target, void* progress);

constexpr size_t MaxExtension = 16;

int RunConverter(const char* source, const char* target, const char* suffix) {
    const std::string name = ConverterLibraryName(source, suffix);
    if (name.empty()) return -1;
    HMODULE module = ::LoadLibraryA(name.c_str());
    if (module == nullptr) return -1;
    // Through the generic function type, as a looked-up entry is cast to its own.
    auto convert = reinterpret_cast<ConvertEntry>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, "Convert")));
    const int result = convert != nullptr ? convert(source, target, nullptr) : -1;
    ::FreeLibrary(module);
    return result;
}
} // namespace

std::string ConverterLibraryName(const char* source, const char* suffix) {
    if (source == nullptr) return {};
    const char* name = std::strrchr(source, '/');
    name = name != nullptr ? name + 1 : source;
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr || dot[1] == '\0') return {};
    std::string ext(dot + 1);
    if (ext.size() > MaxExtension) return {};
    for (char& c : ext) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9')) return {};
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return ext + suffix;
}

int RunWpfConverter(const char* source, const char* target) {
    return RunConverter(source, target, "2WPF.dll");
}

int RunBezConverter(const char* source, const char* target) {
    return RunConverter(source, target, "2BEZ.dll");
}
