#pragma once
// The search of a list by letters typed: letters typed in a row (each within twice the
// double-click time of the one before) search by the whole prefix they make; after a pause a
// letter starts a new prefix. Shared by the list box and the combo box's list.

#include <string>

#include "ListItems.h"

namespace sdctl {

class TypeAhead {
public:
    // The item the letter leads to, or -1. The first letter of a prefix looks from the item
    // after the current one (so that the same letter again steps through its items), a longer
    // prefix from the current item on; a letter repeated quickly that no item continues steps
    // through the items of that letter as well.
    int Next(const ListItems& list, char letter);
    // Another key moved the selection: the next letter starts a new prefix.
    void Reset() { prefix_.clear(); }

private:
    std::string prefix_;
    DWORD last_ = 0; // GetTickCount of the last letter
};

} // namespace sdctl
