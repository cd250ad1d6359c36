// Double-byte families and type-manager fonts beside FreeType:
//   - JpFont::GetCharPath over every JIS X 0208 glyph of a family written from IPA Gothic,
//     beside FreeType's load and decompose of the same glyphs from the face;
//   - ATMFont::GetCharPath over the mapped codes 0x21..0xFF of a Type 1 face (Nimbus Sans),
//     beside FreeType on the same .t1 file;
//   - the time to write that family, and a native font of DejaVu Sans's codes 32..255, with
//     the font file writer (outlines made beforehand).
// The ratios are glyphs/s of one over the other; run from the build's bin folder, where the
// type manager's module lies.

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <iconv.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tests/FreeTypeOutlines.h"
#include "text/ATMBinding.h"
#include "text/FontFileWriter.h"
#include "text/FontFolders.h"
#include "text/FontRegistry.h"
#include "text/IsfFormat.h"
#include "text/JpFont.h"
#include "text/TrueTypeFont.h"
#include "win32/nls.h"

namespace fs = std::filesystem;

namespace {

// Fixed install paths; the benchmarks that need them skip with an error when the face cannot be
// opened.
const char IpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char NimbusT1[] = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// Turns a two-byte Shift-JIS code, high byte first, into a UTF-32 code point, or 0 when iconv
// cannot convert it. The converter is opened once for the process and reset to its initial state
// before each call, so no state from the previous code carries over. The little-endian output
// fills the low bytes of u, which starts at zero.
unsigned long Unicode(std::uint16_t sjis) {
    static iconv_t cd = iconv_open("UTF-32LE", "SHIFT_JIS");
    char in[2] = {char(sjis >> 8), char(sjis)};
    char out[4] = {};
    char* src = in;
    char* dst = out;
    std::size_t inLeft = 2, outLeft = 4;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &inLeft, &dst, &outLeft) == std::size_t(-1)) return 0;
    unsigned long u = 0;
    std::memcpy(&u, out, 4);
    return u;
}

fs::path Folder() {
    // Made once per process and emptied first, so font files from an earlier run are not
    // enumerated along with this run's.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "familybench";
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Every JIS X 0208 code the face has, by Shift-JIS code, with its outline in the family's em
// box (the em from the descender up), ascending.
const std::vector<std::pair<std::uint16_t, Path>>& FamilyGlyphs() {
    // Built once on first use and shared by every benchmark, so the glyph set is fixed for the
    // run; an unopenable face leaves it empty, the signal the benchmarks skip on.
    static const std::vector<std::pair<std::uint16_t, Path>> glyphs = [] {
        std::vector<std::pair<std::uint16_t, Path>> out;
        FreeTypeOutlines face(IpaGothic);
        if (!face.ok()) return out;
        // Divides font units by units per em, so an em is 1.0, and shifts by the negated descender
        // so the descender line sits at 0.
        face.SetScale(1.0 / face.UnitsPerEm(), -face.Descender());
        // All 94 x 94 = 8836 row and cell pairs of the JIS grid, each from 0x21 to 0x7E; codes
        // without a Unicode mapping or without a filled outline are left out.
        for (unsigned row = 0x21; row <= 0x7E; ++row)
            for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
                const std::uint16_t sjis = JisToShiftJis(std::uint16_t(row << 8 | cell));
                const unsigned long u = Unicode(sjis);
                if (u == 0) continue;
                Path p = face.Outline(u);
                if (p.subPaths.Filled() == 0) continue;
                out.emplace_back(sjis, std::move(p));
            }
        return out;
    }();
    return glyphs;
}

// Writes every kept glyph to bench0.isf: create, open, one write per glyph, close, each step
// returning 1 on success. The same file is overwritten on each call.
bool WriteFamily(const char* name) {
    const std::string path = (Folder() / "bench0.isf").string();
    FontFileWriter writer;
    if (writer.FontFileCreate(path.c_str(), name) != 1) return false;
    if (writer.FontFileOpen(path.c_str()) != 1) return false;
    for (const auto& [code, outline] : FamilyGlyphs())
        writer.FontFileWriteGlyph(code, outline);
    return writer.FontFileClose() == 1;
}

void BM_WriteFamily_IpaGothic(benchmark::State& state) {
    if (FamilyGlyphs().empty()) {
        state.SkipWithError("fonts-ipafont-gothic is not installed");
        return;
    }
    // Each iteration writes the whole family, so the time is per family, not per glyph.
    for (auto _ : state)
        if (!WriteFamily("Bench Family")) state.SkipWithError("the family was not written");
    state.counters["glyphs"] = double(FamilyGlyphs().size());
}

void BM_WriteWft_DejaVuSans(benchmark::State& state) {
    std::unique_ptr<GeneralFont> source(CreateFontByName("DejaVu Sans Book", FontFolders{}));
    if (!source) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    // Outlines are made once outside the timed loop, so only writing is measured.
    std::vector<std::pair<std::uint16_t, Path>> glyphs;
    for (int c = 32; c < 256; ++c) {
        Path p;
        if (source->GetCharPath(std::uint16_t(c), p) != 1) continue;
        // Each outline is mapped by the source's glyph matrix before it is kept.
        p.Transform(source->glyphMatrix);
        glyphs.emplace_back(std::uint16_t(c), std::move(p));
    }
    const std::string path = (Folder() / "bench.wft").string();
    for (auto _ : state) {
        // A new writer per iteration: the timing includes create, open, the writes and close.
        FontFileWriter writer;
        if (writer.FontFileCreate(path.c_str(), "Bench Native") != 1 ||
            writer.FontFileOpen(path.c_str()) != 1) {
            state.SkipWithError("the font was not written");
            break;
        }
        for (const auto& [code, outline] : glyphs)
            writer.FontFileWriteGlyph(code, outline);
        writer.FontFileClose();
    }
    state.counters["glyphs"] = double(glyphs.size());
}

// Times FreeType's side: every glyph is loaded unscaled, unhinted and without bitmaps, then
// decomposed with callbacks that only count segments into the int passed as user data. move_to and
// line_to share one callback since their signatures match.
void Decompose(FT_Face face, const std::vector<FT_UInt>& glyphs, benchmark::State& state) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector*, void* u) {
        ++*static_cast<int*>(u);
        return 0;
    };
    funcs.line_to = funcs.move_to;
    funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* u) {
        ++*static_cast<int*>(u);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* u) {
        ++*static_cast<int*>(u);
        return 0;
    };
    std::int64_t n = 0;
    for (auto _ : state) {
        for (FT_UInt g : glyphs) {
            int count = 0;
            // Return codes are ignored; the count is passed to DoNotOptimize so the decomposition
            // is not dropped.
            FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &count);
            benchmark::DoNotOptimize(count);
        }
        n += std::int64_t(glyphs.size());
    }
    // kIsRate divides the glyph total by the elapsed time, giving glyphs per second.
    state.counters["glyphs/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

// The program's side of the same measurement: a fresh Path per code, the result of GetCharPath not
// checked.
void RunFont(GeneralFont& font, const std::vector<std::uint16_t>& codes, benchmark::State& state) {
    std::int64_t n = 0;
    for (auto _ : state) {
        for (std::uint16_t c : codes) {
            Path p;
            font.GetCharPath(c, p);
            benchmark::DoNotOptimize(p.subPaths.Filled());
        }
        n += std::int64_t(codes.size());
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

void BM_JpFont_FamilyFromIpaGothic(benchmark::State& state) {
    if (FamilyGlyphs().empty() || !WriteFamily("Bench Family")) {
        state.SkipWithError("no family");
        return;
    }
    FontRegistry fonts;
    // The written family is found by enumerating .isf files in the folder into a registry passed
    // to CreateFontByName.
    EnumIsfFonts(fonts, Folder().string().c_str());
    std::unique_ptr<GeneralFont> font(
        CreateFontByName("Bench Family", FontFolders{{}, {}, &fonts}));
    if (!font) {
        state.SkipWithError("the family was not found");
        return;
    }
    std::vector<std::uint16_t> codes;
    for (const auto& g : FamilyGlyphs())
        codes.push_back(g.first);
    RunFont(*font, codes, state);
}

void BM_FreeType_IpaGothic(benchmark::State& state) {
    FT_Library lib;
    FT_Face face;
    if (FamilyGlyphs().empty() || FT_Init_FreeType(&lib) != 0) {
        state.SkipWithError("no face");
        return;
    }
    if (FT_New_Face(lib, IpaGothic, 0, &face) != 0) {
        state.SkipWithError("no face");
        FT_Done_FreeType(lib);
        return;
    }
    std::vector<FT_UInt> glyphs;
    for (const auto& g : FamilyGlyphs())
        glyphs.push_back(FT_Get_Char_Index(face, Unicode(g.first)));
    Decompose(face, glyphs, state);
    // The face goes before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

void BM_ATMFont_NimbusSansT1(benchmark::State& state) {
    // The type manager is started before the font is made; ATMIsRunning then tells whether it came
    // up.
    ATMStartup();
    std::unique_ptr<GeneralFont> font(CreateFontByName("NimbusSans-Regular", FontFolders{}));
    if (!ATMIsRunning() || !font) {
        state.SkipWithError("the type manager or the face is missing");
        return;
    }
    std::vector<std::uint16_t> codes;
    // Only codes 0x21..0xFF for which GetCharPath returns 1 are timed.
    for (int c = 0x21; c < 0x100; ++c) {
        Path p;
        if (font->GetCharPath(std::uint16_t(c), p) == 1) codes.push_back(std::uint16_t(c));
    }
    RunFont(*font, codes, state);
    state.counters["glyphs"] = double(codes.size());
}

void BM_FreeType_NimbusSansT1(benchmark::State& state) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0) {
        state.SkipWithError("FreeType unavailable");
        return;
    }
    if (FT_New_Face(lib, NimbusT1, 0, &face) != 0) {
        state.SkipWithError("no face");
        FT_Done_FreeType(lib);
        return;
    }
    std::vector<FT_UInt> glyphs;
    for (int c = 0x21; c < 0x100; ++c) {
        char b = char(c);
        WCHAR w;
        // Each byte is mapped through the system code page; bytes without a mapping, and
        // characters the face lacks (index 0), are skipped.
        if (MultiByteToWideChar(CP_ACP, 0, &b, 1, &w, 1) != 1) continue;
        if (FT_UInt g = FT_Get_Char_Index(face, w)) glyphs.push_back(g);
    }
    Decompose(face, glyphs, state);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

} // namespace

// Three iterations in milliseconds, each writing the whole family.
BENCHMARK(BM_WriteFamily_IpaGothic)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteWft_DejaVuSans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpFont_FamilyFromIpaGothic);
BENCHMARK(BM_FreeType_IpaGothic);
BENCHMARK(BM_ATMFont_NimbusSansT1);
BENCHMARK(BM_FreeType_NimbusSansT1);
// Provides main, which runs every registered benchmark with the default console output.
BENCHMARK_MAIN();
