/*
 * Tests the design clipboard. Copying a selection puts the own format on the system clipboard, and
 * also text paths, a DIB and both metafiles as far as the document settings allow; pasting reads a
 * chosen format back as one undo step. The fixture turns every format on at 300 dpi, and after
 * each test it empties the clipboard and sets the switches back on. Start gives each test a
 * three-object design whose first object is selected, with a baseline step recorded. Free tests
 * call the size and scale helpers directly, and the last tests cover colour depth, the
 * paste-special dialog and a damaged own-format block.
 */
#include <doc/SignClipboard.h>
#include <mfc/CArchive.h>
#include <mfc/CMemFile.h>
#include <mfc/CMetaFileDC.h>
#include <mfc/COlePasteSpecialDialog.h>
#include <model/CUndoStep.h>
#include <shared/SharedObjRef.h>
#include <testing/DialogDriver.h>
#include <win32/clipboard.h>
#include <win32/module.h>

#include "SignDocTestSupport.h"

namespace {

class SignDocClipboardTest : public SignDocTest {
protected:
    void SetUp() override {
        SignDocTest::SetUp();
        docSettings.EnableWPF = docSettings.EnableDIB = TRUE;
        docSettings.EnableWMF = docSettings.EnableEMF = TRUE;
        docSettings.DPI = 300;
    }
    // The clipboard is emptied so the next test does not find this test's data. The switches are
    // set back on because several tests turn some of them off.
    void TearDown() override {
        if (::OpenClipboard(nullptr)) {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
        docSettings.EnableWPF = docSettings.EnableDIB = TRUE;
        docSettings.EnableWMF = docSettings.EnableEMF = TRUE;
        SignDocTest::TearDown();
    }
    // The design with its first object selected and the baseline taken.
    void Start(CSignDoc& doc) {
        doc.OnNewDocument();
        BuildDesign(doc);
        doc.m_sheet.GetObj(0)->Select();
        doc.RecalcBounds();
        doc.RecordStep("Design");
    }
};

TEST_F(SignDocClipboardTest, PasteInPlaceDuplicatesAsOneStep) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    CSignObj* original = doc.m_sheet.GetObj(0);
    ASSERT_TRUE(CopySelection(doc, nullptr));
    EXPECT_TRUE(CanPaste());
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_DIB));
    const int steps = doc.GetStepCount();
    // Format 0 leaves the choice to the paste code, and here it takes the own format. The copy
    // lands at index 3, alone in the selection, with a new serial and the same box as the
    // original.
    ASSERT_TRUE(PasteFormat(doc, 0));
    ASSERT_EQ(doc.m_sheet.GetSize(), 4);
    auto* pasted = static_cast<CPathObj*>(doc.m_sheet.GetObj(3));
    EXPECT_TRUE(pasted->m_bSelected);
    EXPECT_FALSE(original->m_bSelected);
    EXPECT_EQ(doc.m_sheet.m_nSelected, 1u);
    EXPECT_NE(pasted->m_nSerial, original->m_nSerial);
    EXPECT_EQ(std::memcmp(pasted->GetBBox(), original->GetBBox(), sizeof(floatBBox)), 0);
    EXPECT_NE(pasted->m_pFill, nullptr); // the own format keeps the fill
    // Paste adds exactly one step, named "Paste", and a single Undo takes the copy away again.
    ASSERT_EQ(doc.GetStepCount(), steps + 1);
    EXPECT_STREQ(LPCSTR(doc.GetStep(steps)->m_strName), "Paste");
    doc.Undo();
    EXPECT_EQ(doc.m_sheet.GetSize(), 3);
}

// With text paths and DIB switched off, the own format is still placed. Metafiles are not checked
// in this test.
TEST_F(SignDocClipboardTest, SwitchesOffLeaveOnlyTheOwnFormat) {
    docSettings.EnableWPF = docSettings.EnableDIB = FALSE;
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    ASSERT_TRUE(CopySelection(doc, nullptr));
    EXPECT_TRUE(::IsClipboardFormatAvailable(SignClipboardFormats::Native()));
    EXPECT_FALSE(::IsClipboardFormatAvailable(SignClipboardFormats::Wpf()));
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(SignDocClipboardTest, PasteSpecialWpfIgnoresTheOwnFormat) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    ASSERT_TRUE(CopySelection(doc, nullptr));
    // Asking for the text paths format explicitly skips the own format, even though it is on the
    // clipboard.
    ASSERT_TRUE(PasteFormat(doc, SignClipboardFormats::Wpf()));
    ASSERT_EQ(doc.m_sheet.GetSize(), 4);
    CSignObj* pasted = doc.m_sheet.GetObj(3);
    EXPECT_TRUE(pasted->m_bSelected);
    EXPECT_EQ(pasted->m_pFill, nullptr); // text paths carry no fills
    EXPECT_NEAR(pasted->GetBBox()->left, 10, 1e-3);
    EXPECT_NEAR(pasted->GetBBox()->right, 60, 1e-3);
}

TEST_F(SignDocClipboardTest, CutRemovesTheSelectionAsOneStep) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    const int steps = doc.GetStepCount();
    // Cut removes the selected object as a single "Cut" step. Pasting afterwards brings the count
    // back from 2 to 3.
    CutSelection(doc, nullptr);
    EXPECT_EQ(doc.m_sheet.GetSize(), 2);
    ASSERT_EQ(doc.GetStepCount(), steps + 1);
    EXPECT_STREQ(LPCSTR(doc.GetStep(steps)->m_strName), "Cut");
    EXPECT_TRUE(PasteFormat(doc, 0));
    EXPECT_EQ(doc.m_sheet.GetSize(), 3);
}

TEST_F(SignDocClipboardTest, NothingToPasteChangesNothing) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    const int steps = doc.GetStepCount();
    // With the clipboard emptied by the previous TearDown, both the default format and an explicit
    // EMF request fail and leave the design and its steps as they were.
    EXPECT_FALSE(CanPaste());
    EXPECT_FALSE(PasteFormat(doc, 0));
    EXPECT_FALSE(PasteFormat(doc, CF_ENHMETAFILE));
    EXPECT_EQ(doc.m_sheet.GetSize(), 3);
    EXPECT_EQ(doc.GetStepCount(), steps);
}

// EnumMetaFile callback. It appends each record's function number to the vector passed through
// data, and returning 1 keeps the enumeration going.
int CollectWmfRecord(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data) {
    reinterpret_cast<std::vector<WORD>*>(data)->push_back(record->rdFunction);
    return 1;
}

// A selection 640 mm wide: both metafiles at half scale, holding the drawing.
TEST_F(SignDocClipboardTest, MetafilesOfALargeSelectionAtHalfScale) {
    docSettings.EnableWPF = docSettings.EnableDIB = FALSE;
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.OnNewDocument();
    // A 640 mm square is twice the 320 mm cap, so both metafiles are drawn at half scale.
    doc.m_sheet.Add(Square(0, 0, 640, RGB(255, 0, 0)));
    doc.m_sheet.GetObj(0)->Select();
    doc.RecalcBounds();
    ASSERT_TRUE(CopySelection(doc, nullptr));
    ASSERT_TRUE(::OpenClipboard(nullptr));

    HANDLE mem = ::GetClipboardData(CF_METAFILEPICT);
    ASSERT_NE(mem, nullptr);
    const auto* pict = static_cast<const METAFILEPICT*>(::GlobalLock(mem));
    ASSERT_NE(pict, nullptr);
    EXPECT_EQ(pict->mm, MM_ANISOTROPIC);
    // Extents are in hundredths of a millimetre: 320 mm gives 32000.
    EXPECT_EQ(pict->xExt, 32000);
    EXPECT_EQ(pict->yExt, 32000);
    std::vector<WORD> wmfRecords;
    EnumMetaFile(nullptr, pict->hMF, CollectWmfRecord, LPARAM(&wmfRecords));
    ::GlobalUnlock(mem);
    // The red square must reach the WMF as a real polygon record, not only as a picture.
    const bool polygon = std::any_of(wmfRecords.begin(), wmfRecords.end(), [](WORD f) {
        return f == META_POLYGON || f == META_POLYPOLYGON;
    });
    EXPECT_TRUE(polygon) << wmfRecords.size() << " records";

    auto emf = static_cast<HENHMETAFILE>(::GetClipboardData(CF_ENHMETAFILE));
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER h{};
    ASSERT_NE(GetEnhMetaFileHeader(emf, sizeof h, &h), 0u);
    ::CloseClipboard();
    EXPECT_EQ(h.rclFrame.right - h.rclFrame.left, 32000);
    EXPECT_EQ(h.rclFrame.bottom - h.rclFrame.top, 32000);
    // 320 mm of the reference device; the clipped fill rectangle reaches 100 of the 32000
    // frame units past the square.
    const double px = 320.0 * h.szlDevice.cx / h.szlMillimeters.cx, margin = px * 100 / 32000;
    EXPECT_NEAR(h.rclBounds.left, -margin, 1);
    EXPECT_NEAR(h.rclBounds.right, px + margin, 2);
    EXPECT_NEAR(h.rclBounds.bottom - h.rclBounds.top, h.rclBounds.right - h.rclBounds.left, 2);
}

TEST_F(SignDocClipboardTest, MetafileSwitchesOff) {
    docSettings.EnableWMF = docSettings.EnableEMF = FALSE;
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    const bool copied = CopySelection(doc, nullptr);
    docSettings.EnableWMF = docSettings.EnableEMF = TRUE;
    ASSERT_TRUE(copied);
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_METAFILEPICT));
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
    ASSERT_TRUE(CopySelection(doc, nullptr));
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_METAFILEPICT));
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
}

// Frames of 100 units a millimetre under the cap, mapped onto the device, described as ours.
TEST(ObjectsMetafile, FrameScaleAndDescription) {
    // First case, 300 by 100 mm, is under the cap and stays at scale 1: 30000 by 10000. Second
    // case, 1000 by 250 mm, is cut to 320 mm wide: scale 0.32, giving 320 by 80 mm, or 32000 by
    // 8000.
    const struct {
        floatBBox box;
        float scale;
        LONG width, height;
    } cases[] = {
        {floatBBox(0, 0, 300, 100), 1.0f, 30000, 10000},
        {floatBBox(50, -20, 1050, 230), 0.32f, 32000, 8000},
    };
    for (const auto& c : cases) {
        CMetaFileDC dc;
        float s = 1.0f;
        // A result of 1 means the metafile was created. The scale used is returned through s.
        ASSERT_EQ(CreateObjectsMetafile(&dc, nullptr, nullptr, &c.box, &s), 1);
        EXPECT_FLOAT_EQ(s, c.scale);
        // A rectangle over the whole frame reaches the mapped device extent.
        dc.Rectangle(0, 0, int(c.width), int(c.height));
        HENHMETAFILE emf = dc.CloseEnhanced();
        ASSERT_NE(emf, nullptr);
        ENHMETAHEADER h{};
        ASSERT_NE(GetEnhMetaFileHeader(emf, sizeof h, &h), 0u);
        char text[64] = {};
        const UINT n = GetEnhMetaFileDescriptionA(emf, sizeof text, text);
        DeleteEnhMetaFile(emf);
        EXPECT_EQ(h.rclFrame.right - h.rclFrame.left, c.width);
        EXPECT_EQ(h.rclFrame.bottom - h.rclFrame.top, c.height);
        // The string comparison stops at the first null, but n counts the whole description
        // including its terminating nulls. That is why 17 visible characters give 19.
        EXPECT_EQ(n, 19u);
        EXPECT_STREQ(text, "HasClippedContour");
        const double w = double(c.box.right) - c.box.left;
        EXPECT_NEAR(h.rclBounds.right, w * c.scale * h.szlDevice.cx / h.szlMillimeters.cx, 2);
    }
}

// Sizes are millimetres * dpi / 25.4, rounded. For example, 25.4 mm at 300 dpi is 300 px and 50 mm
// is 590.55, which rounds to 591. A 5000 by 1000 box has its larger side capped at 3000, and the
// other side follows at 3000 / 5 = 600. A side of zero length still gets 1 pixel.
TEST(ClipboardSizes, BitmapAndMetafileScales) {
    const struct {
        floatBBox box;
        int dpi, width, height;
    } bitmaps[] = {
        {floatBBox(0, 0, 5000, 1000), 300, 3000, 600}, // 5 m wide: the larger side capped
        {floatBBox(0, 0, 25.4f, 12.7f), 300, 300, 150},
        {floatBBox(0, 0, 50, 0), 300, 591, 1}, // a side of zero length: one pixel
        {floatBBox(0, 0, 0, 0), 300, 1, 1},
    };
    for (const auto& c : bitmaps) {
        int w = 0, h = 0;
        CopyBitmapSize(c.box, c.dpi, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    const floatBBox wide(0, 0, 640, 10), edge(0, 0, 100, 320), tall(0, 0, 10, 800);
    // The larger side is capped at 320 mm: 640 gives 0.5, exactly 320 stays at 1.0, and 800 gives
    // 0.4.
    EXPECT_FLOAT_EQ(MetafileScaleFactor(&wide), 0.5f);
    EXPECT_FLOAT_EQ(MetafileScaleFactor(&edge), 1.0f);
    EXPECT_FLOAT_EQ(MetafileScaleFactor(&tall), 0.4f);
}

} // namespace

namespace {

TEST_F(SignDocClipboardTest, CopiedBitmapTakesTheChosenDepth) {
    const struct {
        int index;
        int bits;
    } cases[] = {{0, 1}, {1, 4}, {2, 8}, {3, 24}, {7, 24}, {-1, 24}};
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        docSettings.ColourDepth = c.index;
        ASSERT_TRUE(CopySelection(doc, nullptr));
        ASSERT_TRUE(::OpenClipboard(nullptr));
        HANDLE mem = ::GetClipboardData(CF_DIB);
        ASSERT_NE(mem, nullptr);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(mem));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biBitCount, c.bits);
        // 50 mm at 300 dpi.
        EXPECT_EQ(header->biWidth, 591);
        ::GlobalUnlock(mem);
        ::CloseClipboard();
    }
    // TearDown does not reset the colour depth, so the value 2 is put back here.
    docSettings.ColourDepth = 2;
}

class PasteSpecialTest : public SignDocClipboardTest {
protected:
    // The paste-special dialog needs the program's template, so the resource module is installed
    // as in the dialog tests.
    void SetUp() override {
        SignDocClipboardTest::SetUp();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override {
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        SignDocClipboardTest::TearDown();
    }
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
};

TEST_F(PasteSpecialTest, ChoosingTextPathsIgnoresTheOwnFormat) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    ASSERT_TRUE(CopySelection(doc, nullptr));
    std::vector<std::string> listed;
    // Runs when the dialog opens. It records every listed format name, chooses text paths and
    // presses OK.
    SetDialogScriptForClass("COlePasteSpecialDialog", [&](HWND hwnd) {
        const int n = int(::SendDlgItemMessageA(hwnd, SD_PS_LIST, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[128] = {};
            ::SendDlgItemMessageA(hwnd, SD_PS_LIST, LB_GETTEXT, WPARAM(i), LPARAM(text));
            listed.push_back(text);
        }
        ASSERT_TRUE(sdtest::Select(hwnd, SD_PS_LIST, "Text paths"));
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_TRUE(PasteSpecial(doc));
    ASSERT_GE(listed.size(), 4u);
    // The own format is listed first, text paths second and the enhanced metafile last.
    EXPECT_EQ(listed[0], "Sign objects");
    EXPECT_EQ(listed[1], "Text paths");
    EXPECT_EQ(listed.back(), "Enhanced metafile");
    ASSERT_EQ(doc.m_sheet.GetSize(), 4);
    EXPECT_EQ(doc.m_sheet.GetObj(3)->m_pFill, nullptr); // text paths carry no fills

    // Cancelled: nothing pasted, no step.
    const int steps = doc.GetStepCount();
    // Cancelling makes PasteSpecial return false, with no object and no step added.
    SetDialogScriptForClass("COlePasteSpecialDialog",
                            [&](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    EXPECT_FALSE(PasteSpecial(doc));
    EXPECT_EQ(doc.m_sheet.GetSize(), 4);
    EXPECT_EQ(doc.GetStepCount(), steps);
}

} // namespace

namespace {

// Serialises the sheet into memory inside a shared-object table scope and returns the bytes, so
// the design can be compared byte for byte before and after. The archive is closed in its own
// block so its buffered data reaches the file before the length is read.
Bytes DesignBytes(CSignDoc& doc) {
    CSharedObjTableScope scope;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.m_sheet.Serialize(ar);
        ar.Close();
    }
    Bytes out(std::size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
}

} // namespace

// "05 00" as the own format: a list of five objects that ends there. Paste says the clipboard
// cannot be pasted and leaves the design, its selection and its steps as they were.
TEST_F(PasteSpecialTest, DamagedOwnBlockIsRefusedAndChangesNothing) {
    const Bytes block =
        ReadAll(fs::path(SD_TEST_DATA_DIR) / "r4-clipboard-design-block-truncated.bin");
    ASSERT_EQ(block.size(), 2u);
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    Start(doc);
    const Bytes design = DesignBytes(doc);
    const int steps = doc.GetStepCount();
    // Both the default choice, 0, and an explicit request for the own format must refuse the
    // block. The clipboard is filled again on each pass, and the message box's answer is queued
    // before pasting.
    for (UINT format : {0u, SignClipboardFormats::Native()}) {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, block.size());
        std::memcpy(::GlobalLock(mem), block.data(), block.size());
        ::GlobalUnlock(mem);
        ::SetClipboardData(SignClipboardFormats::Native(), mem);
        ::CloseClipboard();
        PushMessageBoxAnswer(IDOK);
        bool pasted = true;
        // pasted starts as true, so if PasteFormat throws, the check below fails as well.
        EXPECT_NO_THROW(pasted = PasteFormat(doc, format) != FALSE);
        EXPECT_FALSE(pasted);
        const std::vector<SdMessageBoxRecord> shown = MessageBoxLog();
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown.back().text.find("cannot be pasted"), std::string::npos);
        EXPECT_EQ(DesignBytes(doc), design);
        EXPECT_TRUE(doc.m_sheet.GetObj(0)->m_bSelected);
        EXPECT_EQ(doc.m_sheet.m_nSelected, 1u);
        EXPECT_EQ(doc.GetStepCount(), steps);
    }
}
