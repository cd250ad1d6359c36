/*
 * Builds the font list that the drawing layer's font functions see. The paths come from
 * fontconfig's outline fonts, or from a test's own file list. Each file is read with FreeType into
 * Face records, which are cached by path and index, size and modification time. The records are
 * sorted into GDI's enumeration order, and twins of the same name, style and character set are
 * dropped. A separate list keeps every Type 1 face. MatchFace scores the list against a LOGFONT,
 * and FallbackFace memoises, per character, the first candidate in fontconfig's sans-serif order.
 * All shared state is reached under FreeTypeLock. UseFontFiles and UseSystemFonts only drop the
 * current list, so the next call rebuilds it.
 */
#include "fontface/FontFaces.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include <freetype/ftfntfmt.h>
#include <freetype/ftsnames.h>
#include <freetype/ttnameid.h>
#include <freetype/tttables.h>
#include <ft2build.h>

#include <fontconfig/fcfreetype.h>

#include "FreeTypeLibrary.h"
#include "win32/nls.h"

namespace fontface {

namespace {

// Process-wide state behind the public functions. The identity of the faces pointer also versions
// the per-set caches in preferredFace and FallbackOrder: they compare pointers, not contents.
struct FontSet {
    bool useFiles = false;
    std::vector<std::string> files;
    // Faces read from each file, keyed by path, size and modification time.
    std::map<std::tuple<std::string, long long, long long>, std::vector<Face>> fileCache;
    // One "path#index/size/mtime" string per listed file. An equal signature lets currentFaces
    // keep the faces it already sorted.
    std::vector<std::string> lastFiles;
    BYTE lastCharset = ANSI_CHARSET; // the system's character set the faces were ordered for
    // Always replaced by a new vector, never edited in place, so a caller holding the old pointer
    // keeps a consistent list.
    std::shared_ptr<std::vector<std::shared_ptr<const Face>>> faces;
    // Every Type 1 face in the same order, twins of other faces included.
    std::shared_ptr<std::vector<std::shared_ptr<const Face>>> type1;
};

FontSet& fontSet() {
    static FontSet set;
    return set;
}

// The double-byte character sets: the code-page bit a face marks them with (OS/2
// ulCodePageRange1), their ANSI code page and the language fontconfig knows them by.
struct DoubleByteSet {
    BYTE charset;
    int codePageBit;
    UINT codePage;
    const char* language;
};
// A face that marks several sets lists them in this order, after ANSI, so the first one marked
// here becomes its primary lfCharSet.
constexpr DoubleByteSet kDoubleByteSets[] = {
    {SHIFTJIS_CHARSET, 17, 932, "ja"},
    {GB2312_CHARSET, 18, 936, "zh-cn"},
    {HANGUL_CHARSET, 19, 949, "ko"},
    {CHINESEBIG5_CHARSET, 20, 950, "zh-tw"},
};

// Null for every set not in the table (ANSI, symbol, default), which callers read as "not a
// double-byte request".
const DoubleByteSet* doubleByteSet(BYTE charset) {
    for (const DoubleByteSet& set : kDoubleByteSets)
        if (set.charset == charset) return &set;
    return nullptr;
}

// The character set of the system's ANSI code page.
BYTE SystemCharset() {
    // Any code page not in the table, a single-byte Western one for instance, counts as ANSI.
    const UINT cp = GetACP();
    for (const DoubleByteSet& set : kDoubleByteSets)
        if (set.codePage == cp) return set.charset;
    return ANSI_CHARSET;
}

// The layer's own fontconfig configuration, loaded once and released at exit. Only this
// configuration is ours: fontconfig itself is shared with every other library of the process
// (a text renderer may still hold its caches), so it is never finalised here.
struct FontConfig {
    // FcInitLoadConfigAndFonts may give null; each user checks before calling into fontconfig.
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~FontConfig() {
        if (config != nullptr) FcConfigDestroy(config);
    }
};

FontConfig& fontConfig() {
    static FontConfig fc;
    return fc;
}

// True when the system's font set may have changed since the last listing: fonts installed
// while the program runs are seen at the next listing. Reloads the configuration then.
bool systemFontsChanged() {
    FontConfig& fc = fontConfig();
    // With a null configuration, a reload is tried and a change reported on every call.
    // currentFaces then relies on its signature comparison to keep the cached list.
    if (fc.config != nullptr && FcConfigUptoDate(fc.config)) return false;
    if (fc.config != nullptr) FcConfigDestroy(fc.config);
    fc.config = FcInitLoadConfigAndFonts();
    return true;
}

// (file, face index) of every outline face fontconfig knows, or of the test's files.
std::vector<std::pair<std::string, long>> fontFiles(FontSet& set) {
    std::vector<std::pair<std::string, long>> out;
    if (set.useFiles) {
        for (const std::string& f : set.files)
            out.emplace_back(f, -1);
        return out;
    }
    FontConfig& fc = fontConfig();
    if (fc.config == nullptr) return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fs = FcFontList(fc.config, pattern, objects);
    if (fs != nullptr) {
        for (int i = 0; i < fs->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index);
            if (index < 0 || (index >> 16) != 0) continue; // named instances of variable fonts
            out.emplace_back(reinterpret_cast<const char*>(file), index);
        }
        FcFontSetDestroy(fs);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Sorting makes the signature independent of fontconfig's listing order, and unique drops
    // duplicate (file, index) pairs.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ANSI text of at most `size - 1` bytes, cut at a character boundary.
void copyAnsi(const std::u16string& text, void* dst, std::size_t size) {
    std::string bytes;
    if (!text.empty()) {
        int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                    nullptr);
        bytes.resize(std::size_t(n > 0 ? n : 0));
        if (n > 0)
            WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), bytes.data(), n, nullptr,
                                nullptr);
    }
    std::size_t cut = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t len = IsDBCSLeadByte(BYTE(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        if (i + len > size - 1) break;
        i += len;
        cut = i;
    }
    std::memset(dst, 0, size);
    std::memcpy(dst, bytes.data(), cut);
}

// Each byte becomes the code unit of the same value; a null pointer gives an empty string.
std::u16string latin1(const char* s) {
    std::u16string out;
    for (; s != nullptr && *s; ++s)
        out.push_back(char16_t(static_cast<unsigned char>(*s)));
    return out;
}

// The English name record of an sfnt: Windows Unicode (US English, then any English), then
// Macintosh Roman English.
std::optional<std::u16string> sfntName(FT_Face face, FT_UShort id) {
    std::optional<std::u16string> windowsAny, mac;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != id) continue;
        if (n.platform_id == TT_PLATFORM_MICROSOFT &&
            (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_SYMBOL_CS)) {
            if ((n.language_id & 0xFF) != 0x09) continue;
            std::u16string s;
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2)
                s.push_back(char16_t((n.string[k] << 8) | n.string[k + 1]));
            if (n.language_id == 0x0409) return s;
            if (!windowsAny) windowsAny = s;
        } else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN &&
                   n.language_id == TT_MAC_LANGID_ENGLISH) {
            std::u16string s;
            for (FT_UInt k = 0; k < n.string_len; ++k)
                s.push_back(char16_t(n.string[k] < 0x80 ? n.string[k] : u'?'));
            if (!mac) mac = s;
        }
    }
    if (windowsAny) return windowsAny;
    return mac;
}

// Reads every face of a file (or the one given); nothing for a file FreeType cannot read.
std::vector<Face> readFaces(const std::string& file, long onlyIndex) {
    std::vector<Face> faces;
    FT_Library library = FreeTypeLibrary();
    if (library == nullptr) return faces;
    long count = onlyIndex >= 0 ? onlyIndex + 1 : 1;
    for (long index = onlyIndex >= 0 ? onlyIndex : 0; index < count; ++index) {
        FT_Face ft = nullptr;
        if (FT_New_Face(library, file.c_str(), index, &ft) != 0) break;
        if (onlyIndex < 0) count = ft->num_faces;
        const char* format = FT_Get_Font_Format(ft);
        // Bitmap-only faces and unknown formats fall through to the skip below.
        bool outline = FT_IS_SCALABLE(ft) && format != nullptr;
        Face f{};
        f.file = file;
        f.index = index;
        if (outline && std::strcmp(format, "TrueType") == 0) {
            f.kind = FaceKind::TrueType;
            f.fontType = TRUETYPE_FONTTYPE;
        } else if (outline && (std::strcmp(format, "CFF") == 0)) {
            f.kind = FaceKind::Cff;
            f.ntm.ntmFlags = NTM_PS_OPENTYPE;
        } else if (outline &&
                   (std::strcmp(format, "Type 1") == 0 || std::strcmp(format, "CID Type 1") == 0)) {
            f.kind = FaceKind::Type1;
            f.ntm.ntmFlags = NTM_TYPE1;
        } else {
            outline = false;
        }
        // A face without units per em could not be scaled, so it is dropped like a non-outline
        // face.
        if (!outline || ft->units_per_EM == 0) {
            FT_Done_Face(ft);
            if (onlyIndex >= 0) break;
            continue;
        }
        std::u16string family, style;
        if (FT_IS_SFNT(ft)) {
            family = sfntName(ft, TT_NAME_ID_FONT_FAMILY).value_or(latin1(ft->family_name));
            style = sfntName(ft, TT_NAME_ID_FONT_SUBFAMILY).value_or(latin1(ft->style_name));
        } else {
            family = latin1(ft->family_name);
            style = latin1(ft->style_name);
        }
        // Without a style name the face still gets a style, so sorting and twin checks have one to
        // compare.
        if (style.empty()) style = u"Regular";
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
        bool bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        bool italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        LONG weight = bold ? FW_BOLD : FW_NORMAL;
        int ascent = ft->ascender, descent = -ft->descender;
        BYTE charset = ANSI_CHARSET;
        std::vector<BYTE> alsoUnder; // further character sets the face is listed under
        bool symbolCmap = false, unicodeCmap = false;
        for (int i = 0; i < ft->num_charmaps; ++i) {
            if (ft->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) symbolCmap = true;
            if (ft->charmaps[i]->encoding == FT_ENCODING_UNICODE) unicodeCmap = true;
        }
        // Symbol only when there is no Unicode map; the OS/2 code-page bits below can still
        // override it.
        if (symbolCmap && !unicodeCmap) charset = SYMBOL_CHARSET;
        // Metrics are taken in rising precedence: FreeType's ascender and descender, then hhea
        // when its height is positive, then OS/2's Windows metrics when their sum is positive.
        if (hhea != nullptr && hhea->Ascender - hhea->Descender > 0) {
            ascent = hhea->Ascender;
            descent = -hhea->Descender;
        }
        // FreeType gives version 0xFFFF for a face without an OS/2 table.
        if (os2 != nullptr && os2->version != 0xFFFF) {
            if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) weight = os2->usWeightClass;
            italic = (os2->fsSelection & 1) != 0;
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                ascent = os2->usWinAscent;
                descent = os2->usWinDescent;
            }
            std::uint32_t pages = std::uint32_t(os2->ulCodePageRange1);
            // ulCodePageRange1 exists only from OS/2 version 1. Worked example: bits 0 and 17 set
            // give lfCharSet ANSI_CHARSET and one more entry under SHIFTJIS_CHARSET. Symbol is
            // used only when nothing else is marked.
            if (os2->version >= 1 && pages != 0) {
                std::vector<BYTE> marked;
                if (pages & 1u) marked.push_back(ANSI_CHARSET);
                for (const DoubleByteSet& set : kDoubleByteSets)
                    if (pages & (1u << set.codePageBit)) marked.push_back(set.charset);
                if (marked.empty() && (pages & (1u << 31))) marked.push_back(SYMBOL_CHARSET);
                if (!marked.empty()) {
                    charset = marked.front();
                    alsoUnder.assign(marked.begin() + 1, marked.end());
                }
            }
        }
        if (const char* ps = FT_Get_Postscript_Name(ft)) f.postScriptName = ps;
        f.unitsPerEm = ft->units_per_EM;
        // Worked example: usWinAscent 1901 plus usWinDescent 483 gives a cell of 2384. With 2048
        // units per em, the internal leading below is 336; a cell smaller than the em gives 0.
        f.cellHeight = ascent + descent > 0 ? ascent + descent : f.unitsPerEm;
        LOGFONTA& lf = f.elf.elfLogFont;
        lf.lfHeight = f.cellHeight;
        lf.lfWidth = 0;
        lf.lfWeight = weight;
        lf.lfItalic = italic ? 1 : 0;
        lf.lfCharSet = charset;
        lf.lfOutPrecision = OUT_TT_PRECIS;
        lf.lfPitchAndFamily = BYTE((FT_IS_FIXED_WIDTH(ft) ? FIXED_PITCH : VARIABLE_PITCH));
        copyAnsi(family, lf.lfFaceName, LF_FACESIZE);
        copyAnsi(style, f.elf.elfStyle, LF_FACESIZE);
        copyAnsi(family + u" " + style, f.elf.elfFullName, LF_FULLFACESIZE);
        NEWTEXTMETRICA& tm = f.ntm;
        tm.tmHeight = f.cellHeight;
        tm.tmAscent = ascent;
        tm.tmDescent = descent;
        tm.tmInternalLeading = f.cellHeight - f.unitsPerEm > 0 ? f.cellHeight - f.unitsPerEm : 0;
        tm.tmAveCharWidth = os2 != nullptr && os2->version != 0xFFFF ? os2->xAvgCharWidth
                                                                     : ft->max_advance_width / 2;
        tm.tmMaxCharWidth = ft->max_advance_width;
        tm.tmWeight = weight;
        tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
        tm.tmFirstChar = 0x20;
        tm.tmLastChar = 0xFF;
        tm.tmDefaultChar = 0x1F;
        tm.tmBreakChar = 0x20;
        tm.tmItalic = lf.lfItalic;
        // 0x02 marks a vector font and 0x04 TrueType. 0x01 is set for variable pitch, the inverse
        // of what GDI's TMPF_FIXED_PITCH name suggests.
        tm.tmPitchAndFamily = BYTE(0x02 | (f.kind == FaceKind::TrueType ? 0x04 : 0) |
                                   (FT_IS_FIXED_WIDTH(ft) ? 0 : 0x01));
        tm.tmCharSet = charset;
        tm.ntmFlags |= italic ? NTM_ITALIC : 0;
        tm.ntmFlags |= weight >= FW_BOLD ? NTM_BOLD : 0;
        // Exactly the faces that are neither italic nor at least bold are regular; listedUnder and
        // listedFace prefer those.
        tm.ntmFlags |= (!italic && weight < FW_BOLD) ? NTM_REGULAR : 0;
        tm.ntmSizeEM = UINT(f.unitsPerEm);
        tm.ntmCellHeight = UINT(f.cellHeight);
        tm.ntmAvgWidth = UINT(tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 0);
        FT_Done_Face(ft);
        // A face whose family name converts to nothing in the ANSI code page is left out entirely.
        if (f.elf.elfLogFont.lfFaceName[0] != 0) {
            faces.push_back(f);
            // A face that marks more than one character set is listed under each.
            for (BYTE also : alsoUnder) {
                f.elf.elfLogFont.lfCharSet = also;
                f.ntm.tmCharSet = also;
                faces.push_back(f);
            }
        }
        if (onlyIndex >= 0) break;
    }
    return faces;
}

// TrueType and CFF share a rank, so only Type 1 is pushed behind a twin of the same name.
int kindRank(FaceKind k) {
    return k == FaceKind::Type1 ? 1 : 0;
}

// Callers must hold FreeTypeLock. The fast path applies only to system fonts that fontconfig
// reports unchanged for the same system character set; a test's files are always checked again
// with stat.
std::shared_ptr<std::vector<std::shared_ptr<const Face>>> currentFaces() {
    FontSet& set = fontSet();
    // A face listed under two character sets gives the system's own first.
    const BYTE systemCharset = SystemCharset();
    if (set.faces && !set.useFiles && set.lastCharset == systemCharset && !systemFontsChanged())
        return set.faces;
    std::vector<std::pair<std::string, long>> files = fontFiles(set);
    std::vector<std::string> signature;
    std::vector<Face> all;
    for (const auto& [file, index] : files) {
        struct stat st {};
        // A file that has vanished since listing is skipped and does not enter the signature.
        if (::stat(file.c_str(), &st) != 0) continue;
        auto key =
            std::make_tuple(file + "#" + std::to_string(index), (long long)st.st_size,
                            (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
        auto it = set.fileCache.find(key);
        if (it == set.fileCache.end())
            it = set.fileCache.emplace(key, readFaces(file, index)).first;
        all.insert(all.end(), it->second.begin(), it->second.end());
        signature.push_back(std::get<0>(key) + "/" + std::to_string(std::get<1>(key)) + "/" +
                            std::to_string(std::get<2>(key)));
    }
    // An unchanged signature returns the same pointer, which keeps the caches keyed on it valid.
    // After UseFontFiles or UseSystemFonts, faces is null, so a rebuild is forced.
    if (set.faces && signature == set.lastFiles && set.lastCharset == systemCharset)
        return set.faces;
    // The sort is stable, so fully equal faces keep the fontFiles order. Family ignores case;
    // weight ascends; upright comes before italic; then style bytes, TrueType/CFF before Type 1,
    // and the system character set first.
    std::stable_sort(all.begin(), all.end(), [systemCharset](const Face& a, const Face& b) {
        int c = strcasecmp(a.elf.elfLogFont.lfFaceName, b.elf.elfLogFont.lfFaceName);
        if (c != 0) return c < 0;
        if (a.elf.elfLogFont.lfWeight != b.elf.elfLogFont.lfWeight)
            return a.elf.elfLogFont.lfWeight < b.elf.elfLogFont.lfWeight;
        if (a.elf.elfLogFont.lfItalic != b.elf.elfLogFont.lfItalic)
            return a.elf.elfLogFont.lfItalic < b.elf.elfLogFont.lfItalic;
        c = std::strcmp(reinterpret_cast<const char*>(a.elf.elfStyle),
                        reinterpret_cast<const char*>(b.elf.elfStyle));
        if (c != 0) return c < 0;
        if (a.kind != b.kind) return kindRank(a.kind) < kindRank(b.kind);
        return (a.elf.elfLogFont.lfCharSet == systemCharset) >
               (b.elf.elfLogFont.lfCharSet == systemCharset);
    });
    auto faces = std::make_shared<std::vector<std::shared_ptr<const Face>>>();
    auto type1 = std::make_shared<std::vector<std::shared_ptr<const Face>>>();
    // Every Type 1 face goes to the Type 1 list, while the main list keeps only the first of each
    // family, style and charset. After the sort, that first one is the TrueType or CFF twin. The
    // scan is quadratic in the list size.
    for (const Face& f : all) {
        if (f.kind == FaceKind::Type1) type1->push_back(std::make_shared<const Face>(f));
        bool twin = false;
        for (const auto& g : *faces)
            twin = twin ||
                   (std::strcmp(g->elf.elfLogFont.lfFaceName, f.elf.elfLogFont.lfFaceName) == 0 &&
                    std::strcmp(reinterpret_cast<const char*>(g->elf.elfStyle),
                                reinterpret_cast<const char*>(f.elf.elfStyle)) == 0 &&
                    g->elf.elfLogFont.lfCharSet == f.elf.elfLogFont.lfCharSet);
        if (!twin) faces->push_back(std::make_shared<const Face>(f));
    }
    // The new vectors are published together, so faces and type1 always describe the same listing.
    set.faces = faces;
    set.type1 = type1;
    set.lastFiles = signature;
    set.lastCharset = systemCharset;
    return faces;
}

} // namespace

// Returns copies, which stay valid after later rebuilds.
std::vector<Face> ListFaces() {
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    std::vector<Face> out;
    for (const auto& f : *currentFaces())
        out.push_back(*f);
    return out;
}

std::vector<Face> ListType1Faces() {
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    // Called only to refresh the Type 1 list, which a rebuild sets together with faces.
    currentFaces();
    std::vector<Face> out;
    for (const auto& f : *fontSet().type1)
        out.push_back(*f);
    return out;
}

namespace {

// The listed entry of a file's face under a character set, its regular style first.
std::shared_ptr<const Face> listedUnder(const std::vector<std::shared_ptr<const Face>>& faces,
                                        const std::string& file, long index, BYTE charset) {
    std::shared_ptr<const Face> found;
    for (const auto& f : faces)
        if (f->file == file && (index < 0 || f->index == index) &&
            f->elf.elfLogFont.lfCharSet == charset) {
            if (f->ntm.ntmFlags & NTM_REGULAR) return f;
            if (!found) found = f;
        }
    return found;
}

// Of the faces listed under a double-byte character set, the first in fontconfig's order for
// the set's language (":lang=ja" and so on, as the desktop chooses text of that language); of
// a test's files the first in their order. Kept per character set while the font set stays.
std::shared_ptr<const Face>
preferredFace(const FontSet& set,
              const std::shared_ptr<std::vector<std::shared_ptr<const Face>>>& listed,
              const DoubleByteSet& language) {
    static std::map<BYTE, std::pair<std::shared_ptr<std::vector<std::shared_ptr<const Face>>>,
                                    std::shared_ptr<const Face>>>
        chosen;
    // operator[] inserts an empty pair the first time, whose null pointer never equals the list,
    // so the first call computes.
    auto& [forFaces, face] = chosen[language.charset];
    if (forFaces == listed) return face;
    forFaces = listed;
    face.reset();
    const auto& faces = *listed;
    if (set.useFiles) {
        for (const std::string& file : set.files)
            if ((face = listedUnder(faces, file, -1, language.charset))) break;
        return face;
    }
    FontConfig& fc = fontConfig();
    if (fc.config == nullptr) return face;
    const std::string name = std::string(":lang=") + language.language;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (pattern == nullptr) return face;
    // Configuration and default substitution must fill in the pattern before FcFontSort ranks
    // against it.
    FcConfigSubstitute(fc.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcFontSet* sorted = FcFontSort(fc.config, pattern, FcFalse, nullptr, &result)) {
        // The walk goes in fontconfig's order until one file and index is listed under the set;
        // files absent from the list are passed over.
        for (int i = 0; i < sorted->nfont && !face; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            face = listedUnder(faces, reinterpret_cast<const char*>(file), index, language.charset);
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return face;
}

} // namespace

// Lowest score wins: the weight distance, plus 10000 for an italic mismatch, plus 1 for another
// character set. Since weights lie in 1 to 1000, italic always outweighs weight. Worked example:
// Nimbus Sans at 700 upright scores 300 for Regular and 0 for Bold, so Bold wins. On equal scores
// the earlier entry stays.
std::shared_ptr<const Face> MatchFace(const LOGFONTA& lf) {
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    auto faces = currentFaces();
    if (faces->empty()) return nullptr;
    // The extra byte keeps a name that fills all LF_FACESIZE bytes terminated.
    char wanted[LF_FACESIZE + 1] = {};
    std::memcpy(wanted, lf.lfFaceName, LF_FACESIZE);
    std::shared_ptr<const Face> best;
    long bestScore = 0;
    // A PostScript-only request takes the family's Type 1 face of the nearest style, and
    // falls back to every face when the family has none.
    bool type1Only = false;
    // Only when the requested family has a Type 1 face does the search switch to the Type 1 list,
    // twins included.
    if (lf.lfOutPrecision == OUT_PS_ONLY_PRECIS)
        for (const auto& f : *fontSet().type1)
            type1Only = type1Only || strcasecmp(f->elf.elfLogFont.lfFaceName, wanted) == 0;
    for (const auto& f : type1Only ? *fontSet().type1 : *faces) {
        if (strcasecmp(f->elf.elfLogFont.lfFaceName, wanted) != 0) continue;
        // FW_DONTCARE (0) counts as normal weight, so it does not favour the lightest style.
        long weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
        long score = std::labs(f->elf.elfLogFont.lfWeight - weight) +
                     ((f->elf.elfLogFont.lfItalic != 0) != (lf.lfItalic != 0) ? 10000 : 0);
        // Of one face listed under two character sets, the one asked for.
        if (lf.lfCharSet != DEFAULT_CHARSET && f->elf.elfLogFont.lfCharSet != lf.lfCharSet)
            score += 1;
        if (!best || score < bestScore) {
            best = f;
            bestScore = score;
        }
    }
    if (best) return best;
    // No name, a double-byte character set: the face the desktop prefers for its language.
    if (wanted[0] == 0)
        if (const DoubleByteSet* language = doubleByteSet(lf.lfCharSet))
            if (auto preferred = preferredFace(fontSet(), faces, *language)) return preferred;
    // Names no face has (the stock fonts' "System" among them) take the default face.
    for (const auto& f : *faces)
        if (std::strcmp(f->elf.elfLogFont.lfFaceName, "DejaVu Sans") == 0 &&
            f->elf.elfLogFont.lfWeight == FW_NORMAL && !f->elf.elfLogFont.lfItalic)
            return f;
    // The first face in enumeration order, and the list is not empty here.
    return faces->front();
}

namespace {

// The candidates for missing characters, in the order they are tried, each with the
// characters it maps; made again when the font set changes.
struct FallbackOrder {
    std::shared_ptr<std::vector<std::shared_ptr<const Face>>> faces; // the set it was made for
    std::vector<std::pair<std::shared_ptr<const Face>, FcCharSet*>> candidates;
    std::map<char32_t, std::shared_ptr<const Face>> found;
    ~FallbackOrder() { clear(); }
    void clear() {
        for (auto& c : candidates)
            FcCharSetDestroy(c.second);
        candidates.clear();
        found.clear();
    }
};

FallbackOrder& fallbackOrder() {
    static FallbackOrder order;
    return order;
}

// The listed face of a file and index (the first style listed: the regular one before others).
std::shared_ptr<const Face> listedFace(const std::vector<std::shared_ptr<const Face>>& faces,
                                       const std::string& file, long index) {
    std::shared_ptr<const Face> found;
    for (const auto& f : faces)
        if (f->file == file && (index < 0 || f->index == index) &&
            f->elf.elfLogFont.lfCharSet != SYMBOL_CHARSET) {
            if (!found || (f->ntm.ntmFlags & NTM_REGULAR)) found = f;
            if (f->ntm.ntmFlags & NTM_REGULAR) break;
        }
    return found;
}

// Runs when FallbackFace sees a new list pointer. order.faces is set from set.faces, which
// currentFaces has just refreshed under the same lock.
void buildFallbackOrder(FallbackOrder& order, FontSet& set) {
    order.clear();
    order.faces = set.faces;
    const auto& faces = *set.faces;
    if (set.useFiles) {
        // A test's files, in their order; their character maps read with FreeType.
        FT_Library library = FreeTypeLibrary();
        for (const std::string& file : set.files) {
            std::shared_ptr<const Face> face = listedFace(faces, file, -1);
            FT_Face ft = nullptr;
            if (!face || library == nullptr ||
                FT_New_Face(library, file.c_str(), face->index, &ft) != 0)
                continue;
            // For a test's files, the character map comes from FreeType, at the index of the
            // listed face.
            FcCharSet* chars = FcFreeTypeCharSet(ft, nullptr);
            FT_Done_Face(ft);
            if (chars != nullptr) order.candidates.emplace_back(face, chars);
        }
        return;
    }
    FontConfig& fc = fontConfig();
    if (fc.config == nullptr) return;
    // fontconfig's order for a plain sans-serif face: the faces nearest to it first.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:weight=80"));
    if (pattern == nullptr) return;
    FcConfigSubstitute(fc.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* sorted = FcFontSort(fc.config, pattern, FcFalse, nullptr, &result);
    if (sorted != nullptr) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            FcCharSet* chars = nullptr;
            FcBool outline = FcFalse;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                (FcPatternGetBool(sorted->fonts[i], FC_OUTLINE, 0, &outline) == FcResultMatch &&
                 !outline))
                continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            std::shared_ptr<const Face> face =
                listedFace(faces, reinterpret_cast<const char*>(file), index);
            // FcCharSetCopy takes a reference, because the charset belongs to the sorted set
            // destroyed below. Files not in the current listing give no candidate.
            if (face) order.candidates.emplace_back(face, FcCharSetCopy(chars));
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
}

} // namespace

// First candidate whose charset holds the character; null when none does.
std::shared_ptr<const Face> FallbackFace(char32_t ch) {
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    FontSet& set = fontSet();
    auto faces = currentFaces();
    FallbackOrder& order = fallbackOrder();
    if (order.faces != faces) buildFallbackOrder(order, set);
    if (auto it = order.found.find(ch); it != order.found.end()) return it->second;
    std::shared_ptr<const Face> face;
    for (const auto& [candidate, chars] : order.candidates)
        if (FcCharSetHasChar(chars, FcChar32(ch))) {
            face = candidate;
            break;
        }
    // The memo is emptied whole once it exceeds 65536 entries, which bounds its size.
    if (order.found.size() > 65536) order.found.clear();
    order.found.emplace(ch, face);
    return face;
}

// Only the sorted list is dropped, and the file cache remains. The next listing yields a new
// pointer, which rebuilds the fallback order and the preferred faces.
void UseFontFiles(const std::vector<std::string>& files) {
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    FontSet& set = fontSet();
    set.useFiles = true;
    set.files = files;
    set.faces.reset();
}

// With faces null, the next listing reads fontconfig again even when it reports itself up to date.
void UseSystemFonts() {
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    FontSet& set = fontSet();
    set.useFiles = false;
    set.files.clear();
    set.faces.reset();
}

} // namespace fontface
