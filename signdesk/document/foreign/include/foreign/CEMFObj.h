#pragma once
// The object that shows an enhanced metafile, stretched into its clip box.

#include "foreign/CForeignObj.h"
#include "foreign/MetafileContainers.h"

class CEMFObj : public CForeignObj {
    DECLARE_SERIAL(CEMFObj)
public:
    // An empty container (documents being read).
    CEMFObj();
    // From a file; a file that is no enhanced metafile leaves the container empty (IsLoaded).
    explicit CEMFObj(const char* path);
    // Takes the metafile (pasted, or converted from a Windows metafile).
    explicit CEMFObj(HENHMETAFILE metafile);

    BOOL IsLoaded() override;
    // Asks for the precision, then the metafile's figures as a group cut to the contour.
    CSignObj* ConvertToPaths() override;
    // Never as a Windows metafile.
    BOOL CanExportTo(const char* format) override;

    EMFContainer* GetContainer() const { return static_cast<EMFContainer*>(m_pContent); }

protected:
    CSharedObj* NewContent() override { return new EMFContainer; }
    bool IsOwnContent(CSharedObj* p) override { return dynamic_cast<EMFContainer*>(p) != nullptr; }
    void LoadInlineContent(CArchive& ar) override;
    void DrawContent(CDC* pDC, const floatTMatrix& m, const CRect& device, int output) override;
    void DrawSilhouette(CDC* pDC, const floatTMatrix& m, const CRect& device) override;

private:
    void FitToContent();
};

// The precision asked of the user for a conversion into shapes (0..100, hundredths of a
// millimetre), or -1 when cancelled.
int AskConversionPrecision();
