#pragma once
// A dimension: two extension lines, a dimension line with arrow heads and a label with the
// measured length. Its outline is an ordinary path regenerated from the parameters whenever
// they change; node editing works on a plain copy.

#include <mfc/CString.h>
#include <model/CPathObj.h>
#include <pathkit/Point.h>

class Path;
struct DimLineSettings;

class CDimensionalLine : public CConstantPath {
    DECLARE_SERIAL(CDimensionalLine)
public:
    static constexpr WORD Version = 1;
    enum Kind : BYTE { Horizontal = 0, Vertical = 1, Aligned = 2 };

    // The values of a default "DimensionalLine" record, a black outline (0.01 mm when the width
    // is 0), the geometry built with the label.
    CDimensionalLine();
    // The same with the settings' values; a settings record without a font name is given the
    // default one.
    explicit CDimensionalLine(DimLineSettings& settings);
    ~CDimensionalLine() override;

    // u16 version 1, the path object's record, then the parameters (see the .cpp); loading
    // rebuilds the outline. A version above 1, a kind, text position or alignment above 2, an
    // offset, arrow size or letter size that is no finite number, and values that build the
    // outline past the float range raise cause 5.
    void Serialize(CArchive& ar) override;
    DWORD StoreStamp() override;
    void SerializeState(CArchive& ar, CSignDoc* pDoc) override;
    // The points move; the dimension is regenerated at them, never distorted.
    void Transform(const floatTMatrix& m) override;
    BOOL CanDistort() override;
    // A new plain path object with a copy of the outline; the caller owns it.
    CSignObj* GetEditablePath() override;
    CSignObj* Duplicate() override;
    void SetupPropertySheet(CPropertySheet* pSheet, int arg) override;
    void ExtendContextMenu(CMenu* pMenu) override;
    // Starts the dimension-line tool.
    void Edit(CWnd* pWnd) override;
    BOOL IsEditable() override;

    // Black outline, 0.01 mm when the width is 0: after the default attributes were applied.
    void FinishDefaultOutline();
    // 0 first point, 1 second point, 2 the dimension point; FALSE for any other.
    BOOL GetPoint(int which, floatPoint& out) const;
    // Moves a point and rebuilds without the label (while dragging).
    void SetPoint(int which, float x, float y);
    // The point of the dimension line that belongs to the first point.
    floatPoint GetDimensionPoint() const;
    // Regenerates the outline, with or without the label.
    void BuildGeometry(BOOL withLabel);
    // The label's text as built: prefix, number in the unit, unit name, suffix.
    CString LabelText() const;

    floatPoint m_first{0, 0};
    floatPoint m_second{100, 0};
    float m_offset = 0;
    BYTE m_kind = Horizontal;
    float m_arrowSize;
    BYTE m_arrowType;
    float m_letterSize;
    CString m_prefix, m_suffix, m_fontName;
    float m_unitPerMM;
    BYTE m_precision;
    BYTE m_textPos;
    BYTE m_align;

private:
    void Take(DimLineSettings& settings);
    void SerializeFields(CArchive& ar);
    // The kind's direction of the offset: (0, 1), (1, 0) or the unit perpendicular.
    floatPoint OffsetDirection() const;
};

// q - p turned by +90 degrees and scaled to length d; the zero vector when q equals p.
floatPoint PerpendicularOffset(const floatPoint& p, const floatPoint& q, float d);

// One arrowed line from start to tip: type 0 an open head, 1 and 2 a closed one (the line
// stops at its base), any other nothing.
void DrawArrowLine(const floatPoint& start, const floatPoint& tip, float arrowSize, BYTE arrowType,
                   Path& path);
