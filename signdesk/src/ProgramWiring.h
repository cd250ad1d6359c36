#pragma once
// The program's wiring: the view its documents show in, the parts of the program that the
// view's hooks bind, and the tools its commands start. The program runs it once before its
// application object starts; tests that look at the whole program run it too.

void WireProgram();
