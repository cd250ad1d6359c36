#pragma once
// Shared by the text tests: a fresh font and kerning folder and font registry per test, an
// application object that hands lettering those folders and that registry, file helpers and
// outline measures.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mfc/CWinApp.h"
#include "pathkit/Path.h"
#include "testing/PlatformTest.h"
#include "text/FontCache.h"
#include "text/FontRegistry.h"
#include "text/LetteringHost.h"

// The program's part: the folders lettering reads fonts and kerning files from.
class TextTestApp : public CWinApp, public LetteringHost {
public:
    explicit TextTestApp(const FontFolders& folders) : folders_(folders) {}
    FontFolders GetFontFolders() const override { return folders_; }
    // Kept fonts only once a test asks for them, as the program keeps its own.
    CFontCache* GetFontCache() override { return kept_.get(); }
    void KeepFonts() { kept_ = std::make_unique<CFontCache>(folders_); }

private:
    FontFolders folders_;
    std::unique_ptr<CFontCache> kept_;
};

class TextTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        fonts_ = DataFolder() / "fonts";
        kerning_ = DataFolder() / "kerning";
        std::filesystem::create_directories(fonts_);
        std::filesystem::create_directories(kerning_);
        FontDirectory = fonts_.string().c_str();
        KerningDirectory = kerning_.string().c_str();
        app_ = std::make_unique<TextTestApp>(Folders());
    }
    void TearDown() override {
        app_.reset();
        PlatformTest::TearDown();
    }
    // The test's folders and registry.
    FontFolders Folders() { return {FontDirectory, KerningDirectory, &registry_}; }
    FontRegistry& Registry() { return registry_; }
    const std::filesystem::path& Fonts() const { return fonts_; }
    const std::filesystem::path& Kerning() const { return kerning_; }
    TextTestApp& App() { return *app_; }

    static void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static void WriteText(const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string ReadText(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The test's font and kerning folders.
    CString FontDirectory;
    CString KerningDirectory;

private:
    std::filesystem::path fonts_;
    std::filesystem::path kerning_;
    FontRegistry registry_;
    std::unique_ptr<TextTestApp> app_;
};

// The finished sub-paths' corner points (members' starts, then the last end).
inline std::vector<floatPoint> ContourPoints(const SubPath& sp) {
    std::vector<floatPoint> pts;
    for (const PathMember& m : sp.members)
        pts.push_back(m.start);
    if (sp.members.Filled()) pts.push_back(sp.members[std::uint16_t(sp.members.Filled() - 1)].end);
    return pts;
}

// Signed area of a contour flattened at 64 pieces per curve.
inline double ContourArea(const SubPath& sp) {
    double a = 0;
    for (const PathMember& m : sp.members) {
        const int n = m.IsCurve() ? 64 : 1;
        floatPoint prev = m.start;
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            floatPoint p = m.end;
            if (m.IsCurve()) {
                p.x = float(u * u * u * m.start.x + 3 * u * u * t * m.ctrl1.x +
                            3 * u * t * t * m.ctrl2.x + t * t * t * m.end.x);
                p.y = float(u * u * u * m.start.y + 3 * u * u * t * m.ctrl1.y +
                            3 * u * t * t * m.ctrl2.y + t * t * t * m.end.y);
            }
            a += double(prev.x) * p.y - double(p.x) * prev.y;
            prev = p;
        }
    }
    return a / 2;
}
