/*
 * Tests the flint cutter plug-in. A table of templates and drawing calls is checked against the
 * written output, where the second coordinate always comes first. Further tests cover a force
 * command joined to CutInit, the refusal of commands past 255 bytes, and, through a fake cutter
 * behind a fake COM4, head and area replies, the wait for a held line and COM5 written as a file.
 */
#include <gtest/gtest.h>
#include <string>

#include <testing/FakeCutter.h>
#include <testing/FakePort.h>
#include <win32/KernelTesting.h>
#include <win32/kernel.h>
#include <win32/user.h>

#include "PluginTest.h"

namespace {

class FlintTest : public PluginTest {
protected:
    FlintTest() : PluginTest("cutdrv-flint.dll") {}
};

TEST_F(FlintTest, PointsGoOutAcrossFirstAndUnsplit) {
    struct Case {
        const char* keys;
        std::function<void(PlotterDriver*)> body;
        const char* expected;
    } cases[] = {
        {"AbsoluteCoords=1\n", [](PlotterDriver* d) { d->MoveTo(100, 200); }, "PU200,100;"},
        {"", [](PlotterDriver* d) { d->MoveTo(70000, 10); }, "PU10,70000;"},
        {"",
         [](PlotterDriver* d) {
             d->MoveTo(100, 100);
             // Relative: from (100,100) to (40000,100) the offset is (39900,0), written as
             // 0,39900.
             d->LineTo(40000, 100);
         },
         "PU100,100;PD0,39900;"},
        // No message for a negative coordinate, and no poly-lines or knife compensation.
        {"MuliplePoints=1\nToolOffset=0.5\n",
         [](PlotterDriver* d) {
             d->MoveTo(-5, 10);
             d->LineTo(20, 10);
         },
         "PU10,-5;PD0,25;"},
        {"Bezier=BR#,#,#,#,#,#;\n",
         [](PlotterDriver* d) {
             d->MoveTo(100, 100);
             // The control points go out relative to the pen at (100,100). (200,110) becomes
             // offset (100,10) and is written as 10,100.
             d->CurveTo(100, 100, 200, 110, 300, 120, 400, 130);
         },
         "PU100,100;BR10,100,20,200,30,300;"},
        {"Bezier=BZ#,#,#,#,#,#;\nAbsoluteCoords=1\n",
         [](PlotterDriver* d) { d->CurveTo(0, 0, 200, 110, 300, 120, 400, 130); },
         "BZ110,200,120,300,130,400;"},
    };
    for (const Case& c : cases) {
        // Every case binds afresh, and the empty End leaves each output without a trailer.
        PlotterDriver* d = Attach(std::string("MoveRel=PU#,#;\nLineRel=PD#,#;\nEnd=\n") + c.keys);
        EXPECT_EQ(JobOutput(d, c.body), c.expected) << c.keys;
    }
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(FlintTest, ForceRidesOnCutInitAndFilesAreTextMode) {
    // Each "\\n" in the profile is a literal backslash-n, which the driver turns into "\r\n".
    // FS120; follows right after the converted CutInit.
    PlotterDriver* d = Attach("CutInit=IN;\\nPA;\nPlotInit=IN;\nForce=120\nForceCmd=FS#;\\n\n"
                              "End=PU;\\n\nMoveRel=PU#,#;");
    // Converted again at every opening, from the stored texts: the force is there once.
    for (int job = 0; job < 2; ++job)
        EXPECT_EQ(JobOutput(d, [](PlotterDriver* d) { d->MoveTo(1, 2); }),
                  "IN;\r\nPA;FS120;\r\nPU2,1;PU;\r\n");
    // With 0 as the third argument the output begins with PlotInit's "IN;" and carries no force.
    EXPECT_EQ(JobOutput(
                  d, [](PlotterDriver*) {}, 0),
              "IN;PU;\r\n");
    // Without a ForceCmd the Force is not sent.
    d = Attach("CutInit=IN;\nForce=120\nEnd=E;");
    EXPECT_EQ(JobOutput(d, [](PlotterDriver*) {}), "IN;E;");
}

TEST_F(FlintTest, ACutInitPastTheLimitAbortsTheJob) {
    // Two hundred and fifty Cs plus "FS123456;" come to 259 bytes, over 255, so nothing is written
    // and the job aborts.
    PlotterDriver* d = Attach("CutInit=" + std::string(250, 'C') +
                              "\nForce=123456\nForceCmd=FS#;\nMoveRel=PU#,#;\nEnd=E;");
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(JobOutput(d, [](PlotterDriver* d) { d->MoveTo(1, 2); }), "");
    EXPECT_EQ(plotter_.aborted, 1);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("longer than 255"), std::string::npos);
    // A force command past the limit by itself is refused the same way.
    plotter_.aborted = 0;
    d = Attach("CutInit=IN;\nForceCmd=" + std::string(300, 'F') + "\nEnd=E;");
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(JobOutput(d, [](PlotterDriver*) {}), "");
    EXPECT_EQ(plotter_.aborted, 1);
}

class FlintSerialTest : public FlintTest {
protected:
    void SetUp() override {
        FlintTest::SetUp();
        if (!cutter_.IsOpen()) GTEST_SKIP() << "no pseudo-terminal";
        // COM4 is mapped onto the fake cutter's pseudo-terminal; the mapping is dropped in
        // TearDown before the base fixture's teardown runs.
        port_ = std::make_unique<FakePort>("COM4", cutter_.PortPath());
    }
    void TearDown() override {
        port_.reset();
        FlintTest::TearDown();
    }
    FakeCutter cutter_;
    std::unique_ptr<FakePort> port_;
};

TEST_F(FlintSerialTest, HeadReplyGivesXFirstAndOnlyComPortsAnswer) {
    // The trailing colon in "COM4:" still names the fake port.
    PlotterDriver* d = Attach("Device=COM4:\nGetHeadPos=RH;\nGetPlottingArea=OH;\nisGPGL=1");
    cutter_.SetReply("RH;", "1000,2000\r");
    cutter_.SetReply("OH;", "0,0,40000,24000\r");
    ASSERT_EQ(d->ReadHeadPos(), 1);
    LONG x = 0, y = 0;
    d->GetHeadPos(x, y);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);
    // isGPGL is not a key of this driver: the area is asked in the template's language.
    ASSERT_EQ(d->ReadSheetSize(), 1);
    EXPECT_EQ(d->maxX, 40000);
    EXPECT_EQ(d->maxY, 24000);
    // The queries reach the cutter in the order they were asked, and nothing else is sent.
    EXPECT_EQ(cutter_.Received(), "RH;OH;");
    EXPECT_EQ(d->CanAutoCalibrate(), 0);
}

TEST_F(FlintSerialTest, TheTimeOutIsAFixedMinute) {
    SdInstallFakeClockAtNoon(1000);
    // Although the profile says TimeOut=1, the wait measured below is at least 60000 ms on the
    // fake clock.
    PlotterDriver* d = Attach("Device=COM4\nFlowCtrl=2\nTimeOut=1\nMoveRel=PU#,#;");
    d->Init();
    cutter_.Hold();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushMessageBoxAnswer(IDNO);
    DWORD start = GetTickCount();
    d->MoveTo(400, 400);
    DWORD waited = GetTickCount() - start;
    d->Exit();
    // The fake clock is removed before any assertion, so a failing check does not leave it
    // installed for later tests.
    SdRemoveFakeClock();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_GE(waited, 60000u);
    EXPECT_EQ(plotter_.aborted, 1);
    cutter_.Release();
}

TEST_F(FlintSerialTest, PortsBeyondCom4AreFiles) {
    std::filesystem::path previous = std::filesystem::current_path();
    // The file named COM5 is created relative to the current folder, so the test moves into
    // DataFolder and moves back before reading the file.
    std::filesystem::current_path(DataFolder());
    ini_ = Path("Devices.ini");
    std::ofstream(ini_) << "[Cutter]\nDevice=COM5\nMoveRel=PU#,#;\n";
    PlotterDriver* d = Bind("Cutter");
    Job(d, [](PlotterDriver* d) { d->MoveTo(1, 2); });
    std::filesystem::current_path(previous);
    EXPECT_EQ(ReadFile(Path("COM5")), "PU2,1;");
}

} // namespace
