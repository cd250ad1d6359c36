// The envelope and perspective tools on lettering outlines in a 1920 x 1080 view, headless:
// the time of one mouse move while a grid node or an edge control of a 3 x 3 cell envelope is
// dragged over 200 and 2,000 outlines of DejaVu Sans (median and 95th percentile of 500
// moves), and Apply of the envelope and of the perspective on 2,000 outlines beside an affine
// transformation of the same objects. Build with -DSIGNDESK_BENCH=ON in an optimised build;
// run bin/tools_distort_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <distort/DistortTools.h>
#include <distort/EnvelopeMode.h>
#include <distort/PerspectiveMode.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <select/SelectTools.h>
#include <sheet/SheetSettings.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>
#include <tooltest/BenchProgram.h>
#include <tooltest/BenchTimes.h>
#include <tooltest/LetterOutlines.h>
#include <tooltest/ProgramInView.h>
#include <view/CSignView.h>
#include <win32/FontTesting.h>
#include <win32/module.h>

namespace {

// One program with a 1920 x 1080 view on a new design for the whole run.
struct Program : BenchProgram {
    Program()
        : BenchProgram(
              "Distort Bench",
              [](const ToolRegistrar& registrar) {
                  RegisterSelectTools(registrar);
                  RegisterDistortTools(registrar);
              },
              {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {}

    // n letter outlines in lines of 40, each a path object, all selected.
    void Lettering(int n) { AddLetterOutlines(*doc, n); }
};

Program& TheProgram() {
    static Program program;
    return program;
}

// 500 moves of one lattice point of a 3 x 3 envelope, each timed from the message to its end.
void DragLatticePoint(benchmark::State& state, bool node) {
    Program& p = TheProgram();
    p.Lettering(int(state.range(0)));
    p.view->SendMessage(WM_COMMAND, DistortToolIds::Envelope, 0);
    auto* tool = dynamic_cast<EnvelopeMode*>(p.view->mode);
    if (tool == nullptr) {
        state.SkipWithError("no envelope tool");
        return;
    }
    // Two more lines each way: 3 x 3 cells.
    const floatBBox box = tool->baseBox;
    for (float f : {1.0f / 3, 2.0f / 3}) {
        const CPoint side = p.At(floatPoint(box.left, box.bottom + f * (box.top - box.bottom)));
        p.view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(side.x, side.y));
        const CPoint bottom = p.At(floatPoint(box.left + f * (box.right - box.left), box.bottom));
        p.view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(bottom.x, bottom.y));
    }
    // The inner node (3, 3) or the control beside it (4, 3).
    const int index = 3 * tool->LatticeWidth() + (node ? 3 : 4);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        const CPoint start = p.At(tool->lattice[std::uint16_t(index)]);
        p.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
        if (tool->draggedHandle != index) {
            state.SkipWithError("the press missed the point");
            return;
        }
        for (int i = 1; i <= 500; ++i) {
            const int x = start.x + (i % 50) - 25, y = start.y + (i % 30) - 15;
            const auto t0 = std::chrono::steady_clock::now();
            p.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        p.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(start.x, start.y));
    }
    // The release ended the drag.
    if (tool->draggedHandle != -1) {
        state.SkipWithError("the drag did not end");
        return;
    }
    if (tool->grid.columns != 3 || tool->grid.rows != 3) {
        state.SkipWithError("not 3 x 3 cells");
        return;
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    p.view->SendMessage(WM_COMMAND, SelectToolIds::Select, 0);
}

void BM_EnvelopeNodeMove(benchmark::State& state) {
    DragLatticePoint(state, true);
}
BENCHMARK(BM_EnvelopeNodeMove)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EnvelopeControlMove(benchmark::State& state) {
    DragLatticePoint(state, false);
}
BENCHMARK(BM_EnvelopeControlMove)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Apply (a double click) after a drag, each run from the same objects: the tool takes its own
// step back first.
void ApplyWith(benchmark::State& state, UINT command) {
    Program& p = TheProgram();
    p.Lettering(2000);
    p.view->SendMessage(WM_COMMAND, command, 0);
    auto* tool = dynamic_cast<DistortionMode*>(p.view->mode);
    if (tool == nullptr) {
        state.SkipWithError("no tool");
        return;
    }
    floatPoint handle;
    tool->GetHandlePoint(command == DistortToolIds::Perspective ? 3 : 15, handle);
    const CPoint from = p.At(handle);
    p.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    p.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x - 40, from.y + 30));
    p.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(from.x - 40, from.y + 30));
    const CPoint inside = p.At(floatPoint((tool->baseBox.left + tool->baseBox.right) / 2,
                                          (tool->baseBox.bottom + tool->baseBox.top) / 2));
    for (auto _ : state)
        p.view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    p.view->SendMessage(WM_COMMAND, DistortIds::Reset, 0);
    p.view->SendMessage(WM_COMMAND, SelectToolIds::Select, 0);
}

void BM_ApplyEnvelope2000(benchmark::State& state) {
    ApplyWith(state, DistortToolIds::Envelope);
}
BENCHMARK(BM_ApplyEnvelope2000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ApplyPerspective2000(benchmark::State& state) {
    ApplyWith(state, DistortToolIds::Perspective);
}
BENCHMARK(BM_ApplyPerspective2000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The floor: the same objects through an affine matrix and back.
void BM_AffineTransform2000(benchmark::State& state) {
    Program& p = TheProgram();
    p.Lettering(2000);
    const floatTMatrix m(1.1f, 0.05f, 0.1f, 0.9f, 3, 4);
    const floatTMatrix back = m.Inv();
    int k = 0;
    for (auto _ : state)
        p.doc->m_sheet.TransformObjects(k++ % 2 ? back : m, 1);
}
BENCHMARK(BM_AffineTransform2000)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
