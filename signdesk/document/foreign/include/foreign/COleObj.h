#pragma once
// An embedded or linked OLE object of the design: its container item drawn into the clip
// box, clipped to the contour. It moves and scales (never turns or mirrors), duplicates,
// becomes paths or a bitmap, and is saved with the design. No object server runs here: the
// item shows the picture its server cached, and opening it says so.

#include <model/CClippedObj.h>
#include <win32/wingdi_meta.h>

#include "foreign/CMPCntrItem.h"

class COleObj : public CClippedObj {
    DECLARE_SERIAL(COleObj)
public:
    static constexpr WORD Version = 1;

    // An empty object (documents being read).
    COleObj();
    // Around the item, sized by its cached extent (100 x 100 mm without one).
    explicit COleObj(CMPCntrItem* pItem);
    // Closes and deletes the item.
    ~COleObj() override;

    // Record: the clipped object's, u16 version 1, the item as an object record, the extent
    // (two i32, 0.01 mm).
    void Serialize(CArchive& ar) override;
    DWORD StoreStamp() override;
    void SerializeState(CArchive& ar, CSignDoc* pDoc) override;
    BOOL HasContentData() override { return 1; }
    BOOL HasContent() override { return m_pItem != nullptr ? 1 : 0; }
    void DrawOutlineOnLayer(CDC* pDC, const floatTMatrix& m, int layer) override;
    void Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
               const PaintContext& context = PaintContext{}) override;
    // Moves and positive scales along the axes only, that keep the clip box finite.
    BOOL AcceptsTransform(const floatTMatrix& m) override;
    CSignObj* Duplicate() override;
    // Asks for the precision, then the cached picture's figures as objects.
    CSignObj* ConvertToPaths() override;
    void DrawGdiPath(CDC* pDC, const floatBBox* box, int layer, int clip, float scale) override;
    BOOL IsRaster() override { return 1; }
    CSignObj* GetRasterCopy(const RasterCopyOptions& options = RasterCopyOptions{}) override;
    void SetupPropertySheet(CPropertySheet* pSheet, int arg) override;
    void ExtendContextMenu(CMenu* pMenu) override;
    // A static item is edited like a path; any other would open in its server, which does not
    // exist here: the user is told so.
    void Edit(CWnd* pWnd) override;

    CMPCntrItem* m_pItem = nullptr;
    SIZE m_extent{0, 0};

private:
    // Takes the item (may be null), letting the held one go.
    void TakeItem(CMPCntrItem* pItem);
    void ReleaseItem();
    CRect DeviceRect(const floatTMatrix& m);
    // The cached picture as an enhanced metafile (the caller deletes it), or null.
    HENHMETAFILE PictureAsMetafile();
};

// The view's OLE hooks: the item of an OLE object, opening an item (there is no server:
// the user is told, and the selection tool returns), deleting an item no object took.
CObject* OleContainerItem(CSignObj* obj);
void OleDoVerb(CObject* item, int verb, CWnd& view);
void OleDeleteItem(CObject* item);

// The OLE objects of obj's tree (obj, and a group's members) give their items to doc (null:
// to no document), as objects read from another design do.
void AdoptOleItems(CSignObj* obj, COleDocument* doc);
