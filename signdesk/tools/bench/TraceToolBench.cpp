// The trace tool on A4 pages at 300 dpi, 1 bit (a page of text, a scanned logo), beside the
// tracer called directly and beside the potrace program (its defaults, to SVG). Per page:
// time (least of five), nodes (on-curve points; a potrace corner counts two) and XOR pixels
// against the page, every outline re-rasterised by the tracer tests' rasteriser; for the
// tool also the time to accept the trace as objects ("Vectorize"). Prints a table with the
// ratios. Without potrace on the path its columns stay empty.
//
//   bin/tools_trace_bench

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CWinApp.h>
#include <select/SelectMode.h>
#include <select/SelectTools.h>
#include <tooltest/ProgramInView.h>
#include <traceconv/TraceConv.h>
#include <view/CSignView.h>
#include <win32/UserTesting.h>
#include <win32/kernel.h>
#include <win32/module.h>

#include "TraceTestUtil.h"
#include "trace/TraceMode.h"
#include "trace/TraceTools.h"

namespace {

// The tool's default parameters, as the tracer's own benchmark traces with them.
constexpr const char* DefaultPreset = "3,3,10,0.5,5,5,1,1,1,1,1,0,1,";
// A4 at 300 dpi in pixels: 210 mm / 25.4 × 300 ≈ 2480 wide and 297 mm / 25.4 × 300 ≈ 3508 high.
constexpr int PageW = 2480, PageH = 3508;
// Used both by Least() and by the tool's own timing loop, so every column is the least of the same
// number of runs.
constexpr int Runs = 5;

// Only ink pixels are copied, so ink already on the page stays; any part of p past the page's
// right or top edge is dropped by the loop bounds.
void Place(Pixels& page, const Pixels& p, int ox, int oy) {
    for (int y = 0; y < p.h && oy + y < page.h; ++y)
        for (int x = 0; x < p.w && ox + x < page.w; ++x)
            if (p.at(x, y)) page.at(ox + x, oy + y) = 1;
}

// The tracer benchmark's text page: 54 lines of 12-point text in three faces.
Pixels TextPage() {
    const char* const fonts[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"};
    Pixels page(PageW, PageH);
    const char* line = "The quick brown fox jumps over the lazy dog 0123456789 & SIGN @%";
    // Each face's block starts below the previous one: y advances by the rendered block's height
    // plus a 60 pixel gap.
    int y = 120;
    for (const char* font : fonts) {
        std::string block;
        // 18 lines per face, joined by newlines with none after the last, so the three faces give
        // 54 lines.
        for (int i = 0; i < 18; ++i)
            block += std::string(line) + (i < 17 ? "\n" : "");
        Pixels text = RenderText(font, 48, block);
        Place(page, text, 100, y);
        y += text.h + 60;
    }
    return page;
}

// Starts at 1e300 so the first run always replaces it; the result is the smallest wall-clock time
// in seconds over Runs calls.
double Least(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < Runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Sums what Filled() reports for each subpath's member list; a path without subpaths gives 0.
long Nodes(const Path& path) {
    long n = 0;
    for (const SubPath& sp : path.subPaths)
        n += sp.members.Filled();
    return n;
}

// ---- potrace, the program

// The page as a PBM (rows from the top; 1 is ink).
void WritePbm(const Pixels& p, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    // Binary PBM header: width and height in decimal, followed directly by packed rows.
    out << "P4\n" << p.w << " " << p.h << "\n";
    // Rows are padded to whole bytes: 2480 pixels take 310 bytes, and a width of 2481 would take
    // 311.
    const int rowBytes = (p.w + 7) / 8;
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
    for (int r = 0; r < p.h; ++r) {
        // Cleared for each row so that no bits from the previous row, padding included, are
        // carried over.
        std::fill(row.begin(), row.end(), 0);
        // PBM is written top row first, so the bottom-up storage is read in reverse.
        const int y = p.h - 1 - r; // storage order: line 0 at the bottom
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y)) row[size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        out.write(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
}

// potrace's rendering of its outlines (its grey-map back end) read back as pixels.
bool ReadPgm(const std::filesystem::path& file, int w, int h, Pixels& out) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int fw = 0, fh = 0, maxval = 0;
    in >> magic;
    // PGM allows whitespace and '#' comments to the end of the line between header fields; this
    // skips both before each number.
    auto skip = [&] {
        while (in.peek() == '#' || std::isspace(in.peek())) {
            if (in.peek() == '#') {
                std::string comment;
                std::getline(in, comment);
            } else {
                in.get();
            }
        }
    };
    skip();
    in >> fw;
    skip();
    in >> fh;
    skip();
    in >> maxval;
    // Consumes the single whitespace byte after maxval, so the binary samples start at the next
    // read.
    in.get();
    // Only 8-bit binary grey maps of exactly the page's size are accepted; anything else leaves
    // the xor column unmeasured.
    if (magic != "P5" || fw != w || fh != h || maxval > 255) return false;
    out = Pixels(w, h);
    std::vector<unsigned char> row(static_cast<size_t>(w));
    for (int r = 0; r < h; ++r) {
        in.read(reinterpret_cast<char*>(row.data()), w);
        for (int x = 0; x < w; ++x)
            out.at(x, h - 1 - r) = row[size_t(x)] < maxval / 2 ? 1 : 0;
    }
    // False if the stream failed, for instance when the file holds fewer than h full rows.
    return bool(in);
}

// On-curve points of potrace's SVG: a curve's end, a line's end (a corner is two lines).
long SvgNodes(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    const std::string svg = s.str();
    long nodes = 0;
    // Visits each ` d="` attribute in turn, searching again from the end of the one just counted.
    for (size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at)) {
        // Skips the four characters ` d="` to reach the path data.
        at += 4;
        const size_t end = svg.find('"', at);
        char command = 'M';
        // Counts the numbers read since the last command letter, so a repeated command without a
        // new letter is still split into full coordinate sets.
        int numbers = 0;
        for (size_t i = at; i < end;) {
            const char c = svg[i];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                command = c;
                numbers = 0;
                ++i;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
                size_t j = i + 1;
                // A number ends at any character other than a digit or '.', so "1-2" is read as
                // two numbers.
                while (j < end &&
                       (std::isdigit(static_cast<unsigned char>(svg[j])) || svg[j] == '.'))
                    ++j;
                ++numbers;
                const int per = command == 'c' || command == 'C' ? 6 : 2;
                // One node per complete set: 6 numbers for c/C and 2 otherwise, so "c1 2 3 4 5 6"
                // adds 1 and "l1 2 3 4" adds 2. Move coordinates add none.
                if (numbers % per == 0 && command != 'M' && command != 'm') ++nodes;
                i = j;
                continue;
            }
            ++i;
        }
        at = end;
    }
    return nodes;
}

// -1 marks a value not measured, for example potrace's columns when it is absent; ratio() turns it
// into 0.
struct Side {
    double seconds = -1, accept = -1;
    long nodes = -1, xorPixels = -1;
};

// ---- the program's view, headless

struct Program {
    // The program's settings, handed to the documents through the template.
    AppSettings settings;
    AppSettings& Settings() { return settings; }
    ProgramInView program;
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;

    // The program with its profile in folder.
    bool Start(const std::filesystem::path& folder) {
        // Select tools are added through the services' registrar, while the trace tool's factory
        // is stored as services.traceTool. Both happen before the view is opened.
        RegisterSelectTools(program.services.tools.Registrar());
        RegisterTraceTools(
            [this](const ToolEntry& entry) { program.services.traceTool = entry.make; });
        if (!program.LoadResources("signdesk.dll")) return false;
        // Opens a 1000 × 800 window with settings, so VectSettings must already hold the preset
        // when Start is called.
        if (!program.Open("Trace Tool Bench", settings, folder, 1000, 800)) return false;
        // These stay null unless Start succeeds; Command and Tool dereference view.
        frame = program.frame;
        view = program.view;
        doc = program.doc;
        return true;
    }
    void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
    // Null whenever the view's current mode is not a TraceMode; main uses this to tell that the
    // trace command failed to start the tool.
    TraceMode* Tool() const { return dynamic_cast<TraceMode*>(view->mode); }
};

} // namespace

int main() {
    // Serves both as the program's profile folder and as the place for potrace's files; it is
    // removed at the end.
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "sd-trace-bench";
    std::filesystem::create_directories(work);
    Program program;
    program.Settings().VectSettings = DefaultPreset;
    if (!program.Start(work)) {
        std::fprintf(stderr, "tools_trace_bench: the program's view could not be made\n");
        return 1;
    }
    // Looks for potrace through the shell once; its exit code 0 enables the potrace columns for
    // every page.
    const bool havePotrace = std::system("potrace --version >/dev/null 2>&1") == 0;

    struct Page {
        const char* name;
        Pixels pixels;
    };
    const Page pages[] = {{"a4_text", TextPage()}, {"a4_logo", ScannedLogo(PageW, PageH, 11)}};
    std::printf("\ntools_trace_bench: the trace tool (preset %s) beside the tracer and potrace "
                "(defaults, SVG); least of %d\n"
                "| page | tool ms | accept ms | tool nodes | tool xor | tracer ms | tracer nodes | "
                "tracer xor | potrace ms | potrace nodes | potrace xor | tool/tracer | "
                "tool/potrace | xor tool/potrace | nodes tool/potrace |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n",
                DefaultPreset, Runs);
    for (const Page& page : pages) {
        Side tool, tracer, potrace;

        // The tool on a bitmap object of the page: the trace command, then its acceptance.
        HDIB block = MakeMonoDib(page.pixels);
        program.doc->AddObject(new CBitmapObj(block, nullptr), TRUE, -1);
        // Records an undo step holding the page object alone, for the Undo that ends each run to
        // return to.
        program.doc->RecordStep("Page");
        // Undo puts copies back: the page's object is looked up each time.
        auto pageObject = [&]() -> CSignObj* {
            for (int k = 0; k < program.doc->m_sheet.GetSize(); ++k)
                if (dynamic_cast<CBitmapObj*>(program.doc->m_sheet.GetObj(k)))
                    return program.doc->m_sheet.GetObj(k);
            return nullptr;
        };
        double traceBest = 1e300, acceptBest = 1e300;
        for (int i = 0; i < Runs; ++i) {
            // Each run begins with only the page object selected, because the trace command works
            // on the selection.
            program.doc->m_sheet.UnselectAll();
            pageObject()->Select();
            program.doc->m_sheet.UpdateSelection();
            program.Command(TraceIds::Start);
            if (program.Tool() == nullptr) {
                std::fprintf(stderr, "tools_trace_bench: the trace tool did not start\n");
                return 1;
            }
            // Only the Run command is timed; selecting and starting the tool are not.
            auto t0 = std::chrono::steady_clock::now();
            program.Command(TraceIds::Run);
            traceBest = std::min(
                traceBest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            // Nodes and XOR are taken from the first run's outline only.
            if (i == 0) {
                const Path& traced = program.Tool()->tracedPath;
                tool.nodes = Nodes(traced);
                tool.xorPixels =
                    XorCount(Rasterise(traced, page.pixels.w, page.pixels.h), page.pixels);
            }
            // A Yes answer is queued before the switch to the select tool, the step timed as
            // acceptance.
            SdPushMessageBoxAnswer(IDYES);
            t0 = std::chrono::steady_clock::now();
            program.Command(SelectToolIds::Select);
            acceptBest = std::min(
                acceptBest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            program.doc->Undo();
        }
        tool.seconds = traceBest;
        tool.accept = acceptBest;
        // The page's object is deleted so that the next page's lookup finds only its own bitmap
        // object.
        program.doc->m_sheet.UnselectAll();
        pageObject()->Select();
        program.doc->m_sheet.UpdateSelection();
        program.doc->DeleteSelection();

        // The tracer alone, on the same page.
        HDIB dib = MakeMonoDib(page.pixels);
        // Parameters and preparation are set inside the lambda, so every timed run repeats the
        // full setup as well as the trace.
        auto traceDirect = [&] {
            SetTraceParam(nullptr, 10, 3, 3, 0.5f);
            SetExtTraceParam(1, 1, 1, 1, 1, 1, 5, 5, 0);
            PrepareTracing(dib);
            Path out;
            TraceAll(dib, out);
            return out;
        };
        // An untimed run supplies nodes and XOR; Least then times Runs further runs.
        const Path direct = traceDirect();
        tracer.nodes = Nodes(direct);
        tracer.xorPixels = XorCount(Rasterise(direct, page.pixels.w, page.pixels.h), page.pixels);
        tracer.seconds = Least([&] { traceDirect(); });
        // Freed only after the last run of traceDirect, which reuses it.
        GlobalFree(dib);

        if (havePotrace) {
            const auto pbm = work / (std::string(page.name) + ".pbm");
            const auto svg = work / (std::string(page.name) + ".svg");
            const auto pgm = work / (std::string(page.name) + ".pgm");
            WritePbm(page.pixels, pbm);
            // Paths are single-quoted for the shell; -s writes SVG and -g writes potrace's
            // grey-map rendering.
            const std::string toSvg = "potrace -s -o '" + svg.string() + "' '" + pbm.string() + "'";
            const std::string toPgm = "potrace -g -o '" + pgm.string() + "' '" + pbm.string() + "'";
            // Both conversions run once, untimed; only if both exit with 0 is anything filled in.
            // Only the SVG conversion is timed, process start-up included.
            if (std::system(toSvg.c_str()) == 0 && std::system(toPgm.c_str()) == 0) {
                potrace.seconds = Least([&] { (void)std::system(toSvg.c_str()); });
                potrace.nodes = SvgNodes(svg);
                Pixels rendered;
                if (ReadPgm(pgm, page.pixels.w, page.pixels.h, rendered))
                    potrace.xorPixels = XorCount(rendered, page.pixels);
            }
        }
        // a / b when both are measured: tool 0.2 s against tracer 0.1 s prints 2.00x; otherwise
        // 0.00x.
        auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : 0.0; };
        std::printf(
            "| %s | %.1f | %.1f | %ld | %ld | %.1f | %ld | %ld | %.1f | %ld | %ld | %.2fx | "
            "%.2fx | %.2fx | %.2fx |\n",
            page.name, tool.seconds * 1e3, tool.accept * 1e3, tool.nodes, tool.xorPixels,
            tracer.seconds * 1e3, tracer.nodes, tracer.xorPixels, potrace.seconds * 1e3,
            potrace.nodes, potrace.xorPixels, ratio(tool.seconds, tracer.seconds),
            ratio(tool.seconds, potrace.seconds),
            ratio(double(tool.xorPixels), double(potrace.xorPixels)),
            ratio(double(tool.nodes), double(potrace.nodes)));
        // Flushed after each page so its row appears before the next page's work begins.
        std::fflush(stdout);
    }
    // The pages added and deleted modified the document; the flag is cleared before exit.
    program.doc->SetModifiedFlag(FALSE);
    std::error_code ignored;
    // The error_code overload reports failure in `ignored` instead of throwing, so cleanup cannot
    // change the exit status.
    std::filesystem::remove_all(work, ignored);
    return 0;
}
