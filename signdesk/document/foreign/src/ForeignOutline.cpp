/*
 * Turns a foreign object into ordinary path or group objects for outlining. Each function first
 * checks the object's type with dynamic_cast and returns FALSE when the object is not its kind, so
 * the caller can try the next function. Once the kind matches, the function returns TRUE even when
 * it adds nothing. Results are appended to out, which owns them. OLE paths are split into one path
 * object per subpath, metafiles are converted and trimmed to the object's contour, Illustrator art
 * becomes paths, and bitmaps give a path object that copies their contour.
 */
#include "foreign/ForeignOutline.h"

#include <content/CBitmapObj.h>
#include <model/CPathObj.h>
#include <win32/wingdi.h>

#include "foreign/CAdobeObj.h"
#include "foreign/CEMFObj.h"
#include "foreign/COleObj.h"
#include "foreign/CWMFObj.h"
#include "foreign/MetafileToObjects.h"

BOOL OleOutline(CSignObj* obj, OutlineParts& out) {
    auto* ole = dynamic_cast<COleObj*>(obj);
    if (ole == nullptr) return FALSE;
    // With zero or one subpath nothing is appended, but the object still counts as handled.
    if (ole->m_path.subPaths.Filled() <= 1) return TRUE;
    for (SubPath& sp : ole->m_path.subPaths) {
        auto part = std::make_unique<CPathObj>();
        part->m_path.subPaths.Append(sp);
        part->CopyAttributes(ole);
        part->SetColor(NO_COLOR);
        // Each piece is unfilled and has a white outline.
        part->SetOutlineColor(RGB(255, 255, 255));
        part->SetLayer(char(ole->GetLayer()), 0);
        part->RefreshBBox();
        out.push_back(std::move(part));
    }
    return TRUE;
}

BOOL MetafileOutline(CSignObj* obj, OutlineParts& out) {
    auto* emf = dynamic_cast<CEMFObj*>(obj);
    auto* wmf = dynamic_cast<CWMFObj*>(obj);
    if (emf == nullptr && wmf == nullptr) return FALSE;
    auto* foreign = static_cast<CForeignObj*>(obj);
    // A picture that is not loaded is handled but yields nothing.
    if (!foreign->IsLoaded()) return TRUE;
    HENHMETAFILE converted = nullptr;
    HENHMETAFILE metafile = nullptr;
    if (emf != nullptr) {
        metafile = emf->GetContainer()->metafile;
    } else {
        // The enhanced copy belongs to this function and is deleted once conversion is done; the
        // EMF container's own handle is never deleted here.
        converted = wmf->EnhancedCopy();
        metafile = converted;
    }
    std::unique_ptr<CSignObj> made(
        metafile != nullptr ? MetafileToObjects(metafile, &foreign->m_bbClip, 0, 0) : nullptr);
    if (converted != nullptr) ::DeleteEnhMetaFile(converted);
    if (made) {
        Path contour(foreign->m_path);
        // The converted objects take part in boolean operation 2 with a copy of the foreign
        // object's contour path.
        made->ApplyBooleanOp(2, contour);
        made->RefreshBBox();
        out.push_back(std::move(made));
    }
    return TRUE;
}

BOOL IllustratorOutline(CSignObj* obj, OutlineParts& out) {
    auto* art = dynamic_cast<CAdobeObj*>(obj);
    if (art == nullptr) return FALSE;
    if (CSignObj* made = art->ConvertToPaths()) out.emplace_back(made);
    return TRUE;
}

BOOL BitmapOutline(CSignObj* obj, OutlineParts& out) {
    auto* bitmap = dynamic_cast<CBitmapObj*>(obj);
    if (bitmap == nullptr) return FALSE;
    auto contour = std::make_unique<CPathObj>();
    static_cast<Path&>(contour->m_path) = Path(bitmap->m_path);
    contour->CopyAttributes(bitmap);
    contour->SetLayer(char(bitmap->GetLayer()), 0);
    contour->RefreshBBox();
    out.push_back(std::move(contour));
    return TRUE;
}
