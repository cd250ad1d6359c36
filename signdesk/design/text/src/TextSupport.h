#pragma once
// Small pieces the text classes share.

#include <cmath>
#include <vector>

#include "mfc/CString.h"
#include "model/FiniteGeometry.h"
#include "pathkit/Path.h"
#include "pathkit/TMatrix.h"

class CMenu;
class CTextObj;

// A string of the resource library, or the fallback when the library has none.
CString LoadTextString(UINT id, const char* fallback);
// The text with the parts put in place of its "%s" and "%d" in order; nothing else of the
// text is read as a format, and nothing of the parts.
CString FillParts(const CString& format, const std::vector<CString>& parts);

// No sub-paths and empty boxes.
inline void EmptyOutline(Path& p) {
    p.ClosePath();
    p.subPaths.Reset();
    p.ctrlBox = floatBBox();
    p.accBox = floatBBox();
}

// A separator and the text context item (its text from the resource library's text menu).
void AppendTextContextItem(CMenu* pMenu);

// Appends every character's outline of the text to out, in text order (no union).
void AppendCharacterOutlines(CTextObj& text, Path& out);
