#pragma once
// The fixture of the tools' tests: the program in a view (see ProgramInView) on settings of
// the fixture's own, gestures through the platform's input at one second apart (no press
// counts as a double click), and what the tests read back: the design's undo steps, its
// stored bytes, a command's menu state. A test's SetUp sets what its tools need, registers
// them, then calls OpenDesign; TearDown closes the program before the platform's checks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CRect.h>
#include <pathkit/Point.h>
#include <testing/PlatformTest.h>

#include "tooltest/ProgramInView.h"

class CWinApp;

// Records what an update handler says of its command.
class UpdateProbe : public CCmdUI {
public:
    explicit UpdateProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on) override {
        enabled = on ? 1 : 0;
        CCmdUI::Enable(on);
    }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

class ToolViewTest : public PlatformTest {
protected:
    // The platform, the program's resources, Shift and Ctrl up; unless switched off before,
    // the clock at one second and the settings for unsnapped gestures at detail 2.
    void SetUp() override;
    // The program closed, the platform checked and reset.
    void TearDown() override;

    // The program on `settings` with a new design in a frame of the size; fails the test when
    // it cannot be opened.
    void OpenDesign(int width = 800, int height = 600);
    void CloseDesign();

    // The view's command, and the messages it posted.
    void Command(UINT id);
    UpdateProbe Update(UINT id);
    // A world point in the view's client pixels.
    CPoint At(float x, float y) const;
    CPoint At(floatPoint p) const { return At(p.x, p.y); }
    // One view pixel in millimetres: what a world point loses on its way through the view.
    float Pixel() const;
    // The world point a tool sees for p: p through the view's pixels.
    floatPoint Seen(floatPoint p) const;
    // The name of the last undo step but `back`; empty without one.
    std::string LastStep(int back = 0) const;
    // How many undo steps have the name.
    int CountSteps(const char* name) const;
    // The status bar's message pane, a string of the current resources.
    std::string Status() const;
    static std::string LoadedString(UINT id);
    // The design as stored in a file of the test's data folder.
    std::vector<BYTE> StoredBytes(const char* name = "stored.wtp");
    // How many pixels of the window a full repaint changes: 0 when it shows what it should.
    static int PixelsChangedByRepaint(CWnd* wnd);

    // What SetUp does besides the platform and the resources.
    bool fakeClock = true;
    bool unsnapped = true;

    // The program's settings, handed to the design through the template.
    AppSettings settings;
    AppSettings& Settings() { return settings; }
    // The tools' options of the program, fresh for each test.
    ToolOptions& Options() { return program.toolOptions; }
    // The application's name (captions of its message boxes).
    std::string appName = "Tool View Test";
    ProgramInView program;
    // The program's pieces, once opened.
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;
    CWinApp* App() const { return program.app.get(); }
    // The program's services of the fixture (its tool table, hooks and document services).
    Services& ProgramServices() { return program.services; }
    // Each entry a tool library hands over goes into the view's table.
    const ToolRegistrar registrar = program.services.tools.Registrar();
};
