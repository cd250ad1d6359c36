// The clipboard between processes on the display (INCR, pictures, owners that do not answer)
// and the picture conversions it uses.

#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../src/ClipboardImage.h"
#include "../src/UriList.h"
#include "../src/XcbClipboard.h"
#include "testing/BoundedProgram.h"
#include "testing/PlatformTest.h"
#include "testing/ScopedCodePage.h"
#include "testing/XvfbServer.h"
#include "win32/DisplayBackend.h"
#include "win32/clipboard.h"
#include "win32/kernel.h"
#include "win32/shellapi.h"
#include "win32/wingdi.h"

namespace transfer_test {

// Returns true only when the shell finds xclip on the path, because `command -v` exits with 0 only
// then; each xclip test skips itself otherwise.
bool HaveXclip() {
    return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

// How long the test's own client waits for one event of the display: it ends as soon as the
// event comes, and a loaded machine may take many seconds to deliver it.
constexpr std::chrono::seconds kEventWait{60};

// Builds a packed bitmap: a 40-byte BITMAPINFOHEADER followed directly by the given rows, with no
// colour table. A negative height marks the rows as top-down. The caller must already have padded
// each row to a multiple of 4 bytes.
std::string Dib(int w, int h, int bits, const std::vector<uint8_t>& rows, bool topDown = false) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = topDown ? -h : h;
    header.biPlanes = 1;
    header.biBitCount = WORD(bits);
    header.biCompression = BI_RGB;
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    out.append(reinterpret_cast<const char*>(rows.data()), rows.size());
    return out;
}

// Copies the bytes into a movable global block and hands ownership to the caller, who passes it to
// SetClipboardData or frees it. The block is at least one byte, so empty data still gets a block
// that can be locked.
HGLOBAL Global(const std::string& bytes) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(1, bytes.size()));
    std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
    GlobalUnlock(mem);
    return mem;
}

// Reads the whole block, up to GlobalSize, as a string. A null handle, such as a format the
// clipboard lacks, gives an empty string.
std::string Bytes(HGLOBAL mem) {
    if (!mem) return {};
    std::string out(static_cast<const char*>(GlobalLock(mem)), GlobalSize(mem));
    GlobalUnlock(mem);
    return out;
}

// The packed bitmap with biSizeImage cleared (0 and the rows' size mean the same).
std::string Picture(std::string dib) {
    // Offset 20 is biSizeImage: biSize, biWidth and biHeight take 4 bytes each, biPlanes and
    // biBitCount 2 each, and biCompression 4. Inputs shorter than 24 bytes are returned unchanged.
    if (dib.size() >= 24) dib.replace(20, 4, 4, '\0');
    return dib;
}

// 2 x 2 at 24 bits, bottom-up: blue, green / red, white (rows padded to 8 bytes).
const std::vector<uint8_t> kRows24 = {0xFF, 0, 0,    0,    0xFF, 0,    0, 0,
                                      0,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};

// The expected file header is "BM", a size of 0x46 = 70 = 14 + 40 + 16, four reserved zeros and a
// pixel offset of 0x36 = 54 = 14 + 40. The rows follow at once because a 24-bit picture has no
// colour table.
TEST(ClipboardImageTest, ADibBecomesABitmapFileByteForByte) {
    const std::string dib = Dib(2, 2, 24, kRows24);
    const std::string bmp = sdxcb::BmpFromDib(dib.data(), dib.size());
    const std::string head("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14);
    EXPECT_EQ(bmp, head + dib);
    // A colour table moves the rows: 1 bit, two entries.
    std::string mono = Dib(1, 1, 1, {0x80, 0, 0, 0});
    // Two 4-byte colour table entries go between the header and the one padded 4-byte row. The
    // file offset at byte 10 must then grow by 8, to 14 + 40 + 8 = 62.
    mono.insert(40, std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
    EXPECT_EQ(uint8_t(sdxcb::BmpFromDib(mono.data(), mono.size())[10]), 14 + 40 + 8);
    // Converting the file back must give exactly the original packed bitmap, with the 14-byte file
    // header stripped.
    HGLOBAL back = sdxcb::DibFromBmp(bmp);
    EXPECT_EQ(Bytes(back), dib);
    GlobalFree(back);
}

// Each input is encoded to PNG and decoded again. The decoder's output is always compared with the
// 24-bit bottom-up rows, so a 32-bit top-down input must come back in that layout.
TEST(ClipboardImageTest, PngRoundTripsKeepThePixelsWhateverTheDibsLayout) {
    // The same picture as 32 bits top-down: the encoder's own form comes back.
    const std::vector<uint8_t> rows32 = {0,    0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0,
                                         0xFF, 0, 0,    0, 0,    0xFF, 0,    0};
    const std::string expected = Dib(2, 2, 24, kRows24);
    for (const std::string& dib : {expected, Dib(2, 2, 32, rows32, true)}) {
        const std::string png = sdxcb::PngFromDib(dib.data(), dib.size());
        // Checks bytes 1 to 3 of the PNG signature, which start every PNG stream.
        ASSERT_EQ(png.substr(1, 3), "PNG");
        HGLOBAL back = sdxcb::DibFromPng(png);
        const std::string got = Bytes(back);
        GlobalFree(back);
        // Only the tail of the result is compared, so the header fields that may differ, such as
        // biSizeImage, do not matter; the size check keeps substr from underflowing.
        ASSERT_GE(got.size(), 40u + kRows24.size());
        EXPECT_EQ(got.substr(got.size() - kRows24.size()),
                  std::string(kRows24.begin(), kRows24.end()));
    }
}

// Each damaged input must give an empty string or a null handle, with no partial result.
TEST(ClipboardImageTest, DamagedPicturesGiveNothing) {
    const std::string dib = Dib(2, 2, 24, kRows24);
    const std::string png = sdxcb::PngFromDib(dib.data(), dib.size());
    const std::string bmp = sdxcb::BmpFromDib(dib.data(), dib.size());
    std::string hugeHeader = dib;
    // biSize is set to 200 while the whole buffer is 40 + 16 = 56 bytes, so the header claims more
    // bytes than exist.
    hugeHeader[0] = char(200); // header past the data
    // Dropping 4 bytes leaves 12 bytes of rows where 2 rows of 8 are needed.
    std::string shortRows = dib.substr(0, dib.size() - 4);
    // 20 bytes cannot even hold the 40-byte header.
    EXPECT_TRUE(sdxcb::BmpFromDib(dib.data(), 20).empty());
    EXPECT_TRUE(sdxcb::BmpFromDib(hugeHeader.data(), hugeHeader.size()).empty());
    EXPECT_TRUE(sdxcb::PngFromDib(hugeHeader.data(), hugeHeader.size()).empty());
    EXPECT_TRUE(sdxcb::PngFromDib(shortRows.data(), shortRows.size()).empty());
    // The bad inputs are a truncated PNG, a bare signature, a truncated bitmap file, a "BM"
    // followed by 0xFF filler, and an empty string. Each is fed to both decoders, so each decoder
    // also sees the other format's data.
    for (const std::string& bad :
         {png.substr(0, png.size() / 2), std::string("\x89PNG"), bmp.substr(0, 30),
          std::string("BM") + std::string(40, '\xFF'), std::string()}) {
        EXPECT_EQ(sdxcb::DibFromPng(bad), nullptr);
        EXPECT_EQ(sdxcb::DibFromBmp(bad), nullptr);
    }
}

// Another client on the display, on a thread of its own, while the test pumps ours.
class OtherClient {
public:
    // Opens a second connection to the shared Xvfb display, separate from the layer's own. It
    // creates a 1 x 1 input-only window that selects PropertyChange events, because INCR transfers
    // move forward on property notifications to that window.
    OtherClient() {
        conn = xcb_connect(XvfbServer::Shared().Name().c_str(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        window = xcb_generate_id(conn);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        clipboard = Atom("CLIPBOARD");
        property = Atom("OTHER_PROPERTY");
        incr = Atom("INCR");
    }
    // Closing the connection makes the server drop the window and any selection this client owned.
    ~OtherClient() { xcb_disconnect(conn); }

    // Interns the name with only_if_exists = 0, so the atom is created if missing. Returns 0 when
    // no reply arrives.
    xcb_atom_t Atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }

    // Waits at most kEventWait for an event of the type.
    xcb_generic_event_t* Next(uint8_t type) {
        // Events of other types that arrive first are freed and lost. A caller therefore cannot
        // wait for one type and later expect an earlier event of another type.
        const auto end = std::chrono::steady_clock::now() + kEventWait;
        while (std::chrono::steady_clock::now() < end) {
            if (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
                // The top bit of response_type marks events delivered through SendEvent; masking
                // it with 0x7f lets sent SelectionNotify replies match too.
                if ((e->response_type & 0x7f) == type) return e;
                free(e);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }

    // Reads the clipboard as target: its type, its bytes and how many steps they came in.
    struct Read {
        // type is the property type of the first read: the target atom for a whole transfer, or
        // INCR for one in steps.
        xcb_atom_t type = 0;
        std::string bytes;
        // Counts property reads. An INCR transfer counts the size read, each chunk, and the final
        // empty read.
        int steps = 0;
        // Set only when the transfer ran to its end; a refusal, a timeout or a failed read leaves
        // it false.
        bool ok = false;
    };
    Read Convert(xcb_atom_t target) {
        Read out;
        // Asks the clipboard's owner to put the data into our window's property. The owner answers
        // with SelectionNotify.
        xcb_convert_selection(conn, window, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(conn);
        xcb_generic_event_t* e = Next(XCB_SELECTION_NOTIFY);
        if (!e) return out;
        // A SelectionNotify with property None means the owner refused the target.
        const bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == 0;
        free(e);
        if (refused) return out;
        for (;;) {
            // Reads with delete = 1 and a very large length, so each read takes the whole property
            // and deletes it. In INCR that deletion is the signal for the owner to write the next
            // chunk.
            auto* r = xcb_get_property_reply(
                conn, xcb_get_property(conn, 1, window, property, 0, 0, 0x4000000), nullptr);
            if (!r) return out;
            const std::string part(static_cast<const char*>(xcb_get_property_value(r)),
                                   size_t(xcb_get_property_value_length(r)));
            if (out.steps == 0) out.type = r->type;
            free(r);
            xcb_flush(conn);
            ++out.steps;
            // A non-INCR type means the data came whole in this one read.
            if (out.type != incr) {
                out.bytes = part;
                break;
            }
            // The first INCR read holds only the announced size and is never appended. An empty
            // chunk after it ends the transfer. For example, 3 full steps plus 5 bytes give 1 + 4
            // + 1 = 6 steps.
            if (out.steps > 1 && part.empty()) break;
            if (out.steps > 1) out.bytes += part;
            // The next step: our property written again.
            for (;;) {
                xcb_generic_event_t* p = Next(XCB_PROPERTY_NOTIFY);
                if (!p) return out;
                auto* pe = reinterpret_cast<xcb_property_notify_event_t*>(p);
                // Only a new value on our own property counts. The delete notification caused by
                // our own read is skipped.
                const bool next = pe->atom == property && pe->state == XCB_PROPERTY_NEW_VALUE;
                free(p);
                if (next) break;
            }
        }
        out.ok = true;
        return out;
    }

    xcb_connection_t* conn = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0, property = 0, incr = 0;
};

// Each test connects the layer to the shared Xvfb display and disconnects afterwards. Tests skip
// when the server could not be started.
class XcbTransferTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (!XvfbServer::Shared().WhyNot().empty()) GTEST_SKIP() << XvfbServer::Shared().WhyNot();
        char reason[256] = {};
        ASSERT_TRUE(SdConnectDisplay(XvfbServer::Shared().Name().c_str(), reason, sizeof reason))
            << reason;
    }
    void TearDown() override {
        SdDisconnectDisplay();
        PlatformTest::TearDown();
    }

    // Replaces the whole clipboard with one format. The data block is handed to the layer's
    // clipboard.
    static void Put(UINT format, const std::string& bytes) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(format, Global(bytes));
        CloseClipboard();
    }

    // Runs work on a thread while the test pumps the display, until the work has ended: its
    // waits are bounded, and it may be waiting for our answer all along.
    static void WhilePumping(const std::function<void()>& work) {
        // The thread captures work and done by reference; join() keeps both alive until the thread
        // has ended. The display must be pumped meanwhile, because work usually waits for answers
        // that only the pump produces.
        std::atomic<bool> done{false};
        std::thread runner([&] {
            work();
            done = true;
        });
        while (!done)
            SdDisplayPump(20);
        runner.join();
    }

    // Another program's output, the display pumped until it has ended (or was killed).
    static std::string Run(const std::string& command) {
        BoundedProgram program(command);
        while (!program.Ended())
            SdDisplayPump(20);
        return program.Output();
    }

    // What the layer's clipboard holds in format once the giver's data arrived; empty when the
    // giver ended first.
    static std::string Pasted(UINT format, BoundedProgram& giver) {
        // Polls until data arrives or the giver exits, pumping between tries. Data is read only
        // while the clipboard reports no owner window; an empty string means the giver ended
        // first.
        std::string pasted;
        while (pasted.empty() && !giver.Ended()) {
            SdDisplayPump(20);
            if (!OpenClipboard(nullptr)) continue;
            if (GetClipboardOwner() == nullptr) pasted = Bytes(GetClipboardData(format));
            CloseClipboard();
        }
        return pasted;
    }

    std::string Xclip() const {
        return "xclip -display " + XvfbServer::Shared().Name() + " -selection clipboard";
    }
};

// 10 MB of text, no two 64 KB stretches alike.
std::string LargeText() {
    // Grows the text to at least 10 << 20 = 10485760 bytes. It may end slightly past that, since
    // whole numbers are appended.
    std::string text;
    text.reserve(10u << 20);
    for (unsigned i = 0; text.size() < (10u << 20); ++i)
        text += std::to_string(i * 2654435761u) + (i % 7 ? " " : "\n");
    return text;
}

TEST_F(XcbTransferTest, LargeDataGoesInIncrStepsAndSmallDataWhole) {
    const UINT format = RegisterClipboardFormatA("SignDesk Transfer Objects");
    // Three full INCR steps plus 5 bytes, so the transfer needs a fourth, short chunk.
    std::string large(3 * sdxcb::XcbClipboard::kIncrStep + 5, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 251);
    OtherClient other;
    const xcb_atom_t name = other.Atom("SignDesk Transfer Objects");
    struct Case {
        std::string bytes;
        int steps;
    } cases[] = {{"small", 1}, {large, 1 + 4 + 1}};
    for (const Case& c : cases) {
        Put(format, c.bytes);
        OtherClient::Read got;
        // Convert runs on its thread while this one pumps the layer, which serves the request.
        WhilePumping([&] { got = other.Convert(name); });
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.steps, c.steps);
        EXPECT_EQ(got.type, c.steps == 1 ? name : other.incr);
        // EXPECT_TRUE with a size message is used instead of EXPECT_EQ so that a failure does not
        // print megabytes.
        EXPECT_TRUE(got.bytes == c.bytes) << got.bytes.size() << " bytes";
    }
}

TEST_F(XcbTransferTest, TenMegabytesOfTextGoBothWaysWithXclip) {
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
    const std::string text = LargeText();
    std::string crlf;
    crlf.reserve(text.size() * 2);
    // Builds our CF_TEXT form: every "\n" becomes "\r\n".
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    // The layer is given CRLF text with a closing zero. xclip must receive plain "\n" line ends
    // and no zero.
    Put(CF_TEXT, crlf + '\0');
    const std::string out = Run(Xclip() + " -o -t UTF8_STRING");
    EXPECT_TRUE(out == text) << out.size() << " bytes of " << text.size();
    // Theirs: in the foreground, ended when we take the clipboard back. Ours is emptied
    // first, so that what is pasted can only be theirs.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    // The text goes through a file, since xclip -i reads the named file.
    const std::string file = (DataFolder() / "large.txt").string();
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    BoundedProgram giver(Xclip() + " -i -quiet -t UTF8_STRING " + file);
    // The reverse direction: xclip's plain text must paste as CRLF with a closing zero.
    const std::string pasted = Pasted(CF_TEXT, giver);
    // Taking the clipboard back ends xclip; the pump keeps running until it has exited.
    Put(CF_TEXT, std::string("back", 5));
    while (!giver.Ended())
        SdDisplayPump(20);
    EXPECT_TRUE(pasted == crlf + '\0') << pasted.size() << " bytes of " << crlf.size();
}

// Another program's text comes in the ANSI code page, "?" for what it lacks, and as it was, so
// that a paste can tell a letter the code page lacks from a "?".
TEST_F(XcbTransferTest, AnotherProgramsTextComesInTheCodePageAndAsItWas) {
    // Every text test needs xclip as the other program.
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
    // Code page 1250 holds for the scope of this test only.
    ScopedCodePage polish(1250);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    const std::string file = (DataFolder() / "letters.txt").string();
    // The file is written in UTF-8 and the stream is closed at the end of the statement, before
    // xclip starts.
    std::ofstream(file, std::ios::binary)
        << "Za\xC5\xBC? \xD0\x9F\xD0\xB5\n\xE3\x83\x91\xF0\x9F\x98\x80";
    BoundedProgram giver(Xclip() + " -i -quiet -t UTF8_STRING " + file);
    const std::string pasted = Pasted(CF_TEXT, giver);
    std::string unicode;
    if (OpenClipboard(nullptr)) {
        // Read after the paste, so the same arrival also gives the Unicode form for comparison.
        unicode = Bytes(GetClipboardData(CF_UNICODETEXT));
        CloseClipboard();
    }
    Put(CF_TEXT, std::string("back", 5));
    while (!giver.Ended())
        SdDisplayPump(20);
    // The ANSI form keeps the code page's letters, turns each character it lacks into "?", and
    // turns "\n" into "\r\n".
    EXPECT_EQ(pasted, std::string("Za\xBF? ??\r\n???") + '\0');
    // The Unicode form keeps every character, including one outside the BMP as a surrogate pair.
    // Its expected bytes include the closing zero char16_t, hence size() + 1.
    const std::u16string wide = u"Za\u017C? \u041F\u0435\r\n\u30D1\U0001F600";
    EXPECT_EQ(unicode, std::string(reinterpret_cast<const char*>(wide.c_str()),
                                   (wide.size() + 1) * sizeof(char16_t)));
}

// Our text given with its Unicode form too (a file name's letters) reaches another program in
// those letters; given in the code page alone, as the code page has it.
TEST_F(XcbTransferTest, OurUnicodeTextReachesAnotherProgramInItsLetters) {
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
    ScopedCodePage polish(1250);
    // The Unicode text has letters that code page 1250 lacks. The CF_TEXT given beside it has "?"
    // in their place.
    const std::u16string wide = u"\u041F\u0435\u043A\u0430\u0440\u043D\u044F \u017C\r\n.wtp";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Global(std::string("??????? \xBF\r\n.wtp") + '\0'));
    SetClipboardData(CF_UNICODETEXT,
                     Global(std::string(reinterpret_cast<const char*>(wide.c_str()),
                                        (wide.size() + 1) * sizeof(char16_t))));
    CloseClipboard();
    // With both forms given, the UTF-8 that xclip reads comes from the Unicode form, with "\r\n"
    // turned into "\n".
    EXPECT_EQ(Run(Xclip() + " -o -t UTF8_STRING"),
              "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F \xC5\xBC\n.wtp");
    // Given only in the code page, the text reaches xclip converted from code page 1250 to UTF-8.
    Put(CF_TEXT, std::string("Za\xBF\r\n") + '\0');
    EXPECT_EQ(Run(Xclip() + " -o -t UTF8_STRING"), "Za\xC5\xBC\n");
}

TEST_F(XcbTransferTest, APngFromAnotherProgramPastesAsADibAndOursIsOfferedAsPngAndBmp) {
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
    const std::string dib = Dib(2, 2, 24, kRows24);
    // The PNG made by our own encoder is the picture xclip will offer.
    const std::string png = sdxcb::PngFromDib(dib.data(), dib.size());
    const std::string file = (DataFolder() / "picture.png").string();
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    BoundedProgram giver(Xclip() + " -i -quiet -t image/png " + file);
    // Offered before the clipboard is opened, as a paste command's state asks.
    bool offered = false;
    // Polls availability without opening the clipboard, until the format shows up or xclip exits.
    while (!offered && !giver.Ended()) {
        SdDisplayPump(20);
        offered = IsClipboardFormatAvailable(CF_DIB);
    }
    EXPECT_TRUE(offered);
    const std::string pasted = Pasted(CF_DIB, giver);
    // Taking the clipboard back ends the other program.
    Put(CF_DIB, dib);
    while (!giver.Ended())
        SdDisplayPump(20);
    // Picture() clears biSizeImage on both sides, since the decoder may fill it or leave it 0.
    EXPECT_EQ(Picture(pasted), dib);
    // Ours to them, each encoding.
    const std::string targets = Run(Xclip() + " -o -t TARGETS");
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;
    const std::string theirsPng = Run(Xclip() + " -o -t image/png");
    // The PNG xclip read from us is decoded with our own decoder and must give the original
    // bitmap.
    HGLOBAL decoded = sdxcb::DibFromPng(theirsPng);
    EXPECT_EQ(Picture(Bytes(decoded)), dib);
    GlobalFree(decoded);
    // The bitmap file must match BmpFromDib byte for byte.
    EXPECT_EQ(Run(Xclip() + " -o -t image/bmp"), sdxcb::BmpFromDib(dib.data(), dib.size()));
}

TEST_F(XcbTransferTest, AnOwnerThatNeverAnswersCostsABoundedWaitAndLeavesTheClipboard) {
    // The layer owns CF_TEXT first; the silent client then takes the selection without ever
    // answering requests.
    Put(CF_TEXT, std::string("kept", 5));
    OtherClient silent;
    xcb_set_selection_owner(silent.conn, silent.window, silent.clipboard, XCB_CURRENT_TIME);
    xcb_flush(silent.conn);
    // A round trip makes sure the server has applied the ownership change before the layer opens
    // the clipboard.
    xcb_get_input_focus_reply_t* sync =
        xcb_get_input_focus_reply(silent.conn, xcb_get_input_focus(silent.conn), nullptr);
    free(sync);
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::string text = Bytes(GetClipboardData(CF_TEXT));
    CloseClipboard();
    // Reading still returns the layer's last own data after the bounded wait.
    EXPECT_EQ(text, std::string("kept", 5));
    // One wait and no more: once the first request went unanswered, nothing else is asked
    // (every format more would cost another wait), and opening again asks nothing.
    auto requests = [&] {
        // Pumps without waiting so the layer sends anything queued. The round trip on the silent
        // connection then ensures every request sent so far has arrived before the events are
        // counted.
        SdDisplayPump(0);
        free(xcb_get_input_focus_reply(silent.conn, xcb_get_input_focus(silent.conn), nullptr));
        int n = 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(silent.conn)) {
            // Only SelectionRequest events count; the mask strips the sent-event bit.
            n += (e->response_type & 0x7f) == XCB_SELECTION_REQUEST;
            free(e);
        }
        return n;
    };
    EXPECT_EQ(requests(), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
    // Opening the clipboard again must send no new request to the same owner.
    EXPECT_EQ(requests(), 0);
}

TEST(XdndPathsTest, LocalFileEntriesArePercentDecodedInOrder) {
    char host[256] = {};
    // The host's own name is added to the list below; the expected result accepts file URIs naming
    // it.
    gethostname(host, sizeof host - 1);
    const std::string list = std::string("# a comment\r\n") +
                             "file:///tmp/sd%20drop/one.txt\r\n"
                             "http://example.com/x.txt\r\n"
                             "file://localhost/tmp/two.txt\r\n"
                             "file://" +
                             host +
                             "/tmp/three%25.txt\n"
                             "file://elsewhere.example/tmp/four.txt\r\n"
                             "file:///tmp/bad%2.txt\r\n"
                             "file:///tmp/nul%00.txt\r\n"
                             "file:relative.txt\r\n"
                             "FILE:/tmp/five.txt?query";
    // Comments, other schemes, foreign hosts, a broken escape, an escaped zero and a relative
    // "file:" form are all dropped. "localhost", an empty host and this host are kept, and an
    // upper-case scheme is kept with its query dropped.
    EXPECT_EQ(sdxcb::LocalPathsOfUriList(list),
              (std::vector<std::string>{"/tmp/sd drop/one.txt", "/tmp/two.txt", "/tmp/three%.txt",
                                        "/tmp/five.txt"}));
    EXPECT_TRUE(sdxcb::LocalPathsOfUriList("").empty());
}

// A 0 byte inside a line refuses that line as an escaped one does; the other lines still count.
TEST(XdndPathsTest, ALineWithARawZeroByteIsRefusedAlone) {
    // The fixture holds a raw zero byte, which a string literal could not carry past its first
    // zero.
    std::ifstream in(SD_TEST_DATA_DIR "/r2-uri-list-raw-nul.uri", std::ios::binary);
    const std::string fixture{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(fixture, std::string("file:/a\0b", 9));
    EXPECT_TRUE(sdxcb::LocalPathsOfUriList(fixture).empty());
    // Explicit lengths (30 and 19) keep the embedded zeros that a const char* constructor would
    // stop at.
    const std::string list = "file:///tmp/one.txt\r\n" + fixture + "\r\n" +
                             std::string("file://localhost\0.evil/tmp/x\r\n", 30) +
                             "file:///tmp/two.txt\r\n" + std::string("file:///tmp/three\0\0", 19);
    // The lines with a raw zero are dropped and the lines around them are kept. Trailing zeros on
    // the last line are not counted against it.
    EXPECT_EQ(sdxcb::LocalPathsOfUriList(list),
              (std::vector<std::string>{"/tmp/one.txt", "/tmp/two.txt", "/tmp/three"}));
}

TEST_F(XcbTransferTest, AnIncrOwnerThatStopsHalfWayGivesNothingWithinTheBound) {
    // The layer's own text is the expected result when the other owner's transfer never completes.
    Put(CF_TEXT, std::string("kept", 5));
    OtherClient owner;
    const xcb_atom_t targets = owner.Atom("TARGETS"), utf8 = owner.Atom("UTF8_STRING");
    xcb_set_selection_owner(owner.conn, owner.window, owner.clipboard, XCB_CURRENT_TIME);
    // A round trip, so that the ownership is in place before the layer's clipboard is opened.
    free(xcb_get_input_focus_reply(owner.conn, xcb_get_input_focus(owner.conn), nullptr));
    std::atomic<bool> stop{false};
    // Written by the serving thread and read only after join(), so no atomic is needed.
    int deletions = 0; // of the property by the requestor: each takes a step and asks for more
    // Lists its text, announces 1 MB by INCR, gives one step and no more.
    std::thread serving([&] {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        // Answers TARGETS with TARGETS and UTF8_STRING. Any other target is answered with an INCR
        // size of 1 MB on the requestor's property, after selecting PropertyChange on the
        // requestor's window to see its deletions.
        auto take = [&](xcb_generic_event_t* e) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
                xcb_selection_notify_event_t reply{};
                reply.response_type = XCB_SELECTION_NOTIFY;
                reply.requestor = r->requestor;
                reply.selection = r->selection;
                reply.target = r->target;
                reply.property = r->property;
                if (r->target == targets) {
                    const xcb_atom_t list[] = {targets, utf8};
                    xcb_change_property(owner.conn, XCB_PROP_MODE_REPLACE, r->requestor,
                                        r->property, XCB_ATOM_ATOM, 32, 2, list);
                } else {
                    requestor = r->requestor;
                    property = r->property;
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(owner.conn, requestor, XCB_CW_EVENT_MASK, &mask);
                    const uint32_t size = 1u << 20;
                    xcb_change_property(owner.conn, XCB_PROP_MODE_REPLACE, requestor, property,
                                        owner.incr, 32, 1, &size);
                }
                // The reply names the same property in both branches, so every request appears
                // accepted.
                xcb_send_event(owner.conn, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&reply));
                xcb_flush(owner.conn);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                // The first deletion means the size was taken, and the owner writes one 5-byte
                // chunk. Later deletions are only counted, so the requestor waits for a chunk that
                // never comes.
                if (p->window == requestor && p->atom == property &&
                    p->state == XCB_PROPERTY_DELETE && deletions++ == 0) {
                    xcb_change_property(owner.conn, XCB_PROP_MODE_REPLACE, requestor, property,
                                        utf8, 8, 5, "first");
                    xcb_flush(owner.conn);
                }
            }
            free(e);
        };
        // Serves events until the main thread has finished its clipboard read.
        while (!stop) {
            if (xcb_generic_event_t* e = xcb_poll_for_event(owner.conn))
                take(e);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The requestor gave up before the round trip: its deletions are all queued before
        // the reply.
        free(xcb_get_input_focus_reply(owner.conn, xcb_get_input_focus(owner.conn), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(owner.conn))
            take(e);
    });
    // Pumps once so the layer sees the new owner before opening.
    SdDisplayPump(0);
    const bool opened = OpenClipboard(nullptr) != FALSE;
    const std::string text = opened ? Bytes(GetClipboardData(CF_TEXT)) : std::string();
    if (opened) CloseClipboard();
    stop = true;
    serving.join();
    ASSERT_TRUE(opened);
    // Two deletions: the size and the one chunk. A third would mean the layer asked again after
    // its wait had ended.
    EXPECT_EQ(deletions, 2) << "the size and the first step taken: the next one waited for";
    // The layer keeps its own text and shows neither the chunk nor a partial text.
    EXPECT_EQ(text, std::string("kept", 5)); // not "first", not half a text
}

TEST_F(XcbTransferTest, ARequestorThatStopsTakingStepsHoldsUpNoOne) {
    const UINT format = RegisterClipboardFormatA("SignDesk Transfer Objects");
    // Two full steps make the layer answer with INCR.
    const std::string large(2 * sdxcb::XcbClipboard::kIncrStep, 'x');
    Put(format, large);
    OtherClient stalled, later;
    const xcb_atom_t name = stalled.Atom("SignDesk Transfer Objects");
    // Asks, takes the size and never deletes it.
    xcb_convert_selection(stalled.conn, stalled.window, stalled.clipboard, name, stalled.property,
                          XCB_CURRENT_TIME);
    xcb_flush(stalled.conn);
    xcb_generic_event_t* answer = nullptr;
    // Waiting on its own thread lets the layer serve the request. The stalled client then never
    // reads or deletes the size property, so its INCR transfer is never advanced.
    WhilePumping([&] { answer = stalled.Next(XCB_SELECTION_NOTIFY); });
    ASSERT_NE(answer, nullptr);
    free(answer);
    OtherClient::Read got;
    // A second client's full read must still succeed while the first transfer stays open.
    WhilePumping([&] { got = later.Convert(name); });
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(got.bytes == large) << got.bytes.size();
}

// Function-local statics collect what DropProc receives; each case clears them before its drag.
std::vector<std::vector<std::string>>& Drops() {
    static std::vector<std::vector<std::string>> drops;
    return drops;
}

std::vector<POINT>& DropPoints() {
    static std::vector<POINT> points;
    return points;
}

std::vector<HWND>& DropWindows() {
    static std::vector<HWND> windows;
    return windows;
}

// On WM_DROPFILES, records the paths, the drop point and the receiving window, then releases the
// handle. Index 0xFFFFFFFF asks DragQueryFileA for the number of files.
LRESULT CALLBACK DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DROPFILES) {
        HDROP drop = HDROP(wParam);
        std::vector<std::string> paths;
        const UINT n = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char path[512] = {};
            DragQueryFileA(drop, i, path, sizeof path);
            paths.push_back(path);
        }
        POINT at{};
        DragQueryPoint(drop, &at);
        DropPoints().push_back(at);
        // Both the paths and the point are copied before DragFinish releases the handle.
        DragFinish(drop);
        Drops().push_back(paths);
        DropWindows().push_back(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// An XDND source of the test's own dragging a text/uri-list over a root point.
struct DragResult {
    // statusAccepted is bit 0 of XdndStatus; finished and finishedAccepted come from XdndFinished.
    bool statusAccepted = false, finishedAccepted = false, finished = false;
};

// Acts as an XDND source over the given root point and serves the data request with the list. It
// returns what the target answered; the result stays default when no XdndStatus arrives within
// kEventWait.
DragResult DragFiles(OtherClient& source, xcb_window_t target, int x, int y,
                     const std::string& uriList) {
    DragResult result;
    const xcb_atom_t uris = source.Atom("text/uri-list"), copy = source.Atom("XdndActionCopy");
    const xcb_atom_t selection = source.Atom("XdndSelection");
    // Owning XdndSelection is where the target's request for the data will be sent.
    xcb_set_selection_owner(source.conn, source.window, selection, XCB_CURRENT_TIME);
    // data32[0] is always the source window. Interning the type atom here costs one round trip per
    // message.
    auto send = [&](const char* type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = target;
        e.type = source.Atom(type);
        const uint32_t data[5] = {source.window, d1, d2, d3, d4};
        std::memcpy(e.data.data32, data, sizeof data);
        xcb_send_event(source.conn, 0, target, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(source.conn);
    };
    // Client messages and the request for the data, in the order they come.
    auto next = [&]() -> xcb_generic_event_t* {
        const auto end = std::chrono::steady_clock::now() + kEventWait;
        while (std::chrono::steady_clock::now() < end) {
            xcb_generic_event_t* e = xcb_poll_for_event(source.conn);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE || type == XCB_SELECTION_REQUEST) return e;
            free(e);
        }
        return nullptr;
    };
    // 5 << 24 puts protocol version 5 in the high byte, and text/uri-list is offered as the first
    // type.
    send("XdndEnter", 5u << 24, uris, 0, 0);
    // The root position packs x in the high 16 bits and y in the low 16, so (120, 120) becomes 120
    // << 16 | 120.
    send("XdndPosition", 0, uint32_t(x) << 16 | uint32_t(y), XCB_CURRENT_TIME, copy);
    xcb_generic_event_t* status = next();
    if (!status) return result;
    result.statusAccepted =
        reinterpret_cast<xcb_client_message_event_t*>(status)->data.data32[1] & 1;
    free(status);
    send("XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
    // Serves data requests until XdndFinished arrives or a wait runs out.
    while (xcb_generic_event_t* e = next()) {
        if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
            xcb_selection_notify_event_t reply{};
            reply.response_type = XCB_SELECTION_NOTIFY;
            reply.requestor = r->requestor;
            reply.selection = r->selection;
            reply.target = r->target;
            reply.time = r->time;
            // Only text/uri-list is served; any other target gets property None, which refuses it.
            reply.property = r->target == uris ? r->property : xcb_atom_t(XCB_NONE);
            if (reply.property)
                xcb_change_property(source.conn, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                    uris, 8, uint32_t(uriList.size()), uriList.data());
            xcb_send_event(source.conn, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&reply));
            xcb_flush(source.conn);
            free(e);
            continue;
        }
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
        const bool finished = m->type == source.Atom("XdndFinished");
        if (finished) {
            result.finished = true;
            result.finishedAccepted = m->data.data32[1] & 1;
        }
        free(e);
        // Stops at XdndFinished. Other client messages are skipped.
        if (finished) break;
    }
    return result;
}

TEST_F(XcbTransferTest, FilesDroppedFromAnotherProgramArriveAsOneDropOnWindowsThatTakeThem) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DropProc;
    wc.lpszClassName = "XdndProbe";
    // All three windows use DropProc, so any drop delivered to any of them is recorded.
    RegisterClassA(&wc);
    // The left half takes files through its parent; the right half is a child of a window
    // that does not.
    HWND taker = CreateWindowExA(WS_EX_ACCEPTFILES, "XdndProbe", "Taker", WS_POPUP | WS_VISIBLE,
                                 100, 100, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // The child covers screen points 110 to 160 and lacks WS_EX_ACCEPTFILES, while its parent has
    // that style.
    CreateWindowExA(0, "XdndProbe", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, taker, nullptr,
                    nullptr, nullptr);
    HWND refuser = CreateWindowExA(0, "XdndProbe", "Refuser", WS_POPUP | WS_VISIBLE, 400, 100, 200,
                                   100, nullptr, nullptr, nullptr, nullptr);
    // Pumps once so the windows exist on the display before their X windows are looked up.
    SdDisplayPump(0);
    OtherClient source;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(source.conn)).data->root;
    // Translating from root to root gives the top-level X window under the point, or 0 when there
    // is none.
    auto xWindowAt = [&](int x, int y) {
        auto* at = xcb_translate_coordinates_reply(
            source.conn, xcb_translate_coordinates(source.conn, root, root, int16_t(x), int16_t(y)),
            nullptr);
        const xcb_window_t child = at ? at->child : 0;
        free(at);
        return child;
    };
    const std::string list = "file:///tmp/sd%20drop/one.txt\r\nhttp://example.com/x.txt\r\n"
                             "file:///tmp/two.txt\r\nfile://localhost/tmp/three.txt\r\n";
    // Only the three local file entries are expected, in order, percent-decoded, and without the
    // http entry.
    const std::vector<std::string> three{"/tmp/sd drop/one.txt", "/tmp/two.txt", "/tmp/three.txt"};
    struct Case {
        POINT at;
        bool taken;
        HWND gets;
        POINT client;
    } cases[] = {{{120, 120}, true, taker, {20, 20}},
                 {{250, 150}, true, taker, {150, 50}},
                 {{450, 150}, false, nullptr, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        Drops().clear();
        DropWindows().clear();
        DropPoints().clear();
        const xcb_window_t target = xWindowAt(int(c.at.x), int(c.at.y));
        ASSERT_NE(target, 0u);
        DragResult result;
        // The drag runs on its thread while this thread pumps, because the layer must answer
        // XdndPosition and request the data.
        WhilePumping([&] { result = DragFiles(source, target, int(c.at.x), int(c.at.y), list); });
        MSG msg;
        // Dispatches the queued WM_DROPFILES so DropProc records it before the checks.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        EXPECT_EQ(result.statusAccepted, c.taken);
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.finishedAccepted, c.taken);
        if (c.taken) {
            // One drop per drag, holding every path, whatever the number of files.
            ASSERT_EQ(Drops().size(), 1u);
            EXPECT_EQ(Drops()[0], three);
            EXPECT_EQ(DropWindows()[0], c.gets);
            EXPECT_EQ(DropPoints()[0].x, c.client.x);
            EXPECT_EQ(DropPoints()[0].y, c.client.y);
        } else {
            // A refused drag still ends with XdndFinished, but nothing is delivered.
            EXPECT_TRUE(Drops().empty());
        }
    }
    DestroyWindow(taker);
    DestroyWindow(refuser);
    // The class is removed so the name can be registered again.
    UnregisterClassA("XdndProbe", nullptr);
}

} // namespace transfer_test
