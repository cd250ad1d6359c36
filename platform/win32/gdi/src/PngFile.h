#pragma once
// The PNG writer of the drawing layer's surfaces.

#include <string>

#include "Surface.h"

namespace sdgdi {
// The surface as 8-bit RGB; false when the file cannot be written.
bool writePng(const std::string& file, const Surface& s);
} // namespace sdgdi
