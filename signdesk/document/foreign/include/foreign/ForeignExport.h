#pragma once
// Export of a design, or of its selection when something is selected, to a file whose format
// its extension names: text paths (.wpf), Bezier records (.bez), Illustrator PostScript (.ai,
// .eps). The file is replaced in one step: a failed write leaves the old file whole.

#include <win32/base.h>

class CSignDoc;

// 1 when the file was written; 0 when the design is empty, the format is not written (the
// message says so) or writing failed.
int ExportForeignFile(CSignDoc& doc, LPCSTR path);
