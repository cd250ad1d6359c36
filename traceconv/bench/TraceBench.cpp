// Tracing benchmark: our tracer beside potrace on the same bitmaps. Per input: time (warm,
// least and median of seven), node count (on-curve points; a potrace corner counts two) and XOR
// pixels against the source, every output re-rasterised by the one rasteriser of the tests, and the
// largest distance of our fitted outlines from the exact pixel outlines beside the distance the
// preset promises.
//
//   bin/traceconv_bench            the table: potrace's defaults beside our default preset
//   bin/traceconv_bench --grid     also our setting (from a small grid) whose XOR comes
//                                  closest to potrace's without exceeding it
//   bin/traceconv_bench --noise    the largest noise square the node stores hold
//   bin/traceconv_bench --only NAME  the inputs whose name holds NAME
//
//   bin/traceconv_bench --program  potrace the program even where its library is at hand
//   bin/traceconv_bench --once     each input traced once by each, nothing measured: for
//                                  instruction counts (valgrind --tool=callgrind
//                                  --toggle-collect=potrace_trace --toggle-collect='TraceAll*'
//                                  --toggle-collect='PrepareTracing*')
//   bin/traceconv_bench --dump DIR our fitted outlines, member by member, to DIR/<input>.txt:
//                                  to prove a speed change leaves them identical (cmp)
//
// potrace's library is used where its header is installed, else the potrace program.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pathkit/Path.h>
#include <traceconv/TraceConv.h>
#include <win32/kernel.h>

#include "PeerTable.h"
#include "TraceTestUtil.h"

#ifdef HAVE_POTRACE
#include <potracelib.h>
#endif

namespace {

struct Setting {
    int a, b, c;
    float f;
    int smooth, straighten, corners, snap, connections;
    std::string Name() const {
        char s[96];
        std::snprintf(s, sizeof s, "a%d b%d c%d f%.2g s%d%d%d%d%d", a, b, c, f, smooth, straighten,
                      corners, snap, connections);
        return s;
    }
};

const Setting Preset{10, 3, 3, 0.5f, 1, 1, 1, 1, 1};

struct Input {
    std::string name;
    Pixels pixels;
};

const char* const FontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
};

void Place(Pixels& page, const Pixels& p, int ox, int oy) {
    for (int y = 0; y < p.h && oy + y < page.h; ++y)
        for (int x = 0; x < p.w && ox + x < page.w; ++x)
            if (p.at(x, y)) page.at(ox + x, oy + y) = 1;
}

// A4 at 300 dpi.
constexpr int PageW = 2480, PageH = 3508;

Pixels TextPage() {
    Pixels page(PageW, PageH);
    const char* line = "The quick brown fox jumps over the lazy dog 0123456789 & SIGN @%";
    int y = 120;
    for (const char* font : FontFiles) {
        std::string block;
        for (int i = 0; i < 18; ++i)
            block += std::string(line) + (i < 17 ? "\n" : "");
        Pixels text = RenderText(font, 48, block); // 12 points at 300 dpi is 50 pixels
        Place(page, text, 100, y);
        y += text.h + 60;
    }
    return page;
}

Pixels ThinLines() {
    Pixels page(PageW, PageH);
    auto plot = [&](double x, double y) {
        int ix = int(x), iy = int(y);
        if (ix >= 0 && iy >= 0 && ix < page.w && iy < page.h) page.at(ix, iy) = 1;
    };
    // Fans of one-pixel lines at many angles, and a grid of horizontals and verticals.
    for (int k = 0; k < 90; ++k) {
        double a = k * M_PI / 90, cx = 1240, cy = 1200;
        for (double t = 80; t < 1100; t += 0.5)
            plot(cx + t * std::cos(a), cy - t * std::sin(a));
    }
    for (int y = 2400; y < 3400; y += 37)
        for (int x = 100; x < 2380; ++x)
            plot(x, y);
    for (int x = 100; x < 2380; x += 53)
        for (int y = 2400; y < 3400; ++y)
            plot(x, y);
    return page;
}

Pixels GlyphSet(int size) {
    const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n0123456789&@%?!";
    std::vector<Pixels> parts;
    int w = 0, h = 0;
    for (const char* font : FontFiles) {
        parts.push_back(RenderText(font, size, text));
        w = std::max(w, parts.back().w);
        h += parts.back().h;
    }
    Pixels sheet(w, h);
    int y = 0;
    for (auto& p : parts) {
        Place(sheet, p, 0, y);
        y += p.h;
    }
    return sheet;
}

// Blocks, bars and rings of a few pixels, each alone on a grid.
Pixels SmallSolids() {
    Pixels page(400, 200);
    int cell = 0;
    auto at = [&](int& ox, int& oy) {
        ox = 20 * (cell % 20) + 3;
        oy = 20 * (cell / 20) + 3;
        ++cell;
    };
    for (int w = 1; w <= 12; ++w)
        for (int h = 1; h <= 12; h += 1 + w % 3) {
            int ox, oy;
            at(ox, oy);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    page.at(ox + x, oy + y) = 1;
        }
    for (int r = 2; r <= 7; ++r) {
        int ox, oy;
        at(ox, oy);
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                double d = std::hypot(x, y);
                if (d <= r && d > r - 2) page.at(ox + r + x, oy + r + y) = 1;
            }
    }
    return page;
}

// A page of 24-pixel text in one face: 40 lines of the pangram.
Pixels TextPage24(const char* font) {
    std::string block;
    for (int i = 0; i < 40; ++i)
        block +=
            std::string("The quick brown fox jumps over the lazy dog 0123456789 & SIGN @%QgR") +
            (i < 39 ? "\n" : "");
    return RenderText(font, 24, block);
}

const std::vector<Input>& Inputs() {
    static const std::vector<Input> inputs = [] {
        std::vector<Input> v = {
            {"a4_text", TextPage()},
            {"a4_logo", ScannedLogo(PageW, PageH, 11)},
            {"a4_thin_lines", ThinLines()},
            {"glyphs24", GlyphSet(24)},
            {"glyphs72", GlyphSet(72)},
            {"small_solids", SmallSolids()},
            {"serif24_page", TextPage24(FontFiles[1])},
            {"liberation24_page", TextPage24(FontFiles[2])},
        };
        // The tests' own fixtures of 24-pixel serif text and the scanned logo.
        for (const NamedBitmap& b : TestSet())
            if (b.name == "serif24" || b.name == "liberation24" || b.name == "logo")
                v.push_back({"test_" + b.name, b.pixels});
        return v;
    }();
    return inputs;
}

struct Result {
    long nodes = 0;
    long xorPixels = 0;
};

Path TraceOurs(HDIB dib, const Setting& s) {
    SetTraceParam(nullptr, s.a, s.b, s.c, s.f);
    SetExtTraceParam(s.smooth, s.straighten, s.corners, s.snap, s.snap, s.connections, 5, 5, 0);
    PrepareTracing(dib);
    Path out;
    TraceAll(dib, out);
    return out;
}

Result Measure(const Path& path, const Pixels& source) {
    Result r;
    for (const SubPath& sp : path.subPaths)
        r.nodes += sp.members.Filled();
    r.xorPixels = XorCount(Rasterise(path, source.w, source.h), source);
    return r;
}

#ifdef HAVE_POTRACE
struct PotraceBitmap {
    explicit PotraceBitmap(const Pixels& p) {
        const int bitsPerWord = int(8 * sizeof(potrace_word));
        bm.w = p.w;
        bm.h = p.h;
        bm.dy = (p.w + bitsPerWord - 1) / bitsPerWord;
        words.assign(std::size_t(bm.dy) * p.h, 0);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (p.at(x, y))
                    words[std::size_t(y) * bm.dy + x / bitsPerWord] |=
                        potrace_word(1) << (bitsPerWord - 1 - x % bitsPerWord);
        bm.map = words.data();
    }
    potrace_bitmap_t bm{};
    std::vector<potrace_word> words;
};

// Potrace's pixel units become our half-pixel units; its scan line y is our line y.
Path FromPotrace(const potrace_state_t* st, long& nodes) {
    Path path;
    nodes = 0;
    for (const potrace_path_t* p = st->plist; p; p = p->next) {
        const potrace_curve_t& c = p->curve;
        if (c.n == 0) continue;
        const potrace_dpoint_t& start = c.c[c.n - 1][2];
        path.Append(PC_MOVETO, float(2 * start.x), float(2 * start.y));
        for (int i = 0; i < c.n; ++i) {
            if (c.tag[i] == POTRACE_CORNER) {
                path.Append(float(2 * c.c[i][1].x), float(2 * c.c[i][1].y));
                path.Append(float(2 * c.c[i][2].x), float(2 * c.c[i][2].y));
                nodes += 2;
            } else {
                path.Append(float(2 * c.c[i][0].x), float(2 * c.c[i][0].y), float(2 * c.c[i][1].x),
                            float(2 * c.c[i][1].y), float(2 * c.c[i][2].x), float(2 * c.c[i][2].y));
                nodes += 1;
            }
        }
        path.ClosePath();
    }
    return path;
}
#endif

// ---- potrace, the program: where its library's header is not installed the installed
// program traces a PBM of the same bitmap to SVG, and its paths are read back.

// The bitmap as a PBM: rows from the top, so storage line 0 is the last; 1 is ink.
void WritePbm(const Pixels& p, const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P4\n%d %d\n", p.w, p.h);
    std::vector<unsigned char> row(std::size_t((p.w + 7) / 8));
    for (int r = 0; r < p.h; ++r) {
        std::fill(row.begin(), row.end(), 0);
        const int y = p.h - 1 - r;
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y)) row[std::size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

// Runs a program found on PATH, without a shell; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadFile(const std::string& file) {
    std::string text;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        char buf[65536];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, got);
        std::fclose(f);
    }
    return text;
}

// The SVG's paths in half-pixel units. Its group scales by 1/unit and flips y about the
// height, so a path's own y counts up from the bottom, as our storage lines do. nodes:
// on-curve points (a corner is two lines, so it counts two).
Path FromPotraceSvg(const std::string& svg, long& nodes) {
    Path path;
    nodes = 0;
    double scale = 0.1;
    if (std::size_t at = svg.find("scale("); at != std::string::npos)
        scale = std::strtod(svg.c_str() + at + 6, nullptr);
    const double k = 2 * scale; // to half-pixels
    for (std::size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at)) {
        at += 4;
        const std::size_t end = svg.find('"', at);
        const char* c = svg.c_str() + at;
        const char* stop = svg.c_str() + end;
        char command = 0;
        double x = 0, y = 0, sx = 0, sy = 0;
        bool open = false;
        auto number = [&](double& v) {
            while (c < stop && (*c == ' ' || *c == ',' || *c == '\n'))
                ++c;
            char* next;
            v = std::strtod(c, &next);
            if (next == c) return false;
            c = next;
            return true;
        };
        for (;;) {
            while (c < stop && (*c == ' ' || *c == ',' || *c == '\n'))
                ++c;
            if (c >= stop) break;
            if (std::isalpha(static_cast<unsigned char>(*c))) command = *c++;
            if (command == 'z' || command == 'Z') {
                if (open) path.ClosePath();
                open = false;
                x = sx, y = sy;
                command = 0;
                continue;
            }
            const bool rel = std::islower(static_cast<unsigned char>(command));
            const double ox = rel ? x : 0, oy = rel ? y : 0;
            if (command == 'm' || command == 'M') {
                double a, b;
                if (!number(a) || !number(b)) break;
                x = sx = ox + a, y = sy = oy + b;
                path.Append(PC_MOVETO, float(k * x), float(k * y));
                open = true;
                command = rel ? 'l' : 'L'; // pairs after a move are lines
            } else if (command == 'l' || command == 'L') {
                double a, b;
                if (!number(a) || !number(b)) break;
                x = ox + a, y = oy + b;
                path.Append(float(k * x), float(k * y));
                ++nodes;
            } else if (command == 'c' || command == 'C') {
                double v[6];
                bool ok = true;
                for (double& e : v)
                    ok = ok && number(e);
                if (!ok) break;
                path.Append(float(k * (ox + v[0])), float(k * (oy + v[1])), float(k * (ox + v[2])),
                            float(k * (oy + v[3])), float(k * (ox + v[4])), float(k * (oy + v[5])));
                x = ox + v[4], y = oy + v[5];
                ++nodes;
            } else {
                break;
            }
        }
        if (open) path.ClosePath();
        at = end;
    }
    return path;
}

struct ProgramRun {
    bool ok = false;
    Path path;
    long nodes = 0;
    peertable::Timing timing;
};

// The least of seven runs, less the least of seven on a one-pixel page: the program's own
// start. Reading the PBM and writing the SVG stay in its time.
ProgramRun RunPotraceProgram(const Pixels& p) {
    ProgramRun run;
    const std::string dir = "/tmp/traceconv_bench." + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    const std::string pbm = dir + "/in.pbm", svg = dir + "/out.svg", dot = dir + "/dot.pbm";
    WritePbm(p, pbm);
    WritePbm(Pixels(1, 1), dot);
    const std::vector<std::string> args = {"potrace", "-s", "-o", svg, pbm};
    if (RunProgram(args)) {
        run.ok = true;
        run.path = FromPotraceSvg(ReadFile(svg), run.nodes);
        peertable::Timing start = peertable::WarmTiming([&] {
            RunProgram({"potrace", "-s", "-o", dir + "/dot.svg", dot});
        });
        run.timing = peertable::WarmTiming([&] { RunProgram(args); });
        run.timing.least = std::max(0.0, run.timing.least - start.least);
        run.timing.median = std::max(0.0, run.timing.median - start.least);
    }
    for (const char* f : {"/in.pbm", "/out.svg", "/dot.pbm", "/dot.svg"})
        unlink((dir + f).c_str());
    rmdir(dir.c_str());
    return run;
}

// Every member's flags and points, the floats as their bits.
bool DumpPath(const Path& path, const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return unsigned(b);
    };
    for (const SubPath& sp : path.subPaths) {
        std::fprintf(f, "sub %u\n", unsigned(sp.members.Filled()));
        for (unsigned i = 0; i < sp.members.Filled(); ++i) {
            const PathMember& m = sp.members[std::uint16_t(i)];
            std::fprintf(f, "%04x %08x %08x %08x %08x %08x %08x %08x %08x\n", unsigned(m.flags),
                         bits(m.start.x), bits(m.start.y), bits(m.ctrl1.x), bits(m.ctrl1.y),
                         bits(m.ctrl2.x), bits(m.ctrl2.y), bits(m.end.x), bits(m.end.y));
        }
    }
    return std::fclose(f) == 0;
}

void Report(const std::string& input, const std::string& who, const Result& r) {
    std::printf("%-14s %-32s nodes %8ld  xor %8ld\n", input.c_str(), who.c_str(), r.nodes,
                r.xorPixels);
}

} // namespace

// The largest square of 50 % noise (every pixel a corner contact away from others, so the
// outlines are kept back to the end of the pass) that the node stores hold.
void LargestNoiseSquare() {
    std::uint32_t state = 99;
    int fits = 0;
    for (int n = 50; n <= 2000; n += 50) {
        Pixels p(n, n);
        for (auto& v : p.px) {
            state = state * 1664525u + 1013904223u;
            v = (state >> 8) & 1;
        }
        HDIB dib = MakeMonoDib(p);
        bool ok = true;
        try {
            TraceOurs(dib, Setting{0, 0, 0, 0, 0, 0, 0, 0, 0});
        } catch (const sLinkBankFull&) {
            ok = false;
        }
        GlobalFree(dib);
        if (!ok) {
            std::printf("noise square %d x %d exhausts the stores; %d x %d fits\n", n, n, fits,
                        fits);
            return;
        }
        fits = n;
    }
    std::printf("noise squares up to %d x %d fit\n", fits, fits);
}

// What the settings promise: where bumps or steps are simplified the outline moves by at most
// one pixel, and the curves stay within twice the tolerance.
double PromisedDistance(const Setting& s) {
    return ((s.a || s.b) ? 1.0 : 0.0) + 2 * s.f;
}

namespace {
struct Side {
    Result r;
    double seconds = 0, median = 0;
};
} // namespace

void Row(const std::string& input, const Side& potrace, const Side& ours, double distance,
         double promise) {
    std::printf("| %s | %ld | %ld | %.2f / %.2f ms | %ld | %ld | %.2f / %.2f ms | %.2fx | %.2fx | "
                "%.2fx | %.2f / %.2f px |\n",
                input.c_str(), potrace.r.xorPixels, potrace.r.nodes, potrace.seconds * 1e3,
                potrace.median * 1e3, ours.r.xorPixels, ours.r.nodes, ours.seconds * 1e3,
                ours.median * 1e3,
                potrace.r.xorPixels ? double(ours.r.xorPixels) / potrace.r.xorPixels : 0.0,
                potrace.r.nodes ? double(ours.r.nodes) / potrace.r.nodes : 0.0,
                potrace.seconds > 0 ? ours.seconds / potrace.seconds : 0.0, distance, promise);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    bool grid = false, noise = false;
    bool forceProgram = false, once = false;
    std::string only, dump;
    for (int i = 1; i < argc; ++i) {
        grid |= std::strcmp(argv[i], "--grid") == 0;
        noise |= std::strcmp(argv[i], "--noise") == 0;
        forceProgram |= std::strcmp(argv[i], "--program") == 0;
        once |= std::strcmp(argv[i], "--once") == 0;
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
        if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) dump = argv[++i];
    }
    if (once || !dump.empty()) {
        for (const Input& in : Inputs()) {
            if (!only.empty() && in.name.find(only) == std::string::npos) continue;
            HDIB dib = MakeMonoDib(in.pixels);
#ifdef HAVE_POTRACE
            if (once) {
                PotraceBitmap pb(in.pixels);
                potrace_param_t* param = potrace_param_default();
                potrace_state_free(potrace_trace(param, &pb.bm));
                potrace_param_free(param);
            }
#endif
            Path fitted = TraceOurs(dib, Preset);
            if (!dump.empty() && !DumpPath(fitted, dump + "/" + in.name + ".txt")) {
                std::fprintf(stderr, "cannot write %s/%s.txt\n", dump.c_str(), in.name.c_str());
                return 1;
            }
            GlobalFree(dib);
        }
        return 0;
    }
    bool potraceProgram = false;
#ifdef HAVE_POTRACE
    const bool library = !forceProgram;
#else
    const bool library = false;
#endif
    if (!library) potraceProgram = RunProgram({"potrace", "--version"});
    const char* peer = library ? "potrace's library"
                       : potraceProgram
                           ? "the potrace program (its time less its start on one pixel)"
                           : "no potrace";
    if (noise) LargestNoiseSquare();
    std::printf(
        "\ntraceconv_bench: %s, its defaults, beside our default preset %s (time warm, least / "
        "median of seven; the ratio of the least)\n"
        "| input | potrace xor | nodes | time | ours xor | nodes | time | xor ratio | node ratio | "
        "time ratio | distance / promised |\n|---|---|---|---|---|---|---|---|---|---|---|\n",
        peer, Preset.Name().c_str());
    for (const Input& in : Inputs()) {
        if (!only.empty() && in.name.find(only) == std::string::npos) continue;
        HDIB dib = MakeMonoDib(in.pixels);
        Side potrace, ours;
#ifdef HAVE_POTRACE
        if (library) {
            PotraceBitmap pb(in.pixels);
            potrace_param_t* param = potrace_param_default();
            potrace_state_t* st = potrace_trace(param, &pb.bm);
            long nodes;
            Path p = FromPotrace(st, nodes);
            potrace.r = Measure(p, in.pixels);
            potrace.r.nodes = nodes;
            potrace_state_free(st);
            peertable::Timing t = peertable::WarmTiming([&] {
                potrace_state_t* s = potrace_trace(param, &pb.bm);
                potrace_state_free(s);
            });
            potrace.seconds = t.least;
            potrace.median = t.median;
            potrace_param_free(param);
        }
#endif
        if (potraceProgram) {
            ProgramRun run = RunPotraceProgram(in.pixels);
            if (run.ok) {
                potrace.r = Measure(run.path, in.pixels);
                potrace.r.nodes = run.nodes;
                potrace.seconds = run.timing.least;
                potrace.median = run.timing.median;
            }
        }
        Path fitted = TraceOurs(dib, Preset);
        ours.r = Measure(fitted, in.pixels);
        peertable::Timing t = peertable::WarmTiming([&] { Path p = TraceOurs(dib, Preset); });
        ours.seconds = t.least;
        ours.median = t.median;
        Path exact = TraceOurs(dib, Setting{0, 0, Preset.c, 0, 0, 0, 0, 0, 0});
        double distance = MeasureOutlineDistance(fitted, exact).Max();
        Row(in.name, potrace, ours, distance, PromisedDistance(Preset));
        GlobalFree(dib);
    }
    if (!grid) return 0;

    std::vector<Setting> settings;
    for (int a : {0, 2, 10})
        for (int b : {0, 1, 3})
            for (int c : {0, 1, 2})
                for (float f : {0.0f, 0.25f, 0.5f, 1.0f}) {
                    settings.push_back({a, b, c, f, 1, 1, 1, 1, 1});
                    if (f != 0) settings.push_back({a, b, c, f, 0, 1, 1, 1, 0});
                }
    for (const Input& in : Inputs()) {
        if (!only.empty() && in.name.find(only) == std::string::npos) continue;
        HDIB dib = MakeMonoDib(in.pixels);
        long potraceXor = -1;
#ifdef HAVE_POTRACE
        if (library) {
            PotraceBitmap pb(in.pixels);
            potrace_param_t* param = potrace_param_default();
            potrace_state_t* st = potrace_trace(param, &pb.bm);
            long nodes;
            Path p = FromPotrace(st, nodes);
            potraceXor = Measure(p, in.pixels).xorPixels;
            potrace_state_free(st);
            potrace_param_free(param);
        }
#endif
        if (potraceProgram) {
            ProgramRun run = RunPotraceProgram(in.pixels);
            if (run.ok) potraceXor = Measure(run.path, in.pixels).xorPixels;
        }
        // The grid setting closest to potrace's XOR without exceeding it: the most XOR
        // allowed, then the fewest nodes.
        Setting best{};
        Result bestResult;
        bool found = false;
        for (const Setting& s : settings) {
            Result r;
            try {
                r = Measure(TraceOurs(dib, s), in.pixels);
            } catch (const sLinkBankFull&) {
                std::printf("%-14s %-32s exhausts the stores\n", in.name.c_str(), s.Name().c_str());
                continue;
            }
            if (potraceXor >= 0 && r.xorPixels > potraceXor) continue;
            if (!found || r.xorPixels > bestResult.xorPixels ||
                (r.xorPixels == bestResult.xorPixels && r.nodes < bestResult.nodes)) {
                best = s;
                bestResult = r;
                found = true;
            }
        }
        if (found) Report(in.name, "ours closest " + best.Name(), bestResult);
        GlobalFree(dib);
    }
    return 0;
}
