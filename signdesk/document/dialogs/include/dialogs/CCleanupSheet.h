#pragma once
// The clean-up sheet: a modeless sheet of five pages that clean up outlines node by node,
// through the node editor of its target (the node tool that is current, none otherwise).

#include <mfc/CPropertySheet.h>

#include "dialogs/CCleanupPages.h"

class CNodeEditor;
class COleSheetView;
class PathMember;

// What the pages act through: the target's node editor, its redraw of the changed members and
// its undo step.
class CCleanupTarget {
public:
    virtual ~CCleanupTarget() = default;
    virtual CNodeEditor& CleanupEditor() = 0;
    // Redraws the members marked changed and updates the view.
    virtual void CleanupRedraw() = 0;
    virtual void SaveUndoStep(const char* name) = 0;
};

class CCleanupSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CCleanupSheet)
public:
    CCleanupSheet(UINT caption, COleSheetView* view, UINT firstPage = 0);
    ~CCleanupSheet() override;

    // The tool the pages act through; the shown page's controls are read first.
    void SetTarget(CCleanupTarget* tool);
    void ClearTarget();
    CCleanupTarget* GetTarget() const { return target; }

    // Pre-fill from a member (the angle or curve page), from the two members at a node (the
    // connection or round page), or from a point (the align page), and show that page.
    void ShowAnglePages(const PathMember& member);
    void ShowConnPages(const PathMember& a, const PathMember& b);
    void ShowAlignPage(float x, float y);
    // While the align page is shown: its line (y = value when horizontal, else x = value).
    BOOL GetAlignmentLine(BOOL& horizontal, float& value) const;

    COleSheetView* view;
    BOOL created = FALSE;
    CAnglePage anglePage;
    CCurvePage curvePage;
    CConnPage connPage;
    CRoundPage roundPage;
    CAlignPage alignPage;

    BOOL OnInitDialog() override;

protected:
    void OnDestroy();
    void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    CCleanupTarget* target = nullptr;
    // Reads the shown page's controls while the window exists.
    void CommitActivePage();
};
