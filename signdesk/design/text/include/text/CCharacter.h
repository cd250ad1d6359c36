#pragma once
// One typed character of a text: its code, style and font index, and its outline as the path
// of a path object. The outline is never stored; it is built again from code, style and font.

#include <cstdint>
#include <memory>

#include "model/CPathObj.h"
#include "text/CharStyle.h"

class CFontCache;
class CStringArray;
class GeneralFont;
class LineFonts;
struct PreparedGlyph;

class CCharacter : public CPathObj {
    DECLARE_SERIAL(CCharacter)
public:
    static constexpr WORD Schema = 2;

    CCharacter();
    ~CCharacter() override;

    // CSignObj part; u16 schema; u32 colour; u16 layer word; u16 code; f32 width; u8 font
    // index; f32 size, aspect, baseline shift, spacing, kerning, italic angle; u32 slant;
    // u8 alignment (schema 2). A newer schema raises cause 5.
    void Serialize(CArchive& ar) override;
    DWORD StoreStamp() override;
    void SerializeState(CArchive& ar, CSignDoc* pDoc) override;
    void TransformFill(const floatTMatrix& m) override;
    void TransformTransparency(const floatTMatrix& m) override;
    // The outline, then bottom and top scaled by the length of the image of (1, 0).
    void Transform(const floatTMatrix& m) override;
    BOOL CanDistort() override;
    CSignObj* Duplicate() override;
    BOOL IsEditable() override;

    // Builds the outline at the origin from the font the text's names give the character
    // (through the layout's cache), its style and, for vertical writing, its alignment. With
    // leftAlign the outline starts at x = 0.
    void BuildGlyph(const CStringArray& fontNames, CFontCache& cache, int leftAlign);
    // The layout's two halves of BuildGlyph: width, bottom and top now, the outline placed
    // by the line's matrix later (emptied when the matrix is no number). Glyphs are built
    // once per face, size and style; a character that still holds what the same glyph and
    // matrix gave it last time is left as it is.
    void PrepareGlyph(const CStringArray& fontNames, CFontCache& cache, int leftAlign);
    // The same with the fonts a line's layout has found so far.
    void PrepareGlyph(LineFonts& fonts, int leftAlign);
    void PlaceGlyph(const floatTMatrix& m);
    // A plain path object of the outline with the connection types of its nodes detected;
    // the detected outline is kept while the character holds the placed glyph unchanged.
    CPathObj* ConvertedOutline();

    // Whether the outline is the glyph PlaceGlyph put there by m, as it left it, and that glyph
    // the one a line of leftAlign builds (CTextLine::LeftAlignsGlyphs).
    bool HoldsPlacement(const floatTMatrix& m, int leftAlign) const;
    // Laid out: the character holds just what a layout of its line places (its line finds
    // it at each undo step). Undo then keeps its code, style and attributes, not its outline,
    // and its line places it again after an undo.
    bool IsLaidOut() const { return m_bLaidOut; }
    void SetLaidOut(bool laidOut);
    // Placed since its line last looked (SetLaidOut).
    bool WasPlaced() const { return m_bPlaced; }
    // Brought back by undo with other glyph fields than it had, or holding a glyph that was
    // built for a line of the other alignment than leftAlign (undo brings a character back
    // to the line it left, and a line read from an older record never left-aligns):
    // PrepareGlyph is due.
    bool NeedsGlyph(int leftAlign) const;

    // Drawn as its font's missing-glyph box: the font has no glyph for the code. Known once
    // the glyph was built; not stored.
    bool IsMissingGlyph() const { return m_bMissingGlyph; }
    // The outline is a glyph PrepareGlyph built here, which IsMissingGlyph speaks of; not so
    // for an outline undo brought back or a copy took along.
    bool HasBuiltGlyph() const { return m_glyph != nullptr; }

    // A space or a tab: no outline.
    bool IsBlank() const { return m_nCode == 32 || m_nCode == 9; }
    bool IsTab() const { return m_nCode == 9; }
    // The width w and the gap s = (kerning + spacing) x aspect x size that the line sets
    // after the character; both 0 when its style is not usable.
    float UsableWidth() const;
    float Gap() const;

    std::uint16_t m_nCode = 0;
    float m_fWidth = 0;  // mm: the advance before spacing
    float m_fBottom = 0; // mm: the outline's lowest y at the origin
    float m_fTop = 0;    // mm: its highest y
    CharStyle m_style;
    std::uint8_t m_nFontIndex = 0;
    float m_fCustomBLShift = 0; // em units, from the font's table; not stored

private:
    struct Placement;

    void PlaceGlyphOnly(const floatTMatrix& m);
    // The outline, width, bottom and top made from the font itself; whether the font gave
    // its missing-glyph box.
    bool BuildFresh(GeneralFont& font, int leftAlign);

    std::shared_ptr<const PreparedGlyph> m_glyph; // null: no outline to place
    std::unique_ptr<Placement> m_placed;          // what the last PlaceGlyph made
    bool m_bLaidOut = false;
    bool m_bPlaced = false;
    bool m_bNeedsGlyph = false;
    bool m_bMissingGlyph = false;
};

// The word space per size and aspect of lettering before anything changed it.
inline constexpr float InitialWordSpacingFactor = 0.35f;
