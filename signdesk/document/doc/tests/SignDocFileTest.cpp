#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <doc/CPaletteColors.h>
#include <doc/DocumentPreview.h>
#include <doc/HtmlHelpCall.h>
#include <doc/WmpContents.h>
#include <imaging/ImagingToolkit.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CFile.h>
#include <mfc/CFileException.h>
#include <mfc/CMemFile.h>
#include <model/CObjTreeIterator.h>
#include <model/SerialCounter.h>
#include <rasterkit/CDIBSection.h>
#include <win32/ModuleTesting.h>
#include <win32/module.h>
#include <win32/wingdi.h>

#include "SignDocTestSupport.h"

namespace {

class SignDocFileTest : public SignDocTest {};

// The archive cause fn raises, -1 for none.
int ArchiveCauseOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST_F(SignDocFileTest, WtpRoundTripIsByteIdentical) {
    const fs::path first = dir / "plan.wtp", second = dir / "again.wtp";
    DWORD serialB = 0;
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        serialB = doc.m_sheet.GetObj(1)->m_nSerial;
        ASSERT_TRUE(doc.OnSaveDocument(first.c_str()));
    }
    const Bytes bytes = ReadAll(first);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x00);

    CSignDoc doc;

    doc.UseDocSettings(docSettings);
    ASSERT_TRUE(doc.OnOpenDocument(first.c_str()));
    EXPECT_FLOAT_EQ(doc.m_fDocWidth, 400);
    EXPECT_FLOAT_EQ(doc.m_fDocHeight, 300);
    ASSERT_EQ(doc.m_sheet.GetSize(), 3);
    auto* a = static_cast<CPathObj*>(doc.m_sheet.GetObj(0));
    auto* b = static_cast<CPathObj*>(doc.m_sheet.GetObj(1));
    EXPECT_NE(a->m_pFill, nullptr);
    EXPECT_EQ(a->m_pFill, b->m_pFill); // still shared
    EXPECT_EQ(b->m_nSerial, serialB);
    EXPECT_EQ(doc.m_guideLines.Filled(), 3);
    EXPECT_DOUBLE_EQ(doc.m_guideLines[2].angle, 1.0);
    EXPECT_EQ(doc.m_bFontEditing, 1u);
    EXPECT_STREQ(LPCSTR(doc.m_strFontName), "Block.wft");
    EXPECT_EQ(doc.m_glyphObjA[0], serialB);
    EXPECT_EQ(doc.m_glyphObjB[0], 0u);
    EXPECT_EQ(doc.m_bHasPlotLayout, 1u);
    EXPECT_EQ(doc.m_plotLayout[6], 9u);
    EXPECT_EQ(doc.Palette().GetColors().size(), 2u);
    EXPECT_FALSE(doc.IsModified());

    ASSERT_TRUE(doc.OnSaveDocument(second.c_str()));
    EXPECT_EQ(ReadAll(second), bytes);
}

// Two designs open at once: each draws its objects' numbers and its undo steps' ids from its
// own counters, a design opened into one leaves the other's alone, and a new object never
// repeats a number the opened design kept.
TEST_F(SignDocFileTest, TwoDocumentsOpenAtOnceKeepTheirOwnSerialNumbers) {
    CSignDoc one;
    CSignDoc other;
    one.UseDocSettings(docSettings);
    other.UseDocSettings(docSettings);
    // Objects made as the document's views and commands make them: in its scope.
    auto make = [](CSignDoc& doc, int count) {
        SerialScope serials(doc.Serials());
        std::vector<DWORD> numbers;
        for (int i = 0; i < count; ++i) {
            CPathObj* obj = Square(10.0f + 20 * i, 10, 10, RGB(0, 0, 0));
            doc.AddObject(obj, FALSE, -1);
            numbers.push_back(obj->m_nSerial);
        }
        doc.RecordStep("Add");
        return numbers;
    };
    const std::vector<DWORD> oneFirst = make(one, 2);
    const std::vector<DWORD> otherFirst = make(other, 2);
    const std::vector<DWORD> oneThen = make(one, 1);
    const std::vector<DWORD> otherThen = make(other, 1);
    EXPECT_EQ(oneFirst, otherFirst);
    EXPECT_EQ(oneThen, otherThen);
    EXPECT_EQ(one.GetNewestStepId(), other.GetNewestStepId());

    // The one design saved, and opened into the other: the numbers are the file's, the first
    // document's counter stays where it was, and the store-load-store bytes are the same.
    const fs::path first = dir / "one.wtp", again = dir / "again.wtp";
    ASSERT_TRUE(one.OnSaveDocument(first.c_str()));
    const DWORD oneCounter = one.Serials().Last();
    ASSERT_TRUE(other.OnOpenDocument(first.c_str()));
    EXPECT_EQ(one.Serials().Last(), oneCounter);
    ASSERT_EQ(other.m_sheet.GetSize(), 3);
    std::vector<DWORD> loaded;
    for (int i = 0; i < other.m_sheet.GetSize(); ++i)
        loaded.push_back(other.m_sheet.GetObj(i)->m_nSerial);
    std::vector<DWORD> stored = oneFirst;
    stored.insert(stored.end(), oneThen.begin(), oneThen.end());
    EXPECT_EQ(loaded, stored);
    ASSERT_TRUE(other.OnSaveDocument(again.c_str()));
    EXPECT_EQ(ReadAll(again), ReadAll(first));

    // A kept number ahead of the counter is stepped over by the objects made next.
    CSignDoc third;
    third.UseDocSettings(docSettings);
    {
        SerialScope serials(third.Serials());
        CPathObj* obj = Square(0, 0, 5, RGB(0, 0, 0));
        obj->m_nSerial = 7;
        third.AddObject(obj, FALSE, -1);
    }
    const fs::path ahead = dir / "ahead.wtp";
    ASSERT_TRUE(third.OnSaveDocument(ahead.c_str()));
    CSignDoc reader;
    reader.UseDocSettings(docSettings);
    ASSERT_TRUE(reader.OnOpenDocument(ahead.c_str()));
    ASSERT_EQ(reader.m_sheet.GetSize(), 1);
    EXPECT_EQ(reader.m_sheet.GetObj(0)->m_nSerial, 7u);
    const std::vector<DWORD> made = make(reader, 8);
    EXPECT_EQ(std::count(made.begin(), made.end(), DWORD(7)), 0) << "a kept number repeated";
}

// An object made outside the document's scope that repeats a number of the design takes a
// new one when it is added (group children included); one that repeats none keeps its own.
TEST_F(SignDocFileTest, AnObjectMadeElsewhereNeverRepeatsANumberOfTheDesign) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    DWORD first = 0;
    {
        SerialScope serials(doc.Serials());
        CPathObj* obj = Square(0, 0, 5, RGB(0, 0, 0));
        doc.AddObject(obj, FALSE, -1);
        first = obj->m_nSerial;
    }
    CPathObj* repeat = Square(10, 0, 5, RGB(0, 0, 0));
    repeat->m_nSerial = first;
    auto* group = new CGroupObj;
    group->m_children.Add(Square(20, 0, 5, RGB(0, 0, 0)));
    group->m_children.Add(Square(30, 0, 5, RGB(0, 0, 0)));
    group->GetChild(0)->m_nSerial = first;
    group->GetChild(1)->m_nSerial = first;
    CPathObj* own = Square(40, 0, 5, RGB(0, 0, 0));
    own->m_nSerial = 0x7000000u;
    doc.AddObject(repeat, FALSE, -1);
    doc.AddObject(group, FALSE, -1);
    doc.AddObject(own, FALSE, -1);
    EXPECT_EQ(own->m_nSerial, 0x7000000u);
    std::vector<DWORD> numbers;
    CObjTreeIterator it(&doc.m_sheet);
    for (it.First(); !it.IsDone(); it.Next())
        numbers.push_back(it.Current()->m_nSerial);
    ASSERT_EQ(numbers.size(), 6u);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end())
        << "a number repeated";
    EXPECT_GT(doc.Serials().Last(), first);
}

// A number an object made elsewhere keeps is one the document's counter never draws later:
// two objects with one number would be told apart by neither undo nor redo.
TEST_F(SignDocFileTest, ANumberKeptByAnObjectMadeElsewhereIsNeverDrawnAgain) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    const DWORD next = doc.Serials().Last() + 1;
    CPathObj* elsewhere = Square(0, 0, 5, RGB(0, 0, 0));
    elsewhere->m_nSerial = next;
    doc.AddObject(elsewhere, FALSE, -1);
    ASSERT_EQ(elsewhere->m_nSerial, next);
    SerialScope serials(doc.Serials());
    CPathObj* made = Square(10, 0, 5, RGB(0, 0, 0));
    doc.AddObject(made, FALSE, -1);
    EXPECT_NE(made->m_nSerial, next);
}

// Compound .wmp files written by another writer (libgsf's "gsf createole", when installed)
// open through their "Contents" stream; one without it raises the archive's missing-stream
// cause; a plain .wmp still reads as its own contents.
TEST_F(SignDocFileTest, CompoundWmpFilesOpenThroughTheirContents) {
    if (std::system("command -v gsf >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gsf";
    const fs::path streams = dir / "streams";
    fs::create_directories(streams);
    docSettings.ShowFilePreview = TRUE;
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        doc.m_strFilePath = (dir / "layout.wmp").c_str();
        CFile file;
        ASSERT_TRUE(
            file.Open((streams / "Contents").c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
        file.Close();
    }
    fs::copy_file(streams / "Contents", streams / "Other");
    fs::copy_file(streams / "Contents", dir / "plain.wmp");
    const std::string cd = "cd '" + streams.string() + "' && gsf createole ";
    ASSERT_EQ(
        std::system((cd + "'" + (dir / "plan.wmp").string() + "' Contents >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((cd + "'" + (dir / "other.wmp").string() + "' Other >/dev/null").c_str()),
              0);

    for (const char* name : {"plan.wmp", "plain.wmp"}) {
        SCOPED_TRACE(name);
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        ASSERT_TRUE(doc.OnOpenDocument((dir / name).c_str()));
        ASSERT_EQ(doc.m_sheet.GetSize(), 3);
        EXPECT_EQ(doc.m_sheet.GetObj(2)->GetRuntimeClass(), RUNTIME_CLASS(CGroupObj));
        EXPECT_FALSE(doc.IsModified());
    }
    // The file dialog's preview lies in the stream.
    {
        std::unique_ptr<CFile> contents(OpenWmpContents((dir / "plan.wmp").c_str()));
        CDIBSection picture;
        ASSERT_TRUE(ReadDocumentPreview(*contents, picture));
        EXPECT_EQ(picture.GetWidth(), 150);
    }
    EXPECT_EQ(ArchiveCauseOf([&] { delete OpenWmpContents((dir / "other.wmp").c_str()); }),
              CArchiveException::missingStream);
    // One message each, with the file's name.
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    PushMessageBoxAnswer(IDOK);
    PushMessageBoxAnswer(IDOK);
    EXPECT_FALSE(doc.OnOpenDocument((dir / "other.wmp").c_str()));
    EXPECT_FALSE(doc.OnOpenDocument((dir / "none.wmp").c_str()));
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    int fileCause = -1;
    try {
        delete OpenWmpContents((dir / "none.wmp").c_str());
    } catch (CFileException* e) {
        fileCause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(fileCause, CFileException::fileNotFound);
}

TEST_F(SignDocFileTest, PreviewBlockHoldsAn8BitPngOf150Pixels) {
    docSettings.ShowFilePreview = TRUE;
    const fs::path path = dir / "plan.wtp";
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    const Bytes bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 22u);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 1002);
    EXPECT_EQ(std::memcmp(bytes.data() + 2, PreviewIdentifier, 16), 0);
    const std::uint32_t n =
        bytes[18] | (bytes[19] << 8) | (bytes[20] << 16) | (std::uint32_t(bytes[21]) << 24);
    ASSERT_LE(22 + n, bytes.size());
    ASSERT_TRUE(ImgIsPNG(bytes.data() + 22, n));
    HGLOBAL dib = ImgDecode(bytes.data() + 22, n);
    ASSERT_NE(dib, nullptr);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biBitCount, 8);
    // The design's box is 260 x 120 mm: the longer side gets 150 pixels.
    EXPECT_EQ(header->biWidth, 150);
    EXPECT_EQ(header->biHeight, 69);
    GlobalUnlock(dib);
    GlobalFree(dib);

    CSignDoc doc;

    doc.UseDocSettings(docSettings);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.m_sheet.GetSize(), 3);
}

TEST_F(SignDocFileTest, PreviewKeepsTheDesignsColours) {
    docSettings.ShowFilePreview = TRUE;
    const fs::path path = dir / "colours.wtp";
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        // Red left, blue right, yellow below: a swap of red and blue shows in all three.
        for (CPathObj* obj : {Square(0, 50, 50, RGB(255, 0, 0)), Square(50, 50, 50, RGB(0, 0, 255)),
                              Square(25, 0, 50, RGB(255, 204, 0))}) {
            obj->SetLayer(1, 0);
            obj->m_path.Prepare();
            doc.m_sheet.Add(obj);
        }
        doc.m_sheet.RefreshBounds(1);
        doc.m_sheet.CountLayerObjects();
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    const Bytes bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 22u);
    const std::uint32_t n =
        bytes[18] | (bytes[19] << 8) | (bytes[20] << 16) | (std::uint32_t(bytes[21]) << 24);
    ASSERT_LE(22 + n, bytes.size());
    HGLOBAL dib = ImgDecode(bytes.data() + 22, n);
    ASSERT_NE(dib, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    ASSERT_EQ(header->biBitCount, 8);
    ASSERT_EQ(header->biWidth, 150);
    ASSERT_EQ(header->biHeight, 150);
    const auto* table = reinterpret_cast<const std::uint8_t*>(header) + header->biSize;
    const std::uint32_t entries = header->biClrUsed != 0 ? header->biClrUsed : 256;
    const std::uint8_t* bits = table + 4 * entries;
    const int stride = (header->biWidth + 3) & ~3;
    // The colour at (x, y) counted from the picture's top left, as RGB().
    auto at = [&](int x, int y) {
        const std::uint8_t* e =
            table + 4 * bits[std::size_t(header->biHeight - 1 - y) * stride + x];
        return RGB(e[2], e[1], e[0]);
    };
    EXPECT_EQ(at(37, 37), RGB(255, 0, 0));
    EXPECT_EQ(at(112, 37), RGB(0, 0, 255));
    EXPECT_EQ(at(75, 112), RGB(255, 204, 0));
    GlobalUnlock(dib);
    GlobalFree(dib);
}

// The archive cause of opening bytes as plan.wtp; -1 when it opens.
int OpenCause(const fs::path& path, const Bytes& bytes, CSignDoc& doc) {
    WriteAll(path, bytes);
    struct Catch : CSignDoc {
        int cause = -1;
        void ReportSaveLoadException(LPCSTR, CException* e, BOOL, UINT) override {
            if (auto* ae = dynamic_cast<CArchiveException*>(e))
                cause = ae->m_cause;
            else if (dynamic_cast<CFileException*>(e))
                cause = 100;
            else
                cause = 200;
        }
    };
    (void)doc;
    Catch c;
    c.m_strFilePath = path.c_str();
    if (c.OnOpenDocument(path.c_str())) return -1;
    return c.cause;
}

TEST_F(SignDocFileTest, VersionWordsAndTruncations) {
    const fs::path path = dir / "plan.wtp";
    Bytes good;
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        good = ReadAll(path);
    }
    CSignDoc dummy;
    dummy.UseDocSettings(docSettings);
    // Version 1 has no stored plot layout: drop the last 32 bytes.
    Bytes v1(good.begin(), good.end() - 32);
    v1[0] = 1;
    EXPECT_EQ(OpenCause(path, v1, dummy), -1);
    // 1001: a preview of three bytes, then version 1.
    Bytes v1001 = {0xE9, 0x03};
    v1001.insert(v1001.end(), PreviewIdentifier, PreviewIdentifier + 16);
    v1001.insert(v1001.end(), {3, 0, 0, 0, 'a', 'b', 'c'});
    v1001.insert(v1001.end(), v1.begin() + 2, v1.end());
    EXPECT_EQ(OpenCause(path, v1001, dummy), -1);
    // Wrong identifier, 1000 and too new versions: badSchema.
    Bytes badId = v1001;
    badId[5] ^= 1;
    EXPECT_EQ(OpenCause(path, badId, dummy), CArchiveException::badSchema);
    for (unsigned v : {3u, 1000u, 1003u}) {
        Bytes b = good;
        b[0] = BYTE(v & 0xFF);
        b[1] = BYTE(v >> 8);
        if (v > 1000) {
            b.insert(b.begin() + 2, PreviewIdentifier, PreviewIdentifier + 16);
            b.insert(b.begin() + 18, {0, 0, 0, 0});
        }
        EXPECT_EQ(OpenCause(path, b, dummy), CArchiveException::badSchema) << v;
    }
    // A preview length past the end of the file.
    Bytes longPreview = {0xE9, 0x03};
    longPreview.insert(longPreview.end(), PreviewIdentifier, PreviewIdentifier + 16);
    longPreview.insert(longPreview.end(), {0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
    EXPECT_EQ(OpenCause(path, longPreview, dummy), CArchiveException::endOfFile);
    // Every truncation ends in end of file.
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.m_strFilePath = "cut.wtp";
    for (std::size_t n = 0; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        CMemFile file(cut.empty() ? nullptr : cut.data(), UINT(cut.size()));
        doc.DeleteContents();
        const int cause = [&] {
            try {
                CArchive ar(&file, CArchive::load);
                doc.Serialize(ar);
            } catch (CArchiveException* e) {
                const int c = e->m_cause;
                e->Delete();
                return c;
            }
            return -1;
        }();
        ASSERT_EQ(cause, CArchiveException::endOfFile) << n;
    }
}

TEST(PaletteColors, CountsAndLock) {
    auto load = [](const Bytes& bytes, CPaletteColors& palette) {
        Bytes copy = bytes;
        CMemFile file(copy.data(), UINT(copy.size()));
        CArchive ar(&file, CArchive::load);
        palette.SerializeColors(ar);
    };
    CPaletteColors palette;
    palette.SetColors({RGB(1, 1, 1)});
    load({0xFF, 0xFF, 0xFF, 0xFF}, palette); // -1: empty
    EXPECT_TRUE(palette.GetColors().empty());
    load({2, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0}, palette);
    EXPECT_EQ(palette.GetColors(), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(4, 5, 6)}));
    // A count past the bytes left is refused before anything is allocated.
    try {
        load({0xFF, 0xFF, 0xFF, 0x3F, 1, 2, 3, 0}, palette);
        ADD_FAILURE();
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
}

// The colours a design brings go to the palette of the document that opens it: the program's
// list for a document of the program, a list of its own for one read on its own.
TEST_F(SignDocFileTest, AnOpenedDesignsColoursGoToItsDocumentsPaletteOnly) {
    const fs::path path = dir / "colours.wtp";
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    const std::vector<COLORREF> stored{RGB(1, 2, 3), RGB(250, 251, 252)};
    CPaletteColors program;
    program.SetColors({RGB(9, 9, 9)});
    CSignDoc own;
    own.UseDocSettings(docSettings);
    ASSERT_TRUE(own.OnOpenDocument(path.c_str()));
    EXPECT_EQ(own.Palette().GetColors(), stored);
    EXPECT_EQ(program.GetColors(), std::vector<COLORREF>{RGB(9, 9, 9)});

    CSignDoc shown;
    shown.UseDocSettings(docSettings);
    shown.UsePalette(program);
    ASSERT_TRUE(shown.OnOpenDocument(path.c_str()));
    EXPECT_EQ(program.GetColors(), stored);
    // A failed open leaves the list as it was.
    program.SetColors({RGB(9, 9, 9)});
    WriteAll(path, Bytes{0x02, 0x00, 0x01});
    PushMessageBoxAnswer(IDOK);
    EXPECT_FALSE(shown.OnOpenDocument(path.c_str()));
    EXPECT_EQ(program.GetColors(), std::vector<COLORREF>{RGB(9, 9, 9)});
}

} // namespace

namespace {

TEST(HtmlHelp, WithoutTheControlNothingHappensAndNothingIsTriedAgain) {
    SdSetModuleMissing("hhctrl.ocx", true);
    EXPECT_EQ(HtmlHelpCall(nullptr, "signdesk.chm", 0, 0), 0u);
    EXPECT_FALSE(SdLastLoadError().empty());
    // A later successful load clears the loader's error; a second attempt would set it again.
    HMODULE other = ::LoadLibraryA("libsdwin32.so");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(SdLastLoadError().empty());
    EXPECT_EQ(HtmlHelpCall(nullptr, "signdesk.chm", 0, 0), 0u);
    EXPECT_TRUE(SdLastLoadError().empty());
    ::FreeLibrary(other);
    SdSetModuleMissing("hhctrl.ocx", false);
}

} // namespace

namespace {

class DocumentPreviewTest : public SignDocTest {};

TEST_F(DocumentPreviewTest, ReadsThePictureAfterTheMarker) {
    docSettings.ShowFilePreview = TRUE;
    const fs::path path = dir / "plan.wtp";
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    CFile file(path.c_str(), CFile::modeRead);
    CDIBSection picture;
    ASSERT_TRUE(ReadDocumentPreview(file, picture));
    EXPECT_EQ(picture.GetWidth(), 150);
    EXPECT_EQ(picture.GetHeight(), 69);
}

TEST_F(DocumentPreviewTest, MarkerSplitAcrossBlocksAndDamagedBlocks) {
    const fs::path path = dir / "raw.wtp";
    auto read = [&](const Bytes& bytes, CDIBSection& picture) {
        WriteAll(path, bytes);
        CFile file(path.c_str(), CFile::modeRead);
        return ReadDocumentPreview(file, picture);
    };
    CDIBSection picture;
    // No marker, and a file without a preview.
    EXPECT_FALSE(read(Bytes(20000, 0x31), picture));
    // The marker across the 8192-byte block edge, with an empty picture.
    Bytes split(8185, 0x31);
    split.insert(split.end(), PreviewIdentifier, PreviewIdentifier + 16);
    split.insert(split.end(), {0, 0, 0, 0});
    {
        WriteAll(path, split);
        CFile file(path.c_str(), CFile::modeRead);
        EXPECT_EQ(FindMarker(file), 8185);
    }
    EXPECT_TRUE(read(split, picture));
    EXPECT_EQ(picture.GetWidth(), 0);
    // A length past the end, and a picture announced larger than 4096 pixels.
    Bytes longer = split;
    longer[longer.size() - 1] = 0x7F;
    EXPECT_EQ(ArchiveCauseOf([&] { read(longer, picture); }), CArchiveException::badSchema);
    Bytes huge(PreviewIdentifier, PreviewIdentifier + 16);
    const std::uint8_t header[] = {24,   0,    0,    0,    0x89, 'P', 'N', 'G', '\r', '\n',
                                   0x1A, '\n', 0,    0,    0,    13,  'I', 'H', 'D',  'R',
                                   0,    0,    0x10, 0x01, 0,    0,   0,   1};
    huge.insert(huge.end(), std::begin(header), std::end(header));
    EXPECT_EQ(ArchiveCauseOf([&] { read(huge, picture); }), CArchiveException::badSchema);
}

} // namespace
