/*
 * Implements the fixture. SetUp prepares the settings, resources, keys and clock. OpenDesign opens
 * the program on them and copies its frame, view and document pointers; the helpers use these
 * pointers directly, so they need an open design. TearDown closes the design before the platform's
 * checks and frees the resources last.
 */
#include "tooltest/ToolViewTest.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <mfc/CStatusBar.h>
#include <mfc/CWinApp.h>
#include <model/CUndoStep.h>
#include <testing/InputDriver.h>
#include <view/CSignView.h>
#include <win32/GdiTesting.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>

void ToolViewTest::SetUp() {
    PlatformTest::SetUp();
    // These values go into settings before OpenDesign hands them to the template; a test that
    // clears unsnapped before this runs keeps its own values.
    if (unsnapped) {
        settings.Doc.Detail = 2;
        settings.Doc.SnapToObject = settings.Doc.SnapToCorners = FALSE;
        settings.Doc.SnapToGuideLines = FALSE;
        settings.Sheet.Grid = FALSE;
        settings.Sheet.MouseSens = 3;
    }
    ASSERT_TRUE(program.LoadResources(SIGNDESK_RES));
    SdSetKeyDown(VK_SHIFT, false);
    SdSetKeyDown(VK_CONTROL, false);
    if (fakeClock) SdInstallFakeClock(1000, SYSTEMTIME{});
}

void ToolViewTest::TearDown() {
    CloseDesign();
    PlatformTest::TearDown();
    SdResetKeyState();
    program.FreeResources();
}

void ToolViewTest::OpenDesign(int width, int height) {
    ASSERT_TRUE(program.Open(appName, settings, DataFolder(), width, height));
    frame = program.frame;
    view = program.view;
    doc = program.doc;
}

void ToolViewTest::CloseDesign() {
    program.Close();
    frame = nullptr;
    view = nullptr;
    doc = nullptr;
}

void ToolViewTest::Command(UINT id) {
    view->SendMessage(WM_COMMAND, id, 0);
    // SendMessage runs the command at once; the pump then handles the messages it posted.
    sdtest::PumpInput();
}

UpdateProbe ToolViewTest::Update(UINT id) {
    UpdateProbe probe(id);
    // Only the handler's calls change the probe, so -1 in enabled or checked means it never set
    // that state.
    view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe;
}

CPoint ToolViewTest::At(float x, float y) const {
    CPoint p;
    view->WorldToClient(x, y, p);
    return p;
}

float ToolViewTest::Pixel() const {
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    // This is the length of the world x axis in client pixels per mm; at 4 pixels per mm, one
    // pixel is 0.25 mm.
    return float(1.0 / std::hypot(double(m.m11), double(m.m12)));
}

floatPoint ToolViewTest::Seen(floatPoint p) const {
    const CPoint c = At(p);
    floatPoint w;
    view->ClientToWorld(c.x, c.y, w);
    return w;
}

int ToolViewTest::CountSteps(const char* name) const {
    int n = 0;
    for (int i = 0; i < doc->GetStepCount(); ++i)
        n += std::strcmp(LPCSTR(doc->GetStep(i)->m_strName), name) == 0;
    return n;
}

std::string ToolViewTest::Status() const {
    return std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(0)));
}

std::string ToolViewTest::LoadedString(UINT id) {
    CString s;
    s.LoadString(id);
    return std::string(LPCSTR(s));
}

std::string ToolViewTest::LastStep(int back) const {
    const int n = doc->GetStepCount();
    // With 3 steps, back 0 names step 2 and back 3 gives an empty string.
    return n > back ? std::string(LPCSTR(doc->GetStep(n - 1 - back)->m_strName)) : "";
}

std::vector<BYTE> ToolViewTest::StoredBytes(const char* name) {
    const std::filesystem::path file = DataFolder() / name;
    // EXPECT rather than ASSERT, so a failed save still returns whatever the file holds.
    EXPECT_TRUE(doc->OnSaveDocument(file.c_str()));
    std::ifstream in(file, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

int ToolViewTest::PixelsChangedByRepaint(CWnd* wnd) {
    // Pending paints go first, so the first image is what the window shows now; -1 when the two
    // images differ in size.
    wnd->UpdateWindow();
    const SdGdiImage painted = SdGdiReadWindow(wnd->m_hWnd);
    wnd->Invalidate(TRUE);
    wnd->UpdateWindow();
    const SdGdiImage repainted = SdGdiReadWindow(wnd->m_hWnd);
    if (painted.pixels.size() != repainted.pixels.size()) return -1;
    int changed = 0;
    for (std::size_t i = 0; i < painted.pixels.size(); ++i)
        changed += painted.pixels[i] != repainted.pixels[i];
    return changed;
}
