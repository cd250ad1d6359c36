/*
 * Turns clipboard contents or a handed-over packed bitmap into a bitmap object sized as if printed
 * at 150 pixels per inch. A packed clipboard bitmap is taken as it is, while a device bitmap
 * handle is converted through the toolkit against the screen's context. An object that ends up
 * with no content is deleted; pasting then shows a message, while the scanned path returns null
 * silently.
 */
#include "content/PastedBitmap.h"

#include <imaging/KovaKern.h>
#include <mfc/CWinApp.h>
#include <win32/clipboard.h>
#include <win32/user.h>

#include "content/CBitmapObj.h"

namespace {

// A packed bitmap of the clipboard's bitmap handle, through the toolkit; null when none.
HGLOBAL FromBitmapHandle() {
    // The clipboard is closed on every path after it opens, whether or not a bitmap handle was
    // found.
    if (!OpenClipboard(nullptr)) return nullptr;
    HGLOBAL dib = nullptr;
    if (auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        KOVABITMAP picture;
        // The picture is set up before converting and freed below whether or not the conversion
        // succeeds.
        KovaInitBitmap(&picture, 1, 1, 1);
        HDC screen = GetDC(nullptr);
        if (KovaBitmapFromDDB(screen, &picture, bitmap, nullptr) == IMG_SUCCESS)
            dib = KovaDibFromBitmap(&picture);
        ReleaseDC(nullptr, screen);
        KovaFreeBitmap(&picture);
    }
    CloseClipboard();
    return dib;
}

// The object's box: its pixels at 150 per inch from the origin.
void PlaceAt150Dpi(CBitmapObj* obj) {
    // Millimetres per pixel at 150 per inch: a picture 300 pixels wide gets a box 300 x 25.4 / 150
    // = 50.8 wide.
    const float k = 25.4f / 150;
    obj->m_bbClip = floatBBox{};
    obj->m_bbClip.left = 0;
    obj->m_bbClip.bottom = 0;
    obj->m_bbClip.right = float(obj->bitmap->image.GetWidth()) * k;
    obj->m_bbClip.top = float(obj->bitmap->image.GetHeight()) * k;
    obj->ResetContour();
    obj->RefreshBBox();
}

} // namespace

// Only CF_DIB and CF_BITMAP are read; any other format leaves no bitmap and ends at the message.
CBitmapObj* CreateBitmapFromClipboard(UINT format) {
    HGLOBAL dib = nullptr;
    if (format == CF_DIB) {
        CDib picture;
        if (picture.CreateFromClipboard()) dib = static_cast<HGLOBAL>(picture.ChangeToDIB());
    } else if (format == CF_BITMAP) {
        dib = FromBitmapHandle();
    }
    auto* obj = dib != nullptr ? new CBitmapObj(dib, nullptr) : nullptr;
    // Both a missing bitmap and an object with no content end here, with the object deleted and
    // null returned.
    if (obj == nullptr || !obj->HasContent()) {
        delete obj;
        AfxMessageBox("Unable to load bitmap");
        return nullptr;
    }
    PlaceAt150Dpi(obj);
    return obj;
}

CBitmapObj* CreateScannedBitmap(HGLOBAL dib) {
    // Unlike pasting, this path shows no message when it fails.
    if (dib == nullptr) return nullptr;
    auto* obj = new CBitmapObj(dib, nullptr);
    if (!obj->HasContent()) {
        delete obj;
        return nullptr;
    }
    PlaceAt150Dpi(obj);
    return obj;
}
