/*
 * Wraps the bitmap sheet as one of the view's tool windows and also serves as that sheet's host.
 * Each tool-window call reaches the CBmpSheet only while its window exists, so calls on a closed
 * sheet do nothing. As host it hands the sheet the view's design and the document as its undo
 * list. When the view has no CSignDoc, it hands an empty sign and an undo list that records
 * nothing. The class is file-local, so MakeBitmapSheetWindow is the only way to get one.
 */
#include "view/BitmapSheetWindow.h"

#include <content/CBmpSheet.h>
#include <doc/CSignDoc.h>

#include "view/CSignView.h"

namespace {

class BitmapSheetWindow : public ViewToolWindow, public BmpSheetHost {
public:
    explicit BitmapSheetWindow(CSignView& view) : view_(view), sheet_(this, &view) {}
    ~BitmapSheetWindow() override { Destroy(); }

    BOOL Create(CSignView* parent) override {
        if (IsOpen()) return TRUE;
        return sheet_.Create(parent);
    }
    // A stale handle can remain after the window is destroyed from elsewhere, so IsWindow confirms
    // the window still exists.
    BOOL IsOpen() const override { return sheet_.m_hWnd != nullptr && ::IsWindow(sheet_.m_hWnd); }
    void Destroy() override {
        if (IsOpen()) sheet_.DestroyWindow();
    }
    void Refresh() override {
        if (IsOpen()) sheet_.ReloadFromSelection();
    }
    void UpdateFromSelection() override {
        if (IsOpen()) sheet_.UpdateFromSelection();
    }
    void FollowSelectionLater() override {
        if (IsOpen()) sheet_.FollowSelectionLater();
    }

    // ---- BmpSheetHost ----
    CSign& GetSheetSign() override {
        CSignDoc* doc = view_.GetSignDoc();
        return doc != nullptr ? doc->m_sheet : empty_;
    }
    UndoList& GetSheetUndo() override {
        CSignDoc* doc = view_.GetSignDoc();
        // The document itself is the undo list; the fallback is only reached while the view has no
        // CSignDoc.
        return doc != nullptr ? static_cast<UndoList&>(*doc) : noUndo_;
    }
    void UpdateSelectedObjects() override {
        if (CSignDoc* doc = view_.GetSignDoc()) doc->UpdateSelectedObjects();
    }

private:
    // What a view without the program's document hands the sheet: nothing to change.
    class NoUndo : public UndoList {
    public:
        CSign& GetUndoSign() override { return sign; }
        void SerializeUndoSettings(CArchive&) override {}
        DWORD GetUndoStateHash() override { return 0; }
        void InvalidateUndoBox(const floatBBox*) override {}
        void SetUndoModified() override {}
        CSign sign;
    };

    CSignView& view_;
    CBmpSheet sheet_;
    CSign empty_;
    NoUndo noUndo_;
};

} // namespace

std::unique_ptr<ViewToolWindow> MakeBitmapSheetWindow(CSignView& view) {
    return std::make_unique<BitmapSheetWindow>(view);
}
