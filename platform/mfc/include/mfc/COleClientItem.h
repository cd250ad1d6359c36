#pragma once
// A container item: an embedded or linked object of a container document. No object server
// runs here, so an item is never activated: it keeps the stored item as one opaque block,
// written back byte for byte, and shows the presentation that the server cached in it (a
// Windows metafile, an enhanced metafile or a device-independent bitmap) at the size cached
// with it.
//
// The record in an archive: the item's storage as a compound file image, a DWORD byte count
// and the image. This is our reading of the framework's container-item serialisation for a
// document that is not a compound file (the item's storage is kept in memory and written into
// the archive); its documentation fixes no more. A block whose image does not read gives an
// item without picture; a count past the archive's end fails the load.

#include <memory>
#include <vector>

#include "mfc/COleDocument.h"
#include "mfc/CRect.h"

class CDC;
class CWnd;

enum OLE_OBJTYPE { OT_UNKNOWN = 0, OT_LINK = 1, OT_EMBEDDED = 2, OT_STATIC = 3 };
enum OLE_NOTIFICATION {
    OLE_CHANGED = 0,
    OLE_SAVED = 1,
    OLE_CLOSED = 2,
    OLE_RENAMED = 3,
    OLE_CHANGED_STATE = 4,
    OLE_CHANGED_ASPECT = 5
};
enum OLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1, OLECLOSE_PROMPTSAVE = 2 };
// A fixed underlying type: the aspect "the item's own" (-1) is a value of the enumeration too.
enum DVASPECT : int {
    DVASPECT_CONTENT = 1,
    DVASPECT_THUMBNAIL = 2,
    DVASPECT_ICON = 4,
    DVASPECT_DOCPRINT = 8
};
// The default aspect of drawing and extent requests: the one the item draws with (content).
inline constexpr DVASPECT SdItemDrawAspect = DVASPECT(-1);
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;

class MFC_API COleClientItem : public CDocItem {
    DECLARE_SERIAL(COleClientItem)
public:
    enum ItemState {
        emptyState = 0,
        loadedState = 1,
        openState = 2,
        activeState = 3,
        activeUIState = 4
    };

    // The item joins pContainerDoc when one is given.
    explicit COleClientItem(COleDocument* pContainerDoc = nullptr);
    ~COleClientItem() override;

    void Serialize(CArchive& ar) override;
    BOOL IsBlank() const override { return FALSE; }

    // The same stored item (a copy of the block) in this empty item; FALSE for no source.
    BOOL CreateCloneFrom(const COleClientItem* pSrcItem);
    // Static items are pictures only (the storage's class is a static picture's); linked
    // items say so in their "\1Ole" stream; OT_UNKNOWN for an item without a readable block.
    OLE_OBJTYPE GetType() const;
    UINT GetItemState() const { return m_nItemState; }
    // The cached presentation's size in 0.01 mm; FALSE when there is none.
    BOOL GetCachedExtent(SIZE* lpSize, DVASPECT nDrawAspect = SdItemDrawAspect);
    // Plays the cached presentation into the rectangle (logical units); FALSE without one.
    BOOL Draw(CDC* pDC, LPCRECT lpBounds, DVASPECT nDrawAspect = SdItemDrawAspect);
    BOOL IsModified() const { return m_bModified; }
    // Ends a running item (saving it first when asked and changed); a loaded item stays.
    void Close(OLECLOSE dwCloseOption = OLECLOSE_SAVEIFDIRTY);
    // Takes the user interface of an item active in place away; it stays active.
    void DeactivateUI();
    // Places an in-place item's window; FALSE when the item is not in place.
    BOOL SetItemRects(LPCRECT lpPosRect = nullptr, LPCRECT lpClipRect = nullptr);
    // Runs a verb: there is no server to run it, so it fails (FALSE).
    BOOL DoVerb(LONG nVerb, CWnd* pView);
    // Closes the item, takes it out of its document and, with bAutoDelete, deletes it.
    void Delete(BOOL bAutoDelete = TRUE);

    // The stored item as it reads and writes.
    const std::vector<BYTE>& GetStoredBlock() const { return m_block; }
    // Takes a new stored item and reads its presentation again.
    void SetStoredBlock(std::vector<BYTE> block);

    // A change of the item: its server changed it, saved it, closed it or its state changed.
    // Nothing calls it here but tests, standing in for a server.
    virtual void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam);

protected:
    UINT m_nItemState = emptyState;
    BOOL m_bModified = FALSE;

private:
    struct Presentation;
    void ReadPresentation();

    std::vector<BYTE> m_block;
    std::shared_ptr<Presentation> m_picture;
    OLE_OBJTYPE m_type = OT_UNKNOWN;
};
