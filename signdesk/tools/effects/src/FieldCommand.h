#pragma once
// A tool's numeric field told of a command.

#include <functional>

class CFilterEdit;
class CWnd;

// Enter (CN_COMMAND) gives the focus back to the view, which makes the field read as it loses
// it; read runs here instead when the field had no focus. Leaving the field (EN_KILLFOCUS)
// reads it; other notifications do nothing.
void OnFieldCommand(CFilterEdit& field, int nCode, CWnd* view, const std::function<void()>& read);
