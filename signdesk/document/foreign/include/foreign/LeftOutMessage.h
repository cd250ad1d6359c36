#pragma once
// What a converter passed over, told in words: "3 blocks and 2 hatches". The converters give
// the text of converters/LeftOutText.h (DXF entity names or HP-GL instructions); names of the
// same kind are added up, a name without a word of its own is named as it stands ("2 WIPEOUT
// entities"), and the converter's other names are told together ("1 other entity").

#include <string>

#include <mfc/CString.h>

// The list ("3 blocks and 2 hatches"); items receives how many things it names (the sum of the
// counts). Empty for empty text; lines that are not "NAME count" are passed over.
CString LeftOutList(const std::string& leftOut, long* items = nullptr);

// The whole sentence for the user ("3 blocks and 2 hatches were not imported."); empty when
// nothing was passed over.
CString LeftOutMessage(const std::string& leftOut);
