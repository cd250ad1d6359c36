#pragma once
// The program's wiring: the view its documents show in, the parts of the program that the
// view's and the documents' hooks bind, and the tools its commands start, all in one services
// value handed to the application before it starts. The program runs it once on its one
// application object; tests that look at the whole program run it on theirs.

class CSignApp;

void WireProgram(CSignApp& app);
