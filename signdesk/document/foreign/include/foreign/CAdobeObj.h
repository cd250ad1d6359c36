#pragma once
// The object that shows Illustrator, EPS or PostScript artwork. The artwork is placed through
// the content matrix, so the object turns and slants with its contour.

#include "foreign/AIContainer.h"
#include "foreign/CForeignObj.h"

class CAdobeObj : public CForeignObj {
    DECLARE_SERIAL(CAdobeObj)
public:
    CAdobeObj();
    // From a file, sized by the artwork; a file that cannot be opened throws CFileException.
    explicit CAdobeObj(const char* path);

    BOOL IsLoaded() override;
    // Any transform that keeps the clip box and the content matrix finite.
    BOOL AcceptsTransform(const floatTMatrix& m) override;
    // Every painted shape of the artwork as a path object, in a group.
    CSignObj* ConvertToPaths() override;

    AIContainer* GetContainer() const { return static_cast<AIContainer*>(m_pContent); }

protected:
    CSharedObj* NewContent() override { return new AIContainer; }
    bool IsOwnContent(CSharedObj* p) override { return dynamic_cast<AIContainer*>(p) != nullptr; }
    void LoadInlineContent(CArchive& ar) override;
    void DrawContent(CDC* pDC, const floatTMatrix& m, const CRect& device, int output) override;
    void DrawSilhouette(CDC* pDC, const floatTMatrix& m, const CRect& device) override;
};
