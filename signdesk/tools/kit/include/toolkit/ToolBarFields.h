#pragma once
// The fields of a tool's options bar, each described by name, and the one rule of reading
// them: Enter gives the focus back to the view, whose taking it makes the field read as it is
// left; when the field had no focus, Enter reads it at once. Leaving the field reads it (unless
// the field reads on Enter alone). Each Enter or leaving reads the field once.

#include <functional>
#include <vector>

#include <win32/base.h>

class CFilterEdit;
class CSpinButtonCtrl;
class CStatic;
class CToolBar;
class CWnd;
struct AFX_CMDHANDLERINFO;

struct BarField {
    // The bar's button position: the label's when there is one, the field at the next.
    int index = 0;
    CFilterEdit* edit = nullptr;
    UINT id = 0;
    // The widest text the field shows (its width in the bar's font), the characters it takes.
    const char* widest = "8888";
    const char* allowed = nullptr;
    // A picture label before the field: labelWidth pixels showing resource bitmap labelBitmap.
    CStatic* label = nullptr;
    UINT labelId = 0;
    int labelWidth = 0;
    UINT labelBitmap = 0;
    // An up-down control on the field (range 1 to 100 until set).
    CSpinButtonCtrl* spin = nullptr;
    UINT spinId = 0;
    // Reads the field into the tool.
    std::function<void()> commit;
    // Leaving the field reads it too; else only Enter does (and the field's other
    // notifications are not taken).
    bool commitOnLeave = true;
    // Enter goes to the view rather than through the bar.
    bool enterToView = true;
};

class ToolBarFields {
public:
    // The field on bar in the bar font of view's frame. FALSE when a control cannot be made.
    BOOL Add(CToolBar* bar, CWnd* view, const BarField& field);
    // A notification from a field, given by the tool's OnCmdMsg: TRUE when it was taken.
    BOOL OnCmdMsg(UINT id, int nCode, AFX_CMDHANDLERINFO* handlerInfo);
    // The labels' pictures, the labels, spins and fields made go.
    void Destroy();
    const BarField* Find(UINT id) const;

private:
    CWnd* view = nullptr;
    std::vector<BarField> fields;
};
