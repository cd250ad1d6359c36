// The text tool's latency per typed key in a 1920 x 1080 view, headless: a text of 2,000
// characters in 20 lines of DejaVu Sans Bold, each key routed as the display delivers it
// (key down, the character, key up), handled by the tool with its undo step, and the area it
// invalidated painted. A letter at the end of the text, a letter in the middle of a line, Enter,
// Backspace, a letter in a centred line and a letter on an arc (a line of 100 characters
// fitted to a circle); median and 99th percentile of 300 keys each (the goal is under 16 ms).
// Every timed key is undone by an untimed one, so the text stays as it was. Build with
// -DSIGNDESK_BENCH=ON in an optimised build; run bin/tools_typing_bench [outlines]: with a
// number, that many letter outlines of their own stand beside the texts in the design.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CWinApp.h>
#include <mfc/CWinThread.h>
#include <model/CBackup.h>
#include <sheet/SheetSettings.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <texttool/TextMode.h>
#include <texttool/TextToolIds.h>
#include <texttool/TextTools.h>
#include <tooltest/BenchProgram.h>
#include <tooltest/BenchTimes.h>
#include <tooltest/LetterOutlines.h>
#include <tooltest/ProgramInView.h>
#include <view/CSignView.h>
#include <win32/DialogTesting.h>
#include <win32/FontTesting.h>
#include <win32/InputRouter.h>
#include <win32/module.h>
#include <win32/user.h>

namespace {

void Pump() {
    MSG msg;
    for (int i = 0; i < 100000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (CWinThread* thread = AfxGetThread(); thread && thread->PreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Letter outlines beside the texts (the program's argument).
int otherOutlines = 0;

// One program with a 1920 x 1080 view on a new design for the whole run.
struct Program : BenchProgram {
    Program()
        : BenchProgram(
              "Typing Bench",
              [](const ToolRegistrar& registrar) { RegisterTextTools(registrar); },
              {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}, 1920, 1080,
              [](AppSettings& s) {
                  s.DefaultFont = "DejaVu Sans Bold";
                  s.CharSize = 10;
              }) {
        Pump();
        CRect client;
        view->GetClientRect(&client);
        frame->MoveWindow(0, 0, 1920 + (1920 - client.Width()), 1080 + (1080 - client.Height()));
        Pump();
        if (otherOutlines > 0) {
            // Right of the texts, so that no key's repaint draws them.
            AddLetterOutlines(*doc, otherOutlines);
            for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
                doc->m_sheet.GetObj(i)->Transform(floatTMatrix(1, 0, 0, 1, 700, 0));
            doc->m_sheet.UnselectAll();
            doc->RecalcBounds();
            doc->RecordStep("Moved");
        }
        view->SetFocus();
        Command(ID_TEXT_TOOL_COMMAND);

        // The 2,000 characters: 20 lines of 99 letters and spaces, each ended by Enter.
        StartTextAt(20, 400);
        static const char words[] = "Signs banners lettering vinyl cutter desk ";
        for (int line = 0; line < 20; ++line) {
            for (int k = 0; k < 99; ++k)
                Type(words[(line * 7 + k) % (sizeof words - 1)]);
            if (line < 19)
                Type('\r');
            else
                Type('.');
        }
        text = Tool()->EditedText();
        // The arc: one line of 100 characters fitted to a circle, in a text of its own.
        StartTextAt(20, 40);
        for (int k = 0; k < 100; ++k)
            Type(words[k % (sizeof words - 1)]);
        SdSetDialogScript(IDD_ARC_TEXT, [](HWND dialog) {
            ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           LPARAM(::GetDlgItem(dialog, IDOK)));
        });
        Command(ID_TEXT_FIT_TO_ARC);
        SdClearDialogScripts();
        arc = Tool()->EditedText();
        std::fprintf(stderr, "text %p (%d lines, %d characters), arc %p, focus %s\n",
                     static_cast<void*>(text), text ? text->GetLineCount() : 0, Characters(text),
                     static_cast<void*>(arc), ::GetFocus() == view->m_hWnd ? "view" : "elsewhere");
        view->ZoomToBox(floatBBox(0, 0, 1200, 700));
        Pump();
        view->UpdateWindow();
    }
    static int Characters(CTextObj* t) {
        int n = 0;
        for (int i = 0; t != nullptr && i < t->GetLineCount(); ++i)
            n += t->GetLine(i)->GetCount() + 1;
        return n - 1;
    }
    TextMode* Tool() const { return dynamic_cast<TextMode*>(view->mode); }
    void Command(UINT id) {
        view->SendMessage(WM_COMMAND, id, 0);
        Pump();
    }
    // A double click on empty paper starts a text there.
    void StartTextAt(float x, float y) {
        CPoint c;
        view->WorldToClient(x, y, c);
        POINT screen{c.x, c.y};
        ::ClientToScreen(view->m_hWnd, &screen);
        SdResetDoubleClick();
        for (int i = 0; i < 2; ++i) {
            SdRouteMouse(WM_LBUTTONDOWN, screen);
            SdRouteMouse(WM_LBUTTONUP, screen);
        }
        Pump();
        view->SetFocus();
    }
    // A key as the display delivers it: down with its character, then up.
    void Key(int virtualKey, int character) {
        SdRouteDisplayKey(WM_KEYDOWN, virtualKey, 1, character);
        Pump();
        SdRouteDisplayKey(WM_KEYUP, virtualKey, LPARAM(0xC0000001), -1);
        Pump();
    }
    void Type(char c) {
        if (c == '\r')
            Key(VK_RETURN, '\r');
        else if (c >= 'a' && c <= 'z')
            Key('A' + (c - 'a'), c);
        else if (c >= 'A' && c <= 'Z')
            Key(c, c);
        else
            Key(VK_SPACE, c); // space and the full stop take any key
    }
    // Caret to the place; the view painted.
    void Place(CTextObj* on, int line, int pos) {
        view->SetFocus();
        Tool()->EditObject(on);
        on->m_nCaretLine = line;
        on->m_nCaretPos = pos;
        on->m_nSelAnchor = on->m_nSelEnd = on->GetCaretTextIndex();
        Tool()->SyncFromCaret();
        view->Invalidate(TRUE);
        view->UpdateWindow();
    }
    // The time of one key, its repaint included; the bytes its undo step serialised are
    // kept in undoBytes.
    double Timed(int virtualKey, int character) {
        const std::uint64_t serialised = CBackup::GetSerialisedBytes();
        const auto t0 = std::chrono::steady_clock::now();
        Key(virtualKey, character);
        view->UpdateWindow();
        const auto t1 = std::chrono::steady_clock::now();
        undoBytes.push_back(double(CBackup::GetSerialisedBytes() - serialised));
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    std::vector<double> undoBytes;
    void Untimed(int virtualKey, int character) {
        Key(virtualKey, character);
        view->UpdateWindow();
    }

    CTextObj* text = nullptr;
    CTextObj* arc = nullptr;
};

Program& TheProgram() {
    static Program program;
    return program;
}

void Report(benchmark::State& state, const std::vector<double>& ms) {
    std::vector<double>& bytes = TheProgram().undoBytes;
    if (!bytes.empty()) state.counters["undo_bytes"] = Percentile(bytes, 0.5);
    bytes.clear();
    if (ms.empty()) return;
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
}

// A letter typed at (line, pos), taken back by Backspace each time.
void TimeLetter(benchmark::State& state, CTextObj* on, int line, int pos) {
    Program& p = TheProgram();
    if (on == nullptr) {
        state.SkipWithError("no text");
        return;
    }
    p.Place(on, line, pos);
    const int before = Program::Characters(on);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.push_back(p.Timed('X', 'x'));
        if (ms.size() == 1 && Program::Characters(on) != before + 1) {
            state.SkipWithError("the key typed nothing");
            break;
        }
        p.Untimed(VK_BACK, 8);
    }
    Report(state, ms);
}

void BM_LetterAtTheEnd(benchmark::State& state) {
    Program& p = TheProgram();
    TimeLetter(state, p.text, 19, p.text ? p.text->GetLine(19)->GetCount() : 0);
}

void BM_LetterInTheMiddleOfALine(benchmark::State& state) {
    TimeLetter(state, TheProgram().text, 10, 50);
}

void BM_Enter(benchmark::State& state) {
    Program& p = TheProgram();
    p.Place(p.text, 10, 50);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.push_back(p.Timed(VK_RETURN, '\r'));
        p.Untimed(VK_BACK, 8);
    }
    Report(state, ms);
}

void BM_Backspace(benchmark::State& state) {
    Program& p = TheProgram();
    p.Place(p.text, 10, 51);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.push_back(p.Timed(VK_BACK, 8));
        p.Untimed('X', 'x');
    }
    Report(state, ms);
}

void BM_LetterInACentredLine(benchmark::State& state) {
    Program& p = TheProgram();
    p.Place(p.text, 12, 50);
    p.Command(ID_TEXT_ALIGN_CENTRE);
    TimeLetter(state, p.text, 12, 50);
}

void BM_LetterOnAnArc(benchmark::State& state) {
    TimeLetter(state, TheProgram().arc, 0, 50);
}

} // namespace

BENCHMARK(BM_LetterAtTheEnd)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_LetterInTheMiddleOfALine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->UseRealTime();
BENCHMARK(BM_Enter)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_Backspace)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_LetterInACentredLine)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_LetterOnAnArc)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) otherOutlines = std::max(0, std::atoi(argv[1]));
    TheProgram();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
