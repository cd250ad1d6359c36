#pragma once
// Widths of a text's characters on a context, measured once each: a character is a byte, the
// two bytes of a double-byte code page's character, or a UTF-8 sequence where the text is read
// as UTF-8 (the context's SdSetTextCodePage). The drawing layer's text extent is the sum of
// its characters' advances, so a run's width is the sum of theirs.

#include <algorithm>
#include <string>
#include <unordered_map>

#include "win32/nls.h"
#include "win32/userdraw.h"

namespace sdgdi {

class CharWidths {
public:
    explicit CharWidths(HDC dc) : dc_(dc), codePage_(SdGetTextCodePage(dc)) {}

    // The end of the character that starts at i.
    std::size_t next(const std::string& text, std::size_t i) const {
        return std::min(text.size(), i + SdCharLength(codePage_, text.data(), text.size(), i));
    }
    // The width of the character that starts at i.
    int of(const std::string& text, std::size_t i) {
        std::string key = text.substr(i, next(text, i) - i);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        SIZE size{};
        GetTextExtentPoint32A(dc_, key.data(), int(key.size()), &size);
        cache_.emplace(std::move(key), int(size.cx));
        return int(size.cx);
    }

private:
    HDC dc_;
    UINT codePage_;
    std::unordered_map<std::string, int> cache_;
};

} // namespace sdgdi
