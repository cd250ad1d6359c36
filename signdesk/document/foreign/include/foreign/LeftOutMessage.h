#pragma once
// What a converter passed over, told in words: "3 blocks and 2 hatches". The converters give
// "NAME count" lines (DXF entity names, HP-GL instructions); names of the same kind are added
// up, and a name without a word of its own is named as it stands.

#include <string>

#include <mfc/CString.h>

// The list ("3 blocks and 2 hatches"); items receives how many things it names. Empty for
// empty or unreadable text.
CString LeftOutList(const std::string& leftOut, long* items = nullptr);

// The whole sentence for the user ("3 blocks and 2 hatches were not imported."); empty when
// nothing was passed over.
CString LeftOutMessage(const std::string& leftOut);
