#pragma once
// Growable arrays of the settings code and the shell: instances of the path library's array
// family.

#include <pathkit/ConstStrDynArr.h>
#include <pathkit/DynArr.h>

// 32-bit floats with insertion and deletion at an index.
using floatDynArr = EDynArr<float>;
