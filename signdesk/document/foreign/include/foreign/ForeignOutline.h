#pragma once
// What the outline print prints in place of foreign objects: their content as path objects.
// Each answers FALSE for an object not of its kind; none changes the object.

#include <memory>
#include <vector>

#include <win32/base.h>

class CSignObj;

using OutlineParts = std::vector<std::unique_ptr<CSignObj>>;

// An OLE object: with more than one sub-path in its contour, each sub-path unfilled with
// its outline width and a white outline; nothing with one.
BOOL OleOutline(CSignObj* obj, OutlineParts& out);
// A metafile object: its figures in its box, cut to its contour.
BOOL MetafileOutline(CSignObj* obj, OutlineParts& out);
// Illustrator artwork: its painted shapes.
BOOL IllustratorOutline(CSignObj* obj, OutlineParts& out);
// A bitmap object: its contour.
BOOL BitmapOutline(CSignObj* obj, OutlineParts& out);
