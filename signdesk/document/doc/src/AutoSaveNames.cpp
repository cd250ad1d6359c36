#include "doc/AutoSaveNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include <win32/nls.h>

namespace AutoSaveNames {

namespace {

constexpr const char* UntitledBase = "AutoSave";
constexpr const char* UntitledExt = ".wtp";
constexpr std::string_view Marker = ".autosave";

// Current: as copies are named now. Whole: the same, uncut. Earlier: as earlier versions
// named them, uncut, and "." after the marker for a design ending in a dot.
enum class Form { Current, Whole, Earlier };

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The number a second and later copy of a design carries: "-2", "-3", ...
std::string NumberPart(int n) {
    return n < 2 ? std::string() : "-" + std::to_string(n);
}

// The design's file name as its copies' names hold it. The index keys copies by name, so a
// character no key gives back becomes '_': a control character, '=' or ']' anywhere, a blank
// at either end (keys lose them), '[' or ';' in front.
std::string SafeName(std::string name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool front = i == 0, end = i + 1 == name.size();
        if (c < 0x20 || c == 0x7F || c == '=' || c == ']' || ((front || end) && c == ' ') ||
            (front && (c == '[' || c == ';')))
            name[i] = '_';
    }
    return name;
}

// Below: whether the name is that of a copy's lock or save temporary file.
bool IsBesideACopy(std::string_view name);

// The name of a design's copy from its safe name: the part before the last dot, the marker
// and number, then the rest (see the header).
std::string Compose(const std::string& safeName, int n, Form form) {
    if (safeName.empty()) return UntitledBase + NumberPart(n) + UntitledExt;
    const std::size_t dot = safeName.rfind('.');
    const std::string stem = dot == std::string::npos ? safeName : safeName.substr(0, dot);
    std::string after = std::string(Marker) + NumberPart(n);
    if (dot == std::string::npos)
        after += ".";
    else if (dot + 1 == safeName.size())
        after += form == Form::Earlier ? "." : "..";
    else
        after += safeName.substr(dot);
    std::string name;
    if (form != Form::Current || stem.size() + after.size() <= MaxCopyName)
        name = stem + after;
    else if (after.size() <= MaxCopyName)
        name = SdCutUtf8(stem, MaxCopyName - after.size()) + after;
    // A name that is another copy's lock or temporary file ("x.autosave" + ".autosave" beside
    // "x" + ".autosave.lock") takes '_' for the last dot before its marker, so that it is
    // none; earlier versions' names are read as they were made.
    if (form != Form::Earlier && IsBesideACopy(name)) {
        const std::size_t stemEnd = name.size() - after.size();
        const std::size_t dot = stemEnd > 0 ? name.rfind('.', stemEnd - 1) : std::string::npos;
        if (dot != std::string::npos) name[dot] = '_';
    }
    return name;
}

// Whether the name is that of a file beside a copy: its lock, or the temporary file a save
// writes it through ("<copy>." and six letters or digits).
bool IsBesideACopy(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view suffix = name.substr(dot);
    const bool temporary =
        suffix.size() == SaveTemporarySuffix &&
        std::all_of(suffix.begin() + 1, suffix.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
    return (suffix == AutoSaveLock::Suffix || temporary) &&
           ParseCopyName(std::string(name.substr(0, dot))).has_value();
}

} // namespace

std::string CopyName(const std::string& designName, int n) {
    return Compose(SafeName(designName), n, Form::Current);
}

std::string WholeCopyName(const std::string& designName, int n) {
    return Compose(SafeName(designName), n, Form::Whole);
}

std::optional<ParsedName> ParseCopyName(const std::string& name) {
    if (IsBesideACopy(name)) return std::nullopt;
    const std::string_view view = name;
    const std::size_t base = std::strlen(UntitledBase);
    if (view.size() > base && EqualNoCase(view.substr(0, base), UntitledBase)) {
        // Any number, in any case: as earlier versions read them.
        std::size_t end = base;
        int number = 1;
        if (end < view.size() && view[end] == '-') {
            std::size_t digits = end + 1;
            while (digits < view.size() && IsDigit(view[digits]))
                ++digits;
            if (digits > end + 1) {
                number = digits - end - 1 <= 3
                             ? std::stoi(std::string(view.substr(end + 1, digits - end - 1)))
                             : 0;
                end = digits;
            }
        }
        if (EqualNoCase(view.substr(end), UntitledExt)) {
            ParsedName parsed;
            parsed.number = number;
            return parsed;
        }
    }
    // Read from the end: what follows the number, the number, the marker.
    std::string_view body = view;
    std::string_view tail;
    if (body.size() >= 2 && body.substr(body.size() - 2) == "..") {
        tail = "..";
    } else if (!body.empty() && body.back() == '.') {
        tail = ".";
    } else {
        const std::size_t dot = body.rfind('.');
        if (dot == std::string_view::npos) return std::nullopt;
        tail = body.substr(dot);
    }
    body.remove_suffix(tail.size());
    std::size_t digits = body.size();
    while (digits > 0 && IsDigit(body[digits - 1]))
        --digits;
    int number = 1;
    if (digits < body.size()) {
        // At most MaxNumber; a name with another form of it is none CopyName makes.
        if (digits == 0 || body[digits - 1] != '-' || body.size() - digits > 3) return std::nullopt;
        number = std::stoi(std::string(body.substr(digits)));
        body = body.substr(0, digits - 1);
    }
    if (body.size() < Marker.size() || body.substr(body.size() - Marker.size()) != Marker)
        return std::nullopt;
    const std::string stem(body.substr(0, body.size() - Marker.size()));
    // "." after the marker: a design without a dot; after a part with a dot, one ending in a
    // dot named by an earlier version.
    std::string designName = stem;
    if (tail == ".." || (tail == "." && stem.find('.') != std::string::npos))
        designName += ".";
    else if (tail != ".")
        designName += tail;
    if (Compose(designName, number, Form::Current) != name &&
        Compose(designName, number, Form::Earlier) != name)
        return std::nullopt;
    ParsedName parsed;
    parsed.designName = std::move(designName);
    parsed.number = number;
    return parsed;
}

bool IsCopyNameOf(const std::string& name, const std::string& designName) {
    const std::optional<ParsedName> parsed = ParseCopyName(name);
    if (!parsed) return false;
    if (parsed->designName.empty() || designName.empty())
        return parsed->designName.empty() && designName.empty();
    const std::string safe = SafeName(designName);
    return Compose(safe, parsed->number, Form::Current) == name ||
           Compose(safe, parsed->number, Form::Earlier) == name;
}

} // namespace AutoSaveNames
