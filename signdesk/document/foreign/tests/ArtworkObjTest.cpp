// Illustrator artwork objects: files into objects, drawing, measuring, conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CArchive.h>
#include <mfc/CMemFile.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <rasterkit/CDibDC.h>
#include <shared/SharedObjRef.h>
#include <testing/PlatformTest.h>
#include <win32/module.h>
#include <win32/wingdi.h>

#include "BandedPicture.h"
#include "foreign/CAdobeObj.h"
#include "foreign/ForeignImport.h"

namespace fs = std::filesystem;

namespace {

// 144 x 72 points (50.8 x 25.4 mm): an orange square over the top-left quarter.
const std::string ArtHeader = "%!PS-Adobe-2.0 EPSF-1.2\n%%Creator: test\n"
                              "%%BoundingBox: 0 0 144 72\n%%EndProlog\n";
// The k operator sets the CMYK fill: cyan 0, magenta 0.5, yellow 1, black 0. The tests expect this
// as RGB(255, 127, 0). The path covers x 0–72 and y 36–72 of the 144 × 72 box.
const std::string OrangeQuarter = ArtHeader + "0 0.5 1 0 k\n0 36 m 72 36 l 72 72 l 0 72 l 0 36 l f\n"
                                              "%%Trailer\n";
// A square with a square hole, as one compound path.
const std::string Framed = ArtHeader + "0 0 0 1 k\n*u\n0 0 m 72 0 l 72 72 l 0 72 l f\n"
                                       "18 18 m 54 18 l 54 54 l 18 54 l f\n*U\n%%Trailer\n";

// Binary mode, so the bytes land in the file unchanged, as the binary EPS header needs.
void WriteArt(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out.write(s.data(), std::streamsize(s.size()));
}

// A binary EPS: the 30-byte header, a preview of junk, then the PostScript section.
std::string BinaryEps(const std::string& ps, bool goodSum, bool trustAll = false) {
    // The 40 preview bytes stand between the header and the PostScript. They are read only when
    // the header is not trusted.
    std::string preview(40, '\x55');
    std::vector<unsigned char> h(30, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + size_t(i)] = (unsigned char)(v >> (8 * i));
    };
    // The header's words are little-endian. Offset 0 holds the format's marker, 4 and 8 the
    // PostScript offset (30 + 40) and length, and 20 and 24 the preview offset and length.
    put32(0, 0xC6D3D0C5u);
    put32(4, 30 + 40);
    put32(8, std::uint32_t(ps.size()));
    put32(20, 30);
    put32(24, 40);
    std::uint16_t sum = 0xFFFF;
    // The checksum starts at 0xFFFF and XORs in the header's first 14 little-endian 16-bit words,
    // everything before the checksum itself.
    for (size_t i = 0; i < 28; i += 2) sum ^= std::uint16_t(h[i] | h[i + 1] << 8);
    // 0xFFFF stands for "no checksum", which the reader accepts like a correct sum.
    if (trustAll) sum = 0xFFFF;
    // Flipping bits makes the stored sum disagree with the header, so the header is distrusted.
    if (!goodSum) sum ^= 0x1234;
    h[28] = (unsigned char)(sum);
    h[29] = (unsigned char)(sum >> 8);
    return std::string(h.begin(), h.end()) + preview + ps;
}

// Each test runs with an application object in place and drops it again in TearDown.
class ArtTestApp : public CWinApp {
public:
    ArtTestApp() : CWinApp("Artwork Test") {}
};

class ArtworkObjTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<ArtTestApp>();
        // The resource library supplies the message strings. Its handle replaces the current one
        // and is restored before the library is freed.
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        dir = DataFolder() / "art";
        fs::create_directories(dir);
        doc = std::make_unique<CSignDoc>();
        // The document is owned by the unique_ptr, so auto-delete is turned off.
        doc->m_bAutoDelete = FALSE;
        doc->m_fDocWidth = 400;
        doc->m_fDocHeight = 300;
    }
    void TearDown() override {
        doc.reset();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        app.reset();
        PlatformTest::TearDown();
    }
    // Writes the text under the given name and builds the object straight from that file,
    // bypassing the import.
    std::unique_ptr<CAdobeObj> Load(const std::string& name, const std::string& text) {
        WriteArt(dir / name, text);
        return std::make_unique<CAdobeObj>((dir / name).c_str());
    }

    std::unique_ptr<ArtTestApp> app;
    std::unique_ptr<CSignDoc> doc;
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    fs::path dir;
};

// A white picture of the clip box, y upwards, 200 x 100 pixels.
struct ArtCanvas {
    // BoxTransformation sends the box's left-top to pixel (0, 0) and its right-bottom to (200,
    // 100). Larger y in the box therefore lands higher on the picture.
    explicit ArtCanvas(const floatBBox& box) : dc(200, 100) {
        dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
        m.BoxTransformation(box.left, box.top, box.right, box.bottom, 0, 0, 200, 100);
    }
    CDibDC dc;
    floatTMatrix m;
};

} // namespace

TEST_F(ArtworkObjTest, ArtworkFilesImportAsArtworkObjects) {
    for (const char* name : {"art.ai", "photo.Eps", "page.ps"}) {
        doc->DeleteContents();
        const int steps = doc->GetStepCount();
        WriteArt(dir / name, OrangeQuarter);
        SdClearMessageBoxes();
        // Exactly one message box is expected per import, as the log check below confirms; it is
        // answered No.
        PushMessageBoxAnswer(IDNO);
        ForeignImportSettings settings;
        settings.layer = 3;
        ASSERT_EQ(ImportForeignFile(*doc, (dir / name).c_str(), settings), 1) << name;
        ASSERT_EQ(doc->m_sheet.GetSize(), 1);
        auto* art = dynamic_cast<CAdobeObj*>(doc->m_sheet.GetObj(0));
        ASSERT_NE(art, nullptr) << name;
        EXPECT_EQ(art->GetLayer(), 3);
        EXPECT_TRUE(art->m_bSelected);
        EXPECT_EQ(doc->GetStepCount(), steps + 1);
        // The drawn quarter lies inside the header's box, which sizes the object.
        EXPECT_NEAR(art->m_bbClip.right - art->m_bbClip.left, 50.8, 0.01);
        // 72 points is 25.4 mm and 144 points is 50.8 mm, the header box rather than the painted
        // rectangle.
        EXPECT_NEAR(art->m_bbClip.top - art->m_bbClip.bottom, 25.4, 0.01);
        EXPECT_EQ(SdMessageBoxLog().size(), 1u);
    }
}

// PostScript that the artwork reader finds no painting in is refused whatever its header
// says, like files too short or missing.
TEST_F(ArtworkObjTest, ArtworkWithoutPaintingIsRefused) {
    // None of these paints a filled path: the first only shows text, the second and third are too
    // short, and the last never fills its path.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text.eps", ArtHeader + "/Helvetica findfont 12 scalefont setfont\n"
                                 "72 72 moveto (Hi) show showpage\n"},
        {"short.ai", "%!PS\n"},
        {"empty.ps", ""},
        {"open.ai", ArtHeader + "0 0 m 10 10 l\n"}, // a path never painted
    };
    for (const auto& [name, text] : cases) {
        WriteArt(dir / name, text);
        SdClearMessageBoxes();
        PushMessageBoxAnswer(IDOK);
        ForeignImportSettings settings;
        EXPECT_EQ(ImportForeignFile(*doc, (dir / name).c_str(), settings), 0) << name;
        EXPECT_EQ(doc->m_sheet.GetSize(), 0) << name;
        const auto log = SdMessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << name;
        // The refusal message names the file's full path.
        EXPECT_NE(log[0].text.find((dir / name).string()), std::string::npos) << name;
    }
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDOK);
    ForeignImportSettings settings;
    // A missing file is refused the same way, with one message box answered.
    EXPECT_EQ(ImportForeignFile(*doc, (dir / "missing.eps").c_str(), settings), 0);
}

// Of a binary EPS only the PostScript section is read (checksum right, or 0xFFFF); with a
// wrong checksum the header is not trusted; a section outside the file leaves the whole file.
TEST_F(ArtworkObjTest, BinaryEpsHeaders) {
    // Each case compares the size of the loaded content block with the bytes the header should
    // select.
    const std::string section = OrangeQuarter;
    auto good = Load("good.eps", BinaryEps(section, true));
    EXPECT_EQ(::GlobalSize(good->GetContainer()->content), section.size());
    EXPECT_TRUE(good->GetContainer()->Paints());
    auto trusted = Load("trusted.eps", BinaryEps(section, true, true));
    EXPECT_EQ(::GlobalSize(trusted->GetContainer()->content), section.size());
    auto wrong = Load("wrong.eps", BinaryEps(section, false));
    // With a wrong checksum, the block is 40 bytes more than the section: the preview is read
    // along with the PostScript.
    EXPECT_EQ(::GlobalSize(wrong->GetContainer()->content), 40 + section.size());
    std::string outside = BinaryEps(section, true);
    // Byte 11 is the high byte of the PostScript length at offset 8. The length becomes at least
    // 0x7F000000, far beyond this small file.
    outside[11] = '\x7F'; // the length far past the end (checksum recomputed below)
    {
        // The same XOR sum as BinaryEps, so the header stays trusted and only the bad length is
        // tested.
        std::uint16_t sum = 0xFFFF;
        for (size_t i = 0; i < 28; i += 2)
            sum ^= std::uint16_t((unsigned char)outside[i] | (unsigned char)outside[i + 1] << 8);
        outside[28] = char(sum);
        outside[29] = char(sum >> 8);
    }
    auto whole = Load("outside.eps", outside);
    // An untrusted section range falls back to the whole file, header included.
    EXPECT_EQ(::GlobalSize(whole->GetContainer()->content), outside.size());
}

// Drawn upright in its colours: (1, 0.5, 0) as 255, 127, 0; a compound path filled once
// (its hole stays open); the silhouette black; a turn is taken by the content matrix.
TEST_F(ArtworkObjTest, ArtworkDrawsUprightAndTurns) {
    auto art = Load("art.ai", OrangeQuarter);
    art->SetLayer(1, 0);
    {
        ArtCanvas c(art->m_bbClip);
        art->Paint(&c.dc, c.m, 2, 1, 1);
        // The 144 × 72 box maps onto 200 × 100 pixels. Pixel (40, 20) is in the left half and the
        // top half, where the orange rectangle lies; (150, 20) is to its right and (40, 80) below
        // it.
        EXPECT_EQ(c.dc.GetPixel(40, 20), RGB(255, 127, 0));
        EXPECT_EQ(c.dc.GetPixel(150, 20), RGB(255, 255, 255));
        EXPECT_EQ(c.dc.GetPixel(40, 80), RGB(255, 255, 255));
    }
    {
        ArtCanvas c(art->m_bbClip);
        // The outline on layer 1 paints the painted area in black, not in the artwork's colours.
        art->DrawOutlineOnLayer(&c.dc, c.m, 1);
        EXPECT_EQ(c.dc.GetPixel(40, 20), RGB(0, 0, 0));
        EXPECT_EQ(c.dc.GetPixel(150, 70), RGB(255, 255, 255));
    }
    auto framed = Load("framed.ai", Framed);
    framed->SetLayer(1, 0);
    {
        ArtCanvas c(framed->m_bbClip);
        framed->Paint(&c.dc, c.m, 2, 1, 1);
        // Pixel x 10 is about 7 points in, inside the frame's 0–18 band. Pixel (50, 50) is about
        // (36, 36) points, inside the 18–54 hole.
        EXPECT_EQ(c.dc.GetPixel(10, 50), RGB(0, 0, 0));       // the frame
        EXPECT_EQ(c.dc.GetPixel(50, 50), RGB(255, 255, 255)); // its hole
    }
    floatTMatrix turn;
    // The turn is 30 degrees, so m11 should be cos 30° ≈ 0.866 and m12 ±0.5. The absolute value
    // leaves the sign convention open.
    turn.Rotate(float(M_PI / 6)); // 30 degrees
    ASSERT_TRUE(art->AcceptsTransform(turn));
    art->Transform(turn);
    EXPECT_NEAR(art->m_contentMatrix.m11, std::cos(M_PI / 6), 1e-5);
    EXPECT_NEAR(std::fabs(art->m_contentMatrix.m12), 0.5, 1e-5);
}

// A large window painted in bands, zoomed and scrolled: the artwork as on one picture.
TEST_F(ArtworkObjTest, LargeViewsPaintedInBandsShowTheArtworkInPlace) {
    auto art = Load("art.ai", OrangeQuarter);
    art->SetLayer(1, 0);
    // A window inside the picture, one far larger than it and reaching past every edge, and a
    // small one straddling the band split at column 1000.
    for (const CRect& device : {CRect(100, 200, 1700, 1000), CRect(-2000, -900, 4000, 2100),
                                CRect(950, 170, 1150, 370)}) {
        SCOPED_TRACE(testing::Message() << device.left << "," << device.top);
        const floatBBox& b = art->m_bbClip;
        floatTMatrix m;
        m.BoxTransformation(b.left, b.top, b.right, b.bottom, float(device.left), float(device.top),
                            float(device.right), float(device.bottom));
        BandedPicture picture(*art, m);
        // Every band must match the whole picture row for row.
        EXPECT_EQ(picture.differing, std::vector<std::string>{});
        CRect shown;
        // The rectangle lies in the top-left quarter of the box, which maps to the device
        // rectangle's top-left quarter, clipped to the picture. For (100, 200, 1700, 1000), that
        // is (100, 200)–(900, 600), with centre (500, 400).
        shown.IntersectRect(CRect(device.TopLeft(), device.CenterPoint()),
                            CRect(0, 0, BandedPicture::Width, BandedPicture::Height));
        EXPECT_EQ(picture.At(shown.CenterPoint().x, shown.CenterPoint().y), RGB(255, 127, 0));
    }
}

TEST_F(ArtworkObjTest, ConversionAndRecords) {
    auto art = Load("art.ai", OrangeQuarter);
    // The conversion yields a group holding one path per painted path.
    std::unique_ptr<CSignObj> made(art->ConvertToPaths());
    ASSERT_NE(made, nullptr);
    auto* group = dynamic_cast<CGroupObj*>(made.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_children.GetSize(), 1);
    auto* path = dynamic_cast<CPathObj*>(group->GetChild(0));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetColor(), RGB(255, 127, 0));
    path->RefreshBBox();
    // In millimetres, 72 points is 25.4 and 36 points is 12.7. The rectangle spans x 0–25.4 and y
    // 12.7–25.4.
    EXPECT_NEAR(path->GetBBox()->left, 0, 0.01);
    EXPECT_NEAR(path->GetBBox()->right, 25.4, 0.01);
    EXPECT_NEAR(path->GetBBox()->bottom, 12.7, 0.01);
    EXPECT_NEAR(path->GetBBox()->top, 25.4, 0.01);

    // Artwork with no painted path: message 210, nothing.
    auto open = Load("open.ai", ArtHeader + "0 0 m 10 10 l\n");
    // The conversion is expected to raise one message box, answered OK.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(open->ConvertToPaths(), nullptr);
    ASSERT_EQ(MessageBoxLog().size(), 1u);

    // Store, load, store: the same bytes; the loaded object draws the same artwork.
    CSignObj::SetKeepSerials(TRUE);
    auto store = [](CSignObj* obj) {
        CMemFile file;
        {
            // Each archive gets its own shared-object table scope, closed before the bytes are
            // read.
            CSharedObjTableScope scope;
            CArchive ar(&file, CArchive::store);
            ar << obj;
            ar.Close();
        }
        std::vector<BYTE> b(size_t(file.GetLength()));
        file.SeekToBegin();
        file.Read(b.data(), UINT(b.size()));
        return b;
    };
    std::vector<BYTE> first = store(art.get());
    CObject* loaded = nullptr;
    {
        CMemFile file(first.data(), UINT(first.size()));
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::load);
        ar >> loaded;
    }
    // The loaded object is taken into ownership at once, so it is freed even if a later check
    // fails.
    std::unique_ptr<CAdobeObj> back(dynamic_cast<CAdobeObj*>(loaded));
    // Serial keeping is switched back before any assertion can stop the test, so it does not stay
    // on for later tests.
    CSignObj::SetKeepSerials(FALSE);
    ASSERT_NE(back, nullptr);
    // A second store must give the same bytes, which needs serials kept in both stores.
    EXPECT_EQ(store(back.get()), first);
    back->SetLayer(1, 0);
    ArtCanvas c(back->m_bbClip);
    back->Paint(&c.dc, c.m, 2, 1, 1);
    EXPECT_EQ(c.dc.GetPixel(40, 20), RGB(255, 127, 0));
}
