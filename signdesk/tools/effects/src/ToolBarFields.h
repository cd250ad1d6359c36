#pragma once
// The numeric fields and their labels on a tool's bar.

#include <functional>
#include <span>

class CFilterEdit;
class CStatic;
class CWnd;

// Enter (CN_COMMAND) gives the focus back to the view, which makes the field read as it loses
// it; read runs here instead when the field had no focus. Leaving the field (EN_KILLFOCUS)
// reads it; other notifications do nothing.
void OnFieldCommand(CFilterEdit& field, int nCode, CWnd* view, const std::function<void()>& read);

// The labels (with their pictures) and the fields that were made go.
void DestroyFields(std::span<CStatic> labels, std::span<CFilterEdit> fields);
