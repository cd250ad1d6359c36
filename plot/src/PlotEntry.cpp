// The Plot entry points: the resource module, the marker shape, the unit, and the sheet.

#include <string>

#include <mfc/CString.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkIds.h>
#include <pathkit/ColorPath.h>
#include <pathkit/ColorWPFReader.h>
#include <pathkit/Exceptions.h>
#include <pathkit/FileStreams.h>
#include <settings/CUnit.h>
#include <settings/ProgramFolders.h>
#include <win32/module.h>

#include "JobSheetResources.h"
#include "JobSheetStrings.h"
#include "PlotJob.h"
#include "PlotSession.h"
#include "plot/Plot.h"
#include "plot/Plottable.h"
#include "plot/Plotter.h"
#include "sheet/CCutPage.h"
#include "sheet/CLayoutPage.h"
#include "sheet/CPlotSheet.h"
#include "sheet/CSettingsPage.h"
#include "sheet/CTilePage.h"

namespace {

// The first path with outlines in the program folder's marker library.
bool LoadMarkerShape(PlotJob& job) {
    // The marker library is read from the program's folder.
    CString file = GetProgramDir() + "marker.mlb";
    FileInStream in(file);
    if (!in.IsOpen()) return false;
    try {
        ColorWPFReader reader(in, 0);
        // At most 10000 paths are read in the search for a shape.
        for (int guard = 0; guard < 10000; ++guard) {
            ColorPath shape;
            if (!reader.Read(shape)) break;
            // The first path with subpaths is closed and prepared before the job takes it; later
            // paths are not read.
            if (shape.subPaths.Filled()) {
                shape.Close();
                shape.Prepare();
                job.SetMarkerShape(shape);
                return true;
            }
        }
    } catch (const RuntimeError&) {
    } catch (const Eof&) {
    }
    return false;
}

void RunSheet(CWnd* parent, Plottable* design, PlotSession& session) {
    // The host's resource handle is restored at the end, so the sheet's texts and dialogs come
    // from the module only while it runs.
    HINSTANCE previous = AfxGetResourceHandle();
    HMODULE resources = LoadLibraryA(JobSheetModule);
    if (!resources) {
        // The text is fixed here because the module that would supply it could not be loaded.
        AfxMessageBox("Unable to find jobsheet-res.DLL", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AfxSetResourceHandle(HINSTANCE(resources));

    PlotJob& job = session.job;
    // A missing marker shape only warns; the sheet still opens.
    if (!LoadMarkerShape(job))
        AfxMessageBox(JobSheetText(IDS_NO_MARKER_SHAPE, "The marker library holds no shape."),
                      MB_OK | MB_ICONEXCLAMATION);

    {
        // The pages live inside this block, so they are destroyed before the resource handle is
        // restored and the module is freed.
        plotsheet::CPlotSheet sheet("Cut", parent);
        plotsheet::CLayoutPage layout(session);
        plotsheet::CSettingsPage settings(session);
        plotsheet::CTilePage tiles(session);
        plotsheet::CCutPage cut(session);
        sheet.AddPage(&layout);
        sheet.AddPage(&settings);
        sheet.AddPage(&tiles);
        sheet.AddPage(&cut);

        // SetDesign also loads the settings and sizes the content from the design's bounds, so
        // this must come before the sheet runs.
        job.SetDesign(design);
        const char* name = design ? design->getJobName() : nullptr;
        CString jobName = name ? name : "";
        // An unnamed design takes the framework's untitled text, or "Untitled" when that string
        // cannot be loaded.
        if (jobName.IsEmpty()) {
            CString untitled;
            if (!untitled.LoadString(AFX_IDS_UNTITLED)) untitled = "Untitled";
            jobName = untitled;
        }
        session.plotter.jobName = jobName;
        sheet.DoModal();
        // The host's paths are its own: nothing of them stays.
        job.SetDesign(nullptr);
    }
    AfxSetResourceHandle(previous);
    FreeLibrary(resources);
}

} // namespace

// Each call builds a fresh session; the two overloads differ only in how the unit is given.
void Plot(CWnd* parent, Plottable* design, int unit) {
    PlotSession session;
    session.SetUnit(unit);
    RunSheet(parent, design, session);
}

void Plot(CWnd* parent, Plottable* design, CUnit* unit) {
    PlotSession session;
    session.SetUnit(unit);
    RunSheet(parent, design, session);
}
