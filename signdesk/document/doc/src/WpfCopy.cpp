// The text path copy that Save can drop into the spool folder.

#include <cstdio>

#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <model/CObjIterator.h>
#include <model/CPathObj.h>
#include <pathkit/ColorWPFWriter.h>
#include <pathkit/Path.h>
#include <pathkit/PathCombination.h>
#include <support/GeometryRecords.h>

#include "doc/COStreamOut.h"
#include "doc/CSignDoc.h"
#include "doc/SignDocSettings.h"

#include <sheet/SheetSettings.h>

// Writes to path plus ".part" and renames that file into place only when everything succeeded;
// otherwise the temporary file is removed, a message naming path is shown and FALSE is returned.
// The output is a closed rectangle of the document's size followed by the design.
BOOL CSignDoc::WriteWpfCopy(LPCSTR path, int selectedOnly) {
    CWaitCursor wait;
    const std::string target = path;
    const std::string temp = target + ".part";
    bool ok = false;
    {
        COStreamOut out(temp.c_str());
        if (out.Good()) {
            ColorWPFWriter writer(out, 0.0f);
            Path frame;
            const float w = m_fDocWidth, h = m_fDocHeight;
            frame.MoveTo(floatPoint(0, 0));
            frame.LineTo(floatPoint(w, 0));
            frame.LineTo(floatPoint(w, h));
            frame.LineTo(floatPoint(0, h));
            frame.ClosePath();
            writer << frame;
            WriteDesignWpf(writer, floatTMatrix(), selectedOnly);
            // Success needs the flush, the stream's state and the close all to succeed, checked in
            // that order.
            ok = out.Flush() == 0 && out.Good() && out.Close() == 0;
        }
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0) return TRUE;
    std::remove(temp.c_str());
    CString text;
    text.LoadString(SignDocIds::WriteCopyFailed);
    AfxMessageBox(text + path, MB_ICONEXCLAMATION);
    return FALSE;
}

namespace {

// Every leaf of the design's top-level objects (only the selected ones when asked).
template <class F> void ForEachLeaf(CSign& sheet, int selectedOnly, F&& visit) {
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* top = sheet.GetObj(i);
        if (top == nullptr || (selectedOnly && !top->m_bSelected)) continue;
        // A one-element array, so the iterator walks only this top-level object's subtree.
        CObArray root;
        root.Add(top);
        CObjIterator it(&root);
        for (it.First(); CSignObj* leaf = it.Current(); it.Next())
            visit(*leaf);
        root.RemoveAll();
    }
}

} // namespace

// With ClippathOnly off, the sheet writes all its color paths. Otherwise objects with both flags
// set go out as one united path, then objects with m_bFlag1 set and m_bFlag2 clear each go out as
// their own path; objects without m_bFlag1 are not written.
void CSignDoc::WriteDesignWpf(ColorWPFWriter& writer, const floatTMatrix& m, int selectedOnly) {
    if (!DocSettings().ClippathOnly) {
        m_sheet.WriteColorPaths(writer, m, selectedOnly, 0);
        return;
    }
    // The outer contours of every cut-and-outer object, united into one cut path.
    Path outlines;
    ForEachLeaf(m_sheet, selectedOnly, [&](CSignObj& obj) {
        Path* path = obj.GetPath();
        if (!obj.m_bFlag1 || !obj.m_bFlag2 || path == nullptr) return;
        Path copy(*path);
        Path outer;
        // Works on a copy, so the object's own path is left unchanged.
        FilterSubPaths(copy, outer, 0);
        outlines.Concat(outer);
    });
    CPathObj united;
    SumTo(outlines, united.m_path);
    united.SetColor(0);
    // The united path is given color 0 and m_bFlag1 set, and its box is refreshed before it is
    // written.
    united.m_bFlag1 = 1;
    united.RefreshBBox();
    united.BuildColorPath(writer, m, united.GetLayer(), 0);
    ForEachLeaf(m_sheet, selectedOnly, [&](CSignObj& obj) {
        if (obj.m_bFlag1 && !obj.m_bFlag2 && obj.GetPath() != nullptr)
            obj.BuildColorPath(writer, m, obj.GetLayer(), 0);
    });
}
