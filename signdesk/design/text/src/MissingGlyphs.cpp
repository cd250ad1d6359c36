/*
 * Finds lettering whose letters its font lacks and words warnings about it. LacksGlyph asks a font
 * for a glyph's outline and takes a zero answer that comes with an outline as the box. DrawsBox
 * and FrameLacksGlyphs apply that test to text objects and frames through a font cache, the
 * program's own when there is one. LetteringWithMissingGlyphs walks a sheet and collects a sample
 * of each affected lettering, and MayOutputMissingGlyphs turns that list into a yes/no question.
 * MissingLettersNote names the lacking letters and, through FaceWithGlyphs, an installed TrueType
 * face that has all of them; answers are kept per process under a mutex.
 */
#include "text/MissingGlyphs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "TextSupport.h"
#include "mfc/CWinApp.h"
#include "model/CObjTreeIterator.h"
#include "pathkit/Path.h"
#include "text/CCharacter.h"
#include "text/CTextFrame.h"
#include "text/CTextLine.h"
#include "text/CTextObj.h"
#include "text/CharCodes.h"
#include "text/FontCache.h"
#include "text/FontRegistry.h"
#include "text/GeneralFont.h"
#include "text/LetteringHost.h"
#include "text/TextResourceIds.h"
#ifdef SIGNDESK_TEXT_TRUETYPE
#include "text/TrueTypeFont.h"
#endif
#include "win32/nls.h"
#include "win32/user.h"

namespace {

// Raw character codes: Tab and Space count as blanks, and CR and LF as the line breaks of frame
// text.
constexpr std::uint16_t Tab = 9, LF = 10, CR = 13, Space = 32;

bool IsBlankCode(std::uint16_t code) {
    return code == Space || code == Tab;
}

// The first `letters` codes as text, "..." after them when more follow.
CString SampleOf(const std::vector<std::uint16_t>& codes, int letters) {
    // Example: five codes with letters = 3 give the first three letters and then "...", while
    // exactly three codes give just those three.
    CString s;
    const int n = int(codes.size());
    for (int i = 0; i < n && i < letters; ++i)
        AppendCharCode(s, codes[std::size_t(i)]);
    if (n > letters) s += "...";
    return s;
}

#ifdef SIGNDESK_TEXT_TRUETYPE
// Whether each face (by code page and name) has a glyph for a code, as found so far.
std::mutex& KnownMutex() {
    static std::mutex m;
    return m;
}
// Keyed by the ANSI code page and the face name joined by a newline; each inner map records, per
// code, whether that face had a glyph. Guarded by KnownMutex.
std::map<std::string, std::map<std::uint16_t, bool>>& KnownGlyphs() {
    static std::map<std::string, std::map<std::uint16_t, bool>> known;
    return known;
}
#endif

// Whether the character is drawn as a box. A glyph not built here is asked of its font.
bool DrawsBox(const CTextObj& text, const CCharacter& ch, CFontCache& cache) {
    // Blanks never draw a box and a glyph already marked missing always does; a glyph built here,
    // or a character with no outline at all, counts as drawn without asking the font.
    if (ch.IsBlank()) return false;
    if (ch.IsMissingGlyph()) return true;
    if (ch.HasBuiltGlyph() || ch.m_path.subPaths.Filled() == 0) return false;
    // The font comes from the character's own font index, so each letter of mixed-font lettering
    // is checked against its own font.
    GeneralFont* font =
        cache.GetFont(GetFontIndex(FontNameAt(text.m_fontNames, ch.m_nFontIndex), cache));
    return font != nullptr && LacksGlyph(*font, ch.m_nCode);
}

// A letter of the frame's text is one its font (through the cache) lacks.
bool FrameLacksGlyphs(const CTextFrame& frame, CFontCache& cache) {
    if (frame.m_text.IsEmpty()) return false;
    GeneralFont* font = cache.GetFont(GetFontIndex(frame.m_fontName, cache));
    if (font == nullptr) return false;
    // Each distinct code is asked of the font only once, because LacksGlyph loads the font and
    // builds an outline.
    std::set<std::uint16_t> tried;
    int pos = 0;
    // The loop ends when GetNextCharCode gives 0.
    while (std::uint16_t code = GetNextCharCode(frame.m_text, pos)) {
        if (code == CR || code == LF || IsBlankCode(code) || !tried.insert(code).second) continue;
        if (LacksGlyph(*font, code)) return true;
    }
    return false;
}

// The first letters of lettering (at most `letters`, "..." after them when there are more),
// lines joined by a blank, in reading order.
CString LetteringSample(const CTextObj& text, int letters) {
    std::vector<std::uint16_t> codes;
    // Gathering stops once more than `letters` codes are held, one past the sample, which is
    // enough for SampleOf to add "..."; with 12 letters it stops at 13 codes.
    for (int i = 0; i < text.GetLineCount() && int(codes.size()) <= letters; ++i) {
        const CTextLine* line = text.GetLine(i);
        const int n = line->GetCount();
        // A blank goes between lines only when letters lie on both sides, so none comes before the
        // first line with letters and none comes from an empty line.
        if (n > 0 && !codes.empty()) codes.push_back(Space);
        for (int k = 0; k < n && int(codes.size()) <= letters; ++k)
            codes.push_back(line->GetChar(text.m_bRightToLeft ? n - 1 - k : k)->m_nCode);
    }
    return SampleOf(codes, letters);
}

// ANSI text of the system code page as UTF-8, so that windows show it in its letters whatever
// its bytes would also read as.
CString ShownInLetters(const char* ansi) {
    if (ansi == nullptr || *ansi == 0) return CString();
    // The first call only measures; with length -1 the ending zero is converted and counted as
    // well, so `wide` includes it.
    const int wide = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    // When a conversion fails, the ANSI text is returned unchanged so the message still shows.
    if (wide <= 0) return CString(ansi);
    std::u16string w(std::size_t(wide), u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, w.data(), wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return CString(ansi);
    std::string utf8(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, utf8.data(), bytes, nullptr, nullptr);
    return CString(utf8.c_str());
}

} // namespace

// Load runs on every call; a font that is already loaded (TarvelFont, for one) returns from it at
// once.
bool LacksGlyph(GeneralFont& font, std::uint16_t code) {
    font.Load();
    Path glyph;
    // 0 with an outline: the box in place of the glyph; 0 without one is a blank.
    return font.GetCharPath(code, glyph) == 0 && glyph.subPaths.Filled() > 0;
}

// Collects each distinct missing code once, in reading order of its first appearance. A fontIndex
// below 0 takes characters of every font; otherwise only characters with that font index count.
std::vector<std::uint16_t> MissingGlyphCodes(const CTextObj& text, int fontIndex) {
    std::vector<std::uint16_t> codes;
    for (int i = 0; i < text.GetLineCount(); ++i) {
        const CTextLine* line = text.GetLine(i);
        const int n = line->GetCount();
        for (int k = 0; k < n; ++k) {
            const CCharacter* ch = line->GetChar(text.m_bRightToLeft ? n - 1 - k : k);
            if (!ch->IsMissingGlyph() || ch->IsBlank()) continue;
            if (fontIndex >= 0 && ch->m_nFontIndex != fontIndex) continue;
            if (std::find(codes.begin(), codes.end(), ch->m_nCode) == codes.end())
                codes.push_back(ch->m_nCode);
        }
    }
    return codes;
}

CString FaceWithGlyphs(const std::vector<std::uint16_t>& codes, FontRegistry* registry,
                       const char* except) {
#ifdef SIGNDESK_TEXT_TRUETYPE
    // With no codes there is nothing to look for, so an empty name is returned.
    if (codes.empty()) return CString();
    FontRegistry own;
    const CStringArray* faces = registry != nullptr ? &registry->TrueTypeFaceNames : nullptr;
    // When there is no registry, or its TrueType list is empty, the installed faces are enumerated
    // into a local registry that lasts only for this call.
    if (faces == nullptr || faces->GetSize() == 0) {
        EnumTrueTypeFonts(own);
        faces = &own.TrueTypeFaceNames;
    }
    std::lock_guard<std::mutex> lock(KnownMutex());
    auto& known = KnownGlyphs();
    // Bounded: past it, what the faces have is found again.
    if (known.size() > 4096) known.clear();
    // The face the desktop prefers for the system's letters first, then the list's order.
    std::vector<CString> order;
    // The preferred face may also be in the list; on its second try the answer comes from `known`.
    if (CString preferred; FindSystemTrueTypeFace(preferred) == 0) order.push_back(preferred);
    for (int i = 0; i < faces->GetSize(); ++i)
        order.push_back((*faces)[i]);
    for (const CString& name : order) {
        // The face named in `except` is never offered as its own replacement.
        if (except != nullptr && std::strcmp(name, except) == 0) continue;
        // A code means another letter in another code page.
        std::map<std::uint16_t, bool>& has =
            known[std::to_string(GetACP()) + '\n' + static_cast<const char*>(name)];
        // A face is opened only when one of the codes is not yet known for it, and at most once
        // per face in this call.
        std::unique_ptr<TrueTypeFont> font;
        bool hasAll = true;
        for (std::uint16_t code : codes) {
            auto it = has.find(code);
            if (it == has.end()) {
                if (!font) {
                    font = std::make_unique<TrueTypeFont>();
                    font->fontName = name;
                }
                // A face that fails to load is recorded as lacking the code, so it is not loaded
                // again for that code until the map is cleared.
                it = has.emplace(code, font->Load() != 0 && !LacksGlyph(*font, code)).first;
            }
            // A face is named for letters only when it has every one of them.
            if (!it->second) {
                // The face stops being tried at the first code it lacks; codes after it stay
                // unknown for that face.
                hasAll = false;
                break;
            }
        }
        if (hasAll) return name;
    }
    return CString();
#else
    (void)codes;
    (void)registry;
    (void)except;
    return CString();
#endif
}

CString MissingLettersNote(const char* face, const std::vector<std::uint16_t>& codes,
                           FontRegistry* registry) {
    // At most eight letters are named; when there are more, SampleOf adds "...".
    constexpr int NamedLetters = 8;
    const CString name = face != nullptr ? face : "";
    const CString letters = SampleOf(codes, NamedLetters);
    const CString other = FaceWithGlyphs(codes, registry, name);
    // The message depends on whether a face holding every letter was found.
    const CString note =
        other.IsEmpty()
            ? FillParts(LoadTextString(IDS_FACE_LACKS_LETTERS_NONE,
                                       "%s lacks %s (drawn as boxes); no installed font has them"),
                        {name, letters})
            : FillParts(LoadTextString(IDS_FACE_LACKS_LETTERS,
                                       "%s lacks %s (drawn as boxes); %s has them"),
                        {name, letters, other});
    return ShownInLetters(note);
}

std::vector<CString> LetteringWithMissingGlyphs(CObArray& sheet, bool selectionOnly) {
    constexpr int SampleLetters = 12;
    std::vector<CString> found;
    // `fresh` is built on every call but is used only when the application gives no cache.
    CFontCache fresh(ProgramFontFolders());
    CFontCache* kept = ProgramFontCache();
    CFontCache& cache = kept != nullptr ? *kept : fresh;
    CObjTreeIterator walk(&sheet);
    for (walk.First(); !walk.IsDone(); walk.Next()) {
        CSignObj* obj = walk.Current();
        if (const auto* text = dynamic_cast<const CTextObj*>(obj)) {
            // A cut of the selection takes the selected characters.
            bool boxed = false;
            // The scan stops at the first character drawn as a box. With selectionOnly, only
            // selected characters count, but the sample still comes from the whole lettering.
            for (int i = 0; i < text->GetLineCount() && !boxed; ++i) {
                const CTextLine* line = text->GetLine(i);
                for (int k = 0; k < line->GetCount() && !boxed; ++k) {
                    const CCharacter* ch = line->GetChar(k);
                    boxed = (!selectionOnly || ch->m_bSelected) && DrawsBox(*text, *ch, cache);
                }
            }
            if (boxed) found.push_back(LetteringSample(*text, SampleLetters));
        } else if (const auto* frame = dynamic_cast<const CTextFrame*>(obj)) {
            // A frame is selected as a whole, so selectionOnly skips an unselected frame entirely.
            if (selectionOnly && !frame->m_bSelected) continue;
            if (!FrameLacksGlyphs(*frame, cache)) continue;
            std::vector<std::uint16_t> codes;
            int pos = 0;
            // CR is dropped and LF becomes a blank, so a CR LF ending gives one blank; gathering
            // stops at 13 codes, one past the sample, so "..." can follow.
            while (std::uint16_t code = GetNextCharCode(frame->m_text, pos)) {
                if (code == CR) continue;
                codes.push_back(code == LF ? Space : code);
                if (int(codes.size()) > SampleLetters) break;
            }
            found.push_back(SampleOf(codes, SampleLetters));
        }
    }
    return found;
}

bool MayOutputMissingGlyphs(CObArray& sheet, bool selectionOnly) {
    constexpr std::size_t Named = 3;
    const std::vector<CString> found = LetteringWithMissingGlyphs(sheet, selectionOnly);
    // When nothing draws a box, output goes ahead without asking.
    if (found.empty()) return true;
    CString list;
    // Up to three samples are listed, each quoted on its own line; five samples give three lines
    // and "and 2 more".
    for (std::size_t i = 0; i < found.size() && i < Named; ++i)
        list += (i > 0 ? "\n\"" : "\"") + found[i] + "\"";
    if (found.size() > Named) {
        CString count;
        count.Format("%d", int(found.size() - Named));
        list += "\n" + FillParts(LoadTextString(IDS_MISSING_GLYPHS_MORE, "and %d more"), {count});
    }
    const CString format = LoadTextString(
        IDS_MISSING_GLYPHS_OUTPUT,
        "Some lettering has letters its font lacks. They are drawn as boxes, and the boxes go "
        "out as they are:\n%s\n\nGo on all the same?");
    const CString question = FillParts(format, {list});
    // True only when the user answers Yes.
    return AfxMessageBox(ShownInLetters(question), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}
