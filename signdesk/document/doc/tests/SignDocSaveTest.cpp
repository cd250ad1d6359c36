#include <doc/AutoSaveCopies.h>
#include <doc/AutoSaveLock.h>
#include <doc/ISignDocFrame.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CFile.h>
#include <mfc/CFileException.h>
#include <mfc/CMemFile.h>
#include <mfc/FrameworkIds.h>
#include <settings/ProgramFolders.h>
#include <shared/SharedObjRef.h>
#include <win32/module.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "SignDocTestSupport.h"

namespace {

// Records what the document asks of the main frame.
struct RecordingFrame : ISignDocFrame {
    void SetAutoSaveTimer(int minutes) override { timers.push_back(minutes); }
    void RaiseAutoSaveBusy() override { ++busy, ++raised; }
    void LowerAutoSaveBusy() override { --busy; }
    void ShowStatusText(LPCSTR text) override {
        status.push_back(text != nullptr ? text : "(tool)");
    }
    void PostFrameCommand(UINT nID) override { commands.push_back(nID); }
    COLORREF GetPaletteColor() override { return 0; }
    std::vector<int> timers;
    std::vector<std::string> status;
    std::vector<UINT> commands;
    int busy = 0, raised = 0;
};

// A file that refuses writes once limit bytes are written, as a full disk does.
class FullDiskFile : public CFile {
public:
    explicit FullDiskFile(std::size_t limit) : limit_(limit) {}
    void Write(const void* data, UINT n) override {
        if (written_ + n > limit_) CFileException::ThrowErrno(ENOSPC, GetFilePath());
        written_ += n;
        CFile::Write(data, n);
    }

private:
    std::size_t limit_, written_ = 0;
};

class FullDiskDoc : public CSignDoc {
public:
    CFile* GetFile(LPCSTR name, UINT flags, CFileException* error) override {
        auto* f = new FullDiskFile(100);
        if (!f->Open(name, flags, error)) {
            delete f;
            return nullptr;
        }
        return f;
    }
};

// Stores the design, then fails.
class FailingDoc : public CSignDoc {
public:
    void Serialize(CArchive& ar) override {
        CSignDoc::Serialize(ar);
        if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::genericException);
    }
};

class SignDocSaveTest : public SignDocTest {
protected:
    void SetUp() override {
        SignDocTest::SetUp();
        CSignDoc::Frame = &frame;
        docSettings.AutoCut = 0;
        docSettings.SpoolDirectory.Empty();
        docSettings.Plotman.Empty();
    }
    void TearDown() override {
        CSignDoc::Frame = nullptr;
        SignDocTest::TearDown();
    }
    RecordingFrame frame;
};

TEST_F(SignDocSaveTest, FailedSaveKeepsTheOldFile) {
    const fs::path path = dir / "plan.wtp";
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    const Bytes old = ReadAll(path);
    FailingDoc failing;
    failing.UseDocSettings(docSettings);
    FullDiskDoc full;
    for (CSignDoc* doc : {static_cast<CSignDoc*>(&failing), static_cast<CSignDoc*>(&full)}) {
        BuildDesign(*doc);
        doc->m_sheet.Add(Square(0, 0, 5, 0));
        doc->SetModifiedFlag();
        PushMessageBoxAnswer(IDOK);
        EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"plan.wtp"});
        EXPECT_TRUE(doc->IsModified());
    }
    EXPECT_EQ(MessageBoxLog().size(), 2u);
}

TEST_F(SignDocSaveTest, SaveKeepsTheReplacedFilesPermissions) {
    const fs::path path = dir / "plan.wtp";
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    // A new file gets the usual mode, not the temporary file's private one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(unsigned(fs::status(path).permissions()), 0666u & ~unsigned(mask));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SignDocSaveTest, AnyExtensionButWmpGetsTheWtpLayout) {
    const fs::path path = dir / "plan.sign";
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    const Bytes bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 2);
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.m_sheet.GetSize(), 3);
    EXPECT_EQ(doc.m_guideLines.Filled(), 3);
}

TEST_F(SignDocSaveTest, SavingAWmpAsksForANewName) {
    const fs::path path = dir / "plan.wmp";
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    doc.SetPathName(path.c_str());
    doc.SetModifiedFlag();
    doc.OnFileSave();
    EXPECT_EQ(frame.commands, std::vector<UINT>{ID_FILE_SAVE_AS});
    EXPECT_TRUE(FilesIn(dir).empty());
    EXPECT_TRUE(frame.timers.empty());
}

// The .wmp field order in a plain archive, of each layout version.
Bytes WmpBytes(WORD version, CSign& sheet) {
    CSharedObjTableScope scope;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        sheet.Serialize(ar);
        ar << version;
        ar << DWORD(1) << BYTE(10) << BYTE(20) << BYTE(30) << BYTE(0);
        if (version >= 3) {
            ar << DWORD(77) << BYTE(2) << WORD(8);
            for (DWORD i = 0; i < 9; ++i)
                ar << DWORD(100 + i);
        }
        if (version >= 4) ar << DWORD(109);
        if (version >= 5) ar << DWORD(0);
        if (version >= 6) ar << DWORD(1) << 1.0f << 2.0f << 0.25;
        ar << 123.0f << 45.0f << DWORD(0);
        ar.Close();
    }
    Bytes out(std::size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
}

TEST_F(SignDocSaveTest, WmpLayoutVersionsInAPlainArchive) {
    const fs::path path = dir / "old.wmp";
    for (WORD version = 0; version <= 6; ++version) {
        CSign sheet;
        sheet.Add(Square(0, 0, 10, RGB(9, 9, 9)));
        WriteAll(path, WmpBytes(version, sheet));
        sheet.DeleteAll();
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        doc.m_nReserved = 5;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << version;
        EXPECT_EQ(doc.m_sheet.GetSize(), 1) << version;
        EXPECT_EQ(doc.Palette().GetColors(), std::vector<COLORREF>{RGB(10, 20, 30)});
        EXPECT_FLOAT_EQ(doc.m_fDocWidth, 123.0f);
        EXPECT_EQ(doc.m_outputLayout[2], version >= 3 ? 102u : 0u) << version;
        EXPECT_EQ(doc.m_outputLayout[3], version >= 3 ? 103u : 0u) << version;
        // Only the objects and those two values come over from a .wmp.
        EXPECT_EQ(doc.m_guideLines.Filled(), 0);
        EXPECT_EQ(doc.m_nReserved, 5u);
        EXPECT_FALSE(doc.IsModified());
    }
    // A version too new fails the open, and the design open before stays.
    CSign sheet;
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc.m_sheet.GetSize(), 1);
    WriteAll(path, WmpBytes(7, sheet));
    PushMessageBoxAnswer(IDOK);
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.m_sheet.GetSize(), 1);
    EXPECT_EQ(doc.Palette().GetColors(), std::vector<COLORREF>{RGB(10, 20, 30)});
    EXPECT_FLOAT_EQ(doc.m_fDocWidth, 123.0f);
    EXPECT_EQ(MessageBoxLog().size(), 1u);
}

TEST_F(SignDocSaveTest, EachDesignKeepsItsOwnPageWhenAnotherOpens) {
    // A design open beside the one that reads a .wmp (123 x 45 mm) and a .wtp of its own.
    CSignDoc open;
    open.UseDocSettings(docSettings);
    BuildDesign(open); // 400 x 300
    const fs::path wmp = dir / "other.wmp";
    CSign sheet;
    sheet.Add(Square(0, 0, 10, RGB(9, 9, 9)));
    WriteAll(wmp, WmpBytes(6, sheet));
    sheet.DeleteAll();

    CSignDoc doc;

    doc.UseDocSettings(docSettings);
    ASSERT_TRUE(doc.OnOpenDocument(wmp.c_str()));
    EXPECT_FLOAT_EQ(doc.m_fDocWidth, 123.0f);
    EXPECT_FLOAT_EQ(doc.m_fDocHeight, 45.0f);
    EXPECT_FLOAT_EQ(open.m_fDocWidth, 400.0f);
    EXPECT_FLOAT_EQ(open.m_fDocHeight, 300.0f);

    const fs::path wtp = dir / "open.wtp";
    ASSERT_TRUE(open.OnSaveDocument(wtp.c_str()));
    CSignDoc again;
    again.UseDocSettings(docSettings);
    ASSERT_TRUE(again.OnOpenDocument(wtp.c_str()));
    EXPECT_FLOAT_EQ(again.m_fDocWidth, 400.0f);
    EXPECT_FLOAT_EQ(doc.m_fDocWidth, 123.0f);
    EXPECT_FLOAT_EQ(doc.m_fDocHeight, 45.0f);
}

TEST_F(SignDocSaveTest, UndoAfterOpenKeepsTheDesign) {
    const fs::path path = dir / "plan.wtp";
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(doc.CanUndo());
    doc.AddObject(Square(300, 200, 10, 0), TRUE, -1);
    ASSERT_TRUE(doc.RecordStep("Add"));
    doc.Undo();
    EXPECT_EQ(doc.m_sheet.GetSize(), 3);
}

TEST_F(SignDocSaveTest, AutoSaveWritesACopyBesideTheData) {
    const fs::path path = dir / "plan.wtp";
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    ASSERT_TRUE(doc.DoSave(path.c_str()));
    doc.SetModifiedFlag();
    doc.OnAutoSave();
    const fs::path copy = fs::path(LPCSTR(GetDataFolder())) / "plan.autosave.wtp";
    EXPECT_EQ(std::string(LPCSTR(doc.m_strAutoSavePath)), copy.string());
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(std::string(LPCSTR(doc.GetPathName())), path.string());
    EXPECT_EQ(std::string(LPCSTR(doc.m_strFilePath)), path.string());
    // The copy leaves the document folder with the design.
    EXPECT_EQ(std::string(LPCSTR(docSettings.WMPPath)), dir.string());
    EXPECT_EQ(frame.timers, std::vector<int>{-1});
    EXPECT_EQ(frame.busy, 0);
    EXPECT_EQ(frame.raised, 1);
    // The copy's path while it is written, then the tool's own text again.
    ASSERT_EQ(frame.status.size(), 2u);
    EXPECT_NE(frame.status[0].find(copy.string()), std::string::npos);
    EXPECT_EQ(frame.status[1], "(tool)");
    {
        CSignDoc reopened;
        reopened.UseDocSettings(docSettings);
        ASSERT_TRUE(reopened.OpenCopy(copy.c_str()));
        EXPECT_EQ(reopened.m_sheet.GetSize(), 3);
        EXPECT_EQ(reopened.m_guideLines.Filled(), 3);
        // Opened as a copy: the folder stays; opened as a design, it moves there.
        EXPECT_EQ(std::string(LPCSTR(docSettings.WMPPath)), dir.string());
        ASSERT_TRUE(reopened.OnOpenDocument(copy.c_str()));
        EXPECT_EQ(std::string(LPCSTR(docSettings.WMPPath)), copy.parent_path().string());
    }
    doc.DeleteContents();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(doc.m_strAutoSavePath.IsEmpty());
}

TEST_F(SignDocSaveTest, AutoSaveOfAnUnchangedOrEmptyDesignOnlyRearms) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.SetModifiedFlag();
    doc.OnAutoSave(); // empty
    BuildDesign(doc);
    doc.SetModifiedFlag(FALSE);
    doc.OnAutoSave(); // not modified
    EXPECT_TRUE(doc.m_strAutoSavePath.IsEmpty());
    EXPECT_EQ(frame.timers, (std::vector<int>{-1, -1}));
    EXPECT_TRUE(frame.status.empty());
    // Without a name the copy is AutoSave.wtp.
    doc.SetModifiedFlag();
    doc.OnAutoSave();
    EXPECT_EQ(fs::path(LPCSTR(doc.m_strAutoSavePath)).filename(), "AutoSave.wtp");
}

TEST_F(SignDocSaveTest, SaveWritesTheTextPathCopyOnlyWithPlotman) {
    const fs::path path = dir / "plan.wtp";
    const fs::path spool = DataFolder() / "spool";
    fs::create_directories(spool);
    docSettings.AutoCut = 1;
    docSettings.SpoolDirectory = spool.c_str();
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    doc.SetPathName(path.c_str());
    doc.OnFileSave(); // no Plotman: no copy, timer left alone
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(FilesIn(spool).empty());
    EXPECT_TRUE(frame.timers.empty());

    docSettings.Plotman = "plotman";
    doc.OnFileSave();
    EXPECT_EQ(FilesIn(spool), std::vector<std::string>{"plan.WPF"});
    EXPECT_EQ(frame.timers, std::vector<int>{-1});
    const Bytes text = ReadAll(spool / "plan.WPF");
    const std::string s(text.begin(), text.end());
    // The page frame comes first: 400 x 300 mm.
    const auto first = s.find("400");
    ASSERT_NE(first, std::string::npos) << s;
    EXPECT_LT(first, s.find("260")) << s;
}

int CountOf(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(SignDocSaveTest, ClipPathOnlyUnitesTheOuterCutContours) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.m_fDocWidth = 400;
    doc.m_fDocHeight = 300;
    // Two overlapping cut squares become one contour; an inner cut line stays itself; an
    // object that is not cut is left out.
    CPathObj* a = Square(0, 0, 20, 0);
    CPathObj* b = Square(10, 10, 20, 0);
    CPathObj* inner = Square(2, 2, 3, 0);
    CPathObj* plain = Square(100, 100, 5, 0);
    a->m_bFlag1 = b->m_bFlag1 = inner->m_bFlag1 = 1;
    inner->m_bFlag2 = 0;
    plain->m_bFlag1 = 0;
    for (CPathObj* o : {a, b, inner, plain})
        doc.m_sheet.Add(o);
    doc.RecalcBounds();
    docSettings.ClippathOnly = 1;
    const fs::path path = dir / "plan.WPF";
    const bool written = doc.WriteWpfCopy(path.c_str(), 0);
    docSettings.ClippathOnly = 0;
    ASSERT_TRUE(written);
    const Bytes bytes = ReadAll(path);
    const std::string text(bytes.begin(), bytes.end());
    // The page frame, the united outline, the inner line.
    EXPECT_EQ(CountOf(text, "EndPath"), 3) << text;
    EXPECT_EQ(text.find("105"), std::string::npos) << text;
}

TEST_F(SignDocSaveTest, TextPathCopyFailureIsReported) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    PushMessageBoxAnswer(IDOK);
    EXPECT_FALSE(doc.WriteWpfCopy((dir / "missing" / "plan.WPF").c_str(), 0));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("missing/plan.WPF"), std::string::npos);
    EXPECT_TRUE(FilesIn(dir).empty());
}

// What a running program holds: the lock of the copy is taken by another holder.
bool LockHeld(const fs::path& copy) {
    AutoSaveLock probe;
    return probe.Take(copy.string()) == AutoSaveLock::InUse;
}

int ObjectsIn(const fs::path& copy) {
    CSignDoc read;
    return read.OpenCopy(copy.c_str()) ? read.m_sheet.GetSize() : -1;
}

// The program's texts while it lives.
struct ProgramTexts {
    ProgramTexts() {
        if (module != nullptr) AfxSetResourceHandle(module);
    }
    ~ProgramTexts() {
        AfxSetResourceHandle(previous);
        if (module != nullptr) ::FreeLibrary(module);
    }
    HMODULE module = ::LoadLibraryA(SIGNDESK_RES);
    HINSTANCE previous = AfxGetResourceHandle();
};

fs::path CopyOf(const CSignDoc& doc) {
    return fs::path(LPCSTR(doc.m_strAutoSavePath));
}

// Names that fill a directory entry (249 to 255 bytes, of one-byte and of three-byte letters)
// save through a temporary name that fits, over the file they replace; a failing save keeps
// the old file and leaves nothing beside it. A name longer than an entry is told as too long.
TEST_F(SignDocSaveTest, ANameThatFillsADirectoryEntrySaves) {
    const std::string wen = "\xE6\x96\x87"; // a letter of three bytes
    std::vector<std::string> names;
    for (std::size_t bytes = 249; bytes <= 255; ++bytes) {
        names.push_back(std::string(bytes - 4, 'n') + ".wtp");
        std::string letters;
        while (letters.size() + wen.size() + 4 <= bytes)
            letters += wen;
        names.push_back(std::string(bytes - 4 - letters.size(), 'n') + letters + ".wtp");
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes: " + name);
        const fs::path path = dir / name;
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ(ObjectsIn(path), 3);
        doc.m_sheet.Add(Square(0, 0, 5, 0));
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ(ObjectsIn(path), 4);
        const Bytes saved = ReadAll(path);
        FailingDoc failing;
        failing.UseDocSettings(docSettings);
        BuildDesign(failing);
        PushMessageBoxAnswer(IDOK);
        EXPECT_FALSE(failing.OnSaveDocument(path.c_str()));
        EXPECT_EQ(ReadAll(path), saved);
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{name});
        fs::remove(path);
    }
    EXPECT_EQ(MessageBoxLog().size(), names.size());
    SdClearMessageBoxes();
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    const std::string tooLong = std::string(252, 'n') + ".wtp";
    PushMessageBoxAnswer(IDOK);
    EXPECT_FALSE(doc.OnSaveDocument((dir / tooLong).c_str()));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    const std::string text = MessageBoxLog()[0].text;
    EXPECT_NE(text.find("too long"), std::string::npos) << text;
    EXPECT_EQ(text.find("no such folder"), std::string::npos) << text;
    EXPECT_TRUE(FilesIn(dir).empty());
}

// Two programs, each with its design, autosave side by side: the first keeps the usual name,
// the second gets one of its own, and neither writes the other's copy. Neither copy, nor its
// lock or the temporary file of a save under way, is offered by a program that starts
// meanwhile. A closed design's copy and lock go, and its name is free again.
TEST_F(SignDocSaveTest, TwoProgramsAutoSaveUnderNamesOfTheirOwn) {
    const fs::path data = LPCSTR(GetDataFolder());
    const struct {
        const char* design;
        const char* first;
        const char* second;
    } cases[] = {
        {"", "AutoSave.wtp", "AutoSave-2.wtp"},
        {"plan.wtp", "plan.autosave.wtp", "plan.autosave-2.wtp"},
        // Whose locks are named as copies of "plan.autosave.lock" and "plan.autosave-2.lock" are.
        {"plan.autosave", "plan.autosave.autosave", "plan.autosave-2.autosave"},
        {"plan.autosave-2", "plan.autosave.autosave-2", "plan.autosave-2.autosave-2"},
        {"plan.autosave.lock", "plan_autosave.autosave.lock", "plan_autosave.autosave-2.lock"},
        {"plan.autosave-2.lock", "plan_autosave-2.autosave.lock",
         "plan_autosave-2.autosave-2.lock"},
        {"plan.autosave.Tmp042", "plan_autosave.autosave.Tmp042",
         "plan_autosave.autosave-2.Tmp042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto* first = new CSignDoc;
        auto* second = new CSignDoc;
        for (CSignDoc* doc : {first, second}) {
            doc->UseDocSettings(docSettings);
            BuildDesign(*doc);
            if (*c.design) doc->SetPathName((dir / c.design).c_str(), FALSE);
        }
        second->m_sheet.Add(Square(0, 0, 5, 0));
        for (CSignDoc* doc : {first, second}) {
            doc->SetModifiedFlag();
            doc->OnAutoSave();
        }
        EXPECT_EQ(CopyOf(*first), data / c.first);
        EXPECT_EQ(CopyOf(*second), data / c.second);
        EXPECT_TRUE(LockHeld(data / c.first));
        EXPECT_TRUE(LockHeld(data / c.second));
        // Both are written by a running program: none is offered, nor a file beside them, and
        // none is locked or moved.
        std::string saving = (data / c.first).string() + ".XXXXXX";
        const int fd = ::mkstemp(saving.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
        const std::vector<std::string> files = FilesIn(data);
        EXPECT_TRUE(AutoSaveCopies::Find().empty());
        EXPECT_EQ(FilesIn(data), files);
        fs::remove(saving);
        // Each writes its own again and again.
        const Bytes secondCopy = ReadAll(data / c.second);
        first->m_sheet.Add(Square(0, 0, 7, 0));
        first->SetModifiedFlag();
        first->OnAutoSave();
        EXPECT_EQ(ObjectsIn(data / c.first), 4);
        EXPECT_EQ(ReadAll(data / c.second), secondCopy);
        EXPECT_EQ(ObjectsIn(data / c.second), 4);

        first->OnCloseDocument();
        EXPECT_FALSE(fs::exists(data / c.first));
        EXPECT_FALSE(fs::exists(data / (std::string(c.first) + ".lock")));
        EXPECT_EQ(ReadAll(data / c.second), secondCopy);
        // The first name is free again.
        auto* third = new CSignDoc;
        third->UseDocSettings(docSettings);
        BuildDesign(*third);
        if (*c.design) third->SetPathName((dir / c.design).c_str(), FALSE);
        third->SetModifiedFlag();
        third->OnAutoSave();
        EXPECT_EQ(CopyOf(*third), data / c.first);
        third->OnCloseDocument();
        second->OnCloseDocument();
        EXPECT_FALSE(fs::exists(data / c.second));
    }
    EXPECT_EQ(FilesIn(data), std::vector<std::string>{"AutoSave.ini"});
}

// The copy's lock is held from the first autosave for as long as the design keeps its copy,
// through Save and Save As (which moves both to the new name), and goes with the copy when
// the design is replaced or closed.
TEST_F(SignDocSaveTest, TheCopysLockLivesWithTheCopy) {
    const fs::path data = LPCSTR(GetDataFolder());
    auto* doc = new CSignDoc;
    doc->UseDocSettings(docSettings);
    BuildDesign(*doc);
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    const fs::path copy = data / "AutoSave.wtp";
    ASSERT_EQ(CopyOf(*doc), copy);
    EXPECT_TRUE(fs::exists(data / "AutoSave.wtp.lock"));
    EXPECT_TRUE(LockHeld(copy));
    // Save As names the design; the copy and its lock go along.
    ASSERT_TRUE(doc->DoSave((dir / "plan.wtp").c_str()));
    const fs::path planCopy = data / "plan.autosave.wtp";
    EXPECT_EQ(CopyOf(*doc), planCopy);
    EXPECT_TRUE(LockHeld(planCopy));
    EXPECT_FALSE(LockHeld(copy));
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    EXPECT_EQ(CopyOf(*doc), planCopy);
    doc->OnFileSave();
    EXPECT_TRUE(LockHeld(planCopy));
    EXPECT_TRUE(fs::exists(planCopy));
    // New and Open replace the design: the copy goes, then the lock.
    doc->DeleteContents();
    EXPECT_FALSE(fs::exists(planCopy));
    EXPECT_FALSE(fs::exists(data / "plan.autosave.wtp.lock"));
    EXPECT_FALSE(LockHeld(planCopy));
    BuildDesign(*doc);
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    EXPECT_EQ(CopyOf(*doc), planCopy);
    EXPECT_TRUE(LockHeld(planCopy));
    doc->OnCloseDocument();
    EXPECT_FALSE(fs::exists(planCopy));
    EXPECT_FALSE(fs::exists(data / "plan.autosave.wtp.lock"));
    EXPECT_FALSE(LockHeld(planCopy));
    EXPECT_EQ(FilesIn(data), std::vector<std::string>{"AutoSave.ini"});
}

// The note of the copy's design as the index holds it: "%" and two hex digits stand for a byte.
std::string RecordOf(const fs::path& copy) {
    char note[16384] = {};
    ::GetPrivateProfileStringA("Paths", copy.filename().c_str(), "<none>", note, sizeof note,
                               (copy.parent_path() / "AutoSave.ini").c_str());
    std::string design;
    for (const char* p = note; *p; ++p) {
        if (*p == '%' && std::isxdigit((unsigned char)p[1]) && std::isxdigit((unsigned char)p[2])) {
            design += char(std::stoi(std::string(p + 1, 2), nullptr, 16));
            p += 2;
        } else {
            design += *p;
        }
    }
    return design;
}

// Save As between two autosaves: the copy and its note follow the design's new name, so that
// the copy is offered back under that name; the old name, its note and its lock go. A second
// program's copy under the new name stays its own. A new path of the same file name keeps the
// copy and changes its note only.
TEST_F(SignDocSaveTest, SaveAsTakesTheCopyToTheNewName) {
    const fs::path data = LPCSTR(GetDataFolder());
    fs::create_directories(dir / "other");
    const struct {
        const char* design; // "" untitled
        const char* saveAs;
        bool otherHoldsSame; // another program autosaves its own same.wtp
        const char* before;
        const char* after;
    } cases[] = {
        {"", "same.wtp", false, "AutoSave.wtp", "same.autosave.wtp"},
        {"plan.wtp", "same.wtp", false, "plan.autosave.wtp", "same.autosave.wtp"},
        {"plan.wtp", "same.wtp", true, "plan.autosave.wtp", "same.autosave-2.wtp"},
        {"plan.wtp", "other/plan.wtp", false, "plan.autosave.wtp", "plan.autosave.wtp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.design) + " as " + c.saveAs);
        CSignDoc* other = nullptr;
        Bytes othersCopy;
        if (c.otherHoldsSame) {
            other = new CSignDoc;
            other->UseDocSettings(docSettings);
            BuildDesign(*other);
            other->SetPathName((dir / "other" / "same.wtp").c_str(), FALSE);
            other->SetModifiedFlag();
            other->OnAutoSave();
            ASSERT_EQ(CopyOf(*other), data / "same.autosave.wtp");
            othersCopy = ReadAll(data / "same.autosave.wtp");
        }
        auto* doc = new CSignDoc;
        doc->UseDocSettings(docSettings);
        BuildDesign(*doc);
        if (*c.design) doc->SetPathName((dir / c.design).c_str(), FALSE);
        doc->SetModifiedFlag();
        doc->OnAutoSave();
        ASSERT_EQ(CopyOf(*doc), data / c.before);
        EXPECT_EQ(RecordOf(data / c.before), *c.design ? (dir / c.design).string() : "");

        const fs::path saved = dir / c.saveAs;
        ASSERT_TRUE(doc->DoSave(saved.c_str()));
        EXPECT_EQ(CopyOf(*doc), data / c.after);
        EXPECT_TRUE(fs::exists(data / c.after));
        EXPECT_TRUE(LockHeld(data / c.after));
        EXPECT_EQ(RecordOf(data / c.after), saved.string());
        if (std::string(c.before) != c.after) {
            EXPECT_FALSE(fs::exists(data / c.before));
            EXPECT_FALSE(fs::exists(data / (std::string(c.before) + ".lock")));
            EXPECT_EQ(RecordOf(data / c.before), "<none>");
        }
        // The next autosave writes the change there.
        doc->m_sheet.Add(Square(0, 0, 5, 0));
        doc->SetModifiedFlag();
        doc->OnAutoSave();
        EXPECT_EQ(CopyOf(*doc), data / c.after);
        EXPECT_EQ(ObjectsIn(data / c.after), 4);
        EXPECT_EQ(std::string(LPCSTR(doc->GetTitle())), saved.filename().string());
        if (other != nullptr) {
            EXPECT_EQ(ReadAll(data / "same.autosave.wtp"), othersCopy);
            EXPECT_TRUE(LockHeld(data / "same.autosave.wtp"));
            EXPECT_EQ(RecordOf(data / "same.autosave.wtp"), (dir / "other" / "same.wtp").string());
            other->OnCloseDocument();
        }
        doc->OnCloseDocument();
        EXPECT_EQ(FilesIn(data), std::vector<std::string>{"AutoSave.ini"});
        std::error_code ec;
        fs::remove(saved, ec);
    }
}

// A design whose file name holds a control character (made outside the program) cannot be
// saved under it, and its autosave copy's own name holds none: the character is '_' there,
// while the note keeps the design's path as it is.
TEST_F(SignDocSaveTest, ACopysNameHoldsNoControlCharacter) {
    const fs::path data = LPCSTR(GetDataFolder());
    const struct {
        std::string design;
        const char* copy;
    } cases[] = {{"de\x7Fl.wtp", "de_l.autosave.wtp"},
                 {"a\tb\x01.wtp", "a_b_.autosave.wtp"},
                 {"x=y].wtp", "x_y_.autosave.wtp"},
                 {";c.wtp", "_c.autosave.wtp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        const fs::path path = dir / c.design;
        {
            CSignDoc maker;
            maker.UseDocSettings(docSettings);
            BuildDesign(maker);
            ASSERT_TRUE(maker.SaveCopy(path.c_str()));
        }
        auto* doc = new CSignDoc;
        doc->UseDocSettings(docSettings);
        ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
        doc->SetPathName(path.c_str(), FALSE);
        doc->m_sheet.Add(Square(0, 0, 5, 0));
        doc->SetModifiedFlag();
        doc->OnAutoSave();
        EXPECT_EQ(CopyOf(*doc), data / c.copy);
        EXPECT_EQ(ObjectsIn(data / c.copy), 4);
        EXPECT_TRUE(LockHeld(data / c.copy));
        EXPECT_EQ(RecordOf(data / c.copy), path.string());
        EXPECT_EQ(FilesIn(data), (std::vector<std::string>{"AutoSave.ini", c.copy,
                                                           std::string(c.copy) + ".lock"}));
        doc->OnCloseDocument();
        fs::remove(path);
    }
    // Save refuses the name, saying why; the copy stays as it was.
    const fs::path path = dir / "de\x7Fl.wtp";
    {
        CSignDoc maker;
        maker.UseDocSettings(docSettings);
        BuildDesign(maker);
        ASSERT_TRUE(maker.SaveCopy(path.c_str()));
    }
    auto* doc = new CSignDoc;
    doc->UseDocSettings(docSettings);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    doc->SetPathName(path.c_str(), FALSE);
    doc->m_sheet.Add(Square(0, 0, 5, 0));
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    const Bytes copy = ReadAll(data / "de_l.autosave.wtp");
    const Bytes design = ReadAll(path);
    PushMessageBoxAnswer(IDOK);
    doc->OnFileSave();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("0x7F"), std::string::npos) << MessageBoxLog()[0].text;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadAll(path), design);
    EXPECT_EQ(ReadAll(data / "de_l.autosave.wtp"), copy);
    EXPECT_EQ(CopyOf(*doc), data / "de_l.autosave.wtp");
    doc->OnCloseDocument();
}

// Every design path, whatever bytes it holds, comes back from the index byte for byte: after
// the untitled design's copy followed it to its name and from a copy claimed for it, two copies
// with two notes. No copy's name loses a blank at either end as a key would.
TEST_F(SignDocSaveTest, TheIndexGivesBackEveryDesignPathByteForByte) {
    const fs::path data = LPCSTR(GetDataFolder());
    const struct {
        std::string folder, file;
        std::string copy;
    } cases[] = {
        {"", "plan.wtp ", "plan.autosave.wtp_"},
        {"", "plan.wtp  ", "plan.autosave.wtp _"},
        {"", "plan.wtp\t", "plan.autosave.wtp_"},
        {"", "plan.wtp\f", "plan.autosave.wtp_"},
        {"", " plan.wtp", "_plan.autosave.wtp"},
        {"line\nfeed", "plan.wtp", "plan.autosave.wtp"},
        {"carriage\rreturn", "plan.wtp", "plan.autosave.wtp"},
        {"x\n[Designs]\nplan.autosave.wtp=", "plan.wtp", "plan.autosave.wtp"},
        {"", "a=b.wtp", "a_b.autosave.wtp"},
        {"", "a]b.wtp", "a_b.autosave.wtp"},
        {"", ";c.wtp", "_c.autosave.wtp"},
        {"", "[d.wtp", "_d.autosave.wtp"},
        {"=]; [", "e.wtp", "e.autosave.wtp"},
        {"",
         "\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB8"
         "d\xC3\xA9.wtp",
         "\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB8"
         "d\xC3\xA9.autosave.wtp"},
        {"", "caf\xE9.wtp", "caf\xE9.autosave.wtp"},
        {"", "100%41.wtp", "100%41.autosave.wtp"},
        {"'", "\"q.wtp\"", "\"q.autosave.wtp\""},
        {"", "x.autosave", "x.autosave.autosave"},
        {"", ".wtp", ".autosave.wtp"},
        {"", ".plan", ".autosave.plan"},
        {"", "..wtp", "..autosave.wtp"},
        {"", "plan", "plan.autosave."},
        {"", "plan.", "plan.autosave.."},
        {"", "plan..", "plan..autosave.."},
        {"", "a.", "a.autosave.."},
    };
    for (const auto& c : cases) {
        const fs::path folder = c.folder.empty() ? dir : dir / c.folder;
        fs::create_directories(folder);
        const std::string design = (folder / c.file).string();
        SCOPED_TRACE(design);
        AutoSaveLock lock, second;
        int error = 0;
        CString copy = AutoSaveCopies::Claim("", lock, error);
        ASSERT_EQ(fs::path(LPCSTR(copy)).filename(), "AutoSave.wtp");
        WriteAll(LPCSTR(copy), {'u'});
        ASSERT_TRUE(AutoSaveCopies::Remember(copy, ""));
        bool recorded = false;
        copy = AutoSaveCopies::Follow(copy, design.c_str(), lock, recorded);
        EXPECT_TRUE(recorded);
        EXPECT_EQ(fs::path(LPCSTR(copy)).filename().string(), c.copy);
        EXPECT_EQ(RecordOf(LPCSTR(copy)), design);
        // As the next autosave writes it (a copy of another extension does not move).
        WriteAll(LPCSTR(copy), {'u'});
        // Another program's copy of a design at that path: a name and a note of its own.
        const CString other = AutoSaveCopies::Claim(design.c_str(), second, error);
        ASSERT_FALSE(other.IsEmpty());
        EXPECT_NE(other, copy);
        WriteAll(LPCSTR(other), {'o'});
        EXPECT_TRUE(AutoSaveCopies::Remember(other, design.c_str()));
        lock.Release();
        second.Release();
        {
            const std::vector<AutoSaveCopy> found = AutoSaveCopies::Find();
            ASSERT_EQ(found.size(), 2u);
            for (const AutoSaveCopy& f : found) {
                EXPECT_EQ(std::string(LPCSTR(f.design)), design);
                EXPECT_FALSE(f.unrecorded);
            }
        }
        for (const CString& path : {copy, other}) {
            fs::remove(LPCSTR(path));
            AutoSaveCopies::Forget(path);
        }
        EXPECT_EQ(FilesIn(data), std::vector<std::string>{"AutoSave.ini"});
    }
    // The note as the file holds it: the blank at the end escaped, the key whole.
    AutoSaveLock lock;
    int error = 0;
    const CString copy = AutoSaveCopies::Claim((dir / "plan.wtp ").c_str(), lock, error);
    ASSERT_TRUE(AutoSaveCopies::Remember(copy, (dir / "plan.wtp ").c_str()));
    const Bytes index = ReadAll(data / "AutoSave.ini");
    const std::string line = "plan.autosave.wtp_=" + (dir / "plan.wtp").string() + "%20\r\n";
    EXPECT_NE(std::string(index.begin(), index.end()).find("[Paths]\r\n" + line), std::string::npos)
        << std::string(index.begin(), index.end());
}

// A note is taken only where it names the design the copy's name stands for and can be read
// whole: else the copy is offered as unrecorded, with no path to open it under. Notes of earlier
// runs, plain under [Designs], are read as they stand.
TEST_F(SignDocSaveTest, ACopyIsOfferedUnderNoPathItsNoteDoesNotGiveWhole) {
    const fs::path data = LPCSTR(GetDataFolder());
    const std::string plan = (dir / "plan.wtp").string();
    const std::string cut = std::string(235, 'n') + ".autosave.wtp";
    const auto note = [&](const std::string& copy, const fs::path& design) {
        return "[Paths]\n" + copy + "=" + design.string() + "\n";
    };
    const struct {
        std::string copy;
        std::string index;
        std::string design; // taken from the note
        bool unrecorded;
    } cases[] = {
        // A copy made before names kept their blanks; its key lost it, and so did the path.
        {"plan.autosave.wtp ", "[Designs]\nplan.autosave.wtp=" + plan + "\n", "", true},
        {"plan.autosave.wtp", "[Paths]\nplan.autosave.wtp=" + (dir / "other.wtp").string() + "\n",
         "", true},
        {"plan.autosave.wtp", "[Paths]\nplan.autosave.wtp=" + plan + "%2\n", "", true},
        {"plan.autosave.wtp", "[Paths]\nplan.autosave.wtp=" + plan + "%zz\n", "", true},
        {"plan.autosave.wtp", "", "", true},
        {"AutoSave.wtp", "", "", false},
        {"plan.autosave.wtp", "[Designs]\nplan.autosave.wtp=" + plan + "\n", plan, false},
        {"plan.autosave.wtp", "[Paths]\nPLAN.autosave.wtp = " + plan + " \n", plan, false},
        // An earlier version's copies of designs ending in a dot.
        {"plan.autosave.", note("plan.autosave.", dir / "plan."), (dir / "plan.").string(), false},
        {"plan..autosave.", note("plan..autosave.", dir / "plan.."), (dir / "plan..").string(),
         false},
        {"plan.autosave.", note("plan.autosave.", dir / "plan"), (dir / "plan").string(), false},
        {"plan.autosave..", note("plan.autosave..", dir / "plan"), "", true},
        // A cut name: a design it is cut from, and none it is not.
        {cut, note(cut, dir / (std::string(246, 'n') + ".wtp")),
         (dir / (std::string(246, 'n') + ".wtp")).string(), false},
        {cut, note(cut, dir / (std::string(234, 'n') + ".wtp")), "", true},
        {cut, note(cut, dir / ("m" + std::string(245, 'n') + ".wtp")), "", true},
        {cut, note(cut, dir / (std::string(246, 'n') + ".wmp")), "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy + (" " + c.index));
        WriteAll(data / c.copy, {'c'});
        const Bytes index(c.index.begin(), c.index.end());
        WriteAll(data / "AutoSave.ini", index);
        {
            const std::vector<AutoSaveCopy> found = AutoSaveCopies::Find();
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(std::string(LPCSTR(found[0].design)), c.design);
            EXPECT_EQ(found[0].unrecorded, c.unrecorded);
            EXPECT_TRUE(found[0].newer);
        }
        fs::remove(data / c.copy);
    }
}

// Two designs whose names differ only in case get copies whose names differ by more than case:
// the index, which keys without case, gives each its own note.
TEST_F(SignDocSaveTest, NamesThatDifferOnlyInCaseGetNotesOfTheirOwn) {
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const std::string upper = (dir / "a" / "Plan.wtp").string(),
                      lower = (dir / "b" / "plan.wtp").string();
    AutoSaveLock first, second;
    int error = 0;
    const CString one = AutoSaveCopies::Claim(upper.c_str(), first, error);
    const CString two = AutoSaveCopies::Claim(lower.c_str(), second, error);
    EXPECT_EQ(fs::path(LPCSTR(one)).filename(), "Plan.autosave.wtp");
    EXPECT_EQ(fs::path(LPCSTR(two)).filename(), "plan.autosave-2.wtp");
    for (const CString& copy : {one, two})
        WriteAll(LPCSTR(copy), {'c'});
    EXPECT_TRUE(AutoSaveCopies::Remember(one, upper.c_str()));
    EXPECT_TRUE(AutoSaveCopies::Remember(two, lower.c_str()));
    first.Release();
    second.Release();
    std::vector<AutoSaveCopy> found = AutoSaveCopies::Find();
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(),
              [](const AutoSaveCopy& a, const AutoSaveCopy& b) { return a.path < b.path; });
    EXPECT_EQ(std::string(LPCSTR(found[0].design)), upper);
    EXPECT_EQ(std::string(LPCSTR(found[1].design)), lower);
}

// A copy another tool or an earlier version left under a name the index keys as a running
// program's copy ("plan.autosave.wtp" and a blank or tab at its end): a second program that
// moves it aside forgets only its own note, whether it was there before the running program
// claimed its copy or came after; the running program's copy, once its run ends, is offered
// under its design's path. A left-over of the very name takes its note with it.
TEST_F(SignDocSaveTest, MovingALeftOverAsideForgetsOnlyItsOwnNote) {
    const fs::path data = LPCSTR(GetDataFolder());
    const std::string design = (dir / "plan.wtp").string();
    const std::string earlier = (dir / "old" / "plan.wtp").string();
    const struct {
        const char* what;
        std::string leftOver;
        bool before; // there before the running program claimed its copy
    } cases[] = {
        {"a trailing blank, before", "plan.autosave.wtp ", true},
        {"a trailing blank, after", "plan.autosave.wtp ", false},
        {"a trailing tab, before", "plan.autosave.wtp\t", true},
        {"a trailing tab, after", "plan.autosave.wtp\t", false},
        {"the very name, before", "plan.autosave.wtp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier run's note, under the key the index gives the left-over.
        const std::string index = "[Designs]\r\nplan.autosave.wtp=" + earlier + "\r\n";
        WriteAll(data / "AutoSave.ini", Bytes(index.begin(), index.end()));
        if (c.before) WriteAll(data / c.leftOver, {'l'});
        AutoSaveLock running;
        int error = 0;
        const CString copy = AutoSaveCopies::Claim(design.c_str(), running, error);
        ASSERT_FALSE(copy.IsEmpty());
        EXPECT_NE(fs::path(LPCSTR(copy)).filename().string(), c.leftOver);
        WriteAll(LPCSTR(copy), {'r'});
        ASSERT_TRUE(AutoSaveCopies::Remember(copy, design.c_str()));
        if (!c.before) WriteAll(data / c.leftOver, {'l'});
        // The second program: the left-over alone is offered, with no note of its own.
        CString aside;
        {
            const std::vector<AutoSaveCopy> found = AutoSaveCopies::Find();
            ASSERT_EQ(found.size(), 1u);
            ASSERT_EQ(fs::path(LPCSTR(found[0].path)).filename().string(), c.leftOver);
            EXPECT_EQ(std::string(LPCSTR(found[0].design)),
                      c.leftOver == "plan.autosave.wtp" ? earlier : "");
            aside = AutoSaveCopies::MoveAside(found[0].path);
            ASSERT_FALSE(aside.IsEmpty());
        }
        EXPECT_EQ(RecordOf(LPCSTR(copy)), design);
        // The running program ends without closing its design.
        running.Release();
        {
            const std::vector<AutoSaveCopy> found = AutoSaveCopies::Find();
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].path, copy);
            EXPECT_EQ(std::string(LPCSTR(found[0].design)), design);
            EXPECT_FALSE(found[0].unrecorded);
        }
        // Only the running program's note is left (the earlier run's went with the left-over,
        // or when the running program's note took its key).
        char keys[256] = {};
        const std::string ini = (data / "AutoSave.ini").string();
        const DWORD length =
            ::GetPrivateProfileStringA("Paths", nullptr, "", keys, sizeof keys, ini.c_str());
        EXPECT_EQ(std::string(keys, length), fs::path(LPCSTR(copy)).filename().string() + '\0');
        EXPECT_EQ(
            ::GetPrivateProfileStringA("Designs", nullptr, "", keys, sizeof keys, ini.c_str()), 0u);
        for (const CString& path : {copy, aside}) {
            fs::remove(LPCSTR(path));
            AutoSaveCopies::Forget(path);
        }
        fs::remove(data / "AutoSave.ini");
        EXPECT_TRUE(FilesIn(data).empty());
    }
}

std::string Repeated(const std::string& letter, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += letter;
    return text;
}

// Every copy a design gets is offered back under the design's path at the next start: names
// with their only dot in front or at the end, and names too long for a copy and its lock as
// they stand, cut between letters (the copy and its lock made in the folder). A second
// program's copy of the design gets a name and a note of its own; either can be kept aside.
TEST_F(SignDocSaveTest, EveryCopyMadeIsOfferedUnderItsDesignsPath) {
    const fs::path data = LPCSTR(GetDataFolder());
    const std::string wen = "\xE6\x96\x87"; // a letter of three bytes
    const struct {
        std::string design;
        std::string copy;
    } cases[] = {
        {".wtp", ".autosave.wtp"},
        {".plan", ".autosave.plan"},
        {"..wtp", "..autosave.wtp"},
        {"plan.", "plan.autosave.."},
        {"plan..", "plan..autosave.."},
        {"a.", "a.autosave.."},
        {"plan", "plan.autosave."},
        // 248 bytes and less stay whole.
        {std::string(235, 'n') + ".wtp", std::string(235, 'n') + ".autosave.wtp"},
        {Repeated(wen, 76) + ".wtp", Repeated(wen, 76) + ".autosave.wtp"},
        {std::string(236, 'n') + ".wtp", std::string(235, 'n') + ".autosave.wtp"},
        {std::string(251, 'n') + ".wtp", std::string(235, 'n') + ".autosave.wtp"},
        {Repeated(wen, 80) + ".wtp", Repeated(wen, 78) + ".autosave.wtp"},
        {Repeated(wen, 82) + ".wtp", Repeated(wen, 78) + ".autosave.wtp"},
        {"ab" + Repeated(wen, 81) + ".wtp", "ab" + Repeated(wen, 77) + ".autosave.wtp"},
        {Repeated(wen, 85), Repeated(wen, 79) + ".autosave."},
        {Repeated(wen, 84) + ".", Repeated(wen, 79) + ".autosave.."},
        {std::string(254, 'n') + ".", std::string(237, 'n') + ".autosave.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.design.size()) + " bytes: " + c.design);
        const std::string design = (dir / c.design).string();
        AutoSaveLock lock, second;
        int error = 0;
        const CString copy = AutoSaveCopies::Claim(design.c_str(), lock, error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(fs::path(LPCSTR(copy)).filename().string(), c.copy);
        EXPECT_TRUE(LockHeld(LPCSTR(copy)));
        EXPECT_TRUE(fs::exists(std::string(LPCSTR(copy)) + ".lock"));
        WriteAll(LPCSTR(copy), {'c'});
        EXPECT_TRUE(AutoSaveCopies::Remember(copy, design.c_str()));
        const CString other = AutoSaveCopies::Claim(design.c_str(), second, error);
        ASSERT_EQ(error, 0);
        EXPECT_NE(other, copy);
        EXPECT_TRUE(LockHeld(LPCSTR(other)));
        WriteAll(LPCSTR(other), {'o'});
        EXPECT_TRUE(AutoSaveCopies::Remember(other, design.c_str()));
        EXPECT_EQ(FilesIn(data).size(), 5u);
        lock.Release();
        second.Release();
        CString aside;
        {
            const std::vector<AutoSaveCopy> found = AutoSaveCopies::Find();
            ASSERT_EQ(found.size(), 2u);
            for (const AutoSaveCopy& f : found) {
                EXPECT_EQ(std::string(LPCSTR(f.design)), design);
                EXPECT_EQ(std::string(LPCSTR(f.designName)), c.design);
                EXPECT_FALSE(f.unrecorded);
            }
            // Kept aside under a dated name, cut as the copy's is.
            aside = AutoSaveCopies::MoveAside(found[0].path);
            EXPECT_FALSE(aside.IsEmpty());
            EXPECT_TRUE(fs::exists(LPCSTR(aside)));
        }
        for (const CString& path : {copy, other, aside}) {
            fs::remove(LPCSTR(path));
            AutoSaveCopies::Forget(path);
        }
        EXPECT_EQ(FilesIn(data), std::vector<std::string>{"AutoSave.ini"});
    }
    // Two designs whose names are cut alike: a copy and a note each.
    const std::string one = (dir / (Repeated(wen, 80) + ".wtp")).string(),
                      two = (dir / (Repeated(wen, 81) + ".wtp")).string();
    AutoSaveLock first, second;
    int error = 0;
    const CString a = AutoSaveCopies::Claim(one.c_str(), first, error);
    const CString b = AutoSaveCopies::Claim(two.c_str(), second, error);
    EXPECT_EQ(fs::path(LPCSTR(a)).filename().string(), Repeated(wen, 78) + ".autosave.wtp");
    EXPECT_EQ(fs::path(LPCSTR(b)).filename().string(), Repeated(wen, 77) + ".autosave-2.wtp");
    for (const CString& copy : {a, b})
        WriteAll(LPCSTR(copy), {'c'});
    EXPECT_TRUE(AutoSaveCopies::Remember(a, one.c_str()));
    EXPECT_TRUE(AutoSaveCopies::Remember(b, two.c_str()));
    first.Release();
    second.Release();
    std::vector<AutoSaveCopy> found = AutoSaveCopies::Find();
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(),
              [](const AutoSaveCopy& x, const AutoSaveCopy& y) { return x.path < y.path; });
    EXPECT_EQ(std::string(LPCSTR(found[0].design)), two);
    EXPECT_EQ(std::string(LPCSTR(found[1].design)), one);
}

// An index that cannot be written: the copy is still written, and the user is told, once where
// the copy is claimed and once where it follows Save As, that it would come back untitled.
TEST_F(SignDocSaveTest, ANoteThatCannotBeWrittenIsTold) {
    const fs::path data = LPCSTR(GetDataFolder());
    const ProgramTexts texts;
    ASSERT_NE(texts.module, nullptr);
    fs::create_directories(data / "AutoSave.ini");
    auto* doc = new CSignDoc;
    doc->UseDocSettings(docSettings);
    BuildDesign(*doc);
    doc->SetPathName((dir / "plan.wtp").c_str(), FALSE);
    doc->SetModifiedFlag();
    PushMessageBoxAnswer(IDOK);
    doc->OnAutoSave();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    std::string text = MessageBoxLog()[0].text;
    EXPECT_NE(text.find((data / "plan.autosave.wtp").string()), std::string::npos) << text;
    EXPECT_NE(text.find((dir / "plan.wtp").string()), std::string::npos) << text;
    EXPECT_NE(text.find("untitled"), std::string::npos) << text;
    EXPECT_EQ(ObjectsIn(data / "plan.autosave.wtp"), 3);
    // Autosaving again says nothing more.
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    EXPECT_EQ(MessageBoxLog().size(), 1u);
    PushMessageBoxAnswer(IDOK);
    ASSERT_TRUE(doc->DoSave((dir / "same.wtp").c_str()));
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    text = MessageBoxLog()[1].text;
    EXPECT_NE(text.find((data / "same.autosave.wtp").string()), std::string::npos) << text;
    EXPECT_EQ(CopyOf(*doc), data / "same.autosave.wtp");
    doc->OnCloseDocument();
}

// A copy that a run which ended left behind is no one's to overwrite or move: it waits for the
// question at the next start, and the design autosaves under the next name. A lock file left
// by a killed program, without its copy, is taken over.
TEST_F(SignDocSaveTest, ACopyLeftByARunThatEndedWaitsForTheNextStart) {
    const fs::path data = LPCSTR(GetDataFolder());
    const Bytes left = {'l', 'e', 'f', 't'};
    WriteAll(data / "AutoSave.wtp", left);
    WriteAll(data / "plan.autosave.wtp.lock", {});
    CSignDoc untitled, plan;
    for (CSignDoc* doc : {&untitled, &plan}) {
        doc->UseDocSettings(docSettings);
        BuildDesign(*doc);
        doc->SetModifiedFlag();
    }
    plan.SetPathName((dir / "plan.wtp").c_str(), FALSE);
    untitled.OnAutoSave();
    plan.OnAutoSave();
    EXPECT_EQ(CopyOf(untitled), data / "AutoSave-2.wtp");
    EXPECT_EQ(CopyOf(plan), data / "plan.autosave.wtp");
    EXPECT_EQ(ReadAll(data / "AutoSave.wtp"), left);
    EXPECT_EQ(FilesIn(data), (std::vector<std::string>{
                                 "AutoSave-2.wtp", "AutoSave-2.wtp.lock", "AutoSave.ini",
                                 "AutoSave.wtp", "plan.autosave.wtp", "plan.autosave.wtp.lock"}));
}

// Where no lock can be had (here the lock files cannot be made), nothing tells whether a
// program writes a copy: a design takes only a name that no file holds, and no copy there is
// offered.
TEST_F(SignDocSaveTest, WithoutLocksOnlyANameNoFileHoldsIsTaken) {
    const fs::path data = LPCSTR(GetDataFolder());
    for (const char* name : {"AutoSave.wtp.lock", "AutoSave-2.wtp.lock", "AutoSave-3.wtp.lock"})
        fs::create_directories(data / name);
    const Bytes other = {'o', 't', 'h', 'e', 'r'};
    WriteAll(data / "AutoSave.wtp", other);
    auto* doc = new CSignDoc;
    doc->UseDocSettings(docSettings);
    BuildDesign(*doc);
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    EXPECT_EQ(CopyOf(*doc), data / "AutoSave-2.wtp");
    EXPECT_EQ(ObjectsIn(data / "AutoSave-2.wtp"), 3);
    EXPECT_EQ(ReadAll(data / "AutoSave.wtp"), other);
    EXPECT_TRUE(AutoSaveCopies::Find().empty());
    // The name stays this design's while it runs: a second design goes on to the next.
    CSignDoc second;
    second.UseDocSettings(docSettings);
    BuildDesign(second);
    second.SetModifiedFlag();
    second.OnAutoSave();
    EXPECT_EQ(CopyOf(second), data / "AutoSave-3.wtp");
    doc->OnCloseDocument();
    EXPECT_FALSE(fs::exists(data / "AutoSave-2.wtp"));
    EXPECT_EQ(ReadAll(data / "AutoSave.wtp"), other);
}

// A design whose name is too long for its copy's as it stands autosaves under a cut name, its
// copy written and locked.
TEST_F(SignDocSaveTest, ALongNameAutosavesUnderACutName) {
    const fs::path data = LPCSTR(GetDataFolder());
    auto* doc = new CSignDoc;
    doc->UseDocSettings(docSettings);
    BuildDesign(*doc);
    doc->SetPathName((dir / (std::string(250, 'n') + ".wtp")).c_str(), FALSE);
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    EXPECT_TRUE(MessageBoxLog().empty());
    const fs::path copy = data / (std::string(235, 'n') + ".autosave.wtp");
    EXPECT_EQ(CopyOf(*doc), copy);
    EXPECT_EQ(ObjectsIn(copy), 3);
    EXPECT_TRUE(LockHeld(copy));
    EXPECT_EQ(RecordOf(copy), (dir / (std::string(250, 'n') + ".wtp")).string());
    doc->OnCloseDocument();
}

// No copy can be made (the design's extension alone leaves no room for a name): the user is
// told why, the design stays modified and the timer goes on.
TEST_F(SignDocSaveTest, AnAutosaveThatGetsNoCopySaysWhy) {
    const fs::path data = LPCSTR(GetDataFolder());
    const ProgramTexts texts;
    ASSERT_NE(texts.module, nullptr);
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    doc.SetPathName((dir / ("n." + std::string(250, 'x'))).c_str(), FALSE);
    doc.SetModifiedFlag();
    PushMessageBoxAnswer(IDOK);
    doc.OnAutoSave();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    const std::string text = MessageBoxLog()[0].text;
    EXPECT_NE(text.find(std::strerror(ENAMETOOLONG)), std::string::npos) << text;
    EXPECT_NE(text.find("n.autosave.xxx"), std::string::npos) << text;
    EXPECT_TRUE(doc.m_strAutoSavePath.IsEmpty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(frame.timers, std::vector<int>{-1});
    EXPECT_EQ(frame.busy, 0);
    EXPECT_TRUE(FilesIn(data).empty());
}

TEST_F(SignDocSaveTest, CloseDeletesTheAutoSaveCopy) {
    auto* doc = new CSignDoc;
    doc->UseDocSettings(docSettings);
    BuildDesign(*doc);
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    const std::string copy = LPCSTR(doc->m_strAutoSavePath);
    ASSERT_TRUE(fs::exists(copy));
    doc->OnCloseDocument(); // deletes the document
    EXPECT_FALSE(fs::exists(copy));
}

} // namespace
