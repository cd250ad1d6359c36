/*
 * Holds a text object as a list of lines, each holding characters, and keeps its font name list,
 * caret, selection and direction. LayoutText lays out the lines in order, and each line after the
 * first takes its baseline from the line above, so changing one line's pitch moves every line
 * below it. Loading checks the schema, renames damaged font indices and lays out again, and
 * Transform first checks that every length and path stays finite before scaling anything. Caret
 * methods move between (line, position) pairs and a flat text index that gives each line break one
 * slot. The free functions build throwaway text objects from plain strings to produce outlines.
 */
#include "text/CTextObj.h"

#include <cmath>
#include <memory>

#include "TextSupport.h"
#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "mfc/CMenu.h"
#include "mfc/CPropertySheet.h"
#include "mfc/CWnd.h"
#include "model/CFillObj.h"
#include "model/CObjIterator.h"
#include "model/CObjTreeIterator.h"
#include "model/StampFields.h"
#include "support/CopyMenuItem.h"
#include "text/CCharacter.h"
#include "text/CTextLine.h"
#include "text/CharCodes.h"
#include "text/FontCache.h"
#include "text/FontRegistry.h"
#include "text/GeneralFont.h"
#include "text/LetteringHost.h"
#include "text/LetteringSettings.h"
#include "text/TextResourceIds.h"
#include "win32/nls.h"
#include "win32/user.h"

IMPLEMENT_SERIAL(CTextObj, CGroupObj, VERSIONABLE_SCHEMA | 0)

namespace {

constexpr std::uint16_t CR = 13;
constexpr std::uint16_t LF = 10;
constexpr std::uint16_t Space = 32;
constexpr std::uint16_t Tab = 9;
// A tab is this many word-space widths wide; MakeCharacter multiplies the space width by it.
constexpr int TabSpaces = 8;

// The factor Transform scales lengths by: the length of the image of (1, 0), as the lines and
// characters work it out.
float LengthScale(const floatTMatrix& m) {
    // A uniform scale by 2, rotated or not, gives 2; only the image of the x axis is measured.
    float x = 1, y = 0;
    m.dTransform(x, y);
    return std::sqrt(x * x + y * y);
}

// Every object of the tree that held the text's former fill (or transparency fill) gets the
// one the text holds now.
void PassOnFill(CObArray& tree, CFillObj* CSignObj::*held, CFillObj* former, CFillObj* now,
                void (CSignObj::*set)(CFillObj*)) {
    // When the fill did not change, no object can hold the former one and still need the new one.
    if (now == former) return;
    CObjTreeIterator it(&tree);
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* pObj = it.Current();
        // `held` is a pointer to member, so the same walk serves the fill and the transparency
        // fill; objects holding any other fill keep it.
        if (pObj != nullptr && pObj->*held == former) (pObj->*set)(now);
    }
}

// The fonts the program keeps, when they hold the named font itself (made now when a font
// list knows the name): a label then costs no font loading. Null otherwise, so that a name
// no list knows is stood in for as in fonts made for the label alone.
CFontCache* KeptFontsFor(const CString& name) {
    CFontCache* kept = ProgramFontCache();
    // Null sends the caller to its own temporary cache.
    if (kept == nullptr || name.IsEmpty()) return nullptr;
    const int index = kept->Find(name);
    if (index >= 0) {
        const GeneralFont* font = kept->GetFont(index);
        // Find may return an entry whose font carries another name; that does not count as holding
        // the font, so the label uses fresh fonts.
        return font != nullptr && font->fontName == name ? kept : nullptr;
    }
    // A name not yet in the kept fonts is created from the kept cache's folders and added, so
    // later labels find it there.
    GeneralFont* font = CreateFontByName(name, kept->m_folders);
    if (font == nullptr) return nullptr;
    kept->AddFont(name, font);
    return kept;
}

// A font index past the text's names is damage: each such character takes the name of the font
// it is set in (FontNameAt), so that a name a key adds later cannot take it over and every
// layout, undo step and key sets it in the same font.
void NameFontsPastTheNames(CTextObj& text) {
    // Stays -1 until the first damaged character; that character's name is added once and every
    // later damaged character gets the same index.
    int named = -1;
    for (int i = 0; i < text.GetLineCount(); ++i) {
        CTextLine* line = text.GetLine(i);
        for (int k = 0; k < line->GetCount(); ++k) {
            CCharacter* ch = line->GetChar(k);
            if (ch->m_nFontIndex < text.m_fontNames.GetSize()) continue;
            // An index (below 256) past the names leaves room for one more below 256.
            if (named < 0)
                named =
                    AddFontName(text.m_fontNames, FontNameAt(text.m_fontNames, ch->m_nFontIndex));
            ch->m_nFontIndex = std::uint8_t(named);
        }
    }
}

} // namespace

void AppendTextContextItem(CMenu* pMenu) {
    if (pMenu == nullptr) return;
    // The separator is added even when the menu resource fails to load and no item follows it.
    pMenu->AppendMenu(MF_SEPARATOR);
    CMenu source;
    if (source.LoadMenu(IDR_TEXT_CONTEXT_MENU)) CopyMenuItem(&source, pMenu, ID_TEXT_CONTEXT_EDIT);
}

void AppendCharacterOutlines(CTextObj& text, Path& out) {
    CObjIterator it(&text.m_children);
    for (it.First(); CSignObj* pObj = it.Current(); it.Next()) {
        // Concat is handed a copy of each outline, not the character's path itself, and the
        // outlines are appended without merging.
        Path copy(static_cast<CCharacter*>(pObj)->m_path);
        out.Concat(copy);
    }
}

bool IsRightToLeftUser() {
    // True for a fixed set of user default language IDs; this only sets the starting direction of
    // new text objects.
    switch (GetUserDefaultLangID()) {
    case 0x0401:
    case 0x0801:
    case 0x0C01:
    case 0x1001:
    case 0x1401:
    case 0x1801:
    case 0x1C01:
    case 0x2001:
    case 0x2401:
    case 0x2801:
    case 0x2C01:
    case 0x3001:
    case 0x3401:
    case 0x3801:
    case 0x3C01:
    case 0x4001:
        return true;
    default:
        return false;
    }
}

// Serialize and SerializeState overwrite this default with the stored direction.
CTextObj::CTextObj() : m_bRightToLeft(IsRightToLeftUser() ? 1 : 0) {}

CTextObj::CTextObj(float x, float y, const SubPath* path, float anchor, int vertical) : CTextObj() {
    // A new text object starts with one line, free at (x, y) or laid along the given path.
    m_children.Add(new CTextLine(x, y, path, anchor, vertical));
}

CTextObj::~CTextObj() = default;

CTextLine* CTextObj::GetLine(int i) const {
    return static_cast<CTextLine*>(m_children.GetAt(i));
}

void CTextObj::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The store order is lines, font names, schema, base attributes, then the direction byte;
        // loading reads in the same order.
        m_children.Serialize(ar);
        m_fontNames.Serialize(ar);
        ar << WORD(Schema);
        CSignObj::Serialize(ar);
        ar << BYTE(m_bRightToLeft);
        return;
    }
    // Lines already held are dropped so the loaded lines replace them.
    m_children.Truncate(0);
    LoadSignObjArray(ar, m_children, RUNTIME_CLASS(CTextLine));
    m_fontNames.RemoveAll();
    m_fontNames.Serialize(ar);
    WORD schema;
    ar >> schema;
    if (schema > Schema) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Records below schema 2 carry no base attributes.
    if (schema >= 2) CSignObj::Serialize(ar);
    if (schema == 2) {
        // A matrix of this record that nothing uses, whatever it holds.
        float ignored[6];
        // The six floats are read only to keep the stream aligned for the fields that follow.
        for (float& f : ignored)
            ar >> f;
    }
    // Records below schema 4 have no direction byte and load as left to right.
    m_bRightToLeft = 0;
    if (schema >= 4) ar >> m_bRightToLeft;
    // A pitch that is no finite number is damage, also where no line is yet laid out by it:
    // a line Enter makes takes the pitch of the line it leaves.
    for (int i = 0; i < GetLineCount(); ++i)
        if (!std::isfinite(GetLine(i)->m_fPitch))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Runs before layout, because layout looks glyphs up by font index.
    NameFontsPastTheNames(*this);
    // Lays out every line, which also replaces the stored baseline of each line after the first
    // with one derived from the line above.
    LayoutText(0);
    // Each line's baseline is laid out one pitch across the one before: finite pitches may
    // still take it past the float range, where it could not be stored again. (Glyphs are
    // placed only where they stay finite.)
    for (int i = 0; i < GetLineCount(); ++i)
        if (!IsFinitePath(GetLine(i)->m_baseline))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}

DWORD CTextObj::StoreStamp() {
    StampFields fields(DWORD(m_fontNames.GetSize() - 1));
    // Caret and selection are stamped too, so the stamp follows them as well as the font names.
    fields.Add(&m_nCaretLine, 4);
    fields.Add(&m_nCaretPos, 4);
    fields.Add(&m_nSelAnchor, 4);
    fields.Add(&m_nSelEnd, 4);
    fields.Add(&m_bRightToLeft, 1);
    // The stamp counts the font names; what they are is compared as well.
    for (int i = 0; i < m_fontNames.GetSize(); ++i)
        fields.KeepText(m_fontNames.GetAt(i));
    return fields.StoreInto(*this);
}

// Undo state holds only the font names, caret, selection and direction; the lines keep their own
// state.
void CTextObj::SerializeState(CArchive& ar, CSignDoc*) {
    if (ar.IsStoring()) {
        m_fontNames.Serialize(ar);
        ar << DWORD(m_nCaretLine) << DWORD(m_nCaretPos) << DWORD(m_nSelAnchor) << DWORD(m_nSelEnd)
           << BYTE(m_bRightToLeft);
        return;
    }
    m_fontNames.RemoveAll();
    m_fontNames.Serialize(ar);
    DWORD line, pos, anchor, end;
    ar >> line >> pos >> anchor >> end >> m_bRightToLeft;
    // The DWORDs are narrowed back to signed values, so a caret of -1 stored as 0xFFFFFFFF comes
    // back as -1.
    m_nCaretLine = std::int32_t(line);
    m_nCaretPos = std::int32_t(pos);
    m_nSelAnchor = std::int32_t(anchor);
    m_nSelEnd = std::int32_t(end);
}

void CTextObj::SetFill(CFillObj* pFill) {
    CSignObj::SetFill(pFill);
    // Every object of the tree gets the fill, blanks included, unlike SetColor.
    CObjTreeIterator it(&m_children);
    for (it.First(); !it.IsDone(); it.Next())
        if (CSignObj* pObj = it.Current()) pObj->SetFill(pFill);
}

void CTextObj::TransformFill(const floatTMatrix& m) {
    // As the base does it, but the text's own SetFill would hand the copy to the whole tree.
    CFillObj* former = m_pFill;
    if (former == nullptr) return;
    // When there is no fill or the clone fails, nothing changes.
    CFillObj* pCopy = former->Clone();
    if (pCopy == nullptr) return;
    pCopy->Transform(m);
    CSignObj::SetFill(pCopy);
    ++m_nStamp;
    MarkChanged();
    // Only tree objects that held the former fill get the transformed copy; a character with a
    // fill of its own keeps it.
    PassOnFill(m_children, &CSignObj::m_pFill, former, m_pFill, &CSignObj::SetFill);
}

void CTextObj::TransformTransparency(const floatTMatrix& m) {
    CFillObj* former = m_pTransparencyFill;
    // The base transforms the transparency fill; the new one is then passed to the objects that
    // shared the former one.
    CSignObj::TransformTransparency(m);
    PassOnFill(m_children, &CSignObj::m_pTransparencyFill, former, m_pTransparencyFill,
               &CSignObj::SetTransparencyFill);
}

BOOL CTextObj::CanUngroup() {
    return 0;
}

CSignObj* CTextObj::HitTest(floatPoint& p, int layer, float tolerance, int mode, int arg) {
    CSignObj* pHit = CGroupObj::HitTest(p, layer, tolerance, mode, arg);
    if (pHit == nullptr) return nullptr;
    // A hit on any part selects the whole text, except with arg 2, where the part hit is returned.
    return arg == 2 ? pHit : this;
}

BOOL CTextObj::SetColor(COLORREF color) {
    CObjIterator it(&m_children);
    for (it.First(); CSignObj* pObj = it.Current(); it.Next())
        if (!static_cast<CCharacter*>(pObj)->IsBlank()) pObj->SetColor(color);
    return 1;
}

BOOL CTextObj::SetOutlineColor(DWORD color) {
    CObjIterator it(&m_children);
    for (it.First(); CSignObj* pObj = it.Current(); it.Next())
        if (!static_cast<CCharacter*>(pObj)->IsBlank()) pObj->SetOutlineColor(color);
    return 1;
}

BOOL CTextObj::AcceptsTransform(const floatTMatrix& m) {
    const float a = m.m11, b = m.m12, c = m.m21, d = m.m22;
    // A matrix that collapses the text, or is no number, would leave sizes of 0 or NaN.
    const double det = double(a) * d - double(b) * c;
    if (!IsFiniteMatrix(m) || !(det != 0)) return 0;
    // Axis-aligned scaling is accepted only when x and y differ by up to 5%: a=1.04, d=1 passes,
    // a=2, d=1 does not.
    if (b == 0 && c == 0 && std::fabs(a / d - 1) <= 0.05f) return 1;
    // A rotation combined with a uniform scale.
    if (a == d && -c == b) return 1;
    // Flips on either axis are accepted at any scale ratio: a=-2, d=1 fails the 5% test but passes
    // here.
    if (a < 0 && b == 0 && c == 0) return 1;
    if (d < 0 && b == 0 && c == 0) return 1;
    return 0;
}

BOOL CTextObj::StaysFiniteUnder(const floatTMatrix& m) {
    if (!CSignObj::StaysFiniteUnder(m)) return 0;
    const float s = LengthScale(m);
    // An infinite scale refuses the transform outright, whatever the lengths hold.
    if (!std::isfinite(s)) return 0;
    // A length Transform scales stays finite (one that is not stays as it was).
    const auto scales = [s](float v) { return !std::isfinite(v) || std::isfinite(v * s); };
    for (int i = 0; i < GetLineCount(); ++i) {
        CTextLine* line = GetLine(i);
        if (!line->StaysFiniteUnder(m) || !PathStaysFinite(line->m_baseline, m)) return 0;
        if (!scales(line->m_fPitch) || !scales(line->m_fAnchor) || !scales(line->m_fRadius))
            return 0;
        for (int k = 0; k < line->GetCount(); ++k) {
            const CCharacter* ch = line->GetChar(k);
            if (!scales(ch->m_style.size) || !scales(ch->m_fWidth) || !scales(ch->m_fBottom) ||
                !scales(ch->m_fTop))
                return 0;
        }
    }
    return 1;
}

void CTextObj::Transform(const floatTMatrix& m) {
    // Refused whole: a part left past the float range would be stored and refused when read.
    if (!StaysFiniteUnder(m)) return;
    // Pitch, character sizes and widths are then scaled by s: under a uniform scale by 2, a size
    // of 10 becomes 20.
    CGroupObj::Transform(m);
    const float s = LengthScale(m);
    for (int i = 0; i < GetLineCount(); ++i) {
        CTextLine* line = GetLine(i);
        line->m_fPitch *= s;
        for (int k = 0; k < line->GetCount(); ++k) {
            CCharacter* ch = line->GetChar(k);
            ch->m_style.size *= s;
            ch->m_fWidth *= s;
        }
    }
    RefreshBBox();
}

BOOL CTextObj::CanDistort() {
    return 0;
}

CSignObj* CTextObj::GetEditablePath() {
    return ConvertToPaths();
}

CSignObj* CTextObj::Duplicate() {
    // Lines are duplicated deeply; caret and selection are not copied.
    auto* pCopy = new CTextObj;
    for (int i = 0; i < GetLineCount(); ++i)
        pCopy->m_children.Add(GetLine(i)->Duplicate());
    pCopy->m_bbox = m_bbox;
    pCopy->m_fontNames.Copy(m_fontNames);
    pCopy->m_bRightToLeft = m_bRightToLeft;
    pCopy->CopyAttributes(this);
    return pCopy;
}

// Each line becomes a group of its characters' converted outlines, and characters with no outline,
// such as blanks, are skipped. A line with a single outline contributes that outline directly, and
// a line with none contributes nothing. With nothing at all the result is null. A single child is
// returned unwrapped, and the empty result group, with its transparency settings, is then freed by
// the unique_ptr.
CSignObj* CTextObj::ConvertToPaths() {
    std::unique_ptr<CGroupObj> result(new CGroupObj);
    result->SetTransparencyFill(m_pTransparencyFill);
    result->m_fTransparency = m_fTransparency;
    for (int i = 0; i < GetLineCount(); ++i) {
        CTextLine* line = GetLine(i);
        std::unique_ptr<CGroupObj> lineGroup(new CGroupObj);
        for (int k = 0; k < line->GetCount(); ++k) {
            CCharacter* ch = line->GetChar(k);
            if (ch->m_path.subPaths.Filled() == 0) continue;
            lineGroup->m_children.Add(ch->ConvertedOutline());
        }
        if (lineGroup->m_children.GetSize() == 1)
            result->m_children.Add(lineGroup->m_children.PopLast());
        else if (lineGroup->m_children.GetSize() > 1)
            result->m_children.Add(lineGroup.release());
    }
    if (result->m_children.GetSize() == 0) return nullptr;
    if (result->m_children.GetSize() == 1) {
        auto* pChild = static_cast<CSignObj*>(result->m_children.PopLast());
        // Only a group needs its box refreshed; a bare outline is returned as converted.
        if (pChild->IsKindOf(RUNTIME_CLASS(CGroupObj))) pChild->RefreshBBox();
        return pChild;
    }
    result->RefreshBBox();
    return result.release();
}

Path* CTextObj::GetPath() {
    return nullptr;
}

void CTextObj::SetupPropertySheet(CPropertySheet* pSheet, int) {
    if (pSheet == nullptr) return;
    CString title;
    title.LoadString(IDS_TEXT_PROPERTIES);
    pSheet->SetTitle(title);
}

void CTextObj::ExtendContextMenu(CMenu* pMenu) {
    AppendTextContextItem(pMenu);
}

void CTextObj::Edit(CWnd* pWnd) {
    if (pWnd != nullptr) PostMessageA(pWnd->GetSafeHwnd(), WM_COMMAND, ID_TEXT_TOOL, 0);
}

void CTextObj::LayoutText(int fromLine) {
    // The program cache is preferred; otherwise a temporary cache from the program folders lives
    // only for this layout.
    if (CFontCache* kept = ProgramFontCache()) {
        LayoutText(fromLine, *kept);
        return;
    }
    CFontCache cache(ProgramFontFolders());
    LayoutText(fromLine, cache);
}

void CTextObj::LayoutText(int fromLine, CFontCache& cache) {
    // A negative start is taken as 0; each line after the first takes its baseline from the line
    // above.
    for (int i = fromLine < 0 ? 0 : fromLine; i < GetLineCount(); ++i)
        GetLine(i)->Layout(m_fontNames, cache, i > 0 ? GetLine(i - 1) : nullptr);
    RefreshBBox();
}

BOOL CTextObj::UndoStepApplied() {
    std::unique_ptr<CFontCache> made;
    CFontCache* cache = nullptr;
    // The cache is found or made only when a line actually needs a glyph; a cache made here lives
    // until return.
    const auto fonts = [&]() -> CFontCache& {
        if (cache == nullptr) cache = ProgramFontCache();
        if (cache == nullptr) {
            made = std::make_unique<CFontCache>(ProgramFontFolders());
            cache = made.get();
        }
        return *cache;
    };
    bool placed = false;
    for (int i = 0; i < GetLineCount(); ++i) {
        if (GetLine(i)->PlaceLaidOutCharacters(m_fontNames, fonts)) placed = true;
    }
    // The box is refreshed and 1 returned only when some character was given a new placement.
    if (placed) RefreshBBox();
    return placed ? 1 : 0;
}

int CTextObj::CaretLeft() {
    if (m_nCaretPos > 0) {
        --m_nCaretPos;
        return 1;
    }
    // At position 0 the caret moves to the end of the previous line.
    if (m_nCaretLine > 0 && m_nCaretLine <= GetLineCount()) {
        --m_nCaretLine;
        m_nCaretPos = GetLine(m_nCaretLine)->GetCount();
        return 1;
    }
    return 0;
}

int CTextObj::CaretRight() {
    if (m_nCaretLine < 0 || m_nCaretLine >= GetLineCount()) return 0;
    if (m_nCaretPos < GetLine(m_nCaretLine)->GetCount()) {
        ++m_nCaretPos;
        return 1;
    }
    // At the end of a line the caret moves to the start of the next one; at the end of the last
    // line nothing moves and 0 is returned.
    if (m_nCaretLine < GetLineCount() - 1) {
        ++m_nCaretLine;
        m_nCaretPos = 0;
        return 1;
    }
    return 0;
}

int CTextObj::CaretUp() {
    if (m_nCaretLine <= 0 || m_nCaretLine > GetLineCount()) return 0;
    --m_nCaretLine;
    const int count = GetLine(m_nCaretLine)->GetCount();
    // The position is kept, clamped to the new line: position 7 on a line of 4 characters becomes
    // 4.
    if (m_nCaretPos > count) m_nCaretPos = count;
    return 1;
}

int CTextObj::CaretDown() {
    if (m_nCaretLine < 0 || m_nCaretLine >= GetLineCount() - 1) return 0;
    ++m_nCaretLine;
    const int count = GetLine(m_nCaretLine)->GetCount();
    if (m_nCaretPos > count) m_nCaretPos = count;
    return 1;
}

int CTextObj::GetCaretTextIndex() {
    int index = 0;
    for (int i = 0; i < GetLineCount(); ++i) {
        const int count = GetLine(i)->GetCount();
        if (i == m_nCaretLine) {
            if (!m_bRightToLeft) return index + m_nCaretPos;
            if (m_nCaretPos >= 0 && m_nCaretPos <= count) return index + count - m_nCaretPos;
        }
        index += count + 1;
    }
    return m_bRightToLeft ? index : index + m_nCaretPos;
}

void CTextObj::TextIndexToCaret(int index, int& line, int& pos) {
    if (index < 0) return;
    for (int i = 0; i < GetLineCount(); ++i) {
        const int count = GetLine(i)->GetCount();
        if (index < count + 1) {
            line = i;
            pos = m_bRightToLeft ? count - index : index;
            return;
        }
        index -= count + 1;
    }
}

CCharacter* MakeCharacter(std::uint16_t code, CCharacter* existing, CTextObj* text, CTextLine* line,
                          CFontCache& cache, const LetteringSettings& settings) {
    // A new character is freed if building its glyph throws, and released to the caller once it is
    // complete.
    std::unique_ptr<CCharacter> made;
    CCharacter* ch = existing;
    if (ch == nullptr) {
        const int index = AddFontName(text->m_fontNames, settings.DefaultFont);
        made.reset(ch = new CCharacter);
        ch->m_style = settings.Style;
        ch->m_nFontIndex = std::uint8_t(index);
        ch->m_nCode = code;
        ch->SetColor(settings.DefaultFillColor);
        ch->SetLayer(char(settings.GetDefaultLayer(1)), 0);
        ch->m_clrOutline = settings.DefaultOutlineColor;
        ch->m_fOutlineWidth = settings.DefaultWidth;
        ch->m_bFixedOutlineWidth = 0;
        ch->SetFill(text->m_pFill);
    } else {
        // An existing character keeps its style and colours; only its outline is emptied and
        // rebuilt.
        EmptyOutline(ch->m_path);
    }
    // A cache with no folders takes the settings' folders before any glyph is loaded.
    if (cache.m_folders.kerningFolder.IsEmpty() && cache.m_folders.fontFolder.IsEmpty())
        cache.m_folders = settings.Folders;
    if (code != Space && code != Tab) {
        ch->BuildGlyph(text->m_fontNames, cache, line != nullptr ? line->LeftAlignsGlyphs() : 0);
    } else {
        ch->SetColor(NO_COLOR);
        ch->m_clrOutline = NO_COLOR;
        ch->m_fOutlineWidth = 0;
        ch->m_bFixedOutlineWidth = 0;
        const CharStyle& s = ch->m_style;
        // A space is aspect × size × word spacing factor wide: size 10, aspect 1, factor 0.3 gives
        // 3, and a tab gives 24. An unusable style or a non-finite width gives 0.
        const float space = s.IsUsable() ? s.aspect * s.size * settings.WordSpacingFactor : 0.0f;
        ch->m_fWidth = std::isfinite(space) ? space : 0.0f;
        if (code == Tab) ch->m_fWidth *= TabSpaces;
    }
    made.release();
    return ch;
}

void AddTextLine(CTextObj* text, const char* lineText, CFontCache& cache, float lineFactor,
                 const LetteringSettings& settings) {
    const int n = text->GetLineCount();
    const float pitch = settings.Style.size * lineFactor;
    // Line n starts n pitches below the origin: with n=2, size 10 and factor 1.2 the pitch is 12
    // and y is -24.
    std::unique_ptr<CTextLine> line(new CTextLine(0, -float(n) * pitch, nullptr, 0, 0));
    line->m_fPitch = pitch;
    line->m_nAlign = 0;
    line->m_bAutoKerning = 0;
    line->m_bCustomKerning = 0;
    line->m_bAutoBLShift = 0;
    const CString codes(lineText != nullptr ? lineText : "");
    int pos = 0;
    // Characters are read until GetNextCharCode returns 0.
    while (std::uint16_t code = GetNextCharCode(codes, pos))
        line->m_children.Add(MakeCharacter(code, nullptr, text, line.get(), cache, settings));
    // With no previous line passed, the line keeps its own free baseline.
    line->Layout(text->m_fontNames, cache, nullptr);
    text->m_children.Add(line.release());
}

void TextToPath(Path& out, const char* text, const char* fontName, float size, float aspect,
                float charSpacing, float wordSpacingFactor, std::uint32_t slant,
                std::uint8_t charAlign, float lineFactor, std::uint8_t merge) {
    EmptyOutline(out);
    {
        LetteringSettings settings;
        settings.DefaultFont = fontName != nullptr ? fontName : "";
        settings.Style.size = size;
        settings.Style.aspect = aspect;
        settings.Style.charSpacing = charSpacing;
        settings.Style.slant = slant;
        settings.Style.charAlign = charAlign;
        settings.WordSpacingFactor = wordSpacingFactor;
        settings.Folders = ProgramFontFolders();

        CFontCache fresh(settings.Folders);
        // When this is null, the fresh cache serves this call only.
        CFontCache* kept = KeptFontsFor(settings.DefaultFont);
        CFontCache& cache = kept != nullptr ? *kept : fresh;
        CTextObj textObj;
        const CString all(text != nullptr ? text : "");
        CString line;
        int pos = 0;
        while (std::uint16_t code = GetNextCharCode(all, pos)) {
            // CR is dropped and LF ends a line, so "A\r\nB" gives two lines. Empty lines between
            // breaks are kept, but a trailing break adds no empty last line.
            if (code == CR) continue;
            if (code == LF) {
                AddTextLine(&textObj, line, cache, lineFactor, settings);
                line.Empty();
                continue;
            }
            AppendCharCode(line, code);
        }
        if (!line.IsEmpty()) AddTextLine(&textObj, line, cache, lineFactor, settings);

        // With merge set, the lines' outlines are combined through AddToPath; otherwise each
        // character's outline is appended as it is.
        if (merge)
            textObj.AddToPath(out);
        else
            AppendCharacterOutlines(textObj, out);
    }
    out.Prepare();
}
