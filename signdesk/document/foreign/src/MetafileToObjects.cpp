// Metafiles into path objects.
#include "foreign/MetafileToObjects.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <content/CBitmapObj.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <rasterkit/CDib.h>
#include <win32/kernel.h>
#include <win32/wingdi.h>

#include "foreign/ForeignResourceIds.h"

namespace {

// The length of a document width through m's x axis.
float MappedWidth(const floatTMatrix& m, float w) {
    // The vector (w, 0) is mapped and its length is returned. A rotation leaves the length
    // unchanged, while a scale of 2 turns 3 into 6.
    float x = w, y = 0;
    m.dTransform(x, y);
    return float(std::hypot(double(x), double(y)));
}

// These record types are only counted, and processing still goes on, because PreProcess always
// returns 1.
bool IsUnconvertible(const ENHMETARECORD* record) {
    switch (record->iType) {
    case 15: // set pixel
    case 20: // raster operation
    case 53: // flood fill
    case 68: // abort path
    case 71: // regions: fill, frame, invert, paint, select as clip
    case 72:
    case 73:
    case 74:
    case 75:
    case 78: // mask and parallelogram blits
    case 79:
    case 93: // pattern brushes
    case 94:
        return true;
    case 19: // polygon fill mode: winding is drawn even-odd
        // Requiring at least 12 bytes keeps dParm[0] inside the record: 8 bytes of type and size,
        // then the parameter.
        return record->nSize >= 12 && record->dParm[0] == 2;
    default:
        return false;
    }
}

// The header's description compared with the program's own, each UTF-16 unit as one byte.
bool HasOwnDescription(const ENHMETARECORD* record) {
    const auto* header = reinterpret_cast<const ENHMETAHEADER*>(record);
    // Under 88 bytes the header is too short for its description fields to be read.
    if (record->nSize < 88 || header->nDescription == 0 || header->offDescription == 0)
        return false;
    // The text and its terminating zero.
    const DWORD chars = sizeof OwnMetafileDescription;
    // The stored description must have at least as many UTF-16 units as the program's text,
    // including the zero, and must end inside the record. The 64-bit sum cannot overflow.
    if (header->nDescription < chars ||
        std::uint64_t(header->offDescription) + 2ull * chars > record->nSize)
        return false;
    const auto* text = reinterpret_cast<const BYTE*>(record) + header->offDescription;
    for (DWORD i = 0; i < chars; ++i)
        if (text[2 * i] != BYTE(OwnMetafileDescription[i]) || text[2 * i + 1] != 0) return false;
    return true;
}

} // namespace

// --- CEMFImporter ---

CEMFImporter::CEMFImporter(HENHMETAFILE metafile, float accuracy)
    : EMFReader(metafile, accuracy), group(new CGroupObj) {}

// The group is owned until TakeGroup hands it over; after that, the destructor deletes null.
CEMFImporter::~CEMFImporter() {
    delete group;
}

// The picture's frame (0.01 mm) in the reference device's units is what the target shows:
// the drawn bounds alone would stretch a drawing that leaves part of its picture empty.
void CEMFImporter::MapOnto(const floatBBox& target) {
    // The device and millimetre sizes give device units per 0.01 mm. For example, 1920 pixels over
    // 508 mm gives 1920 / 50800, so a frame from 0 to 50800 maps to 0 to 1920. When any header
    // value is zero, the reader's drawn bounds are used instead.
    ENHMETAHEADER h{};
    if (!::GetEnhMetaFileHeader(metafile, sizeof h, &h)) return;
    double left = bounds.left, right = bounds.right, top = bounds.top, bottom = bounds.bottom;
    if (h.szlMillimeters.cx > 0 && h.szlMillimeters.cy > 0 && h.szlDevice.cx > 0 &&
        h.szlDevice.cy > 0 && h.rclFrame.right != h.rclFrame.left &&
        h.rclFrame.bottom != h.rclFrame.top) {
        const double kx = double(h.szlDevice.cx) / (h.szlMillimeters.cx * 100.0);
        const double ky = double(h.szlDevice.cy) / (h.szlMillimeters.cy * 100.0);
        left = h.rclFrame.left * kx;
        right = h.rclFrame.right * kx;
        top = h.rclFrame.top * ky;
        bottom = h.rclFrame.bottom * ky;
    }
    // A box of zero width or height leaves the mapping unchanged, because no box transformation
    // can come from it.
    if (right == left || bottom == top) return;
    // The frame's bottom is paired with the target's bottom and its top with the target's top.
    mapping.BoxTransformation(float(left), float(bottom), float(right), float(top), target.left,
                              target.bottom, target.right, target.top);
}

// Ownership passes to the caller. Later drawing calls see a null group and add nothing.
CGroupObj* CEMFImporter::TakeGroup() {
    CGroupObj* g = group;
    group = nullptr;
    return g;
}

// The header record decides clippedContour, and every other record is checked to see whether it
// can be converted. The constant 1 return keeps processing going.
int CEMFImporter::PreProcess(HDC, HANDLETABLE*, const ENHMETARECORD* record, int) {
    if (record->iType == EMR_HEADER)
        clippedContour = HasOwnDescription(record);
    else if (IsUnconvertible(record))
        ++unconvertible;
    return 1;
}

// The current pen's width in document units; a pen of width 0 draws the thinnest line.
float CEMFImporter::PenWidth(const floatTMatrix& m) {
    LOGPEN pen{};
    EXTLOGPEN ext{};
    float width = 0;
    if (GetCurrentPen(pen)) {
        if (pen.lopnStyle == PS_NULL) return -1;
        width = float(pen.lopnWidth.x);
    } else if (GetCurrentPen(ext)) {
        if ((ext.elpPenStyle & PS_STYLE_MASK) == PS_NULL) return -1;
        width = float(ext.elpWidth);
    }
    floatTMatrix t = m;
    t *= mapping;
    // The width goes through the same matrix and mapping as the path, so it ends in document
    // units.
    width = MappedWidth(t, width);
    // Widths are halved for pictures whose header carries the program's own description.
    if (clippedContour) width /= 2;
    return width == 0 ? 0.1f : width;
}

void CEMFImporter::Add(floatTMatrix& m, Path& path, Paint paint) {
    // Empty paths are skipped, as is any drawing after TakeGroup.
    if (path.subPaths.Filled() == 0 || group == nullptr) return;
    auto* obj = new CPathObj;
    static_cast<Path&>(obj->m_path) = path;
    // The reader's path is reset to an empty one at the default accuracy, so the next drawing does
    // not carry these subpaths.
    path = Path(Path::DefAccuracy);
    floatTMatrix t = m;
    t *= mapping;
    // Transformed first: the widths below are already in document units.
    obj->Transform(t);
    // The object starts with no fill and no outline; pen and brush add only what the paint asks
    // for.
    obj->m_bFixedOutlineWidth = 0;
    obj->SetColor(NO_COLOR);
    obj->SetOutlineColor(NO_COLOR);
    obj->m_fOutlineWidth = 0;
    if (paint != Paint::FillOnly) {
        const float width = PenWidth(m);
        LOGPEN pen{};
        EXTLOGPEN ext{};
        COLORREF colour = 0;
        if (GetCurrentPen(pen))
            colour = pen.lopnColor;
        else if (GetCurrentPen(ext))
            colour = ext.elpColor;
        // A null pen keeps the outline off even for stroke-only drawing.
        if (width >= 0) {
            obj->m_fOutlineWidth = width;
            obj->SetOutlineColor(colour);
        }
    }
    if (paint != Paint::StrokeOnly) {
        LOGBRUSH brush{};
        // Only solid brushes fill; any other brush style leaves the object unfilled.
        if (GetCurrentBrush(brush) && brush.lbStyle == BS_SOLID) obj->SetColor(brush.lbColor);
    }
    obj->m_path.Prepare();
    obj->RefreshBBox();
    group->m_children.Add(obj);
}

void CEMFImporter::Output(floatTMatrix& m, Path& path) {
    Add(m, path, Paint::Both);
}
void CEMFImporter::Stroke(floatTMatrix& m, Path& path) {
    Add(m, path, Paint::StrokeOnly);
}
void CEMFImporter::Fill(floatTMatrix& m, Path& path) {
    Add(m, path, Paint::FillOnly);
}

// A picture becomes a bitmap object over its destination rectangle. The reader has held the
// header and the bits against the record; pictures with palette indexes are left out.
void CEMFImporter::MakeBitmap(int xDest, int yDest, int cxDest, int cyDest, int, int, int, int,
                              void* bits, BITMAPINFO* info, unsigned usage, unsigned) {
    // Any part missing, or colours given as palette indexes, counts the picture as unconvertible.
    if (group == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) {
        ++unconvertible;
        return;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Colour table entries come from biClrUsed, else 2^bitcount at 8 bits or fewer, else none.
    // Three 4-byte masks follow a 40-byte header with bitfields. For example, 8 bits, a 40-byte
    // header and no count give 40 + 256 * 4 = 1064.
    const std::uint64_t colours = h.biClrUsed != 0    ? h.biClrUsed
                                  : h.biBitCount <= 8 ? (1ull << h.biBitCount)
                                                      : 0;
    const std::uint64_t table = std::uint64_t(h.biSize) + colours * 4 +
                                (h.biCompression == BI_BITFIELDS && h.biSize == 40 ? 12 : 0);
    // Each row is padded to 4 bytes. A width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
    // bytes. A negative height marks top-down rows, so its magnitude is used.
    const std::uint64_t stride = (std::uint64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const std::uint64_t rows =
        std::uint64_t(h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight);
    // Compressed pictures cannot be sized from their rows, so the header's image size is used for
    // them.
    const std::uint64_t image = h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS
                                    ? stride * rows
                                    : h.biSizeImage;
    constexpr std::uint64_t Largest = 1ull << 30;
    // Empty pictures and ones over 1 GiB with their table are refused before allocation.
    if (h.biWidth <= 0 || image == 0 || table + image > Largest) {
        ++unconvertible;
        return;
    }
    // The header, colour table and pixels are copied into one movable block, as a packed DIB that
    // CDib can read.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, SIZE_T(table + image));
    auto* packed = block != nullptr ? static_cast<BYTE*>(::GlobalLock(block)) : nullptr;
    if (packed == nullptr) {
        if (block != nullptr) ::GlobalFree(block);
        ++unconvertible;
        return;
    }
    std::memcpy(packed, info, size_t(table));
    std::memcpy(packed + table, bits, size_t(image));
    ::GlobalUnlock(block);
    CDib picture;
    if (!picture.ChangeFromDIB(block)) {
        ++unconvertible;
        return;
    }
    auto* obj = new CBitmapObj(HGLOBAL(picture.ChangeToDIB()), nullptr);
    // The rectangle's corners through the records' mapping; the pixels stay upright in the box.
    floatTMatrix t;
    BuildTransformationTo(t);
    t *= mapping;
    // The box encloses all four mapped corners, so a rotated rectangle gives its enclosing box.
    floatBBox box;
    const float x0 = float(xDest), y0 = float(yDest), x1 = x0 + float(cxDest),
                y1 = y0 + float(cyDest);
    const floatPoint corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i) {
        floatPoint p = corners[i];
        t.Transform(p.x, p.y);
        if (i == 0)
            box = p;
        else
            box += p;
    }
    obj->m_bbClip = box;
    obj->ResetContour();
    obj->m_fOutlineWidth = 0;
    obj->SetOutlineColor(NO_COLOR);
    obj->m_bFixedOutlineWidth = 0;
    obj->SetColor(NO_COLOR);
    obj->RefreshBBox();
    group->m_children.Add(obj);
}

void CEMFImporter::TextOutA(unsigned, float, float, int, int, int, const char*, int*, int, unsigned,
                            int, int, int, int) {
    // Text is not converted; each text record only raises the count.
    ++unconvertible;
}

// --- CWMFImporter ---

CWMFImporter::CWMFImporter(HMETAFILE metafile, float W, float H, float accuracy)
    : WMFReader(metafile, W, H, accuracy), group(new CGroupObj) {}

CWMFImporter::~CWMFImporter() {
    delete group;
}

void CWMFImporter::MapOnto(const floatBBox& target, float W, float H) {
    if (W == 0 || H == 0) return;
    // The picture's W by H units map onto the target, with H paired to the target's bottom and 0
    // to its top. A zero size leaves the mapping unchanged.
    mapping.BoxTransformation(0, H, W, 0, target.left, target.bottom, target.right, target.top);
}

CGroupObj* CWMFImporter::TakeGroup() {
    CGroupObj* g = group;
    group = nullptr;
    return g;
}

void CWMFImporter::Output(floatTMatrix& m, Path& path, unsigned long colour,
                          unsigned long outlineColour, float outlineWidth) {
    if (path.subPaths.Filled() == 0 || group == nullptr) return;
    auto* obj = new CPathObj;
    static_cast<Path&>(obj->m_path) = path;
    path = Path(Path::DefAccuracy);
    floatTMatrix t = m;
    t *= mapping;
    obj->Transform(t);
    obj->m_bFixedOutlineWidth = 0;
    obj->SetColor(COLORREF(colour));
    obj->SetOutlineColor(COLORREF(outlineColour));
    const float width = MappedWidth(t, outlineWidth);
    // With no outline colour the width is 0; a mapped width of 0 otherwise becomes 0.1.
    obj->m_fOutlineWidth = outlineColour == NO_COLOR ? 0 : width == 0 ? 0.1f : width;
    obj->m_path.Prepare();
    obj->RefreshBBox();
    group->m_children.Add(obj);
}

// --- the conversions ---

namespace {

// A group with no children is deleted and null is returned. Otherwise its box is refreshed and the
// caller owns it.
CSignObj* Finished(CGroupObj* group) {
    if (group == nullptr) return nullptr;
    if (group->m_children.GetSize() == 0) {
        delete group;
        return nullptr;
    }
    group->RefreshBBox();
    return group;
}

} // namespace

CSignObj* MetafileToObjects(HENHMETAFILE metafile, const floatBBox* target, float accuracy,
                            int report) {
    if (metafile == nullptr || target == nullptr) return nullptr;
    CEMFImporter importer(metafile, accuracy);
    importer.MapOnto(*target);
    importer.Process();
    // The message shows only when report is nonzero and at least one record was counted as
    // unconvertible.
    if (importer.Unconvertible() != 0 && report) {
        CString text;
        text.LoadString(IDS_METAFILE_PARTS_LEFT_OUT);
        AfxMessageBox(text, MB_ICONINFORMATION);
    }
    return Finished(importer.TakeGroup());
}

CSignObj* WindowsMetafileToObjects(HMETAFILE metafile, const floatBBox* target, float accuracy) {
    if (metafile == nullptr || target == nullptr) return nullptr;
    // The target size times 100, rounded, gives the picture size in units. For example, 25.4 wide
    // gives W = 2540.
    const float W = std::floor((target->right - target->left) * 100 + 0.5f);
    const float H = std::floor((target->top - target->bottom) * 100 + 0.5f);
    CWMFImporter importer(metafile, W, H, accuracy);
    importer.MapOnto(*target, W, H);
    importer.Process();
    return Finished(importer.TakeGroup());
}
