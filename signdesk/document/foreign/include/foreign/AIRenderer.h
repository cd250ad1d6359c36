#pragma once
// The two readers of stored Illustrator artwork: one draws it into a device context, the
// other measures it. Both parse the script again each time; nothing is kept.

#include <mfc/CDC.h>
#include <pathkit/AIParser.h>
#include <pathkit/Path.h>
#include <pathkit/PathMember.h>
#include <pathkit/TMatrix.h>

// Collects each painted shape and fills it with a solid brush, strokes it with a solid pen.
// Inside a compound path ("*u" .. "*U") painting waits for its end and paints the whole path
// once by the last painting operator.
class CAIRenderer : public AIParser {
public:
    // m maps millimetres to the device; output is nonzero for bitmaps and printers.
    CAIRenderer(CDC* dc, const floatTMatrix* m, InStream* in, int output);

    int BeginGroup(int clipGroup) override;
    int EndGroup(int clipGroup) override;
    int SetFillColor(float r, float g, float b) override;
    int SetStrokeColor(float r, float g, float b) override;
    int SetLineJoin(int join) override;
    int SetLineCap(int cap) override;
    int SetLineWidth(float width) override;
    int MoveTo(const floatPoint& p) override;
    int LineTo(const floatPoint& p, int smooth) override;
    int CurveTo(const floatPoint& p1, const floatPoint& p2, const floatPoint& p3,
                int smooth) override;
    int Fill(int destroy) override;
    int Stroke(int destroy) override;
    int FillAndStroke(int destroy) override;

private:
    void Validate();

    Path path;
    COLORREF fillColour = 0;
    COLORREF strokeColour = 0;
    int penWidth = 1;
    const floatTMatrix* matrix;
    int lineCap = 0;
    int lineJoin = 0;
    CDC* dc;
    int deferred = 0;
    int output;
};

// Measures the artwork: the union of every point with exact curve extents. The header's box
// wins when the drawn extent lies inside it (Finish).
class CAIPathBuilder : public AIParser {
public:
    // box is the caller's, zeroed by it first.
    CAIPathBuilder(InStream* in, floatBBox* box);

    int BoundingBox(const floatBBox& box) override;
    int MoveTo(const floatPoint& p) override;
    int LineTo(const floatPoint& p, int smooth) override;
    int CurveTo(const floatPoint& p1, const floatPoint& p2, const floatPoint& p3,
                int smooth) override;
    int Fill(int destroy) override;
    int Stroke(int destroy) override;

    // Applies the rule between the header's and the drawn extent.
    void Finish();
    // How many painting operators the script used.
    int Painted() const { return painted; }

private:
    void Add(const floatPoint& p);

    int first = 0;
    floatPoint at;
    PathMember curve;
    floatBBox header;
    floatBBox* box;
    int painted = 0;
};

// The colour of components 0..1, each times 255 truncated.
COLORREF AIColour(float r, float g, float b);
