#pragma once
// The entries of a converter plug-in, found by name: the plug-ins define them with these types
// and every caller calls them through these types, never through a look-alike.
//
//   Convert(source, target, progress)  every plug-in: 0 when the target was written.
//   LeftOut(buffer, size)              optional: what the process's last Convert passed over,
//                                      as LeftOutText.h gives it, copied into buffer (cut to
//                                      fit, terminated when size > 0); returns the whole text's
//                                      length. A caller that finds no LeftOut takes it that
//                                      nothing was passed over.

class AbortHandler;

using ConvertEntry = int(const char* source, const char* target, AbortHandler* progress);
using LeftOutEntry = int(char* buffer, int size);

// How a plug-in exports an entry; it exports nothing else.
#define CONVERTER_ENTRY extern "C" __attribute__((visibility("default")))
