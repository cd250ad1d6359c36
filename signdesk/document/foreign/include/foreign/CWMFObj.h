#pragma once
// The object that shows a Windows metafile, stretched into its clip box.

#include "foreign/CForeignObj.h"
#include "foreign/MetafileContainers.h"

class CWMFObj : public CForeignObj {
    DECLARE_SERIAL(CWMFObj)
public:
    CWMFObj();
    // From a placeable or plain Windows metafile file; a damaged one leaves it empty.
    explicit CWMFObj(const char* path);
    // Takes the metafile, of the given size (mm).
    CWMFObj(HMETAFILE metafile, float width, float height);

    BOOL IsLoaded() override;
    CSignObj* ConvertToPaths() override;
    BOOL CanExportTo(const char* format) override;
    void DrawGdiPath(CDC* pDC, const floatBBox* box, int layer, int clip, float scale) override;

    // The metafile as an enhanced metafile framed by the container's box (the plain
    // conversion frames only what is drawn); the caller deletes it. Null on failure.
    HENHMETAFILE EnhancedCopy();

    WMFContainer* GetContainer() const { return static_cast<WMFContainer*>(m_pContent); }

protected:
    CSharedObj* NewContent() override { return new WMFContainer; }
    bool IsOwnContent(CSharedObj* p) override { return dynamic_cast<WMFContainer*>(p) != nullptr; }
    void LoadInlineContent(CArchive& ar) override;
    void DrawContent(CDC* pDC, const floatTMatrix& m, const CRect& device, int output) override;
    void DrawSilhouette(CDC* pDC, const floatTMatrix& m, const CRect& device) override;

private:
    void FitToContent();
};
