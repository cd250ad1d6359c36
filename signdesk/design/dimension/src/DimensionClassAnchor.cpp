// Linked into every target that links the dimension library: it names the serialisable
// dimension line, so that the linker keeps its registration and archives find it by name.

#include "dimension/CDimensionalLine.h"

namespace {
[[maybe_unused]] __attribute__((used))
const CRuntimeClass* const DimensionClasses[] = {RUNTIME_CLASS(CDimensionalLine)};
} // namespace
