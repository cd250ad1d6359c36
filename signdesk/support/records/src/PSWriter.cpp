/*
 * Writes PostScript operators for colours, line widths, paths and RGB images to a stream, mapping
 * every coordinate through the writer's matrix before it is formatted. WritePSPath picks sub-paths
 * by closure through Qualifies and writes "newpath" only once it knows at least one qualifies.
 * WritePSImage writes a colorimage header, follows it directly with raw RGB bytes, and brackets
 * both in gsave/grestore.
 */
#include "support/PSWriter.h"

#include <cmath>

#include "pathkit/BBox.h"
#include "pathkit/OutStream.h"
#include "pathkit/Path.h"
#include "pathkit/StreamArgs.h"
#include "support/BoxTransforms.h"

namespace {

// Compares the first member's start with the last member's end exactly. The sub-path must not be
// empty; Qualifies tests emptiness before calling it.
bool StartsAtEnd(const SubPath& sp) {
    const floatPoint& s = sp.members.first()->start;
    const floatPoint& e = sp.members.last()->end;
    return s.x == e.x && s.y == e.y;
}

// With closedOnly, an empty or unclosed sub-path is refused. With openOnly, a non-empty closed one
// is refused. An empty one passes unless closedOnly is set, and with both flags set nothing
// passes.
bool Qualifies(const SubPath& sp, int closedOnly, int openOnly) {
    const bool empty = sp.members.Filled() == 0;
    if (closedOnly && (empty || !StartsAtEnd(sp))) return false;
    if (openOnly && !empty && StartsAtEnd(sp)) return false;
    return true;
}

} // namespace

void PSWriter::WritePSColor(COLORREF color) {
    // Maps each 0..255 channel to 0..1. Red comes from the low byte, so 0x0000FF prints "1 0 0".
    constexpr double Scale = 0.00392156862745098;
    stream << double(color & 0xFF) * Scale << ' ' << double((color >> 8) & 0xFF) * Scale << ' '
           << double((color >> 16) & 0xFF) * Scale << " setrgbcolor" << EndLine();
}

void PSWriter::WritePSLineWidth(float width) {
    // Only the vector (width, 0) is mapped, and its x is written without sign, so a scale of 2
    // turns -0.25 into 0.5.
    float x = width, y = 0;
    matrix.dTransform(x, y);
    stream << double(std::fabs(x)) << " setlinewidth" << EndLine();
}

void PSWriter::WritePSPoint(float x, float y) {
    matrix.Transform(x, y);
    stream << double(x) << ' ' << double(y) << ' ';
}

int PSWriter::WritePSPath(Path& path, int closedOnly, int openOnly) {
    int count = 0;
    for (const SubPath& sp : path.subPaths)
        if (Qualifies(sp, closedOnly, openOnly)) ++count;
    // Counting first leaves the stream untouched when nothing qualifies; the result is 0 then, and
    // 1 otherwise.
    if (count == 0) return 0;
    stream << "newpath" << EndLine();
    for (const SubPath& sp : path.subPaths) {
        // An empty sub-path can qualify but has no start point for moveto, so it is skipped here.
        if (!Qualifies(sp, closedOnly, openOnly) || sp.members.Filled() == 0) continue;
        const PathMember& first = *sp.members.first();
        WritePSPoint(first.start.x, first.start.y);
        stream << "moveto" << EndLine();
        for (const PathMember& pm : sp.members) {
            if (pm.flags & PM_CURVE) {
                WritePSPoint(pm.ctrl1.x, pm.ctrl1.y);
                WritePSPoint(pm.ctrl2.x, pm.ctrl2.y);
                WritePSPoint(pm.end.x, pm.end.y);
                stream << "curveto" << EndLine();
            } else {
                WritePSPoint(pm.end.x, pm.end.y);
                stream << "lineto" << EndLine();
            }
        }
    }
    return 1;
}

void PSWriter::WritePSRGB(BYTE a, BYTE b, BYTE c) {
    stream.Put(char(a));
    stream.Put(char(b));
    stream.Put(char(c));
}

void PSWriter::WritePSImage(PSImageSource& image, const floatBBox& box) {
    floatBBox b = box;
    TransformBBox(matrix, b);
    imageWidth = image.BitmapWidth();
    imageHeight = image.BitmapHeight();
    const long w = imageWidth, h = imageHeight;
    stream << "gsave" << EndLine();
    stream << double(b.left) << ' ' << double(b.bottom) << " translate "
           << double(b.right - b.left) << ' ' << double(b.top - b.bottom) << " scale" << EndLine();
    stream << "/buf " << w << " string def" << EndLine();
    stream << w << ' ' << h << " 8 [" << w << " 0 0 " << h << " 0 " << 0L << "]"
           << " { currentfile buf readstring pop } false 3 colorimage" << EndLine();
    const int sw = image.SourceWidth(), sh = image.SourceHeight();
    BYTE pixel[4] = {0, 0, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x < sw && y < sh) image.GetPixel(x, y, pixel);
            // GetPixel fills blue, green, red, and they are written in reverse. Outside the source
            // the previous bytes are written again (zeros before the first fetch), so a 1 x 1
            // source in a 2 x 1 bitmap writes its pixel twice.
            WritePSRGB(pixel[2], pixel[1], pixel[0]);
        }
    }
    stream << "grestore" << EndLine();
}
