#pragma once
// Metafiles into sheet objects: every figure a path object, all in one group fitted into the
// target box. Content that does not convert (text, pictures, regions, raster operations) is
// counted and left out.

#include <pathkit/BBox.h>
#include <pathkit/EMFReader.h>
#include <pathkit/WMFReader.h>

class CGroupObj;
class CSignObj;

// The description of the metafiles the program records itself.
inline constexpr char OwnMetafileDescription[] = "HasClippedContour";

class CEMFImporter : public EMFReader {
public:
    CEMFImporter(HENHMETAFILE metafile, float accuracy);
    ~CEMFImporter() override;

    int PreProcess(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record,
                   int objectCount) override;
    void Output(floatTMatrix& m, Path& path) override;
    void Stroke(floatTMatrix& m, Path& path) override;
    void Fill(floatTMatrix& m, Path& path) override;
    void MakeBitmap(int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc, int cxSrc,
                    int cySrc, void* bits, BITMAPINFO* info, unsigned usage, unsigned rop) override;
    void TextOutA(unsigned graphicsMode, float xScale, float yScale, int x, int y, int count,
                  const char* text, int* dx, int wide, unsigned options, int left, int top,
                  int right, int bottom) override;

    // Maps the header's bounds onto the target (y upwards); identity for empty bounds.
    void MapOnto(const floatBBox& target);
    // The group made, handed to the caller (null afterwards).
    CGroupObj* TakeGroup();

    unsigned Unconvertible() const { return unconvertible; }
    bool ClippedContour() const { return clippedContour; }

private:
    enum class Paint { Both, StrokeOnly, FillOnly };
    void Add(floatTMatrix& m, Path& path, Paint paint);
    float PenWidth(const floatTMatrix& m);

    CGroupObj* group;
    floatTMatrix mapping;
    bool clippedContour = false;
    unsigned unconvertible = 0;
};

class CWMFImporter : public WMFReader {
public:
    // W and H: the target's size in 0.01 mm, the extent the records are played into.
    CWMFImporter(HMETAFILE metafile, float W, float H, float accuracy);
    ~CWMFImporter() override;
    void Output(floatTMatrix& m, Path& path, unsigned long colour, unsigned long outlineColour,
                float outlineWidth) override;
    void MapOnto(const floatBBox& target, float W, float H);
    CGroupObj* TakeGroup();

private:
    CGroupObj* group;
    floatTMatrix mapping;
};

// The enhanced metafile as a new group of objects in the target box, or null when nothing
// converted; with report, the user is told once when some content was left out.
CSignObj* MetafileToObjects(HENHMETAFILE metafile, const floatBBox* target, float accuracy,
                            int report);
CSignObj* WindowsMetafileToObjects(HMETAFILE metafile, const floatBBox* target, float accuracy);
