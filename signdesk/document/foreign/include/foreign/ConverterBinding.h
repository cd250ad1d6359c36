#pragma once
// Binding of the converter plug-ins: a library named by the source file's extension, upper-
// cased, followed by "2WPF.dll" (text path output) or "2BEZ.dll" (Bezier records), exporting
// Convert(source, target, progress) and optionally LeftOut (converters/ConverterEntries.h).

#include <string>

// The library's name for the file's extension and suffix; empty when the file name has no
// extension or one that names no converter (other than ASCII letters and digits, or longer
// than 16 bytes). Only the name after the last '/' is looked at.
std::string ConverterLibraryName(const char* source, const char* suffix);

// Convert's result (0: target written), or -1 when there is no converter for the source.
// leftOut, when given, receives what the converter passed over, the text of its LeftOut entry
// as given (converters/LeftOutText.h; empty when it has none). found, when given, tells whether
// a converter was loaded and its Convert called: a converter that fails may return -1 as well.
int RunWpfConverter(const char* source, const char* target, std::string* leftOut = nullptr,
                    bool* found = nullptr);
int RunBezConverter(const char* source, const char* target, std::string* leftOut = nullptr,
                    bool* found = nullptr);
