// Designs holding texts and frames (the seeds of the archive fuzz target, and every input it
// reports): each either raises an archive error or stores, loads and stores again to the
// same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "LetteringTestSupport.h"
#include "StandInDoc.h"
#include "mfc/CDC.h"
#include "model/CSign.h"

namespace {

class SignSamplesTest : public LetteringTest {};

// Every layer onto a small raster, as the archive fuzz target draws a design before it
// transforms it.
void Draw(CSign& sign) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(64, 64, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, bitmap);
    sign.Draw(&dc, floatTMatrix(4, 0, 0, -4, 32, 32), 0);
    ::SelectObject(dc.m_hDC, old);
    DeleteObject(bitmap);
}

TEST_F(SignSamplesTest, DesignsWithLetteringRoundTrip) {
    KeepSerials keep;
    int files = 0, lettering = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SD_TEST_DATA_DIR "/sign")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++files;
        CSign first;
        if (ArchiveCause([&] { LoadSign(first, bytes); }) != -1) continue;
        for (int i = 0; i < first.GetSize(); ++i) {
            const char* name = first.GetAt(i)->GetRuntimeClass()->m_lpszClassName;
            lettering += std::string(name) == "CTextObj" || std::string(name) == "CTextFrame";
        }
        const Bytes stored = StoreSign(first);
        EXPECT_EQ(bytes, stored) << entry.path(); // written back as they were read
        CSign second;
        ASSERT_EQ(-1, ArchiveCause([&] { LoadSign(second, stored); })) << entry.path();
        EXPECT_EQ(stored, StoreSign(second)) << entry.path();
    }
    EXPECT_GE(files, 3);
    EXPECT_GE(lettering, 5);
}

// Each design opened as the document opens it, drawn, moved and scaled, mirrored or turned
// (the archive fuzz target's path): undone it
// stores its own bytes again, every character's width and style too, and redone the
// transformed ones.
TEST_F(SignSamplesTest, UndoGivesBackTheStoredBytes) {
    KeepSerials keep;
    int steps = 0;
    // undo/: inputs of the archive fuzz target that did not undo (stored otherwise than read,
    // or a nearly singular frame's path given back in another order).
    std::vector<std::filesystem::path> files;
    for (const char* folder : {SD_TEST_DATA_DIR "/sign", SD_TEST_DATA_DIR "/undo"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const floatTMatrix& m :
             {floatTMatrix(2, 0, 0, 3, 5, -7), floatTMatrix(-1, 0, 0, 1, 10, 0),
              floatTMatrix(0, 1, -1, 0, 0, 0)}) {
            SCOPED_TRACE(file.filename().string() + ", m11 " + std::to_string(m.m11));
            StandInDoc doc;
            if (ArchiveCause([&] { LoadSign(doc.m_sign, bytes); }) != -1) continue;
            doc.Opened();
            const Bytes stored = StoreSign(doc.m_sign);
            Draw(doc.m_sign);
            doc.m_sign.TransformObjects(m, 0);
            if (doc.RecordStep("Transform") == 0) {
                EXPECT_EQ(StoreSign(doc.m_sign), stored);
                continue;
            }
            ++steps;
            const Bytes transformed = StoreSign(doc.m_sign);
            doc.Undo();
            EXPECT_EQ(StoreSign(doc.m_sign), stored);
            doc.Redo();
            EXPECT_EQ(StoreSign(doc.m_sign), transformed);
        }
    }
    EXPECT_GE(steps, 10);
}

} // namespace
