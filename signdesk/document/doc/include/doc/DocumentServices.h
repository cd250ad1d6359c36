#pragma once
// What a document takes from parts of the program built above it: the readers and writers of
// foreign files and the object a scanned picture becomes. The template that makes a document
// hands it the program's; an empty hook leaves its command without effect.

#include <functional>

#include <win32/base.h>

class CSignDoc;
class CSignObj;

struct DocumentServices {
    // A foreign file read into the document, or the design (or its selection) written to one:
    // 1, or 0 when nothing was done.
    using FileHook = std::function<int(CSignDoc& doc, LPCSTR path)>;
    FileHook importer;
    FileHook exporter;
    // A scanned picture (a packed bitmap, taken over) made an object of the design.
    std::function<CSignObj*(HGLOBAL dib)> scannedObject;
};
