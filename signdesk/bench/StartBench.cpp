// The program's cold start to its picture, beside Inkscape drawing the same design.
//
// Each repetition starts a new process: `signdesk --snapshot OUT.png DESIGN` with a fresh
// settings folder and no display (start-up, the design read, the main window composed and
// written), and `inkscape DESIGN.svg` exporting a PNG of the same size. Designs: the program
// folder's Sample.wtp and one of 2,000 lettering outlines in DejaVu Sans Bold, both also
// written as SVG (their path objects, fill and outline) by this program. Wall time, the
// time to the picture's file (picture_ms: the rest is the exit, where the program writes its
// settings) and the child's peak memory, best of five.
//   bin/signdesk_start_bench [--benchmark_filter=...]
// Inkscape is installed for this only (apt-get install inkscape); without it its cases skip.
// With SIGNDESK_BENCH_KEEP set the temporary folder (named on standard error) is kept.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <app/PaletteFiles.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CWinApp.h>
#include <model/CObjTreeIterator.h>
#include <model/CPathObj.h>
#include <pathkit/Path.h>
#include <sheet/SheetSettings.h>
#include <text/TrueTypeFont.h>

namespace fs = std::filesystem;

namespace {

// The application object that main constructs before any benchmark runs, so that the shared Setup,
// which is built lazily on the first benchmark, finds one in place when it creates and opens
// documents.
class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp("signdesk_start_bench") {}
};

// Returns the folder of the running executable, read through /proc/self/exe. readlink does not
// terminate its result, so one byte is kept back and the 0 is written at n. On failure it falls
// back to the current folder.
fs::path ProgramFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return fs::current_path();
    buffer[n] = 0;
    return fs::path(buffer).parent_path();
}

// 2,000 letters in a grid of 50 x 40 on a 700 x 400 mm page, cap height 6 mm.
bool WriteLettering(const fs::path& file, const std::vector<COLORREF>& palette) {
    // Returns false when the font does not load, when a glyph has no path, or when the save fails.
    TrueTypeFont font;
    font.fontName = "DejaVu Sans Bold";
    if (!font.Load()) return false;
    auto* doc = new CSignDoc;
    doc->Palette().SetColors(palette);
    doc->DocSettings().ShowFilePreview = FALSE;
    doc->m_bAutoDelete = FALSE;
    doc->m_fDocWidth = 700;
    doc->m_fDocHeight = 400;
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    bool ok = true;
    // Letter i sits at column i % 50 and row i / 50. For example, i = 51 gives column 1 and row 1,
    // which is x = 10 + 13.5 = 23.5 and y = 10 + 9.5 = 19.5. The last letter lands at 671.5,
    // 380.5, which is inside the 700 x 400 page. Letters cycle A to Z by i % 26, and the red
    // channel steps 0, 16, ... 240 by i % 16.
    for (int i = 0; i < 2000 && ok; ++i) {
        auto* obj = new CPathObj;
        obj->SetColor(RGB(16 * (i % 16), 48, 112));
        obj->SetOutlineColor(RGB(0, 0, 0));
        obj->m_fOutlineWidth = 0.1f;
        obj->SetLayer(1, 0);
        const char c = letters[i % 26];
        // Anything but 1 fails the whole write. The object is freed here because the sheet does
        // not hold it yet.
        if (font.GetCharPath(std::uint16_t(c), obj->m_path) != 1) {
            delete obj;
            ok = false;
            break;
        }
        // The glyph's own matrix is scaled by 6 and then moved to the letter's cell.
        floatTMatrix m = font.glyphMatrix;
        m.Scale(6, 6);
        m.Translate(10 + float(i % 50) * 13.5f, 10 + float(i / 50) * 9.5f);
        obj->m_path.Transform(m);
        // The path is prepared and the box refreshed before the object goes on the sheet.
        obj->m_path.Prepare();
        obj->RefreshBBox();
        doc->m_sheet.Add(obj);
    }
    font.Unload();
    if (ok) {
        // The sheet's bounds and layer counts are brought up to date before the document is saved.
        doc->m_sheet.RefreshBounds(1);
        doc->m_sheet.CountLayerObjects();
        ok = doc->OnSaveDocument(file.c_str()) != FALSE;
    }
    // The document is deleted on both outcomes.
    delete doc;
    return ok;
}

// Formats a colour as "#rrggbb" in lower-case hex; RGB(16, 48, 112) gives "#103070". The 8 bytes
// hold '#', six digits and the terminator.
std::string Colour(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(GetRValue(c)),
                  unsigned(GetGValue(c)), unsigned(GetBValue(c)));
    return text;
}

// The design's path objects as SVG paths, the design's box as the picture (y turned down).
bool WriteSvg(const fs::path& design, const fs::path& svg) {
    // Returns false when the design does not open or the stream fails. The design is y-up, and
    // matrix(1 0 0 -1 -left top) maps a point (x, y) to (x - left, top - y). With left 10 and top
    // 390, the point (10, 390) becomes (0, 0). The viewBox uses the millimetre width and height,
    // so one user unit is one millimetre.
    auto* doc = new CSignDoc;
    doc->m_bAutoDelete = FALSE;
    if (!doc->OnOpenDocument(design.c_str())) {
        delete doc;
        return false;
    }
    const floatBBox box = doc->m_sheet.m_bbExtent;
    const float w = box.right - box.left, h = box.top - box.bottom;
    std::ofstream out(svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "mm\" height=\"" << h
        << "mm\" viewBox=\"0 0 " << w << ' ' << h << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << "<g transform=\"matrix(1 0 0 -1 " << -box.left << ' ' << box.top << ")\">\n";
    // Every object of the tree is visited; objects that are not path objects are skipped.
    CObjTreeIterator walk(&doc->m_sheet);
    for (walk.First(); !walk.IsDone(); walk.Next()) {
        auto* obj = dynamic_cast<CPathObj*>(walk.Current());
        if (!obj) continue;
        std::ostringstream d;
        // Each subpath starts with M at its first member's start, then gives one C or L per
        // member, and is closed with Z.
        for (SubPath& sp : obj->m_path.subPaths) {
            bool first = true;
            for (PathMember& m : sp.members) {
                if (first) d << 'M' << m.start.x << ',' << m.start.y;
                first = false;
                if (m.IsCurve())
                    d << 'C' << m.ctrl1.x << ',' << m.ctrl1.y << ' ' << m.ctrl2.x << ','
                      << m.ctrl2.y << ' ' << m.end.x << ',' << m.end.y;
                else
                    d << 'L' << m.end.x << ',' << m.end.y;
            }
            d << 'Z';
        }
        // Even-odd filling keeps the holes of letters such as O open. A stroke is written only for
        // an outline width above 0, in design units.
        out << "<path fill-rule=\"evenodd\" fill=\"" << Colour(obj->GetColor()) << '"';
        if (obj->m_fOutlineWidth > 0)
            out << " stroke=\"" << Colour(obj->m_clrOutline) << "\" stroke-width=\""
                << obj->m_fOutlineWidth << '"';
        out << " d=\"" << d.str() << "\"/>\n";
    }
    out << "</g>\n</svg>\n";
    delete doc;
    // The stream's state is returned, so a file that failed to open or write gives false.
    return bool(out);
}

// The result of one child process. status stays -1 when the child was not reaped or did not exit
// normally, for instance when it was killed by a signal.
struct Run {
    int status = -1;
    double seconds = 0;
    double peakMB = 0;
    double pictureSeconds = 0; // start to the picture's last write (its file time)
    std::string output;
};

// Seconds since the epoch of a file's last write; 0 when it is missing.
double WriteTime(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
}

// Uses the system clock, not the steady clock, because the value is compared with file write
// times, which are on the wall clock.
double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs a program to its end, its standard output kept, its errors dropped.
Run Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const fs::path& picture) {
    Run run;
    // The old picture is removed first, so a file left by the previous run cannot give this run a
    // time.
    fs::remove(picture);
    const double started = Now();
    // The child's standard output goes to a file named after this process's id and is read back
    // after the child ends.
    fs::path outFile = fs::temp_directory_path() / ("start-bench-" + std::to_string(::getpid()));
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    // In the child, the environment strings and argv point into vectors copied by fork, which stay
    // valid until exec. DISPLAY is removed so the child has no display. When execvp fails, the
    // child exits with 127, which Measure reports as "exit 127".
    if (pid == 0) {
        std::FILE* out = std::fopen(outFile.c_str(), "w");
        if (out) ::dup2(::fileno(out), 1);
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null) ::dup2(::fileno(null), 2);
        for (const std::string& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        ::unsetenv("DISPLAY");
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives both the exit status and the child's resource use. When fork failed, the Run
    // keeps status -1 and zero times.
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
        run.peakMB = double(usage.ru_maxrss) / 1024.0;
        const double written = WriteTime(picture);
        // The picture's write time minus the start. For example, a start at 1000.000 s and a file
        // written at 1000.420 s gives 0.42 s. With no file, the value is 0.
        run.pictureSeconds = written > 0 ? written - started : 0;
    }
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    fs::remove(outFile);
    return run;
}

// width and height are parsed from the program's own output and then passed to Inkscape, so both
// pictures have the same size.
struct Design {
    fs::path wtp, svg;
    int width = 0, height = 0; // of the program's picture
};

// why keeps the first failure: each later step runs its check only while why is empty. The program
// runs once per design even after a failure, but its output is parsed only while why is empty.
// That run uses config-0.
struct Setup {
    Setup() {
        folder = fs::temp_directory_path() / ("signdesk-start-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        if (std::getenv("SIGNDESK_BENCH_KEEP"))
            std::fprintf(stderr, "folder: %s\n", folder.c_str());
        program = ProgramFolder() / "signdesk";
        std::vector<COLORREF> palette;
        // An unreadable palette file leaves the palette empty.
        if (LoadPaletteFile((ProgramFolder() / "Palettes" / "Default.wpl").c_str()))
            palette = ParsePaletteEntries();
        sample.wtp = ProgramFolder() / "Sample.wtp";
        lettering.wtp = folder / "Lettering2000.wtp";
        if (!WriteLettering(lettering.wtp, palette))
            why = "the 2,000 outlines could not be written";
        for (Design* d : {&sample, &lettering}) {
            d->svg = folder / (d->wtp.stem().string() + ".svg");
            if (why.empty() && !WriteSvg(d->wtp, d->svg)) why = d->wtp.string() + " unreadable";
            // One run for the picture's size.
            Run r = StartProgram(*d, 0);
            std::smatch m;
            // For example, output containing "2646 x 1512 pixels" gives width 2646 and height
            // 1512.
            if (why.empty() &&
                !std::regex_search(r.output, m, std::regex("([0-9]+) x ([0-9]+) pixels")))
                why = "signdesk gave no picture: " + r.output;
            else if (why.empty()) {
                d->width = std::stoi(m[1]);
                d->height = std::stoi(m[2]);
            }
        }
        // The shell's command -v exits with 0 only when inkscape is found on the PATH.
        inkscape = std::system("command -v inkscape >/dev/null 2>&1") == 0;
    }
    // SIGNDESK_BENCH_KEEP set: the designs, SVGs and pictures stay for a look.
    ~Setup() {
        // Runs at static destruction, after main has returned.
        if (!std::getenv("SIGNDESK_BENCH_KEEP")) fs::remove_all(folder);
    }

    // Each run gets a newly emptied folder config-n as XDG_CONFIG_HOME, so it starts without
    // settings. Both programs write into the shared folder, and that picture's file gives the
    // time.
    Run StartProgram(const Design& d, int n) {
        fs::path config = folder / ("config-" + std::to_string(n));
        fs::remove_all(config);
        fs::create_directories(config);
        return Start(
            {program.string(), "--snapshot", (folder / "out.png").string(), d.wtp.string()},
            {"XDG_CONFIG_HOME=" + config.string()}, folder / "out.png");
    }
    // Inkscape exports at the pixel size the program reported, with HOME set to the benchmark
    // folder.
    Run StartInkscape(const Design& d) {
        return Start({"inkscape", d.svg.string(), "--export-type=png",
                      "--export-filename=" + (folder / "inkscape.png").string(),
                      "--export-width=" + std::to_string(d.width),
                      "--export-height=" + std::to_string(d.height)},
                     {"HOME=" + folder.string()}, folder / "inkscape.png");
    }

    fs::path folder, program;
    Design sample, lettering;
    std::string why;
    bool inkscape = false;
};

// A function-local static is built on the first call, so the first benchmark to run pays for
// writing the designs and the size runs, even under a filter.
Setup& Shared() {
    static Setup s;
    return s;
}

// which is a pointer to a Design member of Setup, which picks the sample or the lettering. Skips
// come before the loop, so a skipped case runs no process.
void Measure(benchmark::State& state, bool ours, Design Setup::*which) {
    Setup& s = Shared();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    if (!ours && !s.inkscape) {
        state.SkipWithError("inkscape is not installed");
        return;
    }
    const Design& d = s.*which;
    int n = 1;
    // Each repetition calls Measure afresh, so n starts at 1 again and config-1 is emptied before
    // each run.
    for (auto _ : state) {
        Run r = ours ? s.StartProgram(d, n++) : s.StartInkscape(d);
        // A non-zero exit ends the case, with the code as the reason.
        if (r.status != 0) {
            state.SkipWithError(("exit " + std::to_string(r.status)).c_str());
            break;
        }
        // The manual time is the child's wall time, as UseManualTime requires. Setting the
        // counters overwrites them, and with one iteration they hold that one run.
        state.SetIterationTime(r.seconds);
        state.counters["peak_MB"] = r.peakMB;
        state.counters["picture_ms"] = r.pictureSeconds * 1000.0;
    }
    state.counters["pixels"] = double(d.width) * d.height;
}

// Returns the minimum; an empty list gives infinity.
double Best(const std::vector<double>& v) {
    double best = std::numeric_limits<double>::infinity();
    for (double x : v)
        best = std::min(best, x);
    return best;
}

void BM_SignDeskSample(benchmark::State& state) {
    Measure(state, true, &Setup::sample);
}
void BM_InkscapeSample(benchmark::State& state) {
    Measure(state, false, &Setup::sample);
}
void BM_SignDesk2000Outlines(benchmark::State& state) {
    Measure(state, true, &Setup::lettering);
}
void BM_Inkscape2000Outlines(benchmark::State& state) {
    Measure(state, false, &Setup::lettering);
}

} // namespace

// One process start per repetition, five repetitions, and only the aggregates are reported,
// including the minimum as "best".
#define START_BENCH(name)                                                                          \
    BENCHMARK(name)                                                                                \
        ->UseManualTime()                                                                          \
        ->Iterations(1)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ComputeStatistics("best", Best)                                                          \
        ->ReportAggregatesOnly(true)                                                               \
        ->Unit(benchmark::kMillisecond)
START_BENCH(BM_SignDeskSample);
START_BENCH(BM_InkscapeSample);
START_BENCH(BM_SignDesk2000Outlines);
START_BENCH(BM_Inkscape2000Outlines);

// The application exists before Initialize, which takes the benchmark flags out of argv.
int main(int argc, char** argv) {
    BenchApp app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
