/*
 * Every ColorDragSource is listed while it lives, so FromParam can find the live source whose
 * Param() equals an LPARAM, or return null.
 */
#include "support/ColorDragSource.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<ColorDragSource*>& Living() {
    static std::vector<ColorDragSource*> sources;
    return sources;
}

} // namespace

ColorDragSource::ColorDragSource() {
    Living().push_back(this);
}

ColorDragSource::~ColorDragSource() {
    std::erase(Living(), this);
}

ColorDragSource* ColorDragSource::FromParam(LPARAM lParam) {
    for (ColorDragSource* source : Living())
        if (source->Param() == lParam) return source;
    return nullptr;
}
