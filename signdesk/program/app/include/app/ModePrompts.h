#pragma once
// What a tool says in the status bar when it starts: how its work begins; and what its own
// bar's buttons say where their commands mean something else in that tool. One table each for
// every tool of the program, by the tool's class name.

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

// The string (prompt, line break, tip) of a command on the bar of the mode's own class, where
// the command does there what its own string does not tell (32821 leaves the measuring tool
// for the selection tool, where it takes the freehand tool to node editing); 0 elsewhere.
UINT ModeCommandStringFor(const CObject* mode, UINT command);
