/*
 * Runs outside format converters kept in plug-in libraries whose names come from the source file's
 * extension. ConverterLibraryName builds the library name from the extension and a suffix.
 * RunConverter loads that library, calls its "Convert" entry with the source and target paths,
 * optionally collects the "LeftOut" text, and frees the library again. RunWpfConverter and
 * RunBezConverter differ only in the suffix they pass. The result is -1 when there is no usable
 * name, library or Convert entry, and otherwise whatever Convert returns.
 */
#include "foreign/ConverterBinding.h"

#include <algorithm>
#include <cstring>

#include <converters/ConverterEntries.h>
#include <win32/module.h>

namespace {

constexpr size_t MaxExtension = 16;

// The entry of the type its plug-in defines it with; null when the module has none.
template <class Entry> Entry* EntryOf(HMODULE module, const char* name) {
    // GetProcAddress returns a generic function pointer, so the cast goes through a plain
    // function-pointer type before reaching the entry's own type.
    return reinterpret_cast<Entry*>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

int RunConverter(const char* source, const char* target, const char* suffix, std::string* leftOut,
                 bool* found) {
    if (leftOut) leftOut->clear();
    if (found) *found = false;
    const std::string name = ConverterLibraryName(source, suffix);
    if (name.empty()) return -1;
    HMODULE module = ::LoadLibraryA(name.c_str());
    if (module == nullptr) return -1;
    ConvertEntry* convert = EntryOf<ConvertEntry>(module, "Convert");
    // found tells a library that lacks a Convert entry apart from a Convert call that failed.
    if (found) *found = convert != nullptr;
    const int result = convert != nullptr ? convert(source, target, nullptr) : -1;
    LeftOutEntry* missed = EntryOf<LeftOutEntry>(module, "LeftOut");
    if (convert && missed && leftOut) {
        // The first call passes no buffer to learn the length. A length of zero or less, or of 1
        // << 20 and more, leaves leftOut empty.
        const int length = missed(nullptr, 0);
        if (length > 0 && length < (1 << 20)) {
            // Every byte the entry gives, a NUL among them too: the reader decides what it means.
            std::string text(std::size_t(length) + 1, '\0');
            const int given = missed(text.data(), length + 1);
            // The count given is clamped to the length asked for: 500 given against 300 keeps 300
            // bytes, and a negative count keeps none.
            text.resize(std::size_t(std::clamp(given, 0, length)));
            *leftOut = text;
        }
    }
    ::FreeLibrary(module);
    return result;
}
} // namespace

std::string ConverterLibraryName(const char* source, const char* suffix) {
    if (source == nullptr) return {};
    // Only '/' counts as a separator, so a name after a backslash keeps its folder part until the
    // last dot.
    const char* name = std::strrchr(source, '/');
    name = name != nullptr ? name + 1 : source;
    const char* dot = std::strrchr(name, '.');
    // There is no name when there is no dot or the dot ends the name ("plan.").
    if (dot == nullptr || dot[1] == '\0') return {};
    std::string ext(dot + 1);
    if (ext.size() > MaxExtension) return {};
    // Only letters and digits are allowed, upper-cased. "plan.dxf" with "2WPF.dll" gives
    // "DXF2WPF.dll", while "a.d-f" gives nothing.
    for (char& c : ext) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9')) return {};
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return ext + suffix;
}

int RunWpfConverter(const char* source, const char* target, std::string* leftOut, bool* found) {
    return RunConverter(source, target, "2WPF.dll", leftOut, found);
}

int RunBezConverter(const char* source, const char* target, std::string* leftOut, bool* found) {
    return RunConverter(source, target, "2BEZ.dll", leftOut, found);
}
