/*
 * Builds an absolute, normalized path as text alone, without checking that anything exists. A
 * relative path gets the working directory in front. Then the text is split at both '/' and '\\',
 * empty and '.' parts are dropped, each '..' removes the part before it, and the parts are joined
 * again with '/'.
 */
#include "mfc/FullPathName.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

CString SdFullPathName(LPCSTR path) {
    // Null or empty input gives an empty CString, not the current directory.
    if (path == nullptr || *path == '\0') return CString();
    std::string whole;
    if (*path != '/' && *path != '\\') {
        // With a null buffer and size 0, getcwd allocates the result, so it is freed here. If it
        // fails, the path stays relative and is normalized as such.
        if (char* current = ::getcwd(nullptr, 0)) {
            whole = current;
            whole += '/';
            std::free(current);
        }
    }
    whole += path;
    // This is decided after the prefix is added, so it is false only when getcwd failed for a
    // relative path.
    const bool absolute = whole[0] == '/' || whole[0] == '\\';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < whole.size()) {
        size_t end = at;
        while (end < whole.size() && whole[end] != '/' && whole[end] != '\\')
            ++end;
        const std::string part = whole.substr(at, end - at);
        if (part == "..") {
            // Above the root is the root; a relative path keeps the ".." it cannot resolve.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // Stepping to end + 1 also moves past the last character when end reached the size, which
        // ends the loop; e.g. "/a/./b/../c" leaves the parts a and c and gives "/a/c".
        at = end + 1;
    }
    std::string full;
    for (const std::string& part : parts) {
        if (absolute || !full.empty()) full += '/';
        full += part;
    }
    // When every part cancels out, e.g. "/a/..", no parts are left and "/" comes back.
    if (full.empty()) return absolute ? "/" : ".";
    return CString(full.c_str(), int(full.size()));
}
