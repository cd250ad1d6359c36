// Designs saved and opened as File Save and File Open do, with every kind of object the program
// stores: a design that opens saves to a file that opens again, the same design; one that would
// save what cannot be read back is refused when opened.

#include <string>
#include <vector>

#include <content/CBitmapObj.h>
#include <dimension/CDimensionalLine.h>
#include <dimension/DimLineSettings.h>
#include <foreign/CAdobeObj.h>
#include <foreign/CEMFObj.h>
#include <foreign/CMPCntrItem.h>
#include <foreign/COleObj.h>
#include <foreign/CWMFObj.h>
#include <mfc/CFile.h>
#include <model/CClippedObj.h>
#include <model/CFountainFill.h>
#include <model/CGroupObj.h>
#include <model/CShapeObj.h>
#include <model/CTextureFill.h>
#include <model/FiniteGeometry.h>
#include <pathkit/Bez3Engines.h>
#include <rasterkit/CDib.h>
#include <testing/CompoundImage.h>
#include <text/CCharacter.h>
#include <text/CTextFrame.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <win32/wingdi.h>

#include "SignDocTestSupport.h"

namespace {

// A closed path of the corners, in order.
CPathObj* ClosedPath(std::initializer_list<floatPoint> corners, COLORREF colour) {
    auto* obj = new CPathObj;
    bool first = true;
    for (const floatPoint& p : corners) {
        if (first)
            obj->m_path.MoveTo(p);
        else
            obj->m_path.LineTo(p);
        first = false;
    }
    obj->m_path.LineTo(*corners.begin());
    obj->m_path.ClosePath();
    obj->SetColor(colour);
    obj->RefreshBBox();
    return obj;
}

class DesignFilesTest : public SignDocTest {
protected:
    // Opens the damaged design over one holding a square: it is refused with the usual words, and
    // the square stays.
    void ExpectRefusedAndTheOpenDesignKept(const std::string& damaged) {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        doc.m_sheet.Add(Square(10, 10, 40, RGB(255, 0, 0)));
        EXPECT_NO_THROW(EXPECT_FALSE(doc.OnOpenDocument(damaged.c_str())));
        const auto log = MessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log.back().text,
                  damaged + " has an invalid format or was written by a newer version.");
        ASSERT_EQ(doc.m_sheet.GetSize(), 1);
        EXPECT_EQ(doc.m_sheet.GetObj(0)->GetRuntimeClass(), RUNTIME_CLASS(CPathObj));
    }
    // The runtime class names of the design's objects, in order.
    static std::vector<std::string> Kinds(CSignDoc& doc) {
        std::vector<std::string> kinds;
        for (int i = 0; i < doc.m_sheet.GetSize(); ++i)
            kinds.push_back(doc.m_sheet.GetObj(i)->GetRuntimeClass()->m_lpszClassName);
        return kinds;
    }
    // Every object's outline and box hold finite numbers.
    static void ExpectFinite(CSignDoc& doc) {
        for (int i = 0; i < doc.m_sheet.GetSize(); ++i) {
            CSignObj* obj = doc.m_sheet.GetObj(i);
            const char* kind = obj->GetRuntimeClass()->m_lpszClassName;
            if (const Path* path = obj->GetPath()) {
                EXPECT_TRUE(IsFinitePath(*path)) << kind;
            }
            if (const floatBBox* box = obj->GetBBox()) {
                EXPECT_TRUE(BoxStaysFinite(*box, floatTMatrix())) << kind;
            }
        }
    }
    // A design of every kind of object, each placed apart on a page of 1000 x 600.
    void BuildEveryKind(CSignDoc& doc) {
        doc.m_fDocWidth = 1000;
        doc.m_fDocHeight = 600;
        // Two path objects sharing a fountain fill, one with a texture fill.
        CPathObj* a = Square(10, 10, 40, RGB(255, 0, 0));
        CPathObj* b = ClosedPath({{60, 10}, {100, 10}, {80, 50}}, RGB(0, 0, 255));
        auto* fountain =
            new CFountainFill(floatBBox(10, 10, 50, 50), RGB(255, 0, 0), RGB(0, 0, 255));
        a->SetFill(fountain);
        b->SetFill(fountain);
        CPathObj* textured = Square(110, 10, 40, RGB(0, 0, 0));
        const std::string texture = (DataFolder() / "wood.bmp").string();
        {
            CDib wood(3, 2, 24);
            CFile file;
            ASSERT_TRUE(file.Open(texture.c_str(), CFile::modeCreate | CFile::modeWrite));
            ASSERT_GT(wood.Save(file), 0);
        }
        textured->SetFill(new CTextureFill(texture.c_str(), 0));
        // A regular shape: a rounded pentagon placed at (180, 30).
        auto* shape = new CRegShapeObj;
        shape->m_nCorners = 5;
        shape->m_bRounded = 1;
        shape->m_matrix = floatTMatrix(20, 0, 0, 20, 180, 30);
        shape->RebuildShape();
        shape->RefreshBBox();
        // A group of two squares.
        auto* group = new CGroupObj;
        group->m_children.Add(Square(220, 10, 15, RGB(0, 128, 0)));
        group->m_children.Add(Square(240, 10, 15, RGB(0, 0, 0)));
        group->RefreshBBox();
        // A clipped object of a 30 x 20 box.
        auto* clipped = new CClippedObj;
        clipped->m_bbClip = floatBBox(270, 10, 300, 30);
        clipped->ResetContour();
        clipped->RefreshBBox();
        // Lettering of two lines and a text frame.
        auto* text = new CTextObj;
        text->m_fontNames.Add("DejaVu Sans Book");
        for (const char* l : {"Sign", "Desk"}) {
            auto* line = new CTextLine(10, 150, nullptr, 0, 0);
            for (const char* c = l; *c; ++c) {
                auto* ch = new CCharacter;
                ch->m_nCode = std::uint16_t(*c);
                line->m_children.Add(ch);
            }
            text->m_children.Add(line);
        }
        text->LayoutText(0);
        text->RefreshBBox();
        auto* frame = new CTextFrame(floatBBox(100, 100, 250, 160), "Open", "DejaVu Sans Book",
                                     CTextFrame::Stretch, 0, 1, 0.05f, 0.4f, 1.0f, 0, 0, 1.2f, 0, 1,
                                     0, 0, 0, 0, 0, 1, 0);
        frame->RefreshBBox();
        // A bitmap object of 6 x 4 pixels.
        CDib picture(6, 4, 24);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                unsigned v = unsigned(x * 40 << 16 | y * 60);
                picture.SetPixel(x, y, v);
            }
        auto* bitmap = new CBitmapObj(static_cast<HGLOBAL>(picture.Copy()), nullptr);
        bitmap->Transform(floatTMatrix(1, 0, 0, 1, 300, 100));
        bitmap->RefreshBBox();
        // A dimension line with its label.
        DimLineSettings dimSettings;
        dimSettings.ArrowSize = 3;
        dimSettings.LetterSize = 5;
        dimSettings.Precision = 2;
        auto* dimension = new CDimensionalLine(dimSettings);
        dimension->m_first = {10, 300};
        dimension->m_second = {110, 320};
        dimension->m_offset = 15;
        dimension->BuildGeometry(TRUE);
        dimension->RefreshBBox();
        // An OLE object whose item caches no picture, at (400, 100).
        auto* item = new CMPCntrItem(&doc);
        item->SetStoredBlock(sdtest::MakeCompoundImage({{"\x01Ole", Bytes(20, 0)}}));
        auto* ole = new COleObj(item);
        ole->Transform(floatTMatrix(1, 0, 0, 1, 400, 100));
        ole->RefreshBBox();
        // Artwork of 144 x 72 points.
        const fs::path art = DataFolder() / "quarter.eps";
        std::ofstream(art, std::ios::binary)
            << "%!PS-Adobe-2.0 EPSF-1.2\n%%Creator: test\n%%BoundingBox: 0 0 144 72\n"
               "%%EndProlog\n0 0.5 1 0 k\n0 36 m 72 36 l 72 72 l 0 72 l 0 36 l f\n%%Trailer\n";
        auto* artwork = new CAdobeObj(art.c_str());
        ASSERT_TRUE(artwork->IsLoaded());
        artwork->Transform(floatTMatrix(1, 0, 0, 1, 550, 100));
        artwork->RefreshBBox();
        // An enhanced and a Windows metafile of a rectangle each.
        const RECT emfFrame{0, 0, 4000, 2000};
        HDC emfDC = ::CreateEnhMetaFileA(nullptr, nullptr, &emfFrame, nullptr);
        ASSERT_NE(emfDC, nullptr);
        ::Rectangle(emfDC, 10, 10, 100, 50);
        auto* emf = new CEMFObj(::CloseEnhMetaFile(emfDC));
        emf->Transform(floatTMatrix(1, 0, 0, 1, 650, 100));
        emf->RefreshBBox();
        HDC wmfDC = ::CreateMetaFileA(nullptr);
        ASSERT_NE(wmfDC, nullptr);
        ::Rectangle(wmfDC, 10, 10, 100, 50);
        auto* wmf = new CWMFObj(::CloseMetaFile(wmfDC), 30, 15);
        wmf->Transform(floatTMatrix(1, 0, 0, 1, 750, 100));
        wmf->RefreshBBox();

        for (CSignObj* obj :
             std::initializer_list<CSignObj*>{a, b, textured, shape, group, clipped, text, frame,
                                              bitmap, dimension, ole, artwork, emf, wmf})
            doc.m_sheet.Add(obj);
        doc.m_sheet.RefreshBounds(1);
    }
};

} // namespace

// Built, saved, opened and saved again: the same objects, the same bytes, and it opens again.
TEST_F(DesignFilesTest, ADesignOfEveryKindOfObjectSavesOpensAndSavesTheSameBytes) {
    const fs::path first = dir / "first.wtp", second = dir / "second.wtp";
    std::vector<std::string> built;
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildEveryKind(doc);
        ASSERT_FALSE(HasFatalFailure());
        built = Kinds(doc);
        ASSERT_EQ(built.size(), 14u);
        ASSERT_TRUE(doc.OnSaveDocument(first.c_str()));
    }
    const Bytes bytes = ReadAll(first);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "opened once" : "opened again");
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        ASSERT_TRUE(doc.OnOpenDocument((round == 0 ? first : second).c_str()));
        EXPECT_EQ(Kinds(doc), built);
        ExpectFinite(doc);
        ASSERT_TRUE(doc.OnSaveDocument(second.c_str()));
        EXPECT_EQ(ReadAll(second), bytes);
    }
    EXPECT_TRUE(MessageBoxLog().empty());
}

// A design whose dimension line's arrow size is no number (bytes 00 00 FF FF at 7357): its
// outline would be stored with coordinates that are no number, and the saved file would not
// open. It is refused as any design holding such a coordinate is, and the design open stays.
TEST_F(DesignFilesTest, ADesignWhoseDimensionLineBuildsNoFiniteOutlineIsRefused) {
    PushMessageBoxAnswer(IDOK);
    ExpectRefusedAndTheOpenDesignKept(SD_TEST_DATA_DIR
                                      "/r9-design-dimension-line-saves-unreadable.wtp");
}

// A design of one text frame (349 bytes) whose aspect of 7e28 lays each glyph out some 4e31 mm
// wide: merging its welded line's outlines passed the path library's limit on touch points after
// a second or two (and ended the program). Such an aspect is damage: the design is refused
// before anything is laid out, with the usual words, and the design open stays.
TEST_F(DesignFilesTest, ADesignWhoseFrameCannotBeLaidOutIsRefusedAndTheOpenOneStays) {
    const std::uint64_t halvings = CubicHalvings();
    PushMessageBoxAnswer(IDOK);
    ExpectRefusedAndTheOpenDesignKept(SD_TEST_DATA_DIR
                                      "/r10-design-text-frame-path-limit-ends-program.wtp");
    EXPECT_LT(CubicHalvings() - halvings, std::uint64_t(1) << 16);
}
