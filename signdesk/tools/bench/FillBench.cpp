// The fill and transparency tools on 2,000 lettering outlines of DejaVu Sans in a 1920 x 1080
// view, headless. One fountain fill shared by all outlines: 200 moves of a fill handle, each
// timed from the mouse message to the window's pixels (median and 95th percentile), the
// pixels the moves asked to repaint, and the repaint after the release. A texture fill under a
// transparency fountain: 200 slider steps onto the highlighted handle, each from the command
// to the pixels. Beside: cairo filling the same outlines with the same gradient, and the
// texture masked by the same alpha gradient, at view size. Build with -DSIGNDESK_BENCH=ON in
// an optimised build; run bin/tools_fill_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <effects/EffectTools.h>
#include <effects/FillMode.h>
#include <effects/TransparencyMode.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CWinApp.h>
#include <model/CFountainFill.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <rasterkit/CDib.h>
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
#include <win32/clipboard.h>
#include <win32/module.h>

namespace {

constexpr int Width = 1920, Height = 1080, TextureSize = 256;

// One program with a 1920 x 1080 view on a new design for the whole run.
struct Program : BenchProgram {
    Program()
        : BenchProgram(
              "Fill Bench",
              [](const ToolRegistrar& registrar) {
                  RegisterSelectTools(registrar);
                  RegisterEffectTools(registrar);
              },
              {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, Width, Height) {}

    // n letter outlines in lines of 40, each a path object, all selected.
    void Lettering(int n) {
        view->SendMessage(WM_COMMAND, SelectToolIds::Select, 0);
        AddLetterOutlines(*doc, n);
    }
    // The whole view painted now; its time in milliseconds.
    double FullRepaint() {
        view->Invalidate(FALSE);
        const auto t0 = std::chrono::steady_clock::now();
        view->UpdateWindow();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    }
    // The pixels the view has been asked to repaint.
    long PendingPixels() const {
        CRect r;
        if (!::GetUpdateRect(view->m_hWnd, &r, FALSE)) return 0;
        return long(r.Width()) * r.Height();
    }

};

Program& TheProgram() {
    static Program program;
    return program;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A grey ramp with a checker, as the texture the clipboard hands over.
void PutTextureOnClipboard(HWND owner) {
    CDib dib(TextureSize, TextureSize, 24);
    for (int y = 0; y < TextureSize; y += 32)
        for (int x = 0; x < TextureSize; x += 32)
            dib.Fill(BYTE(x), BYTE(((x + y) / 32) % 2 ? 40 : 200), BYTE(y), 32, 32, x, y);
    ::OpenClipboard(owner);
    ::EmptyClipboard();
    ::SetClipboardData(CF_DIB, dib.Copy());
    ::CloseClipboard();
}

// 200 moves of the fountain's first stop over 2,000 outlines sharing the fill.
void BM_FillHandleMove(benchmark::State& state) {
    Program& p = TheProgram();
    p.Lettering(2000);
    p.Command(FillIds::FillTool);
    p.Command(FillIds::KindFirst);
    auto* tool = dynamic_cast<FillMode*>(p.view->mode);
    if (tool == nullptr || tool->TheFill() == nullptr) {
        state.SkipWithError("no shared fill");
        return;
    }
    p.FullRepaint();
    std::vector<double> ms;
    long movePixels = 0;
    double release = 0, releasePixels = 0;
    for (auto _ : state) {
        ms.clear();
        floatPoint handle;
        tool->TheFill()->GetHandlePoint(0, handle);
        const CPoint start = p.At(handle);
        p.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
        if (!tool->handleDragging) {
            state.SkipWithError("the press missed the handle");
            return;
        }
        for (int i = 1; i <= 200; ++i) {
            const int x = start.x + (i % 60) - 30, y = start.y + (i % 40);
            const auto t0 = std::chrono::steady_clock::now();
            p.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
            movePixels += p.PendingPixels();
            p.view->UpdateWindow();
            ms.push_back(Since(t0));
        }
        p.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(start.x + 20, start.y + 40));
        releasePixels = double(p.PendingPixels());
        const auto t0 = std::chrono::steady_clock::now();
        p.view->UpdateWindow();
        release = Since(t0);
    }
    state.counters["move_median_ms"] = Percentile(ms, 0.5);
    state.counters["move_p95_ms"] = Percentile(ms, 0.95);
    state.counters["move_pixels"] = double(movePixels) / 200;
    state.counters["release_pixels"] = releasePixels;
    state.counters["release_repaint_ms"] = release;
    state.counters["full_repaint_ms"] = p.FullRepaint();
    p.Command(SelectToolIds::Select);
}
BENCHMARK(BM_FillHandleMove)->Iterations(1)->Unit(benchmark::kMillisecond);

// 200 slider steps onto the highlighted stop of a transparency fountain over a texture fill.
void BM_TransparencySliderStep(benchmark::State& state) {
    Program& p = TheProgram();
    p.Lettering(2000);
    p.Command(FillIds::FillTool);
    PutTextureOnClipboard(p.view->m_hWnd);
    p.Command(FillIds::Paste);
    p.Command(FillIds::TransparencyTool);
    p.Command(FillIds::KindFirst);
    auto* tool = dynamic_cast<TransparencyMode*>(p.view->mode);
    if (tool == nullptr || tool->TheFill() == nullptr) {
        state.SkipWithError("no shared transparency fill");
        return;
    }
    floatPoint handle;
    tool->TheFill()->GetHandlePoint(1, handle);
    const CPoint at = p.At(handle);
    p.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    p.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    if (tool->highlighted != 1) {
        state.SkipWithError("the stop is not highlighted");
        return;
    }
    p.FullRepaint();
    std::vector<double> ms;
    long pixels = 0;
    for (auto _ : state) {
        for (int i = 1; i <= 200; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            tool->slider.SetPos(i);
            tool->OnCmdMsg(TransparencyIds::Slider, 0, nullptr, nullptr);
            pixels += p.PendingPixels();
            p.view->UpdateWindow();
            ms.push_back(Since(t0));
        }
    }
    state.counters["step_median_ms"] = Percentile(ms, 0.5);
    state.counters["step_p95_ms"] = Percentile(ms, 0.95);
    state.counters["step_pixels"] = double(pixels) / 200;
    state.counters["full_repaint_ms"] = p.FullRepaint();
    p.Command(SelectToolIds::Select);
}
BENCHMARK(BM_TransparencySliderStep)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the peer: cairo at view size

void CairoOutlines(cairo_t* cr, CSignDoc* doc, const floatTMatrix& m) {
    for (int i = 0; i < doc->m_sheet.GetSize(); ++i) {
        auto* obj = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(i));
        if (obj == nullptr) continue;
        for (SubPath& sp : obj->m_path.subPaths) {
            bool first = true;
            for (PathMember& pm : sp.members) {
                auto to = [&](floatPoint q) {
                    m.Transform(q.x, q.y);
                    return q;
                };
                if (first) {
                    const floatPoint s = to(pm.start);
                    cairo_move_to(cr, s.x, s.y);
                }
                first = false;
                const floatPoint e = to(pm.end);
                if (pm.IsCurve()) {
                    const floatPoint c1 = to(pm.ctrl1), c2 = to(pm.ctrl2);
                    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
                } else {
                    cairo_line_to(cr, e.x, e.y);
                }
            }
            cairo_close_path(cr);
        }
    }
}

// The fountain of the first stops' axis, yellow to black, over the outlines.
void BM_CairoGradientFill(benchmark::State& state) {
    Program& p = TheProgram();
    p.Lettering(2000);
    floatTMatrix m;
    p.view->GetWorldToClientMatrix(m);
    const floatBBox box = p.doc->m_sheet.m_bbSelection;
    floatPoint a((box.left + box.right) / 2, box.top), b((box.left + box.right) / 2, box.bottom);
    m.Transform(a.x, a.y);
    m.Transform(b.x, b.y);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 1, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0, 0);
        cairo_set_source(cr, gradient);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        CairoOutlines(cr, p.doc, m);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoGradientFill)->Iterations(20)->Unit(benchmark::kMillisecond);

// The texture, repeated, composited through an alpha fountain onto the outlines.
void BM_CairoTextureUnderAlphaFountain(benchmark::State& state) {
    Program& p = TheProgram();
    p.Lettering(2000);
    floatTMatrix m;
    p.view->GetWorldToClientMatrix(m);
    const floatBBox box = p.doc->m_sheet.m_bbSelection;
    floatPoint a((box.left + box.right) / 2, box.top), b((box.left + box.right) / 2, box.bottom);
    m.Transform(a.x, a.y);
    m.Transform(b.x, b.y);
    cairo_surface_t* texture =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, TextureSize, TextureSize);
    {
        cairo_t* t = cairo_create(texture);
        for (int y = 0; y < TextureSize; y += 32)
            for (int x = 0; x < TextureSize; x += 32) {
                cairo_set_source_rgb(t, y / 255.0, ((x + y) / 32) % 2 ? 40 / 255.0 : 200 / 255.0,
                                     x / 255.0);
                cairo_rectangle(t, x, y, 32, 32);
                cairo_fill(t);
            }
        cairo_destroy(t);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_pattern_t* source = cairo_pattern_create_for_surface(texture);
        cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
        cairo_pattern_t* alpha = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
        cairo_pattern_add_color_stop_rgba(alpha, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(alpha, 1, 0, 0, 0, 0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        CairoOutlines(cr, p.doc, m);
        cairo_clip(cr);
        cairo_set_source(cr, source);
        cairo_mask(cr, alpha);
        cairo_pattern_destroy(alpha);
        cairo_pattern_destroy(source);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
    cairo_surface_destroy(texture);
}
BENCHMARK(BM_CairoTextureUnderAlphaFountain)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
