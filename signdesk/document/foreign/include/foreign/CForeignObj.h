#pragma once
// The base of the objects that show foreign vector content (metafiles, artwork) inside their
// contour. The content is a shared container; the object holds one reference, and duplicates
// and undo steps share it. The content matrix follows every transform of the object.

#include <mfc/CRect.h>
#include <model/CClippedObj.h>
#include <shared/CSharedObj.h>

class CForeignObj : public CClippedObj {
    DECLARE_DYNAMIC(CForeignObj)
public:
    static constexpr WORD Schema = 2;

    ~CForeignObj() override;
    // Record: the clipped object's, u16 schema, the content matrix, then the container by
    // reference (2) or its compressed bytes in place (1).
    void Serialize(CArchive& ar) override;
    void SerializeState(CArchive& ar, CSignDoc* pDoc) override;
    CSharedObj* GetSharedContent() override { return m_pContent; }
    void SetSharedContent(CSharedObj* pContent) override;
    BOOL HasContentData() override { return 1; }
    BOOL HasContent() override { return m_pContent != nullptr ? 1 : 0; }
    void DrawOutlineOnLayer(CDC* pDC, const floatTMatrix& m, int layer) override;
    void Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
               const PaintContext& context = PaintContext{}) override;
    // The clipped object's scales, that keep the clip box and the content matrix finite.
    BOOL AcceptsTransform(const floatTMatrix& m) override;
    // One that would take the clip box or the content matrix past the float range leaves the
    // object as it is.
    void Transform(const floatTMatrix& m) override;
    CSignObj* Duplicate() override;
    void DrawGdiPath(CDC* pDC, const floatBBox* box, int layer, int clip, float scale) override;
    BOOL IsRaster() override { return 1; }
    CSignObj* GetRasterCopy(const RasterCopyOptions& options = RasterCopyOptions{}) override;
    void ExtendContextMenu(CMenu* pMenu) override;

    // Whether the container holds something to draw.
    virtual BOOL IsLoaded() = 0;

    floatTMatrix m_contentMatrix;

protected:
    CForeignObj() = default;
    // The clip box and the content matrix are finite numbers under m.
    bool StaysFinite(const floatTMatrix& m) const;
    // Takes a reference to p and lets the held one go.
    void Hold(CSharedObj* p);
    // A new empty container of the object's kind, and whether p is one.
    virtual CSharedObj* NewContent() = 0;
    virtual bool IsOwnContent(CSharedObj* p) = 0;
    // Records of the first schema hold the container's compressed bytes in place.
    virtual void LoadInlineContent(CArchive& ar) = 0;
    // The content into the device rectangle of the clip box (m: mm to device).
    virtual void DrawContent(CDC* pDC, const floatTMatrix& m, const CRect& device, int output) = 0;
    // The content in black, whatever its colours.
    virtual void DrawSilhouette(CDC* pDC, const floatTMatrix& m, const CRect& device) = 0;
    // The device rectangle of the clip box, top-left first.
    CRect DeviceRect(const floatTMatrix& m);

    CSharedObj* m_pContent = nullptr;
};
