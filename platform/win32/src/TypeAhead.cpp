/*
 * Grows a timed prefix from typed letters and asks the list's own search for the item it leads to.
 */
#include "TypeAhead.h"

#include <algorithm>

#include "win32/kernel.h"

namespace sdctl {

int TypeAhead::Next(const ListItems& list, char letter) {
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when GetTickCount wraps around.
    if (!prefix_.empty() && DWORD(now - last_) > 2 * GetDoubleClickTime()) prefix_.clear();
    last_ = now;
    prefix_ += letter;
    const auto find = [&](int start, const std::string& text) {
        return list.find(start, reinterpret_cast<LPARAM>(text.c_str()), false);
    };
    if (prefix_.size() == 1) return find(list.current, prefix_);
    // Starting one before the current item lets the search settle on the current item itself; with
    // none current (-1) it starts from -1.
    const int at = find(std::max(list.current, 0) - 1, prefix_);
    if (at >= 0) return at;
    const bool oneLetter =
        std::all_of(prefix_.begin(), prefix_.end(), [&](char c) { return c == prefix_.front(); });
    return oneLetter ? find(list.current, std::string(1, letter)) : -1;
}

} // namespace sdctl
