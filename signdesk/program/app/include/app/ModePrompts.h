#pragma once
// What a tool says in the status bar when it starts: how its work begins. One table for every
// tool of the program, by the tool's class name.

#include <mfc/CObject.h>

struct ModePrompt {
    UINT stringId = 0;
    // Said even when the tool's start showed a text of its own (a selection's count is less
    // use than how the tool begins); else only when it showed none.
    bool first = true;
};

// The prompt of the mode's own class (not of its bases: a derived tool begins otherwise);
// stringId 0 for a mode without one.
ModePrompt ModePromptFor(const CObject* mode);
