#pragma once
// The clean-up sheet's five pages. Each detects the members or points that match its settings
// (selecting them) and applies its change to the selection, through the sheet's target; each
// action redraws and records one undo step. Without a target the action buttons are disabled.

#include <mfc/CPropertySheet.h>

class CCleanupSheet;

class CCleanupPage : public CPropertyPage {
    DECLARE_DYNAMIC(CCleanupPage)
public:
    CCleanupPage(UINT templateId, CCleanupSheet* sheet) : CPropertyPage(templateId), sheet(sheet) {}
    CCleanupSheet* sheet;

protected:
    // The controls read into the fields; FALSE (nothing read) when one is refused.
    BOOL Commit();
    // The action buttons follow the target.
    void EnableActions(CDataExchange* pDX, std::initializer_list<int> ids);
    void OnUndo();
    void OnCommit();
    DECLARE_MESSAGE_MAP()
};

class CAnglePage : public CCleanupPage {
    DECLARE_DYNAMIC(CAnglePage)
public:
    explicit CAnglePage(CCleanupSheet* sheet);
    float angle = 90.0f;     // degrees
    float tolerance = 10.0f; // degrees
    int addToSelection = 0;

    void OnDetect();
    void OnSnap();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAngle0();
    void OnAngle90();
    void OnAngleNegate();
    DECLARE_MESSAGE_MAP()
};

class CCurvePage : public CCleanupPage {
    DECLARE_DYNAMIC(CCurvePage)
public:
    explicit CCurvePage(CCleanupSheet* sheet);
    int spinTest = 1;
    int lengthTest = 1;
    float smoothingAccuracy = 1.0f;
    // Lengths in the current unit, spins in degrees.
    float maxLength = 10.0f;
    float maxSpin = 0;
    float minLength = 0;
    float minSpin = 0;

    void OnDetect();
    void OnSmooth();
    void OnCorners();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CConnPage : public CCleanupPage {
    DECLARE_DYNAMIC(CConnPage)
public:
    explicit CConnPage(CCleanupSheet* sheet);
    int smoothTest = 1;
    int symmetricTest = 1;
    float angleTolerance = 10.0f; // degrees
    float ratioTolerance = 10.0f; // percent

    void OnDetect();
    void OnApplyTypes();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CRoundPage : public CCleanupPage {
    DECLARE_DYNAMIC(CRoundPage)
public:
    explicit CRoundPage(CCleanupSheet* sheet);
    float maxAngle = 0; // degrees
    float minAngle = 0;
    float radius = 5.0f; // millimetres
    int addToSelection = 0;

    void OnDetect();
    void OnRound();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CAlignPage : public CCleanupPage {
    DECLARE_DYNAMIC(CAlignPage)
public:
    explicit CAlignPage(CCleanupSheet* sheet);
    float tolerance = 0.5f;
    float xValue = 0, yValue = 0;
    // 0: the points take the y value (a horizontal line); 1: the x value (a vertical line).
    int axis = 0;

    void OnDetect();
    void OnAlign();
    void OnAverage();
    // Invalidates the view along the line (the view paints it while this page is shown).
    void InvalidateGuide();

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnLineChange();
    DECLARE_MESSAGE_MAP()

private:
    BOOL filling = FALSE;
};
