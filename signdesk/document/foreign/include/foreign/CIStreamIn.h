#pragma once
// The input stream every foreign-format reader of the program reads a file through: the path
// library's stream over a file opened in binary mode by name, closed with the object.

#include <pathkit/FileStreams.h>

using CIStreamIn = FileInStream;
