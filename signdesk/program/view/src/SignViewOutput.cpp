/*
 * Connects the sign view to plotting and printing, and gives the print engine what it asks the
 * view for. BindOutputHooks installs three hooks: the print sheet gets the view as its
 * PrintSource, and cut and plot both go through CutDesign, for the whole design or for the
 * selection only. BeginPrinting and EndPrinting set and clear PostScriptFlag, and
 * NeedsRasterOutput reads that flag before anything else. DrawDocument swaps in a caller's matrix,
 * and an engine detail when printing, and puts both matrices back afterwards. Get/SetPrintSettings
 * keep a plot layout in the document as raw DWORD slots, with floats stored bit for bit.
 */
#include "view/SignViewOutput.h"

#include <algorithm>
#include <cstring>

#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <doc/Snapping.h>
#include <mfc/CDC.h>
#include <mfc/CWinApp.h>
#include <model/CObjTreeIterator.h>
#include <output/CPrintEngine.h>
#include <output/CPrintSheet.h>
#include <output/ViewOutput.h>
#include <pathkit/Exceptions.h>
#include <pathkit/PathCombination.h>
#include <plot/Plot.h>
#include <settings/CUnit.h>
#include <support/GeometryRecords.h>

#include "view/CSignView.h"
#include "view/DesignPlottable.h"
#include "view/SignViewHooks.h"
#include "view/SignViewIds.h"

// selectionOnly goes straight to DesignPlottable: the cut hook passes false and the plot hook
// passes true. With no document nothing is plotted.
void CutDesign(CSignView& view, bool selectionOnly) {
    CSignDoc* doc = view.GetSignDoc();
    if (!doc) return;
    DesignPlottable design(*doc, selectionOnly);
    // The user's current unit as Plot's own unit: its millimetres per unit and its name.
    CUnit unit = AppUnit;
    // With CUSTOM set, the unit is described by mmPerUnit and customName rather than by a fixed
    // unit; a current unit whose 1 converts to 10 mm gives mmPerUnit 10.
    unit.unit = CUnit::CUSTOM;
    unit.mmPerUnit = float(CurrentUnitToMm(1.0f));
    unit.customName = AppUnit.GetName();
    Plot(AfxGetMainWnd(), &design, &unit);
}

void BindOutputHooks(SignViewHooks& hooks) {
    hooks.runPrintSheet = [](CWnd* parent, CSignView& view) {
        // A view without a document still runs the print sheet, with an empty path.
        const CString path = view.GetSignDoc() ? view.GetSignDoc()->m_strFilePath : CString();
        RunPrintSheet(parent, static_cast<PrintSource*>(&view), view.Settings().Print, path);
    };
    hooks.cutJob = [](CSignView& view) { CutDesign(view, false); };
    hooks.plotJob = [](CSignView& view) { CutDesign(view, true); };
}

// ---- the print source ----

namespace {
// True when calibration is on and a profile is named, or when the sheet says it must be rasterised
// at the document's detail; with a null document only the calibration test can make it true.
bool NeedsPicture(const AppSettings& s, CSignDoc* doc, CDC* pDC) {
    const bool calibrated = s.Print.enableWCL && !s.Print.wclProfile.IsEmpty();
    return calibrated || (doc != nullptr && doc->m_sheet.NeedsRasterPrinting(pDC, s.Doc.Detail));
}
} // namespace

BOOL CSignView::BeginPrinting(CDC* pDC) {
    // A flag an earlier printer left set never reaches this one.
    PostScriptFlag = FALSE;
    // Pass-through stays on only when both calls agree, first asked with false and then with
    // whether a picture is needed; if the first says no, && skips the second.
    PostScriptFlag = DecidePassThrough(pDC, false) &&
                     DecidePassThrough(pDC, NeedsPicture(Settings(), GetSignDoc(), pDC));
    return TRUE;
}

void CSignView::EndPrinting(CDC*) {
    PostScriptFlag = FALSE;
}

// Once pass-through is set, output is never rasterised; otherwise enableWCL alone forces raster
// here, with or without a profile name, and failing that the sheet decides.
BOOL CSignView::NeedsRasterOutput(CDC* pDC) {
    if (PostScriptFlag) return FALSE;
    if (Settings().Print.enableWCL) return TRUE;
    CSignDoc* doc = GetSignDoc();
    return doc != nullptr && doc->m_sheet.NeedsRasterPrinting(pDC, Settings().Doc.Detail);
}

int CSignView::DrawDetail() const {
    // A positive engineDetail, which DrawDocument sets only for a print-engine draw, overrides the
    // document's detail; zero or less falls back to it.
    return engineDetail > 0 ? engineDetail : Settings().Doc.Detail;
}

void CSignView::DrawDocument(CDC* pDC, const floatTMatrix& m, int detail) {
    // Both matrices are saved and put back at the end, so the view's own painting afterwards is
    // unaffected by m.
    const floatTMatrix savedWorld = worldToDevice;
    const floatTMatrix savedPrint = printMatrix;
    worldToDevice = m;
    // On screen the objects are drawn directly; when printing, the full OnDraw runs with m as the
    // print matrix and EngineDrawing set, which keeps PrintPaint from adding cut lines.
    if (!pDC->IsPrinting()) {
        DrawSheetObjects(pDC, m, detail);
    } else {
        const int savedDetail = engineDetail;
        // A negative detail is stored as 0, so DrawDetail falls back to the document setting for
        // this draw.
        engineDetail = detail > 0 ? detail : 0;
        const BOOL savedEngine = EngineDrawing;
        EngineDrawing = TRUE;
        printMatrix = m;
        // OnDraw's changes to the context are undone before the caller gets it back.
        const int state = pDC->SaveDC();
        OnDraw(pDC);
        pDC->RestoreDC(state);
        EngineDrawing = savedEngine;
        engineDetail = savedDetail;
    }
    printMatrix = savedPrint;
    worldToDevice = savedWorld;
}

void CSignView::GetPageExtent(floatBBox& box) {
    // With no document, box is left as the caller passed it.
    if (CSignDoc* doc = GetSignDoc()) doc->GetExtent(box);
}

void CSignView::GetDesignBox(floatBBox& box) {
    if (CSignDoc* doc = GetSignDoc()) box = doc->m_sheet.m_bbExtent;
}

void CSignView::GetCutContours(Path& outlines, Path& lines) {
    CSignDoc* doc = GetSignDoc();
    if (!doc) return;
    // working takes outlines' accuracy when it is positive and the default otherwise.
    Path working(outlines.accuracy > 0 ? outlines.accuracy : Path::DefAccuracy);
    CObjTreeIterator walk(&doc->m_sheet);
    // First pass: objects with both flags set contribute only the sub-paths FilterSubPaths puts in
    // outer; the filter works on a copy, not on the document's path.
    for (walk.First(); !walk.IsDone(); walk.Next()) {
        CSignObj* obj = walk.Current();
        Path* path = obj ? obj->GetPath() : nullptr;
        if (!path || !obj->m_bFlag1 || !obj->m_bFlag2) continue;
        Path copy(*path);
        Path outer(copy.accuracy);
        FilterSubPaths(copy, outer, TRUE);
        working.Concat(outer);
    }
    // SumTo runs only when some sub-path was gathered; with none, outlines is left as it was.
    if (working.subPaths.Filled()) SumTo(working, outlines);
    // Second pass: objects with m_bFlag1 set and m_bFlag2 clear are appended whole to lines.
    for (walk.First(); !walk.IsDone(); walk.Next()) {
        CSignObj* obj = walk.Current();
        Path* path = obj ? obj->GetPath() : nullptr;
        if (!path || !obj->m_bFlag1 || obj->m_bFlag2) continue;
        Path copy(*path);
        lines.Concat(copy);
    }
    lines.Validate(0x700);
}

BOOL CSignView::SnapToNode(floatPoint& point, float tolerance) {
    CSignDoc* doc = GetSignDoc();
    // False without a document; otherwise point goes by reference to the snapping helper, and its
    // result is returned.
    return doc != nullptr && SnapToNearestNode(doc->m_sheet, point, tolerance, 0);
}

void CSignView::DrawOutlines(CDC* pDC, const floatTMatrix& m) {
    CSignDoc* doc = GetSignDoc();
    if (!doc) return;
    // Outlines already drawn when NoMemory is thrown stay on the page.
    try {
        for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
            if (CSignObj* obj = doc->m_sheet.GetObj(i)) obj->PaintOutline(pDC, m, 0);
    } catch (NoMemory&) {
        // Out of memory ends the outlines quietly; the page goes on.
    }
}

namespace {
// These functions reinterpret 32 bits in either direction through memcpy, so a float kept in a
// DWORD slot comes back exactly as it was stored.
float AsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}
} // namespace

void CSignView::GetPrintSettings(float& x, float& y, float& scale, float& gap, int& copies,
                                 int& mirror, int& rotation) {
    CSignDoc* doc = GetSignDoc();
    if (!doc) return;
    // A stored plot layout fills all seven outputs. Otherwise only x, y, gap and copies come from
    // m_outputLayout, and scale, mirror and rotation keep the values the caller passed in.
    if (doc->m_bHasPlotLayout) {
        x = AsFloat(doc->m_plotLayout[0]);
        y = AsFloat(doc->m_plotLayout[1]);
        scale = AsFloat(doc->m_plotLayout[2]);
        gap = AsFloat(doc->m_plotLayout[3]);
        copies = int(doc->m_plotLayout[4]);
        mirror = int(doc->m_plotLayout[5]);
        rotation = int(doc->m_plotLayout[6]);
        return;
    }
    x = AsFloat(doc->m_outputLayout[2]);
    y = AsFloat(doc->m_outputLayout[3]);
    // The gap is clamped at 0 and copies at 1, so a stored -2.5 gap reads as 0 and a stored 0
    // copies reads as 1.
    gap = std::max(0.0f, AsFloat(doc->m_outputLayout[0]));
    copies = std::max(1, int(doc->m_outputLayout[7]));
}

void CSignView::SetPrintSettings(float x, float y, float scale, float gap, int copies, int mirror,
                                 int rotation) {
    CSignDoc* doc = GetSignDoc();
    if (!doc) return;
    // Values are written to the same slots GetPrintSettings reads. Signed values come back through
    // int(), so a rotation of -90 reads back as -90.
    doc->m_plotLayout[0] = Bits(x);
    doc->m_plotLayout[1] = Bits(y);
    doc->m_plotLayout[2] = Bits(scale);
    doc->m_plotLayout[3] = Bits(gap);
    doc->m_plotLayout[4] = DWORD(copies);
    doc->m_plotLayout[5] = DWORD(mirror);
    doc->m_plotLayout[6] = DWORD(rotation);
    // Once this is set, later reads take the plot layout rather than the output layout.
    doc->m_bHasPlotLayout = 1;
    doc->SetModifiedFlag();
}
