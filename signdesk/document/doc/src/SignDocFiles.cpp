// The design's two native layouts, read and written by one Serialize.

#include <cstring>

#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <model/CObjTreeIterator.h>
#include <shared/SharedObjRef.h>

#include "doc/CSignDoc.h"
#include "doc/DocumentPreview.h"
#include "doc/SignDocSettings.h"

namespace {

// The highest .wtp version this code reads and the one it always writes; a version 1 file ends
// after the guide lines, and version 2 adds the plot layout.
constexpr WORD WtpVersion = 2;
// The highest .wmp version read and the one written; reading older files skips the blocks gated at
// versions 3, 4, 5 and 6 below.
constexpr WORD WmpVersion = 6;
// Added to the version word when a preview block follows, so a .wtp with a preview starts with
// 1002 and ReadVersion returns 2 once the block is read; 1000 itself would mean version 0 with a
// preview and is refused.
constexpr WORD PreviewFlag = 1000;
// The most records a count may announce; ReadRecordCount refuses anything larger before using it.
constexpr DWORD RecordLimit = 0xFFFE;

// Keeps stored serial numbers while a design loads, also when the load fails.
struct KeepSerialsWhileLoading {
    // Sets the counter's flag only when loading, so a save leaves it untouched.
    KeepSerialsWhileLoading(SerialCounter& counter, bool on) : counter(counter), on(on) {
        if (on) counter.keepStored = TRUE;
    }
    // Runs also while an archive exception unwinds Serialize, so a failed load still clears the
    // flag.
    ~KeepSerialsWhileLoading() {
        if (on) counter.keepStored = FALSE;
    }
    SerialCounter& counter;
    bool on;
};

// A count of records of recordSize bytes, bounded by the array limit and the bytes left.
DWORD ReadRecordCount(CArchive& ar, unsigned recordSize) {
    // The limit is checked first, and the product is taken in 64 bits: the largest count allowed,
    // 0xFFFE records of 16 bytes, asks for 1,048,544 bytes.
    DWORD count = 0;
    ar >> count;
    if (count > RecordLimit)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    ar.RequireBytes(std::uint64_t(count) * recordSize);
    return count;
}

// The serial of the object at a pre-order position, 0 for -1 or a position not found.
DWORD SerialAtOrdinal(CSign& sheet, DWORD ordinal) {
    // 0xFFFFFFFF is the "no object" mark that OrdinalOfSerial writes.
    if (ordinal == 0xFFFFFFFFu) return 0;
    CObjTreeIterator it(&sheet);
    for (it.First(); !it.IsDone(); it.Next())
        if (DWORD(it.GetOrdinal()) == ordinal) return it.Current() ? it.Current()->m_nSerial : 0;
    return 0;
}

// The inverse of SerialAtOrdinal: serial 0, or a serial the sheet does not hold, becomes
// 0xFFFFFFFF, and on load that reads back as serial 0.
DWORD OrdinalOfSerial(CSign& sheet, DWORD serial) {
    if (serial == 0) return 0xFFFFFFFFu;
    const int ordinal = sheet.GetObjectOrdinal(serial);
    return ordinal < 0 ? 0xFFFFFFFFu : DWORD(ordinal);
}

} // namespace

void CSignDoc::Serialize(CArchive& ar) {
    // Locals are destroyed in reverse order, so keep resets the flag before serials and scope end.
    CSharedObjTableScope scope;
    SerialScope serials(m_serials);
    KeepSerialsWhileLoading keep(m_serials, ar.IsLoading());
    // Every name but .wmp gets the .wtp layout, so that no save writes an empty file.
    if (DocFileExtension(m_strFilePath) == "WMP")
        SerializeWmp(ar);
    else
        SerializeWtp(ar);
}

// Reads the version word and, when it is above 1000, reads and consumes the preview block that
// follows, leaving the archive at the design's data.
WORD CSignDoc::ReadVersion(CArchive& ar) {
    WORD version = 0;
    ar >> version;
    if (version == PreviewFlag)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    if (version > PreviewFlag) {
        ar.Flush();
        ReadPreviewBlock(ar);
        version = WORD(version - PreviewFlag);
    }
    return version;
}

// A PNG is made only when file previews are on and the sheet holds objects; otherwise only the
// bare version word is written. whiteFill selects both the preview's fill and which layout's
// version is written.
void CSignDoc::WritePreview(CArchive& ar, CSign& sheet, BOOL whiteFill) {
    std::vector<std::uint8_t> png;
    if (DocSettings().ShowFilePreview && sheet.GetSize() > 0) {
        // Bounds are refreshed so that m_bbExtent covers the current objects before the preview is
        // drawn from it.
        sheet.RefreshBounds(1);
        png = MakePreviewPng(sheet, sheet.m_bbExtent, whiteFill);
    }
    const WORD version = whiteFill ? WmpVersion : WtpVersion;
    if (png.empty()) {
        ar << version;
        return;
    }
    // The block is the flagged version, a 16-byte identifier, the PNG's byte count and the PNG
    // bytes, in that order.
    ar << WORD(version + PreviewFlag);
    ar.Write(PreviewIdentifier, 16);
    ar << DWORD(png.size());
    ar.Write(png.data(), UINT(png.size()));
}

// Ten entries, each a glyph code and two object references. The references are stored as positions
// in m_sheet's tree, so on load m_sheet must already be read; both layouts read the sheet before
// this block.
void CSignDoc::SerializeFontBlock(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strFontName;
        for (int i = 0; i < 10; ++i)
            ar << m_glyphCodes[i] << OrdinalOfSerial(m_sheet, m_glyphObjA[i])
               << OrdinalOfSerial(m_sheet, m_glyphObjB[i]);
        return;
    }
    ar >> m_strFontName;
    for (int i = 0; i < 10; ++i) {
        DWORD a = 0, b = 0;
        ar >> m_glyphCodes[i] >> a >> b;
        m_glyphObjA[i] = SerialAtOrdinal(m_sheet, a);
        m_glyphObjB[i] = SerialAtOrdinal(m_sheet, b);
    }
}

void CSignDoc::SerializeGuideLines(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << DWORD(m_guideLines.Filled());
        for (const GuideLine& g : m_guideLines)
            ar << g.x << g.y << g.angle;
        return;
    }
    // 16 bytes per guide line bound the count against the bytes left.
    const DWORD count = ReadRecordCount(ar, 16);
    for (DWORD i = 0; i < count; ++i) {
        GuideLine g;
        ar >> g.x >> g.y >> g.angle;
        *m_guideLines.Append() = g;
    }
}

// Storing and loading walk the same fields in the same order; a field added to one branch must be
// added to the other at the same place, with a version gate on the loading side.
void CSignDoc::SerializeWtp(CArchive& ar) {
    if (ar.IsStoring()) {
        // The preview shows the auxiliary sheet when there is one.
        WritePreview(ar, m_bHasAuxSheet ? m_auxSheet : m_sheet, FALSE);
        ar << m_bHasAuxSheet;
        COleSheetDoc::Serialize(ar);
        if (m_bHasAuxSheet) {
            m_auxSheet.Serialize(ar);
            ar << DWORD(m_idPairs.Filled());
            for (const IDPair& p : m_idPairs)
                ar << p.first << p.second;
        }
        m_sheet.Serialize(ar);
        Palette().SerializeColors(ar);
        ar << m_nReserved;
        // Refreshed just before writing so the stored orientation and paper size match the current
        // printer.
        RefreshPrinterValues();
        ar << m_nPrintOrientation << m_nPaperSize;
        for (DWORD v : m_outputLayout)
            ar << v;
        ar << m_bFontEditing;
        if (m_bFontEditing) SerializeFontBlock(ar);
        SerializeGuideLines(ar);
        ar << m_bHasPlotLayout;
        for (DWORD v : m_plotLayout)
            ar << v;
        return;
    }
    const WORD version = ReadVersion(ar);
    if (version > WtpVersion)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> m_bHasAuxSheet;
    COleSheetDoc::Serialize(ar);
    if (m_bHasAuxSheet) {
        // The auxiliary sheet and ID pairs are emptied first, so a load does not add to what the
        // document held before; each pair takes 8 bytes.
        m_auxSheet.DeleteAll();
        m_auxSheet.Serialize(ar);
        m_idPairs.Destroy();
        const DWORD count = ReadRecordCount(ar, 8);
        for (DWORD i = 0; i < count; ++i) {
            IDPair p;
            ar >> p.first >> p.second;
            *m_idPairs.Append() = p;
        }
    }
    m_sheet.Serialize(ar);
    Palette().SerializeColors(ar);
    ar >> m_nReserved >> m_nPrintOrientation >> m_nPaperSize;
    for (DWORD& v : m_outputLayout)
        ar >> v;
    // Cleared before reading so a version 1 file, which has no plot layout, leaves
    // m_bHasPlotLayout at 0.
    m_bFontEditing = 0;
    m_bHasPlotLayout = 0;
    ar >> m_bFontEditing;
    if (m_bFontEditing) SerializeFontBlock(ar);
    SerializeGuideLines(ar);
    if (version >= 2) {
        ar >> m_bHasPlotLayout;
        for (DWORD& v : m_plotLayout)
            ar >> v;
    }
}

// Unlike .wtp, the sheet comes first and the version word after it. Storing always writes the
// version 6 layout; loading a version 3 file, for example, reads the print values and nine output
// entries, leaves m_outputLayout[9] as it was, and skips the font block and guide lines.
void CSignDoc::SerializeWmp(CArchive& ar) {
    if (ar.IsStoring()) {
        m_sheet.Serialize(ar);
        WritePreview(ar, m_sheet, TRUE);
        Palette().SerializeColors(ar);
        ar << m_nReserved;
        RefreshPrinterValues();
        ar << m_nPrintOrientation << m_nPaperSize;
        for (DWORD v : m_outputLayout)
            ar << v;
        ar << m_bFontEditing;
        if (m_bFontEditing) SerializeFontBlock(ar);
        SerializeGuideLines(ar);
        COleSheetDoc::Serialize(ar);
        return;
    }
    m_sheet.Serialize(ar);
    const WORD version = ReadVersion(ar);
    if (version > WmpVersion)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    Palette().SerializeColors(ar);
    if (version >= 3) {
        ar >> m_nReserved >> m_nPrintOrientation >> m_nPaperSize;
        // Only nine entries existed in version 3; the tenth arrives with version 4.
        for (int i = 0; i < 9; ++i)
            ar >> m_outputLayout[i];
    }
    if (version >= 4) ar >> m_outputLayout[9];
    m_bFontEditing = 0;
    m_bHasPlotLayout = 0;
    if (version >= 5) {
        ar >> m_bFontEditing;
        if (m_bFontEditing) SerializeFontBlock(ar);
    }
    if (version >= 6) SerializeGuideLines(ar);
    COleSheetDoc::Serialize(ar);
}
