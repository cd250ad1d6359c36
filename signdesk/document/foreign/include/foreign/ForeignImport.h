#pragma once
// Import of a file into a design: by its extension a design, text paths, a metafile, Bezier
// records, a project bitmap or a raster picture, or through a converter plug-in. The file becomes
// one new object, the document's only selected one, in one undo step "Import".

#include <win32/base.h>

class CSignDoc;
class CSignObj;

struct ForeignImportSettings {
    // The layer new objects are put on.
    signed char layer = 1;
};

// The command posted to the main window when the user wants an imported metafile or artwork
// turned into shapes at once (the selection tool's conversion).
inline constexpr UINT ImportConvertCommand = 32869;

// 1 when one object was added; 0 after the reason was shown (or, where nothing was read,
// without one). Nothing is left in the document on failure.
int ImportForeignFile(CSignDoc& doc, LPCSTR path, const ForeignImportSettings& settings);

// The object one file makes, not added anywhere; null when it makes none (the reason shown).
CSignObj* ReadForeignObject(CSignDoc& doc, LPCSTR path, const ForeignImportSettings& settings);
