// Illustrator artwork objects.
#include "foreign/CAdobeObj.h"

#include <cstring>
#include <memory>

#include <guardalloc/Guardalloc.h>
#include <mfc/CArchive.h>
#include <mfc/CException.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <pathkit/AIReader.h>
#include <pathkit/InStrStream.h>

#include "foreign/ForeignResourceIds.h"
#include "foreign/MetafileContainers.h"

IMPLEMENT_SERIAL(CAdobeObj, CForeignObj, VERSIONABLE_SCHEMA | 0)

CAdobeObj::CAdobeObj() {
    // The empty container makes GetContainer non-null for objects that are read from an archive.
    Hold(new AIContainer);
}

CAdobeObj::CAdobeObj(const char* path) {
    auto* content = new AIContainer;
    Hold(content);
    // A missing file throws after the container is held. A damaged one leaves it empty with a
    // default box, which then becomes the clip box and contour.
    content->LoadFile(path);
    m_bbClip = content->box;
    ResetContour();
    RefreshBBox();
}

// Loaded means a content block is present, not that it holds drawable artwork.
BOOL CAdobeObj::IsLoaded() {
    return GetContainer() != nullptr && GetContainer()->content != nullptr ? 1 : 0;
}

BOOL CAdobeObj::AcceptsTransform(const floatTMatrix& m) {
    // Any transform is accepted as long as StaysFinite holds for it, including turns and
    // mirroring.
    return StaysFinite(m) ? 1 : 0;
}

void CAdobeObj::LoadInlineContent(CArchive& ar) {
    // Inline bytes replace the container's block. The box is not measured again, and empty bytes
    // leave the content as it was.
    const std::vector<BYTE> bytes = LoadCompressedPicture(ar);
    if (bytes.empty()) return;
    HGLOBAL block = HGLOBAL(SafeGAlloc(GMEM_MOVEABLE, unsigned(bytes.size())));
    if (block == nullptr) AfxThrowMemoryException();
    std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
    ::GlobalUnlock(block);
    AIContainer* c = GetContainer();
    if (c->content != nullptr) ::GlobalFree(c->content);
    c->content = block;
}

void CAdobeObj::DrawContent(CDC* pDC, const floatTMatrix& m, const CRect&, int output) {
    // The content matrix first maps artwork coordinates into the clip box, and then m maps them to
    // the device.
    floatTMatrix t = m_contentMatrix;
    t *= m;
    GetContainer()->Draw(pDC, t, output);
}

// The renderer's brushes and pens all paint black under the caller's raster operation.
void CAdobeObj::DrawSilhouette(CDC* pDC, const floatTMatrix& m, const CRect& device) {
    DrawContent(pDC, m, device, 0);
}

// The shapes are read with AIReader, apart from the renderer. The fill and stroke state current
// for each shape decides its colour, outline colour and width.
CSignObj* CAdobeObj::ConvertToPaths() {
    CWaitCursor wait;
    auto group = std::make_unique<CGroupObj>();
    group->m_fTransparency = m_fTransparency;
    if (m_pTransparencyFill != nullptr) group->SetTransparencyFill(m_pTransparencyFill);
    HGLOBAL block = GetContainer() != nullptr ? GetContainer()->content : nullptr;
    const char* text = block != nullptr ? static_cast<const char*>(::GlobalLock(block)) : nullptr;
    if (text != nullptr) {
        const long length = long(::GlobalSize(block));
        InStrStream in(text, length);
        AIReader reader(in);
        try {
            // Reading stops at the end of the text or at the first shape the reader fails on.
            while (in.TellG() < length) {
                ColorPath shape;
                reader >> shape;
                if (!reader) break;
                // Shapes whose sub-paths report no filled part are passed over.
                if (shape.subPaths.Filled() == 0) continue;
                auto* obj = new CPathObj;
                static_cast<Path&>(obj->m_path) = shape;
                obj->m_path.colour = shape.colour;
                obj->m_path.SetAccuracy(Path::DefAccuracy);
                obj->m_path.Prepare();
                if (!reader.fill)
                    obj->SetColor(NO_COLOR);
                else
                    obj->SetColor(shape.colour);
                if (reader.stroke) {
                    obj->SetOutlineColor(reader.strokeColour);
                    obj->m_fOutlineWidth = reader.lineWidth;
                } else {
                    obj->SetOutlineColor(NO_COLOR);
                }
                obj->RefreshBBox();
                group->m_children.Add(obj);
            }
        } catch (...) {
            // The shapes read before the script broke off are kept.
        }
        ::GlobalUnlock(block);
    }
    // With no shape made, the user is told and null is returned; the unique pointer frees the
    // empty group.
    if (group->m_children.GetSize() == 0) {
        CString message;
        message.LoadString(IDS_CONVERT_NOTHING);
        AfxMessageBox(message, MB_OK);
        return nullptr;
    }
    // The group is built in artwork coordinates, and the content matrix moves it onto the object's
    // place.
    group->Transform(m_contentMatrix);
    group->RefreshBBox();
    return group.release();
}
