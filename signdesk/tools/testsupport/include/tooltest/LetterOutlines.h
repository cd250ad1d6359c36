#pragma once
// A design of many letter outlines for the tools' benches.

class CSignDoc;

// The design emptied, then n letter outlines (DejaVu Sans Book, 5 mm) in lines of 40 from the
// top left, each a path object of its own and selected, recorded as one step "Lettering".
void AddLetterOutlines(CSignDoc& doc, int n);
