// The sign view's printing: the print matrix, PostScript or raster bands, the print preview,
// the outline print and the cut lines over a printed page.

#include <memory>

#include <app/AppSettings.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CPreviewDC.h>
#include <mfc/CPrintInfo.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <model/PathConnections.h>
#include <pathkit/Exceptions.h>
#include <pathkit/ParalelPath.h>
#include <pathkit/PathCombination.h>
#include <pathkit/PathDraw.h>
#include <support/DeviceScale.h>
#include <support/GeometryRecords.h>

#include "view/CSignView.h"
#include "view/Services.h"
#include "view/SignViewIds.h"

namespace {

// Keeps a value for the time of a scope.
template <class T> class ScopedValue {
public:
    // Saves the current value and sets during; the destructor puts the saved value back, also when
    // an exception leaves the scope. Copying is deleted so the restore happens only once.
    ScopedValue(T& value, T during) : value_(value), saved_(value) { value_ = during; }
    ~ScopedValue() { value_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& value_;
    T saved_;
};

bool IsPostScriptPrinter(CDC* pDC) {
    int escape = POSTSCRIPT_PASSTHROUGH;
    return pDC->Escape(QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr) >
           0;
}

bool IsPreviewDC(CDC* pDC) {
    // True for MFC's print-preview context.
    return pDC->IsKindOf(RUNTIME_CLASS(CPreviewDC));
}

// Whether two device rectangles share any pixel.
bool Meets(const CRect& a, const CRect& b) {
    // Edges are half-open, so rectangles that only touch, such as one with right 10 beside one
    // with left 10, do not meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsOpen(const SubPath& sp) {
    // An empty sub-path counts as closed; otherwise it is open when the first member's start
    // differs at all from the last member's end.
    if (sp.members.Filled() == 0) return false;
    const floatPoint& s = sp.members.first()->start;
    const floatPoint& e = sp.members.last()->end;
    return s.x != e.x || s.y != e.y;
}

bool Inside(const CRect& inner, const CRect& outer) {
    // Strict: a rectangle touching any edge of outer is not inside it.
    return inner.left > outer.left && inner.right < outer.right && inner.top > outer.top &&
           inner.bottom < outer.bottom;
}

} // namespace

// ---- the print matrix ----

void CSignView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    // preparingDC is TRUE only for the duration of this call.
    ScopedValue<BOOL> preparing(preparingDC, TRUE);
    bool unusable = false;
    if (pInfo != nullptr && pDC->IsPrinting()) {
        const int hr = pDC->GetDeviceCaps(HORZRES), vr = pDC->GetDeviceCaps(VERTRES);
        const PixelsPerMm scale = DevicePixelsPerMm(pDC);
        // A printer reporting one pixel or less either way, or an unknown density, leaves no page
        // to fit.
        if (hr <= 1 || vr <= 1 || !scale.Known()) {
            unusable = true;
        } else {
            floatBBox b;
            CSignDoc* doc = GetSignDoc();
            // The design's extent is used when it has objects, otherwise the sheet document's
            // extent.
            if (doc != nullptr && doc->m_sheet.GetSize() > 0)
                b = doc->m_sheet.m_bbExtent;
            else if (COleSheetDoc* sheetDoc = GetSheetDoc())
                sheetDoc->GetExtent(b);
            floatTMatrix flip;
            // flip maps the box onto itself with top and bottom swapped, inverting y within it.
            flip.BoxTransformation(b.left, b.top, b.right, b.bottom, b.left, b.bottom, b.right,
                                   b.top);
            floatTMatrix fit;
            // fit maps the box onto printer pixels 0..hr-1 by 0..vr-1.
            TransferBBox(b, floatBBox(0, 0, float(hr - 1), float(vr - 1)), fit, 0, 1, 0, 0, 0.0f);
            // Square pixels in millimetres, whatever the printer's two densities.
            floatTMatrix square;
            // With 23.6 pixels per mm across and 11.8 down, y is scaled by 0.5.
            square.Scale(1, float(scale.y / scale.x));
            printMatrix = flip * (fit * square);
        }
    } else if (zoomKind == ZOOM_FIT_PAGE || zoomKind == ZOOM_REAL_SIZE) {
        // On screen, the fit-page and real-size zooms are refitted on every prepare.
        RefitMatrix(pDC);
    }
    CScrollView::OnPrepareDC(pDC, pInfo);
    if (unusable) {
        // No page to fit the design on: the job ends here; a preview tells it once.
        if (!printerUnusableTold) AfxMessageBox(SignViewIds::PrinterUnusable, MB_OK);
        printerUnusableTold = TRUE;
        pInfo->m_bContinuePrinting = FALSE;
    }
}

// ---- the job ----

BOOL CSignView::OnPreparePrinting(CPrintInfo* pInfo) {
    // The preview shows what would be printed; printing asks.
    if (!pInfo->m_bPreview && !OutputAllowed(false)) return FALSE;
    return DoPreparePrinting(pInfo);
}

void CSignView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    printerUnusableTold = FALSE;
    PrintPreviewFlag = pInfo->m_bPreview;
    // On a real PostScript printer pass-through is the default. When calibration or rasterising is
    // needed the user is asked, and any answer but No switches to raster.
    if (!PrintPreviewFlag && IsPostScriptPrinter(pDC)) {
        PostScriptFlag = TRUE;
        const AppSettings& s = Settings();
        CSignDoc* doc = GetSignDoc();
        const bool calibrated = s.Print.enableWCL && !s.Print.wclProfile.IsEmpty();
        if (calibrated ||
            (doc != nullptr && doc->m_sheet.NeedsRasterPrinting(pDC, Settings().Doc.Detail))) {
            if (AfxMessageBox(SignViewIds::PrintAsImageQuestion, MB_YESNO) != IDNO)
                PostScriptFlag = FALSE;
        }
    }
    // The whole design prints as a single page.
    pInfo->SetMaxPage(1);
}

void CSignView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    // The frame counts the print while it runs (its autosave waits), whatever way it ends.
    auto* frame = dynamic_cast<CSignFrame*>(AfxGetMainWnd());
    int idle = 0;
    // With no frame the counter is a local, so nothing outside this call changes; otherwise
    // frame->printing is one higher for the print and restored afterwards.
    ScopedValue<int> counting(frame != nullptr ? frame->printing : idle,
                              frame != nullptr ? frame->printing + 1 : 0);
    COleSheetView::OnPrint(pDC, pInfo);
}

void CSignView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
    COleSheetView::OnEndPrinting(pDC, pInfo);
    // The flags are cleared only after the base class has finished ending the job.
    PostScriptFlag = FALSE;
    PrintPreviewFlag = FALSE;
}

void CSignView::PrintPaint(CDC* pDC) {
    if (!IsPreviewDC(pDC)) {
        const AppSettings& s = Settings();
        CSignDoc* doc = GetSignDoc();
        // Raster bands are used when calibration is on or the sheet needs rasterising, unless
        // pass-through is set; vector output goes through the base OnDraw.
        const bool raster = s.Print.enableWCL != 0 ||
                            (doc != nullptr && doc->m_sheet.NeedsRasterPrinting(pDC, DrawDetail()));
        if (PostScriptFlag || !raster)
            COleSheetView::OnDraw(pDC);
        else
            PaintBanded(pDC);
    } else {
        // The preview's screen pixels: the print matrix followed by the preview's mapping of
        // printer pixels, drawn in MM_TEXT on the screen context itself.
        auto* preview = static_cast<CPreviewDC*>(pDC);
        ScopedValue<BOOL> previewing(previewPainting, TRUE);
        const floatTMatrix saved = printMatrix;
        // The screen places of printer pixels (0,0) and (1000,1000) give the preview's scale and
        // offset: landing at (10,20) and (110,120) shrinks printer pixels ten times.
        POINT a{0, 0}, b{1000, 1000};
        preview->PrinterDPtoScreenDP(&a);
        preview->PrinterDPtoScreenDP(&b);
        floatTMatrix toScreen;
        toScreen.BoxTransformation(0, 0, 1000, 1000, float(a.x), float(a.y), float(b.x),
                                   float(b.y));
        printMatrix = printMatrix * toScreen;
        // The raw HDC is saved and put in MM_TEXT with zero origins, so the bands draw in plain
        // screen pixels; RestoreDC undoes all of this.
        const int state = ::SaveDC(pDC->m_hDC);
        ::SetMapMode(pDC->m_hDC, MM_TEXT);
        ::SetWindowOrgEx(pDC->m_hDC, 0, 0, nullptr);
        ::SetViewportOrgEx(pDC->m_hDC, 0, 0, nullptr);
        // The attached context reports printing, so PaintBanded uses printMatrix. Detach hands the
        // HDC back so this temporary object does not destroy it.
        CDC screen;
        screen.Attach(pDC->m_hDC);
        screen.m_bPrinting = TRUE;
        // With PrintPreviewFlag TRUE, PaintBand skips PostScript output and colour correction.
        ScopedValue<BOOL> previewFlag(PrintPreviewFlag, TRUE);
        PaintBanded(&screen);
        screen.Detach();
        ::RestoreDC(pDC->m_hDC, state);
        printMatrix = saved;
    }
    // Driven by the print engine, which draws the cut contour itself.
    if (!EngineDrawing) DrawCutLines(pDC, printMatrix);
}

// ---- the outline print ----

void CSignView::PaintOutlineCopy(CDC* pDC, const floatTMatrix& m, CSignObj* source, Path& path,
                                 int layer, BOOL filled) {
    // A temporary path object is painted and then discarded: white fill when filled, the source's
    // outline width, a white outline, and the given layer. The document is not touched.
    CPathObj copy;
    static_cast<Path&>(copy.m_path) = Path(path);
    copy.SetColor(filled ? RGB(255, 255, 255) : NO_COLOR);
    copy.m_fOutlineWidth = source->m_fOutlineWidth;
    copy.SetOutlineColor(RGB(255, 255, 255));
    copy.SetLayer(char(layer), 1);
    copy.RefreshBBox();
    const int saved = pDC->SaveDC();
    copy.Paint(pDC, m, DrawDetail(), layer, 0, ObjectPaintContext());
    pDC->RestoreDC(saved);
}

void CSignView::OutlinePrint(CDC* pDC, const floatTMatrix& m, CSignObj* obj, int layer,
                             float distance) {
    if (obj == nullptr) return;
    // The hooks are tried in order and the first that succeeds supplies the replacement parts;
    // each part is outline-printed with the same layer and distance.
    const SignViewHooks& hooks = ProgramServices().view;
    OutlineObjects replacement;
    // Foreign objects print through what their hooks make of them; none of it is theirs.
    if ((hooks.oleOutline && hooks.oleOutline(obj, replacement)) ||
        (hooks.metafileOutline && hooks.metafileOutline(obj, replacement)) ||
        (hooks.illustratorOutline && hooks.illustratorOutline(obj, replacement)) ||
        (hooks.bitmapOutline && hooks.bitmapOutline(obj, replacement))) {
        for (auto& part : replacement)
            OutlinePrint(pDC, m, part.get(), layer, distance);
        return;
    }
    if (auto* pathObj = DYNAMIC_DOWNCAST(CPathObj, obj)) {
        // A zero distance paints the path itself, filled white.
        if (distance == 0) {
            PaintOutlineCopy(pDC, m, obj, pathObj->m_path, layer, TRUE);
            return;
        }
        // The document's path stays as it is: connections and offset work on a copy.
        Path source(pathObj->m_path);
        DetectPathConnections(source);
        Path grown;
        try {
            // The offset path is grown by distance around the copy that has had its connections
            // detected.
            ParalelPath(source, distance, 0.0f, 0, grown, 0);
        } catch (const LimitCheckError&) {
            grown.subPaths.Destroy(); // too complex to grow: nothing is put under it
        }
        PaintOutlineCopy(pDC, m, obj, grown, layer, TRUE);
        return;
    }
    // Groups recurse into their children; any other kind of object prints nothing here.
    if (auto* group = DYNAMIC_DOWNCAST(CGroupObj, obj)) {
        for (int i = 0; i < group->m_children.GetSize(); ++i)
            OutlinePrint(pDC, m, static_cast<CSignObj*>(group->m_children[i]), layer, distance);
    }
}

// ---- cut lines ----

void CSignView::DrawCutLines(CDC* pDC, const floatTMatrix& m) {
    CSignDoc* doc = GetSignDoc();
    if (doc == nullptr) return;
    const AppSettings& s = Settings();
    // The pen comes from the print settings, and the null brush keeps closed cut paths from being
    // filled.
    CPen pen(s.Print.cutPenStyle, 1, s.Print.cutPenColor);
    CPen* oldPen = pDC->SelectObject(&pen);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    CSign& sign = doc->m_sheet;
    Path common;
    for (int i = 0; i < sign.GetSize(); ++i) {
        CSignObj* obj = sign.GetObj(i);
        Path* path = obj->GetPath();
        // For objects with both flags set, the filtered sub-paths are merged into one path,
        // common, so overlapping contours are cut as one; the first object's result is taken as it
        // is.
        if (!obj->m_bFlag1 || !obj->m_bFlag2 || path == nullptr) continue;
        // The document's path is only read: the filter prepares its source.
        Path source(*path);
        Path outer(path->accuracy > 0 ? path->accuracy : Path::DefAccuracy);
        FilterSubPaths(source, outer, 0);
        if (common.subPaths.Filled() == 0) {
            common = outer;
            continue;
        }
        Path merged;
        SafeMerge(outer, common, merged);
        common = merged;
    }
    DrawCutPath(pDC, &common, m);
    // Objects with only m_bFlag1 set are drawn as they are, after the merged contour.
    for (int i = 0; i < sign.GetSize(); ++i) {
        CSignObj* obj = sign.GetObj(i);
        Path* path = obj->GetPath();
        if (obj->m_bFlag1 && !obj->m_bFlag2 && path != nullptr) DrawCutPath(pDC, path, m);
    }
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

void CSignView::DrawCutPath(CDC* pDC, Path* path, const floatTMatrix& m) {
    if (path == nullptr || path->subPaths.Filled() == 0) return;
    // In the preview the whole path is stroked and the preview context does the clipping.
    if (IsPreviewDC(pDC)) {
        Paint(pDC, m, *path, PP_STROKE);
        return;
    }
    // The usable area is the printable page shrunk by one pixel on every side.
    const CRect area(1, 1, pDC->GetDeviceCaps(HORZRES) - 1, pDC->GetDeviceCaps(VERTRES) - 1);
    CRect box;
    ::Transform(m, path->ctrlBox, box);
    box.NormalizeRect();
    if (!Meets(box, area)) return;
    // The area's frame is mapped back to world coordinates so Section can cut sub-paths in world
    // coordinates.
    Path frame;
    frame.MoveTo({float(area.left), float(area.top)});
    frame.LineTo({float(area.right), float(area.top)});
    frame.LineTo({float(area.right), float(area.bottom)});
    frame.LineTo({float(area.left), float(area.bottom)});
    frame.LineTo({float(area.left), float(area.top)});
    frame.ClosePath();
    frame.Transform(m.Inv());
    frame.Prepare();
    for (SubPath& sp : path->subPaths) {
        CRect r;
        ::Transform(m, sp.ctrlBox, r);
        r.NormalizeRect();
        if (!Meets(r, area)) continue;
        // A sub-path lying strictly within the area is stroked whole.
        if (Inside(r, area)) {
            Paint(pDC, m, sp, PP_STROKE);
            continue;
        }
        if (IsOpen(sp)) {
            // An area's intersection keeps nothing of a line: the device clips it instead.
            const int saved = pDC->SaveDC();
            pDC->IntersectClipRect(&area);
            Paint(pDC, m, sp, PP_STROKE);
            pDC->RestoreDC(saved);
            continue;
        }
        // A closed sub-path crossing the area's edge is intersected with the frame, and only the
        // part inside is stroked.
        Path piece;
        piece.subPaths.Append(sp);
        piece.Prepare();
        Path inside;
        Section(piece, frame, &inside);
        Paint(pDC, m, inside, PP_STROKE);
    }
}
