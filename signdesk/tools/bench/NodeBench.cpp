// The node tool in the program's view of 1920 x 1080 on a closed path of 10,000 curve members:
// the time per mouse move dragging one node, dragging all nodes, and hovering (500 moves each,
// median and 95th percentile; the goal is under 16 ms). Then 10,000 samples of a noisy stroke
// fitted by the path library, beside lib2geom's cubic fit at the same largest distance (when
// lib2geom is installed): time, segments, largest and RMS distance of the samples.
//
//   bin/tools_node_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <app/ToolOptions.h>
#include <doc/CSignDoc.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <node/NodeEditMode.h>
#include <node/NodeTools.h>
#include <node/StrokeFit.h>
#include <pathkit/Path.h>
#include <pathkit/SubPath.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <win32/module.h>
#include <win32/user.h>

#ifdef HAVE_2GEOM
#include <2geom/bezier-utils.h>
#include <2geom/point.h>
#endif

namespace {

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp("Node Bench") {}
};

// One per process through TheScene; frame, view, doc and path stay null until SetUpScene fills
// them, so every node-tool benchmark calls SetUpScene first.
struct Scene {
    // The program's settings, tool options and services, which the template hands down.
    AppSettings settings;
    ToolOptions options;
    Services services;
    // Declared after settings, options and services, so it is destroyed before them; the template
    // built in SetUpScene is handed those three members.
    std::unique_ptr<BenchApp> app;
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;
    CPathObj* path = nullptr;
};

// Delivers what the window layer has queued.
void Pump() {
    MSG msg;
    // Capped at 10,000 messages, so a window that keeps posting cannot hold the setup forever.
    for (int i = 0; i < 10000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Number of curve members in the ring, and so the number of nodes the drags and hovers work
// against.
constexpr int Nodes = 10000;
constexpr double Pi = 3.14159265358979;

// A closed ring of curve members about (150, 150), radius 100 with a wobble.
CPathObj* NewRing() {
    auto* o = new CPathObj;
    Path& p = o->m_path;
    // Radius 100 plus a wobble of 3 with 40 periods round the circle; a = 0 gives r = 100 and the
    // point (250, 150).
    auto at = [](double a) {
        const double r = 100 + 3 * std::sin(a * 40);
        return floatPoint(float(150 + r * std::cos(a)), float(150 + r * std::sin(a)));
    };
    // About 0.000628 radians of the ring per member.
    const double step = 2 * Pi / Nodes;
    p.MoveTo(at(0));
    for (int i = 0; i < Nodes; ++i) {
        const double a0 = i * step, a1 = (i + 1) * step;
        // The last member ends on at(0) itself rather than at(2π), so the closing point matches
        // the first exactly.
        const floatPoint s = at(a0), e = i + 1 == Nodes ? at(0) : at(a1);
        // Controls at a third and two thirds of the chord, moved 0.01 up and down so they do not
        // sit exactly on it.
        const floatPoint c1(s.x + (e.x - s.x) / 3, s.y + (e.y - s.y) / 3 + 0.01f);
        const floatPoint c2(s.x + 2 * (e.x - s.x) / 3, s.y + 2 * (e.y - s.y) / 3 - 0.01f);
        p.CurveTo(c1, c2, e);
    }
    p.ClosePath();
    p.Prepare();
    o->SetLayer(1, 0);
    o->RefreshBBox();
    o->UpdateStamp();
    return o;
}

// Does its work only once: later calls see s.app set and return.
void SetUpScene() {
    Scene& s = TheScene();
    if (s.app) return;
    // mkdtemp rewrites the static template in place; the config variable is set only if it
    // succeeds, while the profile path below uses dir either way.
    static char dir[] = "/tmp/node-bench-XXXXXX";
    if (mkdtemp(dir) != nullptr) setenv("XDG_CONFIG_HOME", dir, 1);
    // Tools are registered before the template and the view exist.
    RegisterNodeTools(s.services.tools.Registrar());
    s.app = std::make_unique<BenchApp>();
    s.app->m_pszProfileName = strdup((std::string(dir) + "/Application.ini").c_str());
    s.app->AddDocTemplate(new CSignDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSignDoc),
                                               RUNTIME_CLASS(CSignFrame), RUNTIME_CLASS(CSignView),
                                               s.settings, s.options, &s.services));
    s.app->OnFileNew();
    s.frame = DYNAMIC_DOWNCAST(CSignFrame, s.app->m_pMainWnd);
    s.view = DYNAMIC_DOWNCAST(CSignView, s.frame->GetActiveView());
    s.frame->ShowWindow(SW_SHOW);
    // The view's client area 1920 x 1080: the frame takes what its bars need around it.
    s.frame->MoveWindow(0, 0, 1920, 1080);
    Pump();
    CRect client;
    s.view->GetClientRect(&client);
    s.frame->MoveWindow(0, 0, 1920 + (1920 - client.Width()), 1080 + (1080 - client.Height()));
    Pump();
    s.doc = s.view->GetSignDoc();
    s.path = NewRing();
    s.doc->m_sheet.Add(s.path);
    s.doc->m_sheet.CountLayerObjects();
    s.doc->m_sheet.RefreshBounds(1);
    // The ring's addition is recorded as a step before any tool acts on it.
    s.doc->RecordStep("Setup");
    // The ring spans about 47 to 253 on each axis (radius at most 103 around 150), so this box
    // shows all of it with a margin.
    s.view->ZoomToBox(floatBBox(30, 30, 270, 270));
    // Switches view->mode, which Tool() reads, to the node editor.
    s.view->SendMessage(WM_COMMAND, NodeToolIds::NodeEdit, 0);
    Pump();
}

NodeEditMode* Tool() {
    // dynamic_cast gives null whenever the view's current mode is some other tool.
    return dynamic_cast<NodeEditMode*>(TheScene().view->mode);
}

// World coordinates to client pixels through the view's current zoom and scroll.
CPoint At(const floatPoint& p) {
    CPoint c;
    TheScene().view->WorldToClient(p.x, p.y, c);
    return c;
}

void Click(CPoint p) {
    NodeEditMode* tool = Tool();
    // Calls the tool's handlers directly, bypassing the window's message dispatch.
    tool->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    tool->OnLButtonUp(0, p.x, p.y);
}

// Sorts ms in place; with 500 samples the median is element 250 and the 95th percentile element
// 475.
void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

// Presses on the node at member k's start and times each move of the drag.
void TimeDrag(benchmark::State& state, int expectedState) {
    Scene& s = TheScene();
    // Member 2500 starts a quarter way round, at angle π/2, where the wobble is zero: about (150,
    // 250).
    const floatPoint node = s.path->m_path.subPaths[0].members[std::uint16_t(Nodes / 4)].start;
    const CPoint p = At(node);
    NodeEditMode* tool = Tool();
    tool->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    // DragNode when one node is selected under the press, DragSelection after all nodes are
    // selected.
    if (tool->dragState != expectedState) {
        state.SkipWithError("the press did not start the expected drag");
        // Releases so the tool is not left in the middle of a drag for the next benchmark.
        tool->OnLButtonUp(0, p.x, p.y);
        return;
    }
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        // dx runs 1 to 40 and is never 0, so each move leaves the press point; dy rises by one
        // every 40 moves, 0 to 19.
        const int dx = 1 + i % 40, dy = (i / 40) % 20;
        const auto t0 = std::chrono::steady_clock::now();
        tool->OnMouseMove(MK_LBUTTON, p.x + dx, p.y + dy);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++i;
    }
    // Back where it began: the release records nothing.
    tool->OnMouseMove(MK_LBUTTON, p.x, p.y);
    tool->OnLButtonUp(0, p.x, p.y);
    Report(state, ms);
}

void BM_DragOneNode(benchmark::State& state) {
    SetUpScene();
    Scene& s = TheScene();
    const floatPoint node = s.path->m_path.subPaths[0].members[std::uint16_t(Nodes / 4)].start;
    Click(At(node)); // the path
    Click(At(node)); // its node
    TimeDrag(state, DragNode);
}

void BM_DragAllNodes(benchmark::State& state) {
    SetUpScene();
    // Sent as a command, so the view routes it to the node tool.
    TheScene().view->SendMessage(WM_COMMAND, NodeIds::SelectAllNodes, 0);
    TimeDrag(state, DragSelection);
}

void BM_Hover(benchmark::State& state) {
    SetUpScene();
    NodeEditMode* tool = Tool();
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        // Strides 37 and 53 spread the pointer over x 100 to 1799 and y 100 to 999; no button
        // flag, so only hover handling runs.
        const int x = 100 + (i * 37) % 1700, y = 100 + (i * 53) % 900;
        const auto t0 = std::chrono::steady_clock::now();
        tool->OnMouseMove(0, x, y);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++i;
    }
    Report(state, ms);
}

// ---- the stroke fit

std::vector<floatPoint> NoisyStroke() {
    // Fixed seed, so every run fits the same samples.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<floatPoint> points;
    for (int i = 0; i < 10000; ++i) {
        // x runs 0 to 499.95 and y follows 20·sin(0.05x), each with up to ±0.05 noise.
        const float x = float(i) * 0.05f;
        points.push_back({x + noise(random), 20 * float(std::sin(x * 0.05)) + noise(random)});
    }
    return points;
}

// The largest and RMS distance of the samples from a chain of cubics (each 4 points), the
// cubics walked with the samples in order.
void Distances(const std::vector<floatPoint>& samples, const std::vector<floatPoint>& cubics,
               double& largest, double& rms) {
    // Four points per cubic; a trailing remainder of fewer than four is ignored.
    const std::size_t count = cubics.size() / 4;
    std::vector<floatPoint> line;
    constexpr int Steps = 64;
    for (std::size_t c = 0; c < count; ++c)
        for (int k = c == 0 ? 0 : 1; k <= Steps; ++k) {
            const double t = double(k) / Steps, u = 1 - t;
            const floatPoint* q = &cubics[4 * c];
            line.push_back({float(u * u * u * q[0].x + 3 * u * u * t * q[1].x +
                                  3 * u * t * t * q[2].x + t * t * t * q[3].x),
                            float(u * u * u * q[0].y + 3 * u * u * t * q[1].y +
                                  3 * u * t * t * q[2].y + t * t * t * q[3].y)});
        }
    largest = 0;
    double sum = 0;
    std::size_t at = 0;
    for (const floatPoint& s : samples) {
        double best = 1e30;
        std::size_t bestAt = at;
        // Searches from 200 segments before the last match to 2000 after it, keeping the walk in
        // sample order and its cost bounded.
        const std::size_t from = at > 200 ? at - 200 : 0;
        for (std::size_t k = from; k + 1 < line.size() && k < at + 2000; ++k) {
            const floatPoint a = line[k], b = line[k + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            // Projection of the sample onto the segment, clamped to its ends; a zero-length
            // segment measures from a.
            double t = l2 > 0 ? ((s.x - a.x) * dx + (s.y - a.y) * dy) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double d = std::hypot(a.x + t * dx - s.x, a.y + t * dy - s.y);
            if (d < best) {
                best = d;
                bestAt = k;
            }
        }
        at = bestAt;
        largest = std::max(largest, best);
        sum += best * best;
    }
    rms = std::sqrt(sum / double(samples.size()));
}

// The path library's fit: accuracy 0.1 mm.
double g_ownLargest = 0;

void BM_FitStroke(benchmark::State& state) {
    const std::vector<floatPoint> samples = NoisyStroke();
    for (auto _ : state) {
        Path once;
        // Each iteration fits afresh into a new Path; the fit reported below is a separate,
        // untimed run.
        FitStroke(samples, 0.1f, once);
        benchmark::DoNotOptimize(once.subPaths.Filled());
    }
    Path fitted;
    FitStroke(samples, 0.1f, fitted);
    std::vector<floatPoint> cubics;
    // Straight members become cubics with controls on their ends, so Distances treats every member
    // alike.
    for (const PathMember& m : fitted.subPaths[0].members) {
        cubics.push_back(m.start);
        cubics.push_back(m.IsCurve() ? m.ctrl1 : m.start);
        cubics.push_back(m.IsCurve() ? m.ctrl2 : m.end);
        cubics.push_back(m.end);
    }
    double largest = 0, rms = 0;
    Distances(samples, cubics, largest, rms);
    g_ownLargest = largest;
    state.counters["segments"] = double(fitted.subPaths[0].members.Filled());
    state.counters["largest_mm"] = largest;
    state.counters["rms_mm"] = rms;
}

#ifdef HAVE_2GEOM
// lib2geom's recursive cubic fit, its error (a squared distance) set so that its largest
// distance comes to the path library's.
void BM_FitStroke2geom(benchmark::State& state) {
    const std::vector<floatPoint> samples = NoisyStroke();
    std::vector<Geom::Point> data;
    for (const floatPoint& p : samples)
        data.emplace_back(p.x, p.y);
    // Room for four points per sample, the most the fit can write when it is allowed one segment
    // per sample.
    std::vector<Geom::Point> out(4 * data.size());
    const double target = g_ownLargest > 0 ? g_ownLargest : 0.2;
    int segments = 0;
    for (auto _ : state)
        segments = Geom::bezier_fit_cubic_r(out.data(), data.data(), int(data.size()),
                                            target * target, unsigned(data.size()));
    std::vector<floatPoint> cubics;
    // A negative return gives no cubics.
    for (int i = 0; i < 4 * std::max(segments, 0); ++i)
        cubics.push_back(
            {float(out[std::size_t(i)][Geom::X]), float(out[std::size_t(i)][Geom::Y])});
    double largest = 0, rms = 0;
    Distances(samples, cubics, largest, rms);
    state.counters["segments"] = segments;
    state.counters["largest_mm"] = largest;
    state.counters["rms_mm"] = rms;
}
#endif

} // namespace

// 500 iterations make 500 moves or hovers, timed by wall clock.
BENCHMARK(BM_DragOneNode)->Unit(benchmark::kMillisecond)->Iterations(500)->UseRealTime();
BENCHMARK(BM_DragAllNodes)->Unit(benchmark::kMillisecond)->Iterations(500)->UseRealTime();
BENCHMARK(BM_Hover)->Unit(benchmark::kMillisecond)->Iterations(500)->UseRealTime();
BENCHMARK(BM_FitStroke)->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef HAVE_2GEOM
BENCHMARK(BM_FitStroke2geom)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

int main(int argc, char** argv) {
    // Resources come from the library when it loads; otherwise the defaults stay.
    if (HMODULE resources = LoadLibraryA(SIGNDESK_RES)) AfxSetResourceHandle(resources);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    // The app, its windows and document go before main returns, while the static scene's settings
    // and services still exist.
    TheScene().app.reset();
    return 0;
}
