// The selection tool's heavier commands: contour lines around the selection, and the one
// selected bitmap saved to a file or copied to the clipboard, selecting by colour.
#include "select/SelectMode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <app/AppSettings.h>
#include <app/DefaultAttributes.h>
#include <content/CBitmapObj.h>
#include <content/CBitmapSaveOptionsDlg.h>
#include <content/CBmpSheet.h>
#include <doc/CSignDoc.h>
#include <imaging/KovaFile.h>
#include <imaging/KovaKern.h>
#include <mfc/CCmdUI.h>
#include <mfc/CFileDialog.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <model/CObjTreeIterator.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <model/PathConnections.h>
#include <output/COutlineDlg.h>
#include <pathkit/Exceptions.h>
#include <pathkit/ParalelPath.h>
#include <pathkit/Path.h>
#include <rasterkit/CDib.h>
#include <settings/PathNames.h>
#include <shared/CSharedBmp.h>
#include <sheet/COleSheetView.h>
#include <support/BusyIndicator.h>
#include <support/CEscapeAbortHandler.h>
#include <support/GeometryRecords.h>
#include <win32/clipboard.h>
#include <win32/user.h>

namespace {

// Keeps only the outer contours (and open ones) of the path, prepared again.
void OuterOnly(Path& p) {
    FilterSubPaths(p, p, TRUE);
    p.Invalidate(SP_ALL_INVALID);
    p.Prepare();
}

// A new closed path object of the path, with the attributes of new objects but no fill: filled
// in the lettering's colour beneath it, a contour would merge with the lettering into one
// blob. Its line is drawn in the outline colour of new objects, or in their fill colour when
// they have no outline, and at least a quarter millimetre wide, so that it always shows.
constexpr float MinContourLine = 0.25f; // mm

CPathObj* NewContour(Path& path, const AppSettings& settings) {
    auto* obj = new CPathObj;
    static_cast<Path&>(obj->m_path) = std::move(path);
    ApplyDefaultAttributes(obj, settings);
    obj->SetColor(NO_COLOR);
    if (settings.GetDefaultOutlineColor() == NO_COLOR)
        obj->SetOutlineColor(settings.GetDefaultFillColor() != NO_COLOR
                                 ? settings.GetDefaultFillColor()
                                 : RGB(0, 0, 0));
    obj->m_bFixedOutlineWidth = 0;
    if (!(obj->m_fOutlineWidth >= MinContourLine)) obj->m_fOutlineWidth = MinContourLine;
    obj->RefreshBBox();
    obj->UpdateStamp();
    return obj;
}

} // namespace

void SelectMode::OnOutline() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return;
    COutlineDlg dialog(Settings().Print.outline, view);
    if (dialog.DoModal() != IDOK) return;
    const OutlineOptions o = Settings().Print.outline;
    CSign& sheet = doc->m_sheet;
    view->UpdateWindow();
    CWaitCursor wait;
    StartBusyIndicator();

    // The layers the new objects go below or above.
    signed char lowest = 127, highest = -127;
    CObjTreeIterator all(&sheet);
    for (all.First(); !all.IsDone(); all.Next()) {
        const signed char layer = all.Current()->GetLayer();
        if (layer == NO_LAYER) continue;
        lowest = std::min(lowest, layer);
        highest = std::max(highest, layer);
    }
    const int firstSelected = std::max(sheet.m_nFirstSelected, 0);
    const bool below = !o.bothSides && !o.inward;

    // The contours are made on copies; the design takes them only when all went through.
    Path work;
    std::vector<std::unique_ptr<CPathObj>> made;
    Path accumulated;
    bool aborted = false;
    {
        CEscapeAbortHandler escape;
        try {
            // Uniting the outlines of the selection can take as long as the contours.
            for (int i = 0; i < sheet.GetSize(); ++i) {
                CSignObj* obj = sheet.GetObj(i);
                if (!obj->m_bSelected) continue;
                if (!o.bothSides) {
                    obj->AddToPath(work);
                    continue;
                }
                // Both sides follow every contour of every object. Holes are each object's
                // own: where objects overlap, one's contour is no hole of the other.
                Path* own = obj->GetPath();
                Path part = own != nullptr ? Path(*own) : Path(work.accuracy);
                if (own == nullptr) obj->AddToPath(part);
                if (o.outerOnly) OuterOnly(part);
                work.Concat(part);
            }
            // A distance below a hundred times the accuracy is worked at a hundredth of it.
            // The work is prepared at the accuracy of the steps, by the detection of its node
            // connections (and the outer-only filter), and not more often: preparing asks every
            // pair of overlapping contours whether one holds the other.
            const float accuracy = work.accuracy;
            const bool finer = std::fabs(o.distance) < accuracy * 100;
            if (finer) work.SetAccuracy(std::fabs(o.distance) * 0.01f);
            work.Clean();
            const int count = work.subPaths.Filled() != 0 ? o.count : 0;
            for (int i = 0; i < count; ++i) {
                if (o.outerOnly && !o.bothSides) OuterOnly(work);
                DetectPathConnections(work);
                const float offset = float(i + 1) * (o.inward ? -o.distance : o.distance);
                Path result(work.accuracy);
                ParalelPath(work, offset, work.accuracy, o.corner, result, o.bothSides);
                result.Prepare();
                if (o.outerOnly) OuterOnly(result);
                if (result.subPaths.Filled() == 0) break;
                if (o.combined)
                    accumulated.Concat(result);
                else
                    made.emplace_back(NewContour(result, Settings()));
            }
            // The originals added to the combined object are prepared with it.
            if (finer) work.SetAccuracy(accuracy);
        } catch (const AbortedError&) {
            aborted = true;
        }
    }
    if (aborted) {
        // After the handler's end, so that the status bar tells the work was stopped.
        ShowBusyPrompt();
        view->Invalidate(FALSE);
        return;
    }
    if (made.empty() && accumulated.subPaths.Filled() == 0) {
        // Not a single contour: the design stays as it was, and the user is told why. The
        // status bar shows the selection while the message is up, not the busy indicator's
        // "Done.".
        view->Invalidate(FALSE);
        const UINT why = work.subPaths.Filled() == 0 ? SelectIds::OutlineNoContours
                         : o.inward                  ? SelectIds::OutlineNothingInside
                                                     : SelectIds::OutlineNotRun;
        CString text;
        text.LoadString(why);
        ShowSelectionStatus();
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    if (o.combined) {
        if (o.addSelected) accumulated.Concat(work);
        accumulated.Prepare();
        if (accumulated.subPaths.Filled() != 0)
            made.emplace_back(NewContour(accumulated, Settings()));
    }
    int at = firstSelected;
    for (auto& contour : made) {
        CPathObj* obj = contour.release();
        obj->SetLayer(char(below ? lowest : highest), 0);
        doc->AddObject(obj, FALSE, below ? at++ : -1);
    }
    sheet.CountLayerObjects();
    EndBusyIndicator();
    Finish("Outline");
}

void SelectMode::OnUpdateOneBitmap(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    pCmdUI->Enable(doc != nullptr && SingleSelectedBitmap(doc->m_sheet) != nullptr);
}

void SelectMode::OnSaveBitmap() {
    CSignDoc* doc = Doc();
    CBitmapObj* obj = doc ? SingleSelectedBitmap(doc->m_sheet) : nullptr;
    if (obj == nullptr || obj->bitmap == nullptr || obj->bitmap->image.IsEmpty()) return;
    CDib& image = obj->bitmap->image;
    CBitmapSaveOptionsDlg options(view);
    options.extension = "bmp";
    options.resolution = "150";
    options.width = float(image.GetWidth()) * 25.4f / 150;
    options.height = float(image.GetHeight()) * 25.4f / 150;
    options.bitsPerPixel = image.GetBitsPerPixel();
    if (options.DoModal() != IDOK) return;
    CString filter;
    filter.Format("%s (*.%s)|*.%s||", LPCSTR(options.extension), LPCSTR(options.extension),
                  LPCSTR(options.extension));
    CFileDialog dialog(FALSE, options.extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter, view);
    AppSettings& settings = Settings();
    if (!settings.ExportPath.IsEmpty()) dialog.m_ofn.lpstrInitialDir = settings.ExportPath;
    if (dialog.DoModal() != IDOK) return;
    CString path = dialog.GetPathName();
    settings.ExportPath = GetPathDirectory(path);
    if (GetPathExtension(GetPathFileName(path)).IsEmpty()) {
        if (path.Right(1) != ".") path += ".";
        path += options.extension;
    }
    CWaitCursor wait;
    CDib copy;
    if (copy.ChangeFromDIB(image.Copy()) == 0) {
        ::MessageBeep(0);
        return;
    }
    // The resolution the user chose, not a fixed one: the toolkit writes the picture's own.
    int dpi = std::atoi(options.resolution);
    if (dpi <= 0) dpi = 150;
    if (BITMAPINFO* info = copy.GetInfo()) {
        const LONG perMetre = LONG(std::lround(dpi / 0.0254));
        info->bmiHeader.biXPelsPerMeter = info->bmiHeader.biYPelsPerMeter = perMetre;
    }
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (ConvertDibToToolkitBitmap(&copy, &bitmap) != 0) {
        ::MessageBeep(0);
        return;
    }
    bitmap.xResolution = bitmap.yResolution = dpi;
    const int saved =
        KovaSaveFile(path, &bitmap, options.formatCode, options.bitsPerPixel, options.quality);
    KovaFreeBitmap(&bitmap);
    if (saved != IMG_SUCCESS) {
        CString text;
        text.LoadString(SelectIds::ExportFailed);
        AfxMessageBox(text + path, MB_ICONEXCLAMATION);
    }
}

void SelectMode::OnCopyBitmap() {
    CSignDoc* doc = Doc();
    CBitmapObj* obj = doc ? SingleSelectedBitmap(doc->m_sheet) : nullptr;
    if (obj == nullptr || obj->bitmap == nullptr || obj->bitmap->image.IsEmpty()) return;
    CWaitCursor wait;
    void* block = obj->bitmap->image.Copy();
    if (block == nullptr) return;
    if (!::OpenClipboard(view->m_hWnd)) {
        ::GlobalFree(HGLOBAL(block));
        return;
    }
    ::EmptyClipboard();
    if (::SetClipboardData(CF_DIB, HGLOBAL(block)) == nullptr) ::GlobalFree(HGLOBAL(block));
    ::CloseClipboard();
}

void SelectMode::OnUpdateSelectByColor(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    BOOL enable = FALSE;
    if (doc != nullptr && doc->m_sheet.UpdateSelection() == 1 && doc->m_sheet.m_nFirstSelected >= 0)
        enable = doc->m_sheet.GetObj(doc->m_sheet.m_nFirstSelected)->GetColor() != COLORREF(-2);
    pCmdUI->Enable(enable);
}

void SelectMode::OnSelectByColor() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() != 1 || doc->m_sheet.m_nFirstSelected < 0)
        return;
    CSign& sheet = doc->m_sheet;
    if (handlesShown) ToggleFeedback(TRUE, TRUE);
    sheet.SelectByColor(sheet.GetObj(sheet.m_nFirstSelected)->GetColor());
    sheet.UpdateSelection();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    UpdateSizeFields(&sheet.m_bbSelection);
    ShowSelectionStatus();
}
