#pragma once
// An entry of a forwarding module's ordinal table: the stand-in's function under the ordinal.

#include <win32/module.h>

template <typename Function> inline SdOrdinalEntry OrdinalEntry(int ordinal, Function* function) {
    return {WORD(ordinal), reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function))};
}
