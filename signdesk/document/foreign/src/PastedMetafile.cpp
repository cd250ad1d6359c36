/*
 * Builds a document object from a metafile on the clipboard. An enhanced metafile becomes a
 * CEMFObj; a metafile picture becomes a CWMFObj, sized from its extents or from what it draws.
 * Each handle is copied while the clipboard is open, so the object holds its own metafile after
 * the clipboard is closed. The result is kept only if it is a loaded foreign object whose box has
 * positive width and height. Otherwise it is deleted and a message box reports the paste as
 * unreadable.
 */
#include "foreign/PastedMetafile.h"

#include <mfc/CWinApp.h>
#include <win32/clipboard.h>
#include <win32/kernel.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "foreign/CEMFObj.h"
#include "foreign/CWMFObj.h"
#include "foreign/ForeignResourceIds.h"

namespace {

// A metafile picture's size: its extents in 0.01 mm where the mapping mode gives them, else
// the size of what it draws.
CSignObj* FromMetafilePict(HGLOBAL block) {
    // A null block, or one too small to hold a whole METAFILEPICT, gives no object before anything
    // is read.
    if (block == nullptr || ::GlobalSize(block) < sizeof(METAFILEPICT)) return nullptr;
    const auto* pict = static_cast<const METAFILEPICT*>(::GlobalLock(block));
    if (pict == nullptr) return nullptr;
    // The struct is copied out so the block can be unlocked at once and its fields read
    // afterwards.
    const METAFILEPICT p = *pict;
    ::GlobalUnlock(block);
    // The clipboard's metafile is not kept; a copy is taken, and a failed copy gives no object.
    HMETAFILE copy = p.hMF != nullptr ? ::CopyMetaFileA(p.hMF, nullptr) : nullptr;
    if (copy == nullptr) return nullptr;
    // Only the isotropic and anisotropic modes carry extents, and both must be positive. For
    // example, xExt 5080 becomes 5080 × 0.01 = 50.8.
    const bool sized = (p.mm == MM_ANISOTROPIC || p.mm == MM_ISOTROPIC) && p.xExt > 0 && p.yExt > 0;
    CWMFObj* obj;
    if (sized) {
        obj = new CWMFObj(copy, float(p.xExt) * 0.01f, float(p.yExt) * 0.01f);
    } else {
        obj = new CWMFObj;
        // Without usable extents, the container measures the metafile. The clip box is taken from
        // that measurement, and the contour and box are then rebuilt from it, in that order.
        obj->GetContainer()->TakeMeasured(copy);
        obj->m_bbClip = obj->GetContainer()->box;
        obj->ResetContour();
        obj->RefreshBBox();
    }
    return obj;
}

} // namespace

CSignObj* CreateMetafileFromClipboard(UINT format) {
    CSignObj* obj = nullptr;
    if (::OpenClipboard(nullptr)) {
        if (format == CF_ENHMETAFILE) {
            auto emf = static_cast<HENHMETAFILE>(::GetClipboardData(CF_ENHMETAFILE));
            HENHMETAFILE copy = emf != nullptr ? ::CopyEnhMetaFileA(emf, nullptr) : nullptr;
            if (copy != nullptr) obj = new CEMFObj(copy);
        } else if (format == CF_METAFILEPICT) {
            obj = FromMetafilePict(static_cast<HGLOBAL>(::GetClipboardData(CF_METAFILEPICT)));
        }
        ::CloseClipboard();
    }
    // A failed clipboard open, an unknown format or a failed copy all arrive here as null and fall
    // into the refusal below.
    auto* foreign = dynamic_cast<CForeignObj*>(obj);
    const floatBBox* box = obj != nullptr ? obj->GetBBox() : nullptr;
    // The comparisons are written as !(a > b), so a NaN coordinate is refused as well as an empty
    // or inverted box.
    if (foreign == nullptr || !foreign->IsLoaded() || box == nullptr || !(box->right > box->left) ||
        !(box->top > box->bottom)) {
        delete obj;
        CString text;
        text.LoadString(IDS_PASTE_METAFILE_UNREADABLE);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return nullptr;
    }
    return obj;
}
