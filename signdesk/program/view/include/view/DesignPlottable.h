#pragma once
// What a cut command hands to Plot: copies of the design's cuttable paths, each with its
// object's colour and layer, and the document's job name, all taken when it is made. Plot
// reads only these copies: it never calls back into the view, and the model is left as it is.

#include <memory>
#include <vector>

#include <mfc/CString.h>
#include <plot/Plottable.h>

class CSignDoc;
class ColorPath;

class DesignPlottable : public Plottable {
public:
    // The whole design (layer by layer, document order within a layer) or the selection
    // (document order). Paths without sub-paths are left out.
    DesignPlottable(CSignDoc& doc, bool selectionOnly);
    ~DesignPlottable() override;

    void getPlottingPaths(ColorPath*** out, int& count) override;
    const char* getJobName() override;
    void getLayerName(CString& out, int layer) override;
    const char* getPlottableName() override { return "MERIDO"; }

    int Count() const { return int(pointers_.size()); }
    const ColorPath& PathAt(int i) const { return *pointers_[std::size_t(i)]; }

private:
    std::vector<std::unique_ptr<ColorPath>> paths_;
    std::vector<ColorPath*> pointers_;
    CString jobName_;
};
