#pragma once
// The sign view's side of the output front end: the cut commands and the hooks that bind the
// output sheet and the cut commands to the view.

class CSignView;
struct SignViewHooks;

// The cut commands: the whole design (layer by layer, document order within a layer) or the
// selection (document order), handed to Plot as a DesignPlottable of its own.
void CutDesign(CSignView& view, bool selectionOnly);

// Binds the view's output hooks: the output sheet (32940, 33140) over the view's print
// source, and the two cut commands.
void BindOutputHooks(SignViewHooks& hooks);
