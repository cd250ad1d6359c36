// Documents, views and frames made by a document template: layout of the bars, command
// routing and update handlers, the idle update, bar state, scrolling views, printing and
// print preview, tool bars and the colour dialog.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "DialogTemplateBuilder.h"
#include "TestSupport.h"
#include "data/mfc-test-ids.h"
#include "mfc/afx.h"
#include "testing/DialogDriver.h"
#include "testing/InputDriver.h"
#include "testing/PlatformTest.h"
#include "testing/PrivateCupsd.h"
#include "win32/DisplayBackend.h"
#include "win32/GdiTesting.h"
#include "win32/KernelTesting.h"
#include "win32/SpoolerTesting.h"
#include "win32/UserTesting.h"
#include "win32/module.h"
#include "win32/nls.h"
#include "win32/toolbar.h"

namespace {

constexpr UINT ID_VIEW_ONLY = 400;
constexpr UINT ID_DOC_ONLY = 401;
constexpr UINT ID_FRAME_ONLY = 402;
constexpr UINT ID_APP_ONLY = 403;
constexpr UINT ID_VIEW_AND_DOC = 404;
constexpr UINT ID_DISABLED = 405;
constexpr UINT ID_RULER = 406;

std::vector<std::string> g_handled;

class TestItem : public CDocItem {
    DECLARE_SERIAL(TestItem)
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << m_value;
            return;
        }
        ar >> m_value;
        // A value that a library of the program cannot lay out.
        if (m_value == Unworkable) throw std::length_error("the outline has too many points");
    }
    static constexpr LONG Unworkable = 0xBAD;
    BOOL IsBlank() const override { return m_value == 0; }
    LONG m_value = 0;
};
IMPLEMENT_SERIAL(TestItem, CDocItem, 1)

class TestDoc : public COleDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    BOOL OnNewDocument() override {
        ++m_newCount;
        return COleDocument::OnNewDocument();
    }
    int m_newCount = 0;

protected:
    void OnDocOnly() { g_handled.push_back("doc"); }
    void OnViewAndDoc() { g_handled.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, COleDocument)
BEGIN_MESSAGE_MAP(TestDoc, COleDocument)
ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
ON_COMMAND(ID_VIEW_AND_DOC, OnViewAndDoc)
END_MESSAGE_MAP()

class TestView : public CScrollView {
    DECLARE_DYNCREATE(TestView)
public:
    void OnInitialUpdate() override {
        ++m_initialUpdates;
        SetScrollSizes(MM_TEXT, CSize(1000, 800));
    }
    void OnDraw(CDC* pDC) override {
        if (pDC->IsPrinting()) {
            // Blue beyond every edge of the page, where nothing may show.
            if (m_bleed)
                pDC->FillSolidRect(-100, -100, 2 * m_pageSquare + 200, 4 * m_pageSquare + 200,
                                   RGB(0, 0, 255));
            // A black square on the page's top-left quarter.
            pDC->FillSolidRect(0, 0, m_pageSquare, m_pageSquare, RGB(0, 0, 0));
            return;
        }
        pDC->FillSolidRect(0, 0, 1000, 800, RGB(0, 128, 0));
    }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
        pInfo->SetMaxPage(m_pages);
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { m_printed.push_back(0); }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        m_printed.push_back(int(pInfo->m_nCurPage));
        m_pageSquare = pInfo->m_rectDraw.Width() / 2;
        OnDraw(pDC);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { m_printed.push_back(-1); }
    int m_initialUpdates = 0;
    UINT m_pages = 3;
    int m_pageSquare = 10;
    bool m_bleed = false;
    std::vector<int> m_printed; // 0 begin, pages, -1 end

protected:
    void OnViewOnly() { g_handled.push_back("view"); }
    void OnViewAndDoc() { g_handled.push_back("view"); }
    void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnUpdateToolB(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnUpdateToolC(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    void OnToolA() { g_handled.push_back("tool A"); }
    void OnDisabled() { g_handled.push_back("disabled"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CScrollView)
BEGIN_MESSAGE_MAP(TestView, CScrollView)
ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
ON_COMMAND(ID_VIEW_AND_DOC, OnViewAndDoc)
ON_COMMAND(ID_DISABLED, OnDisabled)
ON_UPDATE_COMMAND_UI(ID_DISABLED, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_TOOL_B, OnUpdateToolB)
ON_UPDATE_COMMAND_UI(ID_TOOL_C, OnUpdateToolC)
ON_COMMAND(ID_TOOL_A, OnToolA)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

// A bar of fixed thickness along its side.
class TestBar : public CControlBar {
public:
    BOOL Create(CWnd* parent, DWORD style, UINT id, int thickness, int length = 32767) {
        m_thickness = thickness;
        m_length = length;
        return CreateBar(nullptr, style, parent, id);
    }
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override {
        const int length = bStretch ? m_length : std::min(m_length, 60);
        return bHorz ? CSize(length, m_thickness) : CSize(m_thickness, length);
    }
    int m_thickness = 0;
    int m_length = 32767;
};

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    CToolBar m_tools;
    CStatusBar m_status;
    TestBar m_ruler;
    TestBar m_side;
    // A command the frame words otherwise (0: none), and its words.
    UINT m_ownCommand = 0;
    CString m_ownText;

    CString GetCommandString(UINT nID) const override {
        return nID != 0 && nID == m_ownCommand ? m_ownText : CFrameWnd::GetCommandString(nID);
    }

protected:
    int OnCreate(CREATESTRUCT* cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        if (!m_tools.Create(this) || !m_tools.LoadToolBar(IDR_TOOLS)) return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                          ID_INDICATOR_SCRL};
        if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 4)) return -1;
        m_ruler.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, ID_RULER, 25);
        m_side.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT, ID_RULER + 1, 30);
        m_side.EnableDocking(CBRS_ALIGN_ANY);
        return 0;
    }
    void OnFrameOnly() { g_handled.push_back("frame"); }
    void OnFieldLeft() { g_handled.push_back("field left"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_FRAME_ONLY, OnFrameOnly)
ON_COMMAND(ID_TEST_UNDO, OnFrameOnly)
ON_CONTROL(EN_KILLFOCUS, ID_FRAME_ONLY, OnFieldLeft)
ON_COMMAND_EX(ID_RULER, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_RULER, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Test App") {}

protected:
    void OnAppOnly() { g_handled.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_APP_ONLY, OnAppOnly)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

class DocViewTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_handled.clear();
        m_module = ::LoadLibraryA(MFC_TEST_RES);
        ASSERT_NE(m_module, nullptr);
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
        m_app = std::make_unique<TestApp>();
        m_app->m_pszProfileName = strdup((DataFolder() / "test.ini").c_str());
        m_app->AddDocTemplate(new CSingleDocTemplate(IDR_DOCFRAME, RUNTIME_CLASS(TestDoc),
                                                     RUNTIME_CLASS(TestFrame),
                                                     RUNTIME_CLASS(TestView)));
        m_app->OnFileNew();
        frame = DYNAMIC_DOWNCAST(TestFrame, m_app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = DYNAMIC_DOWNCAST(TestView, frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        doc = DYNAMIC_DOWNCAST(TestDoc, view->GetDocument());
        ASSERT_NE(doc, nullptr);
    }
    // The tool bar's tests: a fake clock from a fixed day, the frame at 640 x 480.
    void StartFakeClockWithFrameAt640x480(WORD hour = 0) {
        SYSTEMTIME day{};
        day.wYear = 2026;
        day.wMonth = 1;
        day.wDay = 1;
        day.wHour = hour;
        SdInstallFakeClock(1000, day);
        frame->MoveWindow(0, 0, 640, 480);
    }
    void TearDown() override {
        PlatformTest::TearDown(); // destroys the frame: the view and the document go with it
        m_app.reset();
        AfxSetResourceHandle(m_previous);
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }
    // A command as a menu sends it.
    void Command(UINT id) {
        frame->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
    }
    // The window's rectangle in the frame's client area, as text for readable failures.
    std::string RectIn(CWnd* wnd) {
        CRect r;
        wnd->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return Text(r);
    }
    static std::string Text(const CRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    CRect Rect(CWnd* wnd) {
        CRect r;
        wnd->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }

    std::unique_ptr<TestApp> m_app;
    HMODULE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
    TestFrame* frame = nullptr;
    TestView* view = nullptr;
    TestDoc* doc = nullptr;
};

} // namespace

TEST_F(DocViewTest, ANewDocumentMakesFrameAndViewOnceAndReusesThem) {
    EXPECT_EQ(view->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(view->m_initialUpdates, 1);
    EXPECT_EQ(doc->m_newCount, 1);
    EXPECT_EQ(doc->GetTitle(), CString("Sheet")); // the template's document name
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString("Sheet - Test App"));
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_NE(::GetMenu(frame->m_hWnd), nullptr);
    doc->SetModifiedFlag();
    Command(ID_FILE_NEW); // the application lists it
    EXPECT_EQ(m_app->m_pMainWnd, frame);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->m_newCount, 2);
    EXPECT_EQ(view->m_initialUpdates, 2);
    EXPECT_FALSE(doc->IsModified());
}

// New and Open show the frame again without changing its state: a maximised one stays so, a
// minimised one comes back.
TEST_F(DocViewTest, NewAndOpenKeepAMaximisedFrameMaximised) {
    // Made without a place: the system's (a window manager's) to choose.
    EXPECT_TRUE(SdWindowPlacedByDefault(frame->m_hWnd));
    const std::string path = (DataFolder() / "kept.doc").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    frame->ShowWindow(SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(frame->m_hWnd));
    Command(ID_FILE_NEW);
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
    EXPECT_EQ(m_app->OpenDocumentFile(path.c_str()), doc);
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
    EXPECT_TRUE(frame->IsWindowVisible());
    frame->ShowWindow(SW_MINIMIZE);
    Command(ID_FILE_NEW);
    EXPECT_FALSE(::IsIconic(frame->m_hWnd));
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd)) << "restored to where it was minimised from";
}

// Opening a path reads it into the one document through OnOpenDocument; a failed open keeps
// an untouched document as it was and never leaves a half-read one behind.
TEST_F(DocViewTest, OpeningAFileReadsItIntoTheOneDocument) {
    auto* item = new TestItem;
    item->m_value = 42;
    doc->AddItem(item);
    const std::string path = (DataFolder() / "one.doc").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    Command(ID_FILE_NEW);
    ASSERT_EQ(doc->GetItemCount(), 0);

    EXPECT_EQ(m_app->OpenDocumentFile(path.c_str()), doc);
    EXPECT_EQ(frame->GetActiveView(), view);
    ASSERT_EQ(doc->GetItemCount(), 1);
    EXPECT_EQ(static_cast<TestItem*>(doc->GetItem(0))->m_value, 42);
    EXPECT_EQ(doc->GetPathName(), CString(path.c_str()));
    EXPECT_EQ(doc->GetTitle(), CString("one.doc"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->m_initialUpdates, 3);

    // A file that is no document: reported once, and the document is empty, unnamed, new.
    const std::string junk = (DataFolder() / "junk.doc").string();
    {
        std::FILE* f = std::fopen(junk.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x01", f);
        std::fclose(f);
    }
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(m_app->OpenDocumentFile(junk.c_str()), nullptr);
    EXPECT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->GetItemCount(), 0);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(doc->GetTitle(), CString("Sheet"));

    // A reader that lets out an exception not of the framework's kind fails the open alike.
    auto* unworkable = new TestItem;
    unworkable->m_value = TestItem::Unworkable;
    doc->AddItem(unworkable);
    const std::string bad = (DataFolder() / "bad.doc").string();
    ASSERT_TRUE(doc->OnSaveDocument(bad.c_str()));
    Command(ID_FILE_NEW);
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(m_app->OpenDocumentFile(bad.c_str()), nullptr);
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_NE(MessageBoxLog()[1].text.find("too many points"), std::string::npos)
        << MessageBoxLog()[1].text;
    EXPECT_EQ(doc->GetItemCount(), 0);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
}

TEST_F(DocViewTest, BarsTakeTheirSidesInOrderAndTheViewTheRest) {
    frame->MoveWindow(0, 0, 640, 480);
    // The frame's menu bar takes its line from the top of the 480.
    const int bottom = 480 - GetSystemMetrics(SM_CYMENU);
    const int toolHeight = frame->m_tools.CalcFixedLayout(TRUE, TRUE).cy;
    struct {
        CWnd* wnd;
        CRect expected;
    } cases[] = {
        {&frame->m_tools, CRect(0, 0, 640, toolHeight)},
        {&frame->m_status, CRect(0, bottom - SD_STATUS_HEIGHT, 640, bottom)},
        {&frame->m_ruler, CRect(0, toolHeight, 640, toolHeight + 25)},
        {&frame->m_side, CRect(0, toolHeight + 25, 30, bottom - SD_STATUS_HEIGHT)},
        {view, CRect(30, toolHeight + 25, 640, bottom - SD_STATUS_HEIGHT)},
    };
    for (auto& c : cases)
        EXPECT_EQ(RectIn(c.wnd), Text(c.expected)) << c.wnd->GetDlgCtrlID();

    // A bar hidden by its command gives its room back.
    Command(ID_RULER);
    EXPECT_FALSE(frame->m_ruler.IsVisible());
    EXPECT_EQ(RectIn(view), Text(CRect(30, toolHeight, 640, bottom - SD_STATUS_HEIGHT)));
    Command(ID_RULER);

    // Docked into the tool bar's row, right of it: the row keeps the tool bar's height.
    CRect tools;
    frame->m_tools.GetWindowRect(&tools);
    frame->m_side.m_dwStyle = CBRS_ALIGN_TOP;
    frame->DockControlBar(&frame->m_side, AFX_IDW_DOCKBAR_TOP,
                          CRect(tools.right + 1, tools.top, tools.right + 61, tools.bottom));
    // The row is as thick as its thickest bar.
    const int toolWidth = frame->m_tools.CalcFixedLayout(FALSE, TRUE).cx;
    EXPECT_EQ(RectIn(&frame->m_tools), Text(CRect(0, 0, toolWidth, 30)));
    EXPECT_EQ(RectIn(&frame->m_side), Text(CRect(toolWidth, 0, 640, 30)));
    EXPECT_EQ(RectIn(view), Text(CRect(0, 30 + 25, 640, bottom - SD_STATUS_HEIGHT)));
}

TEST_F(DocViewTest, CommandsGoToViewDocumentFrameAndApplicationInThatOrder) {
    for (UINT id :
         {ID_VIEW_ONLY, ID_DOC_ONLY, ID_FRAME_ONLY, ID_APP_ONLY, ID_VIEW_AND_DOC, ID_DISABLED})
        Command(id);
    EXPECT_EQ(g_handled, (std::vector<std::string>{"view", "doc", "frame", "app", "view"}));
    // Menus opened on the frame are updated through the same route; commands nobody handles
    // are disabled, the bar commands checked while their bar shows.
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, ID_DISABLED, "Disabled");
    popup.AppendMenu(MF_STRING, ID_VIEW_STATUS_BAR, "Status bar");
    popup.AppendMenu(MF_STRING, 499, "Nobody");
    popup.AppendMenu(MF_STRING, ID_VIEW_ONLY, "View");
    popup.TrackPopupMenu(0, 0, 0, frame);
    const SdPopupMenuRecord menu = sdtest::LastPopupMenu();
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[0].state & (MF_GRAYED | MF_CHECKED), MF_GRAYED);
    EXPECT_EQ(menu.items[1].state, MF_CHECKED);
    EXPECT_EQ(menu.items[2].state & (MF_GRAYED | MF_CHECKED), MF_GRAYED);
    EXPECT_EQ(menu.items[3].state, 0u);
    // The accelerator of the frame's resource: Ctrl+Z.
    view->SetFocus();
    sdtest::KeyDown(VK_CONTROL);
    sdtest::PressKey('Z');
    sdtest::KeyUp(VK_CONTROL);
    EXPECT_EQ(g_handled.back(), "frame");
}

// While a modal dialog or sheet runs over the frame, no key of the frame acts: not its
// shortcut typed at the dialog, nor one typed at the view before the dialog came and still
// queued there. The dialog's own keys work, and the frame's shortcuts act again once it went.
TEST_F(DocViewTest, NoShortcutOfTheFrameActsUnderAModalDialogOrSheet) {
    static const DialogTemplateBuilder pageTemplate = [] {
        DialogTemplateBuilder b(WS_CHILD | DS_CONTROL, 150, 80, "Page");
        b.control("Edit", "", 201, WS_TABSTOP | WS_BORDER, 10, 10, 60, 12);
        return b;
    }();
    // Ctrl+Z, the frame's accelerator, typed at a window.
    const auto ctrlZ = [](HWND at) {
        SdSetKeyDown(VK_CONTROL, true);
        ::PostMessageA(at, WM_KEYDOWN, 'Z', 1);
        ::PostMessageA(at, WM_KEYUP, 'Z', LPARAM(0xC0000001u));
        sdtest::PumpDialog();
        SdSetKeyDown(VK_CONTROL, false);
    };
    std::vector<std::string> underTheDialog;
    bool frameEnabled = true;
    const SdDialogScript script = [&](HWND dialog) {
        frameEnabled = frame->IsWindowEnabled() != FALSE;
        ctrlZ(view->m_hWnd);
        ctrlZ(::GetFocus());
        underTheDialog = g_handled;
        sdtest::PressKey(dialog, VK_ESCAPE);
    };
    SetDialogScript(IDD_JOB, script);
    SetDialogScriptForClass("CPropertySheet", script);
    const struct Case {
        const char* kind;
        std::function<INT_PTR()> run;
    } cases[] = {
        {"dialog",
         [&] {
             CDialog dialog(IDD_JOB, frame);
             return dialog.DoModal();
         }},
        {"sheet",
         [&] {
             CPropertyPage page(0U);
             page.m_lpDialogTemplate = pageTemplate.get();
             CPropertySheet sheet("Sheet", frame);
             sheet.AddPage(&page);
             return sheet.DoModal();
         }},
    };
    for (const Case& c : cases) {
        g_handled.clear();
        underTheDialog = {"not run"};
        view->SetFocus();
        EXPECT_EQ(c.run(), IDCANCEL) << c.kind << ": Escape ends it";
        EXPECT_FALSE(frameEnabled) << c.kind;
        EXPECT_TRUE(underTheDialog.empty()) << c.kind << ": " << underTheDialog.front();
        g_handled.clear();
        ctrlZ(view->m_hWnd);
        EXPECT_EQ(g_handled, std::vector<std::string>{"frame"}) << c.kind << ": after it";
    }
}

TEST_F(DocViewTest, IdleTimeUpdatesToolButtonsAndKeyIndicators) {
    SdSetKeyToggled(VK_CAPITAL, true);
    SdSetKeyToggled(VK_NUMLOCK, false);
    sdtest::IdlePass();
    CToolBar& tools = frame->m_tools;
    ASSERT_EQ(tools.GetCount(), 4);
    EXPECT_EQ(tools.GetItemID(1), 0u);
    EXPECT_EQ(tools.GetButtonStyle(1) & TBBS_SEPARATOR, TBBS_SEPARATOR);
    EXPECT_EQ(tools.GetButtonStyle(0) & TBBS_DISABLED, 0u);
    EXPECT_EQ(tools.GetButtonStyle(2) & TBBS_DISABLED, TBBS_DISABLED);
    EXPECT_EQ(tools.GetButtonStyle(3) & TBBS_CHECKED, TBBS_CHECKED);
    EXPECT_EQ(frame->m_status.GetPaneStyle(1) & SBPS_DISABLED, 0u);            // CAPS
    EXPECT_EQ(frame->m_status.GetPaneStyle(2) & SBPS_DISABLED, SBPS_DISABLED); // NUM
    EXPECT_EQ(frame->m_status.GetPaneText(1), CString("CAP"));

    // Buttons sit after the left border, 4 + 7 wide each, the separator 8.
    CRect a, b, sep;
    tools.GetItemRect(0, &a);
    tools.GetItemRect(1, &sep);
    tools.GetItemRect(2, &b);
    EXPECT_EQ(a, CRect(4, 2, 15, 12));
    EXPECT_EQ(sep, CRect(15, 2, 23, 12));
    EXPECT_EQ(b.left, 23);
    // A click on an enabled button runs its command; on a disabled one nothing.
    sdtest::Click(tools.m_hWnd, 8, 6);
    sdtest::Click(tools.m_hWnd, 27, 6);
    EXPECT_EQ(g_handled, (std::vector<std::string>{"tool A"}));
    // Painted: the button's image from the strip, the disabled one in the shadow colour.
    tools.Invalidate();
    tools.UpdateWindow();
    SdGdiImage img = SdGdiReadWindow(tools.m_hWnd);
    EXPECT_EQ(img.at(a.left + 4, a.top + 4), RGB(255, 0, 0));
    EXPECT_EQ(img.at(b.left + 4, b.top + 4), ::GetSysColor(COLOR_3DSHADOW));
}

TEST_F(DocViewTest, BarsPaintButtonStatesPanesAndTheGrip) {
    SdSetKeyToggled(VK_CAPITAL, true);
    SdSetKeyToggled(VK_NUMLOCK, false);
    sdtest::IdlePass();
    CToolBar& tools = frame->m_tools;
    CRect a, sep, b, c;
    tools.GetItemRect(0, &a);
    tools.GetItemRect(1, &sep);
    tools.GetItemRect(2, &b);
    tools.GetItemRect(3, &c);
    tools.Invalidate();
    tools.UpdateWindow();
    SdGdiImage img = SdGdiReadWindow(tools.m_hWnd);
    // Raised: highlight outside top-left, dark shadow outside bottom-right.
    EXPECT_EQ(img.at(a.left, a.top), ::GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(img.at(a.right - 1, a.bottom - 1), ::GetSysColor(COLOR_3DDKSHADOW));
    // Checked by its update handler: sunken, its face the half-tone.
    EXPECT_EQ(img.at(c.left, c.top), ::GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(img.at(c.right - 1, c.bottom - 1), ::GetSysColor(COLOR_3DHILIGHT));
    EXPECT_NE(img.at(c.left + 2, c.top + 2), img.at(c.left + 3, c.top + 2));
    // Disabled by its handler: the image etched; the separator an etched line.
    EXPECT_EQ(img.at(b.left + 4, b.top + 4), ::GetSysColor(COLOR_3DSHADOW));
    const int middle = sep.left + sep.Width() / 2 - 1;
    EXPECT_EQ(img.at(middle, sep.top + 5), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(img.at(middle + 1, sep.top + 5), ::GetSysColor(COLOR_3DHILIGHT));

    // The status bar: sunken panes, the CAP indicator's text, no text in the NUM one, and
    // the size grip in the corner of the sizable frame.
    CStatusBar& status = frame->m_status;
    status.Invalidate();
    status.UpdateWindow();
    img = SdGdiReadWindow(status.m_hWnd);
    CRect cap, num;
    status.GetItemRect(1, &cap);
    status.GetItemRect(2, &num);
    EXPECT_EQ(img.at(cap.left, cap.top), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(img.at(cap.right - 1, cap.bottom - 1), ::GetSysColor(COLOR_3DHILIGHT));
    int ink = 0, numInk = 0;
    for (int y = cap.top + 1; y < cap.bottom - 1; ++y)
        for (int x = cap.left + 1; x < cap.right - 1; ++x)
            ink += img.at(x, y) == ::GetSysColor(COLOR_BTNTEXT);
    for (int y = num.top + 1; y < num.bottom - 1; ++y)
        for (int x = num.left + 1; x < num.right - 1; ++x)
            numInk += img.at(x, y) == ::GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(ink, 10);
    EXPECT_EQ(numInk, 0);
    ASSERT_TRUE(frame->GetStyle() & WS_THICKFRAME);
    EXPECT_EQ(img.at(img.width - 2, img.height - 1), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(img.at(img.width - 4, img.height - 1), ::GetSysColor(COLOR_3DHILIGHT));
}

TEST_F(DocViewTest, ImagesAndButtonsAddedToABarCountAndDraw) {
    CToolBar& tools = frame->m_tools;
    const int before = tools.GetCount();
    // Two images made here (yellow, magenta), then the three of the bar's own resource again
    // (red, green, blue): they follow the three the bar has.
    CClientDC screen(nullptr);
    CBitmap two;
    ASSERT_TRUE(two.CreateCompatibleBitmap(&screen, 8, 3));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&two);
    dc.FillSolidRect(0, 0, 4, 3, RGB(255, 255, 0));
    dc.FillSolidRect(4, 0, 4, 3, RGB(255, 0, 255));
    dc.SelectObject(old);
    TBADDBITMAP add{nullptr, UINT_PTR(HBITMAP(two))};
    EXPECT_EQ(3, tools.SendMessage(TB_ADDBITMAP, 2, LPARAM(&add)));
    EXPECT_EQ(-1, tools.SendMessage(TB_ADDBITMAP, 3, LPARAM(&add))); // it holds two
    EXPECT_EQ(5, tools.AddBitmap(3, IDR_TOOLS));
    EXPECT_EQ(-1, tools.AddBitmap(1, 9999));

    const UINT checkId = 0x9001, offId = 0x9002;
    TBBUTTON buttons[3] = {};
    buttons[0] = TBBUTTON{12, 0, 0, TBSTYLE_SEP, {}, 0, 0};
    buttons[1] =
        TBBUTTON{4, int(checkId), TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, 0};
    buttons[2] = TBBUTTON{5, int(offId), 0, TBSTYLE_BUTTON, {}, 0, 0};
    EXPECT_TRUE(tools.SendMessage(TB_ADDBUTTONS, 3, LPARAM(buttons)));
    EXPECT_FALSE(tools.SendMessage(TB_ADDBUTTONS, 0, LPARAM(buttons)));
    EXPECT_FALSE(tools.SendMessage(TB_ADDBUTTONS, 1, 0));
    EXPECT_EQ(before + 3, tools.SendMessage(TB_BUTTONCOUNT, 0, 0));
    CRect sep;
    tools.GetItemRect(before, &sep);
    EXPECT_EQ(12, sep.Width());
    const struct {
        int index;
        UINT id, style;
        int image;
    } want[] = {{before, 0, TBBS_SEPARATOR, 12},
                {before + 1, checkId, TBBS_CHECKBOX | TBBS_CHECKED, 4},
                {before + 2, offId, TBBS_DISABLED, 5}};
    for (const auto& w : want) {
        UINT id = 0, style = 0;
        int image = -1;
        tools.GetButtonInfo(w.index, id, style, image);
        EXPECT_EQ(w.id, id) << w.index;
        EXPECT_EQ(w.style, style) << w.index;
        EXPECT_EQ(w.image, image) << w.index;
    }
    EXPECT_EQ(before + 1, tools.CommandToIndex(checkId));

    // The checked button shows the magenta image; the first buttons still their own.
    tools.Invalidate();
    tools.UpdateWindow();
    SdGdiImage img = SdGdiReadWindow(tools.m_hWnd);
    CRect first, checked;
    tools.GetItemRect(0, &first);
    tools.GetItemRect(before + 1, &checked);
    EXPECT_EQ(RGB(255, 0, 255), img.at(checked.CenterPoint().x, checked.CenterPoint().y));
    EXPECT_EQ(RGB(255, 0, 0), img.at(first.CenterPoint().x, first.CenterPoint().y));
}

TEST_F(DocViewTest, FlatToolBarsRaiseTheButtonUnderThePointer) {
    CToolBar flat;
    ASSERT_TRUE(flat.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                              CRect(0, 0, 0, 0), 0xE810));
    const UINT ids[] = {ID_TOOL_A, ID_TOOL_C, ID_TOOL_B};
    ASSERT_TRUE(flat.SetButtons(ids, 3));
    flat.SetButtonStyle(1, TBBS_CHECKED);
    flat.MoveWindow(0, 0, 200, 40);
    CRect a, c;
    flat.GetItemRect(0, &a);
    flat.GetItemRect(1, &c);
    auto picture = [&flat] {
        flat.Invalidate();
        flat.UpdateWindow();
        return SdGdiReadWindow(flat.m_hWnd);
    };
    SdGdiImage img = picture();
    // At rest a flat button is the face only; a checked one sunken by a pixel.
    EXPECT_EQ(img.at(a.left, a.top), ::GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(img.at(a.right - 1, a.bottom - 1), ::GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(img.at(c.left, c.top), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(img.at(c.right - 1, c.bottom - 1), ::GetSysColor(COLOR_3DHILIGHT));
    // The pointer over the first button raises it; moving on lowers it again.
    sdtest::MouseMove(flat.m_hWnd, a.left + 3, a.top + 3);
    img = picture();
    EXPECT_EQ(img.at(a.left, a.top), ::GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(img.at(a.right - 1, a.bottom - 1), ::GetSysColor(COLOR_3DSHADOW));
    sdtest::MouseMove(flat.m_hWnd, 190, 30);
    img = picture();
    EXPECT_EQ(img.at(a.left, a.top), ::GetSysColor(COLOR_3DFACE));
    // Off the bar straight from a button: the bar hears nothing more; its timer sees the
    // pointer gone and lowers the button.
    StartFakeClockWithFrameAt640x480();
    flat.MoveWindow(0, 0, 200, 40);
    sdtest::MouseMove(flat.m_hWnd, a.left + 3, a.top + 3);
    EXPECT_EQ(picture().at(a.left, a.top), ::GetSysColor(COLOR_3DHILIGHT));
    sdtest::MouseMove(view->m_hWnd, 50, 50);
    SdAdvanceFakeClock(250);
    sdtest::PumpInput();
    EXPECT_EQ(picture().at(a.left, a.top), ::GetSysColor(COLOR_3DFACE));
    SdRemoveFakeClock();
    flat.DestroyWindow();
}

// The flat look is the bar window's style: switched on a made bar, its buttons at rest lose
// their raised edges; the one under the pointer gets a thin edge back; switched off, the bar
// looks as it did.
TEST_F(DocViewTest, TheFlatStyleSwitchedOnAMadeBarChangesItsLook) {
    CToolBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, 0xE811));
    const UINT ids[] = {ID_TOOL_A, ID_TOOL_C, ID_TOOL_B};
    ASSERT_TRUE(bar.SetButtons(ids, 3));
    bar.MoveWindow(0, 0, 200, 40);
    CRect a, b;
    bar.GetItemRect(0, &a);
    bar.GetItemRect(2, &b);
    // The pixels of a button as painted now.
    auto button = [&bar](const CRect& r) {
        bar.Invalidate();
        bar.UpdateWindow();
        const SdGdiImage img = SdGdiReadWindow(bar.m_hWnd);
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(img.at(x, y));
        return pixels;
    };
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    sdtest::MouseMove(bar.m_hWnd, 190, 30);
    const std::vector<COLORREF> raised = button(a);
    // The pointer over a button of a plain bar changes nothing.
    sdtest::MouseMove(bar.m_hWnd, a.left + 3, a.top + 3);
    EXPECT_EQ(button(a), raised);
    sdtest::MouseMove(bar.m_hWnd, 190, 30);

    bar.ModifyStyle(0, TBSTYLE_FLAT);
    const std::vector<COLORREF> flat = button(a);
    EXPECT_NE(flat, raised);
    EXPECT_EQ(flat.front(), face);
    EXPECT_EQ(flat.back(), face);
    // Under the pointer: a thin raised edge; the other buttons stay flat.
    sdtest::MouseMove(bar.m_hWnd, a.left + 3, a.top + 3);
    const std::vector<COLORREF> hot = button(a);
    EXPECT_EQ(hot.front(), ::GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(hot.back(), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(button(b).front(), face);

    bar.ModifyStyle(TBSTYLE_FLAT, 0);
    EXPECT_EQ(button(a), raised) << "even with the pointer still over it";
    bar.DestroyWindow();
}

TEST_F(DocViewTest, BarStateComesBackAndJunkIsPassedOver) {
    frame->ShowControlBar(&frame->m_ruler, FALSE, FALSE);
    frame->SaveBarState("General");
    EXPECT_EQ(m_app->GetProfileInt("General-Summary", "Bars", 0), 4u);
    frame->ShowControlBar(&frame->m_ruler, TRUE, FALSE);
    // The side bar's stored side becomes the right; an unknown bar and a wild side are
    // passed over.
    int sideIndex = -1;
    for (int i = 0; i < 4; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "General-Bar%d", i);
        if (m_app->GetProfileInt(section, "BarID", 0) == ID_RULER + 1) sideIndex = i;
    }
    ASSERT_GE(sideIndex, 0);
    char section[32];
    std::snprintf(section, sizeof section, "General-Bar%d", sideIndex);
    m_app->WriteProfileInt(section, "DockSide", int(CBRS_ALIGN_RIGHT));
    m_app->WriteProfileInt("General-Summary", "Bars", 6);
    m_app->WriteProfileInt("General-Bar4", "BarID", 9999);
    m_app->WriteProfileString("General-Bar5", "BarID", "junk");
    frame->LoadBarState("General");
    EXPECT_FALSE(frame->m_ruler.IsVisible());
    EXPECT_TRUE(frame->m_tools.IsVisible());
    EXPECT_EQ(frame->m_side.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(Rect(&frame->m_side).right, client.right);
    m_app->WriteProfileInt("General-Summary", "Bars", -7);
    frame->LoadBarState("General");
}

TEST_F(DocViewTest, AFloatingBarComesBackWhereItFloatedAndWholeOnTheScreen) {
    // The side bar's section in the saved state.
    auto sectionOf = [&](UINT id) {
        for (int i = 0; i < 4; ++i) {
            const std::string section = "General-Bar" + std::to_string(i);
            if (m_app->GetProfileInt(section.c_str(), "BarID", 0) == id) return section;
        }
        return std::string();
    };
    auto frameRect = [&] {
        CRect r;
        EXPECT_TRUE(frame->m_side.IsFloating());
        if (frame->m_side.IsFloating()) frame->m_side.GetParent()->GetWindowRect(&r);
        return r;
    };
    frame->FloatControlBar(&frame->m_side, CPoint(120, 90), CBRS_ALIGN_LEFT);
    frame->SaveBarState("General");
    const std::string side = sectionOf(ID_RULER + 1);
    ASSERT_FALSE(side.empty());
    EXPECT_EQ(m_app->GetProfileInt(side.c_str(), "Floating", 0), 1u);
    EXPECT_EQ(m_app->GetProfileString(side.c_str(), "FloatX"), CString("120"));
    EXPECT_EQ(m_app->GetProfileString(side.c_str(), "FloatY"), CString("90"));

    frame->DockControlBar(&frame->m_side, AFX_IDW_DOCKBAR_RIGHT);
    frame->LoadBarState("General");
    EXPECT_EQ(frameRect().TopLeft(), CPoint(120, 90));
    // Floating left-aligned: upright.
    EXPECT_EQ(frame->m_side.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);

    // Saved far off the screen (or before it): moved back whole onto it.
    const int screenX = ::GetSystemMetrics(SM_CXSCREEN), screenY = ::GetSystemMetrics(SM_CYSCREEN);
    const CSize size = frameRect().Size();
    struct Case {
        const char* x;
        const char* y;
        CPoint at;
    } cases[] = {
        {"50000", "-40", CPoint(screenX - size.cx, 0)},
        {"-300", "99999", CPoint(0, screenY - size.cy)},
    };
    for (const Case& c : cases) {
        m_app->WriteProfileString(side.c_str(), "FloatX", c.x);
        m_app->WriteProfileString(side.c_str(), "FloatY", c.y);
        frame->LoadBarState("General");
        EXPECT_EQ(frameRect().TopLeft(), c.at) << c.x << "," << c.y;
        EXPECT_TRUE(frame->m_side.IsVisible());
    }

    // Junk where a position or a flag should be: the bar stays docked and shown.
    struct Junk {
        const char* key;
        const char* value;
    } junk[] = {{"FloatX", "left"}, {"FloatY", ""}, {"FloatX", "12abc"}, {"Floating", "yes"}};
    for (const Junk& j : junk) {
        frame->FloatControlBar(&frame->m_side, CPoint(40, 40));
        frame->SaveBarState("General");
        frame->DockControlBar(&frame->m_side, AFX_IDW_DOCKBAR_LEFT);
        m_app->WriteProfileString(side.c_str(), j.key, j.value);
        m_app->WriteProfileString(side.c_str(), "Visible", "junk");
        frame->LoadBarState("General");
        EXPECT_FALSE(frame->m_side.IsFloating()) << j.key << "=" << j.value;
        EXPECT_TRUE(frame->m_side.IsVisible()) << j.key << "=" << j.value;
    }
    // Saved docked: a floating bar is docked again, and a hidden floating bar hides its frame.
    frame->SaveBarState("General");
    frame->FloatControlBar(&frame->m_side, CPoint(10, 10));
    frame->LoadBarState("General");
    EXPECT_FALSE(frame->m_side.IsFloating());
    frame->FloatControlBar(&frame->m_side, CPoint(10, 10));
    frame->ShowControlBar(&frame->m_side, FALSE, FALSE);
    frame->SaveBarState("General");
    frame->DockControlBar(&frame->m_side, AFX_IDW_DOCKBAR_LEFT);
    frame->LoadBarState("General");
    ASSERT_TRUE(frame->m_side.IsFloating());
    EXPECT_FALSE(frame->m_side.IsVisible());
    EXPECT_FALSE(frame->m_side.GetParent()->IsWindowVisible());
    // A bar that cannot dock never floats.
    m_app->WriteProfileString(sectionOf(ID_RULER).c_str(), "Floating", "1");
    m_app->WriteProfileString(sectionOf(ID_RULER).c_str(), "FloatX", "5");
    m_app->WriteProfileString(sectionOf(ID_RULER).c_str(), "FloatY", "5");
    frame->LoadBarState("General");
    EXPECT_FALSE(frame->m_ruler.IsFloating());
}

TEST_F(DocViewTest, AScrollViewShowsTheBarsItNeedsAndStaysInsideItsSize) {
    frame->MoveWindow(0, 0, 640, 480);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    SCROLLINFO info{};
    view->GetScrollInfo(SB_HORZ, &info);
    EXPECT_EQ(info.nMax, 999);
    EXPECT_EQ(int(info.nPage), client.Width());
    view->ScrollToPosition(CPoint(5000, 30));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(1000 - client.Width(), 30));
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view->GetScrollPosition().y, 30 + 8); // a tenth of a tenth of 800
    // The painting is shifted by the position.
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_EQ(SdGdiReadWindow(view->m_hWnd).at(0, 0), RGB(0, 128, 0));
    // Big enough: no bars, back at the origin.
    frame->MoveWindow(0, 0, 1200, 1000);
    EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
}

TEST_F(DocViewTest, ContainerDocumentsStoreTheirNonBlankItems) {
    auto* a = new TestItem;
    a->m_value = 7;
    auto* blank = new TestItem;
    auto* b = new TestItem;
    b->m_value = -3;
    doc->AddItem(a);
    doc->AddItem(blank);
    doc->AddItem(b);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc->Serialize(ar);
    }
    const Bytes stored = contentsOf(file);
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{2, 0, 0, 0}));
    doc->DeleteContents();
    EXPECT_EQ(doc->GetItemCount(), 0);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        doc->Serialize(ar);
    }
    ASSERT_EQ(doc->GetItemCount(), 2);
    EXPECT_EQ(static_cast<TestItem*>(doc->GetItem(1))->m_value, -3);

    // A class nobody knows, and a record cut short.
    Bytes unknown = Bytes{1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 7, 0} + bytesOf("Nowhere");
    CMemFile bad;
    bad.Write(unknown.data(), UINT(unknown.size()));
    bad.SeekToBegin();
    EXPECT_EQ(archiveCause([&] {
                  CArchive ar(&bad, CArchive::load);
                  doc->Serialize(ar);
              }),
              int(CArchiveException::badClass));
    CMemFile cut;
    cut.Write(stored.data(), UINT(stored.size() - 2));
    cut.SeekToBegin();
    EXPECT_EQ(archiveCause([&] {
                  CArchive ar(&cut, CArchive::load);
                  doc->Serialize(ar);
              }),
              int(CArchiveException::endOfFile));
}

namespace {

class PrintingTest : public DocViewTest {
protected:
    void SetUp() override {
        SdInstallFakeSpooler();
        SdAddFakePrinter("Proof");
        SdPrinterPage page;
        page.widthTenthsMm = 400;
        page.heightTenthsMm = 300;
        page.dpi = 100; // 157 x 118 pixels
        SdGdiDescribePrinter("Proof", SdPrinterKind::Raster, page);
        DocViewTest::SetUp();
    }
    void TearDown() override {
        DocViewTest::TearDown();
        SdRemoveFakeSpooler();
    }
};

} // namespace

TEST_F(PrintingTest, DirectPrintingRunsThePageLoopOnTheApplicationsPrinter) {
    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(view->m_printed, (std::vector<int>{0, 1, 2, 3, -1}));
    auto pages = SdGdiPrintedPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].document, "Sheet");
    EXPECT_EQ(pages[1].image.at(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(pages[1].image.at(pages[1].image.width - 2, 2), RGB(255, 255, 255));
}

TEST_F(PrintingTest, ThePrintDialogChoosesAndCancelPrintsNothing) {
    SetDialogScriptForClass("CPrintDialog", [](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    Command(ID_FILE_PRINT);
    EXPECT_TRUE(view->m_printed.empty());
    EXPECT_TRUE(SdGdiPrintedPages().empty());
    view->m_pages = 1;
    SetDialogScriptForClass("CPrintDialog", [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
    Command(ID_FILE_PRINT);
    EXPECT_EQ(view->m_printed, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(SdGdiPrintedPages().size(), 1u);
}

TEST_F(PrintingTest, PreviewStandsInForTheViewAndDrawsThePageThroughThePreviewContext) {
    frame->MoveWindow(0, 0, 400, 300);
    Command(ID_FILE_PRINT_PREVIEW);
    CWnd* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(frame->GetDlgItem(int(AFX_IDW_PANE_FIRST))->m_hWnd, preview->m_hWnd);
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_FALSE(frame->m_tools.IsVisible());
    // The page below the preview's bar.
    CRect client;
    frame->GetClientRect(&client);
    CControlBar* bar = frame->GetControlBar(AFX_IDW_PREVIEW_BAR);
    ASSERT_NE(bar, nullptr);
    client.top = Rect(bar).bottom;
    EXPECT_EQ(RectIn(preview), Text(client));
    preview->Invalidate();
    preview->UpdateWindow();
    // The page (the printer's paper) stands centred on the workspace colour; the view's
    // square of half the page's width fills its top left corner.
    SdGdiImage img = SdGdiReadWindow(preview->m_hWnd);
    EXPECT_EQ(img.at(2, 2), ::GetSysColor(COLOR_APPWORKSPACE));
    const COLORREF workspace = ::GetSysColor(COLOR_APPWORKSPACE);
    const int middle = img.height / 2;
    int left = 0, right = img.width - 1;
    while (left < img.width && img.at(left, middle) == workspace)
        ++left;
    while (right > 0 && (img.at(right, middle) == workspace || img.at(right, middle) == 0))
        --right;
    const int pageWidth = right - left + 1;
    ASSERT_GT(pageWidth, 40);
    EXPECT_LT(std::abs((left - 0) - (img.width - 1 - right)), 6); // centred, the shadow aside
    int top = 0;
    while (top < img.height && img.at(left + pageWidth * 3 / 4, top) == workspace)
        ++top;
    EXPECT_EQ(img.at(left + 2, top + 2), RGB(0, 0, 0));
    EXPECT_EQ(img.at(left + pageWidth / 2 - 3, top + pageWidth / 2 - 3), RGB(0, 0, 0));
    EXPECT_EQ(img.at(left + pageWidth / 2 + 3, top + 2), RGB(255, 255, 255));
    EXPECT_EQ(img.at(left + 2, top + pageWidth / 2 + 3), RGB(255, 255, 255));
    Command(AFX_ID_PREVIEW_NEXT);
    Command(AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(view->GetPrintPreview(), nullptr);
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(view->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(frame->m_tools.IsVisible());
    EXPECT_EQ(view->m_printed.front(), 0);
    EXPECT_EQ(view->m_printed.back(), -1);
}

namespace {

// Where the first and the last pixel of a colour lie along a row or a column of the image,
// or with `firstRun` the ends of its first unbroken run; {-1, -1} when none.
std::pair<int, int> ColourRun(const SdGdiImage& img, bool row, int at, COLORREF colour,
                              bool firstRun = false) {
    const int n = row ? img.width : img.height;
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        if ((row ? img.at(i, at) : img.at(at, i)) != colour) {
            if (firstRun && first >= 0) break;
            continue;
        }
        if (first < 0) first = i;
        last = i;
    }
    return {first, last};
}

} // namespace

// A printer that cannot print near the paper's edges: the preview shows the whole sheet, with
// the view's drawing where and as large as the printed sheet has it, and nothing beyond the
// printable area.
TEST_F(PrintingTest, ThePreviewPlacesTheDrawingOnTheSheetAsThePrinterDoes) {
    SdPrinterPage page;
    page.widthTenthsMm = 400;
    page.heightTenthsMm = 300;
    page.dpi = 100;
    // Left, top, right, bottom: 12, 8, 20 and 16 of the sheet's 157 x 118 pixels.
    page.marginTenthsMm[0] = 30;
    page.marginTenthsMm[1] = 20;
    page.marginTenthsMm[2] = 50;
    page.marginTenthsMm[3] = 40;
    SdGdiDescribePrinter("Proof", SdPrinterKind::Raster, page);
    view->m_pages = 1;
    view->m_bleed = true;
    const COLORREF blue = RGB(0, 0, 255), black = RGB(0, 0, 0);

    // On paper: the printed image is the printable area, which lies at the printer's offsets
    // on the sheet.
    Command(ID_FILE_PRINT_DIRECT);
    const auto printed = SdGdiPrintedPages();
    ASSERT_EQ(printed.size(), 1u);
    const SdGdiImage& area = printed[0].image;
    CDC printer;
    ASSERT_TRUE(printer.CreateDC(nullptr, "Proof", nullptr, nullptr));
    const double sheetWidth = printer.GetDeviceCaps(PHYSICALWIDTH);
    const double sheetHeight = printer.GetDeviceCaps(PHYSICALHEIGHT);
    const int offsetX = printer.GetDeviceCaps(PHYSICALOFFSETX);
    const int offsetY = printer.GetDeviceCaps(PHYSICALOFFSETY);
    ASSERT_EQ(sheetWidth, 157);
    ASSERT_EQ(offsetX, 12);
    ASSERT_EQ(offsetY, 8);
    ASSERT_EQ(area.width, 157 - 12 - 20);
    ASSERT_EQ(area.height, 118 - 8 - 16);
    const auto paperSquareX = ColourRun(area, true, 2, black);
    const auto paperSquareY = ColourRun(area, false, 2, black);
    ASSERT_EQ(area.at(area.width - 1, area.height - 1), blue);
    ASSERT_EQ(paperSquareX.first, 0);
    // Its edges on the sheet, as parts of the sheet's width and height.
    const double paper[] = {
        offsetX / sheetWidth,                              // the printable area
        (offsetX + area.width) / sheetWidth,               //
        offsetY / sheetHeight,                             //
        (offsetY + area.height) / sheetHeight,             //
        (offsetX + paperSquareX.first) / sheetWidth,       // the square
        (offsetX + paperSquareX.second + 1) / sheetWidth,  //
        (offsetY + paperSquareY.first) / sheetHeight,      //
        (offsetY + paperSquareY.second + 1) / sheetHeight, //
    };

    // In the preview: the sheet stands white on the workspace; the area is blue but for the
    // square.
    frame->MoveWindow(0, 0, 500, 400);
    Command(ID_FILE_PRINT_PREVIEW);
    CWnd* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    preview->Invalidate();
    preview->UpdateWindow();
    const SdGdiImage img = SdGdiReadWindow(preview->m_hWnd);
    const COLORREF white = RGB(255, 255, 255);
    const auto sheetX = ColourRun(img, true, img.height / 2, white);
    const int sheetLeft = sheetX.first, sheetRight = sheetX.second + 1;
    const auto sheetY = ColourRun(img, false, sheetLeft + 1, white);
    const int sheetTop = sheetY.first, sheetBottom = sheetY.second + 1;
    ASSERT_GT(sheetRight - sheetLeft, 200);
    // The sheet's proportions.
    EXPECT_NEAR(double(sheetBottom - sheetTop) / (sheetRight - sheetLeft), sheetHeight / sheetWidth,
                0.01);
    const int middle = (sheetTop + sheetBottom) / 2;
    const auto areaX = ColourRun(img, true, middle + (sheetBottom - sheetTop) / 4, blue);
    const auto areaY = ColourRun(img, false, sheetLeft + (sheetRight - sheetLeft) * 3 / 4, blue);
    // The square's first run: the sheet's shadow is black too.
    const auto squareX = ColourRun(img, true, sheetTop + (sheetBottom - sheetTop) / 4, black, true);
    const auto squareY =
        ColourRun(img, false, sheetLeft + (sheetRight - sheetLeft) / 4, black, true);
    const int shown[] = {areaX.first,   areaX.second + 1,   areaY.first,   areaY.second + 1,
                         squareX.first, squareX.second + 1, squareY.first, squareY.second + 1};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const bool across = i % 4 < 2;
        const int origin = across ? sheetLeft : sheetTop;
        const int extent = across ? sheetRight - sheetLeft : sheetBottom - sheetTop;
        // Within the rounding of a pixel or two; a margin is some 30 pixels here.
        EXPECT_NEAR(shown[i], origin + paper[i] * extent, 2);
    }
    Command(AFX_ID_PREVIEW_CLOSE);
}

TEST_F(PrintingTest, ThePreviewHasABarOfItsOwnAndEscapeItsCloseButtonOrAltCLeaveIt) {
    frame->MoveWindow(0, 0, 400, 300);
    sdtest::IdlePass();
    const HMENU menu = ::GetMenu(frame->m_hWnd);
    ASSERT_NE(menu, nullptr);
    const HACCEL shortcuts = frame->m_hAccelTable;
    CString title;
    frame->GetWindowText(title);
    ASSERT_NE(std::string(title).find("Sheet"), std::string::npos);
    const std::vector<std::string> ways = {"Escape", "Close button", "Alt+C"};
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        Command(ID_FILE_PRINT_PREVIEW);
        CWnd* preview = view->GetPrintPreview();
        ASSERT_NE(preview, nullptr);
        CControlBar* bar = frame->GetControlBar(AFX_IDW_PREVIEW_BAR);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsVisible());
        // Across the top of the window, the page below it; the menu and the other bars gone,
        // the title kept.
        CRect client;
        frame->GetClientRect(&client);
        EXPECT_EQ(RectIn(bar), Text(CRect(0, 0, client.right, Rect(bar).bottom)));
        EXPECT_GT(Rect(bar).Height(), 15);
        EXPECT_EQ(Rect(preview).top, Rect(bar).bottom);
        EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
        EXPECT_FALSE(frame->m_tools.IsVisible());
        sdtest::IdlePass();
        CString now;
        frame->GetWindowText(now);
        EXPECT_EQ(now, title);
        std::vector<std::string> captions;
        for (UINT id : {AFX_ID_PREVIEW_PRINT, AFX_ID_PREVIEW_NEXT, AFX_ID_PREVIEW_PREV,
                        AFX_ID_PREVIEW_CLOSE}) {
            CString text;
            bar->GetDlgItemText(int(id), text);
            captions.emplace_back(text);
        }
        EXPECT_EQ(captions, (std::vector<std::string>{"&Print...", "&Next Page", "Pre&v Page",
                                                      "&Close"}));
        // Page 1 of 3: Prev greyed; Page Down turns to page 2, Page Up back.
        HWND next = ::GetDlgItem(bar->m_hWnd, int(AFX_ID_PREVIEW_NEXT));
        HWND prev = ::GetDlgItem(bar->m_hWnd, int(AFX_ID_PREVIEW_PREV));
        EXPECT_TRUE(::IsWindowEnabled(next));
        EXPECT_FALSE(::IsWindowEnabled(prev));
        sdtest::PressKey(VK_NEXT);
        sdtest::IdlePass();
        EXPECT_TRUE(::IsWindowEnabled(prev));
        sdtest::PressKey(VK_PRIOR);
        sdtest::IdlePass();
        EXPECT_FALSE(::IsWindowEnabled(prev));
        // The document's shortcuts rest while the preview is up.
        EXPECT_NE(frame->m_hAccelTable, shortcuts);

        if (way == "Escape") {
            sdtest::PressKey(VK_ESCAPE);
        } else if (way == "Close button") {
            HWND close = ::GetDlgItem(bar->m_hWnd, int(AFX_ID_PREVIEW_CLOSE));
            CRect r;
            ::GetClientRect(close, &r);
            sdtest::Click(close, r.Width() / 2, r.Height() / 2);
        } else {
            sdtest::KeyDown(VK_MENU);
            sdtest::PressKey('C');
            sdtest::KeyUp(VK_MENU);
        }
        EXPECT_EQ(view->GetPrintPreview(), nullptr);
        EXPECT_EQ(frame->GetControlBar(AFX_IDW_PREVIEW_BAR), nullptr);
        EXPECT_EQ(::GetMenu(frame->m_hWnd), menu);
        EXPECT_EQ(frame->m_hAccelTable, shortcuts);
        EXPECT_TRUE(frame->m_tools.IsVisible());
        EXPECT_TRUE(view->IsWindowVisible());
        EXPECT_EQ(frame->GetActiveView(), view);
        EXPECT_EQ(::GetFocus(), view->m_hWnd);
        EXPECT_EQ(view->m_printed.back(), -1);
    }
    // Left up: the window destroyed at the test's end takes the preview with it.
    Command(ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(view->GetPrintPreview(), nullptr);
}

TEST_F(PrintingTest, AskedAgainDuringThePreviewNothingChangesAndClosingTheWindowEndsItFirst) {
    Command(ID_FILE_PRINT_PREVIEW);
    CWnd* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    const std::vector<int> begun = view->m_printed;
    Command(ID_FILE_PRINT_PREVIEW);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_EQ(view->GetPrintPreview(), preview);
    EXPECT_EQ(view->m_printed, begun);
    EXPECT_EQ(frame->GetDlgItem(int(AFX_IDW_PANE_FIRST)), preview);

    // The bars' state kept during the preview is the one before it, without the preview's bar.
    frame->SaveBarState("During");
    const std::string profile = m_app->m_pszProfileName;
    const int bars = int(::GetPrivateProfileIntA("During-Summary", "Bars", -1, profile.c_str()));
    EXPECT_EQ(bars, 4);
    for (int i = 0; i < bars; ++i) {
        const std::string section = "During-Bar" + std::to_string(i);
        EXPECT_EQ(::GetPrivateProfileIntA(section.c_str(), "Visible", -1, profile.c_str()), 1)
            << section;
        EXPECT_NE(::GetPrivateProfileIntA(section.c_str(), "BarID", -1, profile.c_str()),
                  int(AFX_IDW_PREVIEW_BAR));
    }

    // Closed during the preview: the window goes, and with it the preview, with nothing left
    // behind (the sanitizer build checks the memory).
    const HWND frameWnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(frameWnd));
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    frame = nullptr;
    view = nullptr;
    doc = nullptr;
    MSG quit;
    while (::PeekMessageA(&quit, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Preview and Print on a printer that cannot be used: each tells why, with the printer's
// name where there is one, and nothing is previewed or printed.
TEST_F(DocViewTest, APrinterThatCannotBeUsedIsToldByPreviewAndPrintAlike) {
    PrivateCupsd cupsd;
    const std::string why = cupsd.Start();
    if (!why.empty()) GTEST_SKIP() << "no private print service: " << why;
    // The raw queue made the default, as the client reads it.
    const char* oldPrinter = std::getenv("PRINTER");
    const std::string savedPrinter = oldPrinter != nullptr ? oldPrinter : "";
    ::setenv("PRINTER", PrivateCupsd::RawQueue, 1);
    struct Restore {
        bool had;
        std::string value;
        ~Restore() {
            if (had) ::setenv("PRINTER", value.c_str(), 1);
            else ::unsetenv("PRINTER");
        }
    } restore{oldPrinter != nullptr, savedPrinter};

    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"none installed", [] { SdInstallFakeSpooler(); }, "No printers are installed."},
        {"a queue that tells no paper size", [] { SdRemoveFakeSpooler(); },
         "The printer \"SignRaw\" cannot be used: it tells no paper size (queue SignRaw tells no "
         "media)."},
        {"the print service stopped", [&] { cupsd.Stop(); },
         "print service does not answer"},
    };
    for (const Case& c : cases) {
        c.arrange();
        for (UINT command : {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT}) {
            SCOPED_TRACE(std::string(c.name) + (command == ID_FILE_PRINT ? ", Print" : ", Preview"));
            const size_t before = MessageBoxLog().size();
            SetDialogScriptForClass("CPrintDialog", [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
            PushMessageBoxAnswer(IDOK);
            Command(command);
            ASSERT_EQ(MessageBoxLog().size(), before + 1);
            const std::string told = MessageBoxLog().back().text;
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
            EXPECT_EQ(view->GetPrintPreview(), nullptr);
            EXPECT_TRUE(view->m_printed.empty());
            EXPECT_NE(::GetMenu(frame->m_hWnd), nullptr);
        }
    }
    SdRemoveFakeSpooler();
}

TEST_F(DocViewTest, PrintWindowShowsEachBarAndTheViewAtItsRectangle) {
    frame->MoveWindow(0, 0, 320, 240);
    frame->UpdateWindow();
    for (CWnd* w : {static_cast<CWnd*>(&frame->m_tools), static_cast<CWnd*>(&frame->m_status),
                    static_cast<CWnd*>(view)}) {
        w->Invalidate();
        w->UpdateWindow();
    }
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 320, 240);
    CBitmap* old = dc.SelectObject(&bitmap);
    ASSERT_TRUE(::PrintWindow(frame->m_hWnd, dc.m_hDC, 0));
    // The picture holds the menu bar above the client area.
    const int menuBar = GetSystemMetrics(SM_CYMENU);
    CRect tools = Rect(&frame->m_tools);
    ::OffsetRect(&tools, 0, menuBar);
    CRect a;
    frame->m_tools.GetItemRect(0, &a);
    EXPECT_EQ(dc.GetPixel(tools.left + a.left + 4, tools.top + a.top + 4), RGB(255, 0, 0));
    CRect pane = Rect(view);
    ::OffsetRect(&pane, 0, menuBar);
    EXPECT_EQ(dc.GetPixel(pane.left + 5, pane.top + 5), RGB(0, 128, 0));
    CRect status = Rect(&frame->m_status);
    ::OffsetRect(&status, 0, menuBar);
    EXPECT_EQ(dc.GetPixel(status.left + 3, status.top + 10), ::GetSysColor(COLOR_3DFACE));
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}

TEST_F(DocViewTest, TheColourDialogTakesThreeNumbersAndRefusesOthers) {
    CColorDialog dialog(RGB(10, 20, 30));
    SetDialogScriptForClass("CColorDialog", [](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, SD_COLOR_GREEN), "20");
        sdtest::Type(hwnd, SD_COLOR_RED, "300");
        sdtest::Click(hwnd, IDOK); // refused: stays open
        sdtest::Type(hwnd, SD_COLOR_RED, "200");
        sdtest::Click(hwnd, IDOK);
    });
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), RGB(200, 20, 30));
}

namespace {
class TestDialogBar : public CDialogBar {
protected:
    void OnOwn() { g_handled.push_back("bar"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestDialogBar, CDialogBar)
ON_COMMAND(IDC_BAR_OWN, OnOwn)
END_MESSAGE_MAP()
} // namespace

TEST_F(DocViewTest, DialogBarIsTheTemplateAsAChildBarAndPassesCommandsOn) {
    TestDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, IDD_TEST_BAR, WS_VISIBLE | CBRS_ALIGN_BOTTOM, 0xE820));
    EXPECT_EQ(bar.GetDlgCtrlID(), 0xE820);
    EXPECT_TRUE(bar.GetStyle() & WS_CHILD);
    EXPECT_FALSE(bar.GetStyle() & (WS_POPUP | WS_CAPTION));
    EXPECT_EQ(bar.GetParent(), frame);
    CRect units(0, 0, 160, 24);
    ::MapDialogRect(bar.m_hWnd, &units);
    EXPECT_EQ(bar.m_sizeDefault, units.Size());
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE), CSize(32767, units.Height()));

    // Laid out along the bottom, above the status bar, right of the side bar (both joined
    // first).
    frame->MoveWindow(0, 0, 640, 480);
    frame->RecalcLayout();
    const int bottom = 480 - GetSystemMetrics(SM_CYMENU) - SD_STATUS_HEIGHT;
    EXPECT_EQ(RectIn(&bar), Text(CRect(30, bottom - units.Height(), 640, bottom)));
    ASSERT_NE(bar.GetDlgItem(IDC_BAR_OWN), nullptr);

    // A control's command: the bar's map first, else the frame.
    ::SendMessageA(bar.GetDlgItem(IDC_BAR_OWN)->m_hWnd, BM_CLICK, 0, 0);
    ::SendMessageA(bar.GetDlgItem(IDC_BAR_FRAME)->m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(g_handled, (std::vector<std::string>{"bar", "frame"}));
    bar.DestroyWindow();
}

TEST_F(DocViewTest, FloatingBarLeavesItsEdgeForASmallWindowAndDocksAgain) {
    frame->MoveWindow(0, 0, 640, 480);
    CToolBar& tools = frame->m_tools;
    const CSize size = tools.CalcFixedLayout(FALSE, TRUE);
    frame->FloatControlBar(&tools, CPoint(300, 200));
    ASSERT_TRUE(tools.IsFloating());
    auto* mini =
        DYNAMIC_DOWNCAST(CMiniFrameWnd, CWnd::FromHandlePermanent(::GetParent(tools.m_hWnd)));
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(::GetWindow(mini->m_hWnd, GW_OWNER), frame->m_hWnd);
    CRect client;
    mini->GetClientRect(&client);
    EXPECT_EQ(client.Size(), size);
    POINT corner{0, 0};
    ::ClientToScreen(mini->m_hWnd, &corner);
    EXPECT_EQ(corner.x, 300);
    EXPECT_EQ(corner.y, 200);
    // The edge is given back: the ruler is now the top bar.
    EXPECT_EQ(Rect(&frame->m_ruler).top, 0);
    // Commands of the small window go to the frame.
    mini->SendMessage(WM_COMMAND, ID_FRAME_ONLY);
    EXPECT_EQ(g_handled, (std::vector<std::string>{"frame"}));

    // Fewer buttons: the window shrinks to them.
    const UINT two[] = {ID_TOOL_A, ID_TOOL_B};
    tools.SetButtons(two, 2);
    tools.SendMessage(TB_AUTOSIZE);
    mini->GetClientRect(&client);
    EXPECT_EQ(client.Size(), tools.CalcFixedLayout(FALSE, TRUE));
    EXPECT_LT(client.Width(), size.cx);

    // Docked again: on the top edge in a row of its own after the ruler's, the small window
    // gone.
    const HWND miniWnd = mini->m_hWnd;
    frame->DockControlBar(&tools, AFX_IDW_DOCKBAR_TOP);
    EXPECT_FALSE(tools.IsFloating());
    EXPECT_FALSE(::IsWindow(miniWnd));
    EXPECT_EQ(tools.GetParent(), frame);
    EXPECT_EQ(Rect(&frame->m_ruler).top, 0);
    EXPECT_EQ(Rect(&tools).top, 25);
    EXPECT_EQ(Rect(view).top, 25 + tools.CalcFixedLayout(TRUE, TRUE).cy);

    // Closing the small window hides the bar.
    frame->FloatControlBar(&tools, CPoint(10, 10));
    CWnd* again = CWnd::FromHandlePermanent(::GetParent(tools.m_hWnd));
    ASSERT_NE(again, nullptr);
    again->SendMessage(WM_CLOSE);
    EXPECT_FALSE(tools.IsVisible());
    frame->DockControlBar(&tools, AFX_IDW_DOCKBAR_TOP);
    EXPECT_TRUE(tools.IsVisible());
}

TEST_F(DocViewTest, FlyByPromptsFollowThePointerOverTheButtons) {
    StartFakeClockWithFrameAt640x480(12);
    CToolBar& tools = frame->m_tools;
    tools.SetBarStyle(tools.GetBarStyle() | CBRS_FLYBY);
    CRect first, separator;
    tools.GetItemRect(0, &first);
    tools.GetItemRect(1, &separator);
    auto prompt = [&] { return std::string(LPCSTR(frame->m_status.GetPaneText(0))); };

    sdtest::MouseMove(tools.m_hWnd, first.CenterPoint().x, first.CenterPoint().y);
    EXPECT_EQ(prompt(), "Runs the first tool");
    sdtest::MouseMove(tools.m_hWnd, separator.CenterPoint().x, separator.CenterPoint().y);
    EXPECT_EQ(prompt(), "Ready");
    sdtest::MouseMove(tools.m_hWnd, first.CenterPoint().x, first.CenterPoint().y);
    EXPECT_EQ(prompt(), "Runs the first tool");
    // Off the bar: the bar hears nothing more; its timer sees the pointer gone.
    sdtest::MouseMove(view->m_hWnd, 50, 50);
    EXPECT_EQ(prompt(), "Runs the first tool");
    SdAdvanceFakeClock(250);
    sdtest::PumpInput();
    EXPECT_EQ(prompt(), "Ready");
    SdRemoveFakeClock();
}

TEST_F(DocViewTest, ToolTipsShowTheTipOfTheButtonUnderThePointer) {
    StartFakeClockWithFrameAt640x480();
    CToolBar& tools = frame->m_tools;
    EXPECT_EQ(tools.GetToolTipWindow(), nullptr);
    tools.SetBarStyle(tools.GetBarStyle() | CBRS_TOOLTIPS);
    const HWND tip = tools.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    // One tool per button, none for the separator.
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), tools.GetCount() - 1);

    CRect first;
    tools.GetItemRect(0, &first);
    sdtest::MouseMove(tools.m_hWnd, first.CenterPoint().x, first.CenterPoint().y);
    SdAdvanceFakeClock(600);
    sdtest::PumpInput();
    ASSERT_TRUE(::IsWindowVisible(tip));
    char text[80] = {};
    ::GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "First tool");
    // Off the bar it hides; without the style the tips go.
    sdtest::MouseMove(view->m_hWnd, 50, 50);
    SdAdvanceFakeClock(200);
    sdtest::PumpInput();
    EXPECT_FALSE(::IsWindowVisible(tip));
    tools.SetBarStyle(tools.GetBarStyle() & ~CBRS_TOOLTIPS);
    EXPECT_EQ(tools.GetToolTipWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(tip));
    SdRemoveFakeClock();
}

// A frame that words a command otherwise has its words in both the prompt and the tip.
TEST_F(DocViewTest, TheFramesWordsOfACommandGiveItsPromptAndItsTip) {
    StartFakeClockWithFrameAt640x480();
    CToolBar& tools = frame->m_tools;
    tools.SetBarStyle(tools.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    const HWND tip = tools.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    CRect first;
    tools.GetItemRect(0, &first);
    const auto shown = [&] {
        sdtest::MouseMove(tools.m_hWnd, first.CenterPoint().x, first.CenterPoint().y);
        SdAdvanceFakeClock(600);
        sdtest::PumpInput();
        char text[80] = {};
        if (::IsWindowVisible(tip)) ::GetWindowTextA(tip, text, sizeof text);
        const std::string prompt = LPCSTR(frame->m_status.GetPaneText(0));
        sdtest::MouseMove(view->m_hWnd, 50, 50);
        SdAdvanceFakeClock(300);
        sdtest::PumpInput();
        return std::pair{prompt, std::string(text)};
    };
    frame->m_ownCommand = tools.GetItemID(0);
    frame->m_ownText = "Goes back to where it was\nBack";
    EXPECT_EQ(shown(), (std::pair<std::string, std::string>{"Goes back to where it was", "Back"}));
    frame->m_ownCommand = 0;
    EXPECT_EQ(shown(), (std::pair<std::string, std::string>{"Runs the first tool", "First tool"}));
    SdRemoveFakeClock();
}

// A field placed on the bar over a separator that carries its id shows its own tip, and so
// does the label before it: the field's.
TEST_F(DocViewTest, AFieldOnTheBarAndItsLabelShowTheFieldsTip) {
    StartFakeClockWithFrameAt640x480();
    CToolBar& tools = frame->m_tools;
    tools.SetBarStyle(tools.GetBarStyle() | CBRS_TOOLTIPS);
    tools.SetButtonInfo(1, IDC_TOOLS_LABEL, TBBS_SEPARATOR, 30);
    tools.SetButtonInfo(2, IDC_TOOLS_FIELD, TBBS_SEPARATOR, 60);
    CRect labelAt, fieldAt;
    tools.GetItemRect(1, &labelAt);
    tools.GetItemRect(2, &fieldAt);
    CStatic label;
    CEdit field;
    ASSERT_TRUE(label.Create("W", WS_CHILD | WS_VISIBLE, labelAt, &tools, IDC_TOOLS_LABEL));
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, fieldAt, &tools, IDC_TOOLS_FIELD));
    tools.SetButtonInfo(2, IDC_TOOLS_FIELD, TBBS_SEPARATOR, 60); // resized, as fields are
    const HWND tip = tools.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    const auto tipOver = [&](HWND over) {
        RECT r{};
        ::GetClientRect(over, &r);
        sdtest::MouseMove(over, int(r.right) / 2, int(r.bottom) / 2);
        SdAdvanceFakeClock(600);
        sdtest::PumpInput();
        char text[80] = {};
        if (::IsWindowVisible(tip)) ::GetWindowTextA(tip, text, sizeof text);
        sdtest::MouseMove(view->m_hWnd, 50, 50);
        SdAdvanceFakeClock(200);
        sdtest::PumpInput();
        return std::string(text);
    };
    EXPECT_EQ(tipOver(field.m_hWnd), "Cut width");
    EXPECT_EQ(tipOver(label.m_hWnd), "Cut width");
    CRect first;
    tools.GetItemRect(0, &first);
    sdtest::MouseMove(tools.m_hWnd, first.CenterPoint().x, first.CenterPoint().y);
    SdAdvanceFakeClock(600);
    sdtest::PumpInput();
    char text[80] = {};
    ::GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "First tool") << "the buttons keep theirs";
    field.DestroyWindow();
    label.DestroyWindow();
    SdRemoveFakeClock();
}

TEST_F(DocViewTest, ABarsFieldTellsTheFrameWhenLeft) {
    // A field on a tool bar: its notifications go on to the frame, as its buttons' commands.
    CEdit field;
    ASSERT_TRUE(
        field.Create(WS_CHILD | WS_VISIBLE, CRect(30, 2, 60, 12), &frame->m_tools, ID_FRAME_ONLY));
    field.SetFocus();
    view->SetFocus();
    EXPECT_EQ(g_handled, (std::vector<std::string>{"field left"}));
    field.DestroyWindow();
}
