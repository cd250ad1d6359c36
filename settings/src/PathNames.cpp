/*
 * Splits paths at the last '/' or '\\' and reports control characters in names. A null path counts
 * as empty, so every function returns an empty CString or 0 rather than failing.
 */
#include "settings/PathNames.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string_view View(const char* path) {
    return path ? std::string_view(path) : std::string_view();
}

CString Text(std::string_view part) {
    return CString(std::string(part).c_str());
}

bool IsControl(char c) {
    // The cast keeps bytes of 0x80 and above, which are negative as a signed char, from counting
    // as controls.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

} // namespace

CString GetPathDirectory(const char* path) {
    std::string_view p = View(path);
    // A trailing separator gives the text before it: "folder\\" yields "folder" and an empty file
    // name.
    std::size_t slash = p.find_last_of("/\\");
    return slash == std::string_view::npos ? CString() : Text(p.substr(0, slash));
}

CString GetPathFileName(const char* path) {
    std::string_view p = View(path);
    std::size_t slash = p.find_last_of("/\\");
    return slash == std::string_view::npos ? Text(p) : Text(p.substr(slash + 1));
}

CString GetPathExtension(const char* path) {
    std::string_view p = View(path);
    // The last dot is searched across the whole path, not only the file name, so "/home/u/a.b/c"
    // yields "b/c".
    std::size_t dot = p.find_last_of('.');
    return dot == std::string_view::npos ? CString() : Text(p.substr(dot + 1));
}

// The returned place is 1-based, and 0 means none was found.
std::size_t ControlCharacterPlace(const char* name) {
    std::string_view n = View(name);
    for (std::size_t i = 0; i < n.size(); ++i)
        if (IsControl(n[i])) return i + 1;
    return 0;
}

CString ControlCharacterMessage(const char* what, const char* name) {
    const std::size_t place = ControlCharacterPlace(name);
    if (place == 0) return CString();
    std::string shown(View(name));
    // The first control's code is read before every control in the copy is replaced by '?'. For
    // "a\x1Bb\x01" the message shows "a?b?" and reports 0x1B at place 2.
    const unsigned code = static_cast<unsigned char>(shown[place - 1]);
    for (char& c : shown)
        if (IsControl(c)) c = '?';
    char tail[160];
    std::snprintf(tail, sizeof tail,
                  "\" has an invisible character (code 0x%02X) at place %zu. Use a name "
                  "without it.",
                  code, place);
    return Text(std::string(what ? what : "The name") + " \"" + shown + tail);
}
