#pragma once
// Numbers in profile files always use '.' as the decimal point, whatever the
// process locale: conversions run under the classic numeric locale.

#include <cstddef>
#include <string>

double ParseProfileDouble(const char* text); // atof semantics
// strtod semantics: the value, and in *taken the number of characters read (0: no number).
double ParseProfileNumber(const char* text, std::size_t* taken);
// The whole text, blanks around it allowed, as a finite decimal number: false for an empty
// text, for text after the number ("1.5x", "abc"), for "inf" and "nan", for hexadecimal and
// for magnitudes past the double range; *value is then left alone.
bool ParseStrictProfileNumber(const char* text, double* value);
std::string FormatProfileDouble(double value, int digits = 6); // "%.<digits>g", "%g" by default
