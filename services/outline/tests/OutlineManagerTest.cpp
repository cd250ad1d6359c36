// The module as ParalelPath uses it: loaded by name from the program folder, bound by name,
// driven through record files.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "OutlineTestUtil.h"
#include "outline/OutlineManager.h"
#include "pathkit/AbortHandler.h"
#include "pathkit/BezRecordFile.h"
#include "pathkit/Exceptions.h"
#include "testing/PlatformTest.h"
#include "win32/module.h"

using namespace outlinetest;
namespace fs = std::filesystem;

namespace {

// Each test loads Outline.dll, looks up its two entry points by name, gets the manager and frees
// the module in TearDown. All tests share in.bez and out.bez in the data folder.
class OutlineModuleTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Loaded by bare name, so the platform's module search order decides which file is used.
        module_ = LoadLibraryA("Outline.dll");
        ASSERT_NE(module_, nullptr);
        // Entry goes through void (*)() before the final cast. This is the usual way to turn
        // GetProcAddress's result into a specific function pointer type.
        get_ = Entry<GetOutlineManagerProc>("GetOutlineManager");
        construct_ = Entry<TBaseOutlineParamsConstructorProc>(TBaseOutlineParamsConstructorName);
        ASSERT_NE(get_, nullptr);
        ASSERT_NE(construct_, nullptr);
        manager_ = get_();
        ASSERT_NE(manager_, nullptr);
        input_ = (DataFolder() / "in.bez").string();
        output_ = (DataFolder() / "out.bez").string();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
        PlatformTest::TearDown();
    }

    template <class Proc> Proc Entry(const char* name) const {
        return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    }

    // Parameters made in raw storage by the module's constructor, as a caller that knows only
    // the names does it.
    TBaseOutlineParams* Params() {
        // Every call constructs again in the same storage_, so a pointer from an earlier call now
        // refers to the new object. std::launder yields a pointer through which the newly
        // constructed object may be reached.
        construct_(reinterpret_cast<TBaseOutlineParams*>(storage_));
        return std::launder(reinterpret_cast<TBaseOutlineParams*>(storage_));
    }

    void WriteInput(const Path& path) { ASSERT_EQ(WriteBezFile(input_.c_str(), path, 1, 1), 0); }

    Path ReadOutput() {
        Path out(0.01f);
        ReadBezFile(output_.c_str(), out, 1, 1);
        return out;
    }

    // fs::file_size throws when the file is missing, so a check of 0 also requires that the output
    // exists.
    std::uintmax_t OutputSize() const { return fs::file_size(output_); }

    HMODULE module_ = nullptr;
    GetOutlineManagerProc get_ = nullptr;
    TBaseOutlineParamsConstructorProc construct_ = nullptr;
    TAbsOutlineManager* manager_ = nullptr;
    // Raw storage sized and aligned for the parameters. Only the module's constructor writes an
    // object into it.
    alignas(TBaseOutlineParams) unsigned char storage_[sizeof(TBaseOutlineParams)];
    std::string input_, output_;
};

} // namespace

TEST_F(OutlineModuleTest, ConstructorSetsTheDefaults) {
    // Filling with 0xAB first means each default checked below must have been written by the
    // constructor, not left zero by chance.
    std::memset(storage_, 0xAB, sizeof storage_);
    TBaseOutlineParams* p = Params();
    EXPECT_EQ(p->reserved, 0);
    EXPECT_EQ(p->mode, OUTLINE_ROUND);
    EXPECT_EQ(p->side, 0);
    EXPECT_EQ(p->distance, 0.0f);
    EXPECT_EQ(p->limitAngle, 60.0f);
    EXPECT_EQ(p->accuracy, 0.01f);
    EXPECT_EQ(manager_->GetVersion(), OutlineInterfaceVersion);
    // A second call to GetOutlineManager must return the same manager.
    EXPECT_EQ(get_(), manager_);
}

TEST_F(OutlineModuleTest, SideFlagChoosesOutlineOrInline) {
    Path circle(0.01f);
    Circle(circle, 0, 0, 10);
    WriteInput(circle);
    // Radius 10 at distance 2: side 0 must give a circle of radius 12, side 1 one of radius 8.
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        TBaseOutlineParams* p = Params();
        p->side = side;
        p->distance = 2;
        EXPECT_EQ(manager_->Outline(input_.c_str(), output_.c_str(), p, nullptr), 0);
        Path out = ReadOutput();
        ASSERT_EQ(out.subPaths.Filled(), 1);
        EXPECT_LT(RadialError(out.subPaths[0], 0, 0, side ? 8 : 12), 0.01);
    }
}

TEST_F(OutlineModuleTest, FailuresLeaveTheOutputEmpty) {
    Path square(0.01f);
    Rect(square, 0, 0, 10, 10);
    WriteInput(square);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float distance;
        bool params;
        int result;
    };
    // Each bad distance, and a missing parameter block, must return 1 and leave an empty output.
    const Case cases[] = {
        {"NaN distance", nan, true, 1},
        {"infinite distance", std::numeric_limits<float>::infinity(), true, 1},
        {"negative distance", -1, true, 1},
        {"distance beyond use", 1e6f, true, 1},
        {"no parameters", 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing "stale" first means a size of 0 proves the output was emptied, not merely left
        // alone.
        std::ofstream(output_) << "stale";
        TBaseOutlineParams* p = Params();
        p->distance = c.distance;
        EXPECT_EQ(
            manager_->Outline(input_.c_str(), output_.c_str(), c.params ? p : nullptr, nullptr),
            c.result);
        EXPECT_EQ(OutputSize(), 0u);
    }

    // A missing input holds no contours: success with no records.
    std::ofstream(output_) << "stale";
    TBaseOutlineParams* p = Params();
    p->distance = 1;
    std::string missing = (DataFolder() / "missing.bez").string();
    // The same output, written stale just before, must again end empty.
    EXPECT_EQ(manager_->Outline(missing.c_str(), output_.c_str(), p, nullptr), 0);
    EXPECT_EQ(OutputSize(), 0u);

    // An output that cannot be created.
    std::string nowhere = (DataFolder() / "no-such-folder" / "out.bez").string();
    // An output in a folder that does not exist must be reported as 3.
    EXPECT_EQ(manager_->Outline(input_.c_str(), nowhere.c_str(), p, nullptr), 3);
}

TEST_F(OutlineModuleTest, CancelPassesToTheCallerWithNoOutput) {
    // Cancel is a type local to this test and unknown to the module, so the EXPECT_THROW shows
    // that Outline lets a caller's own exception through unchanged.
    struct Cancel {};
    class Cancelling : public AbortHandler {
    public:
        void SetStage(const char*, float, float) override {}
        void SetProgress(float) override {}
        void CheckAbort() override { throw Cancel(); }
    };
    Path square(0.01f);
    Rect(square, 0, 0, 10, 10);
    WriteInput(square);
    std::ofstream(output_) << "stale";
    TBaseOutlineParams* p = Params();
    p->distance = 1;
    Cancelling handler;
    // The default handler is swapped for the test's own and restored before the last check, so
    // later tests see the saved one.
    AbortHandler* saved = DefAbortHandler;
    DefAbortHandler = &handler;
    EXPECT_THROW(manager_->Outline(input_.c_str(), output_.c_str(), p, nullptr), Cancel);
    EXPECT_EQ(OutputSize(), 0u);

    // The library's own stop (Escape in the program) is no error of the library: it passes too.
    class Stopping : public Cancelling {
    public:
        // Throws the library's AbortedError, which must also reach the caller rather than be
        // turned into a result code.
        void CheckAbort() override { throw AbortedError(); }
    } stopping;
    DefAbortHandler = &stopping;
    std::ofstream(output_) << "stale";
    EXPECT_THROW(manager_->Outline(input_.c_str(), output_.c_str(), p, nullptr), AbortedError);
    DefAbortHandler = saved;
    EXPECT_EQ(OutputSize(), 0u);
}
