/*
 * Writes a design's path geometry into a foreign vector file whose format follows the file's
 * extension: WPF colour paths, BEZ binary records, or AI/EPS Illustrator text. When anything is
 * selected, only the selection is written, and the AI header uses the selection's box. The whole
 * output is built in a memory stream and then put in place of the file in one call, so an unknown
 * extension shows a message and writes nothing. Returns 1 on success and 0 otherwise.
 */
#include "foreign/ForeignExport.h"

#include <cstring>

#include <doc/CSignDoc.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkStrings.h>
#include <model/CObjIterator.h>
#include <model/CPathObj.h>
#include <pathkit/AIWriter.h>
#include <pathkit/BezRecordFile.h>
#include <pathkit/ColorWPFWriter.h>
#include <pathkit/OutMemStream.h>
#include <pathkit/StreamArgs.h>
#include <win32/fileio.h>

#include "foreign/ForeignResourceIds.h"

namespace {

// The dot is looked for only after the last '/', so "dir.v2/file" gives "" and "one.AI" gives
// "AI". Upper-casing lets the comparisons ignore case.
CString ExportExtension(LPCSTR path) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    CString ext(dot != nullptr ? dot + 1 : "");
    ext.MakeUpper();
    return ext;
}

// The stream's bytes put in place of the file; FALSE when the memory or the file failed.
BOOL ReplaceWith(LPCSTR path, OutMemStream& out) {
    const long size = out.TellP();
    // An empty stream still writes an empty file through "".
    const char* bytes = size > 0 ? out.GetBuffer() : "";
    if (size < 0 || bytes == nullptr) return FALSE;
    return ::SdReplaceFileContent(path, bytes, DWORD(size));
}

// Only path objects are written, at 100 and -100 per unit, so (1.5, 2) is written as 150, -200.
void WriteBezierRecords(CSign& sheet, OutStream& out, bool selectedOnly) {
    CObjIterator it(&sheet);
    for (it.First(); CSignObj* obj = it.Current(); it.Next()) {
        auto* path = dynamic_cast<CPathObj*>(obj);
        if (path == nullptr || (selectedOnly && !path->m_bSelected)) continue;
        WriteBezRecords(out, path->m_path, 100.0f, -100.0f);
    }
}

} // namespace

int ExportForeignFile(CSignDoc& doc, LPCSTR path) {
    // A null path or an empty sheet returns 0 without a message.
    if (path == nullptr) return 0;
    CSign& sheet = doc.m_sheet;
    if (sheet.GetSize() == 0) return 0;
    // Counts and bounds are refreshed before the selection is read, so the frame is current.
    sheet.CountLayerObjects();
    sheet.RefreshBounds(1);
    const bool selectedOnly = sheet.UpdateSelection() != 0;
    const floatBBox frame = selectedOnly ? sheet.m_bbSelection : sheet.m_bbExtent;
    const CString ext = ExportExtension(path);
    CWaitCursor wait;
    OutMemStream out(1 << 16);
    if (ext == "WPF") {
        out << Format("%g");
        ColorWPFWriter writer(out, 0.0f);
        sheet.WriteColorPaths(writer, floatTMatrix(), selectedOnly ? 1 : 0, 2);
    } else if (ext == "BEZ") {
        WriteBezierRecords(sheet, out, selectedOnly);
    } else if (ext == "AI" || ext == "EPS") {
        AIWriter writer(out, 1.0f);
        writer.WriteHeader(frame);
        sheet.WriteIllustrator(writer, selectedOnly ? 1 : 0);
        writer.WriteEndSequence();
    } else {
        // The unknown format is reported with the file's name, and 0 is returned before anything
        // is written.
        CString text;
        AfxFormatString1(text, IDS_IMPORT_UNREADABLE, path);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return 0;
    }
    return ReplaceWith(path, out) ? 1 : 0;
}
