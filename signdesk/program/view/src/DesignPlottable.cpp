/*
 * Collects the design's filled path objects as coloured copies for the plot library, in the order
 * a cut takes them. For the whole design the order is layer by layer from -127 to 127, in
 * tree-walk order within each layer; for a selection it is walk order alone. paths_ owns the
 * copies, and pointers_ holds their raw pointers in the same order so getPlottingPaths can hand
 * out one array. Both live as long as this object.
 */
#include "view/DesignPlottable.h"

#include <doc/CSignDoc.h>
#include <model/CObjTreeIterator.h>
#include <model/CPathObj.h>
#include <output/ViewOutput.h>
#include <pathkit/ColorPath.h>

namespace {

// Anything that is not a path, paths whose Filled() is 0, and, when only the selection is cut,
// unselected paths are all left out.
CPathObj* CuttablePath(CSignObj* obj, bool selectionOnly) {
    auto* path = dynamic_cast<CPathObj*>(obj);
    if (!path || path->m_path.subPaths.Filled() == 0) return nullptr;
    if (selectionOnly && !path->m_bSelected) return nullptr;
    return path;
}

} // namespace

DesignPlottable::DesignPlottable(CSignDoc& doc, bool selectionOnly)
    : jobName_(JobNameFromPath(doc.m_strFilePath)) {
    auto add = [this](CPathObj& obj) {
        // The copy carries its object's colour and layer: the plot library keys its output by
        // them.
        auto copy = std::make_unique<ColorPath>(obj.m_path);
        copy->colour = obj.GetColor();
        copy->layer = std::int16_t(obj.GetLayer());
        pointers_.push_back(copy.get());
        paths_.push_back(std::move(copy));
    };
    CObjTreeIterator walk(&doc.m_sheet);
    if (selectionOnly) {
        for (walk.First(); !walk.IsDone(); walk.Next())
            if (CPathObj* p = CuttablePath(walk.Current(), true)) add(*p);
        return;
    }
    // The tree is walked once for each layer that has objects, so a design on 3 layers takes 3
    // walks.
    for (int layer = -127; layer <= 127; ++layer) {
        if (doc.m_sheet.GetLayerCount(layer) == 0) continue;
        for (walk.First(); !walk.IsDone(); walk.Next()) {
            CPathObj* p = CuttablePath(walk.Current(), false);
            if (p && p->GetLayer() == layer) add(*p);
        }
    }
}

DesignPlottable::~DesignPlottable() = default;

void DesignPlottable::getPlottingPaths(ColorPath*** out, int& count) {
    *out = pointers_.empty() ? nullptr : pointers_.data();
    count = int(pointers_.size());
}

const char* DesignPlottable::getJobName() {
    return jobName_;
}

void DesignPlottable::getLayerName(CString& out, int) {
    out.Empty();
}
