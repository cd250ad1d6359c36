// The setup sheet's Port box per typed key, with a print service of the bench's own running
// (a private cupsd with its queues; skipped, saying why, without it): the coral driver's sheet
// opened on a file device, a new 26-character file name typed into the box key by key, each
// key's edit handled and the line under the box made again. Reports the time per key.
//   bin/driverframe_device_line_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <mfc/CPropertySheet.h>
#include <plotterdriver/PlotterDriver.h>
#include <testing/DialogDriver.h>
#include <testing/PrivateCupsd.h>
#include <win32/DialogTesting.h>
#include <win32/module.h>
#include <win32/user.h>

namespace {

using AttachProc = PlotterDriver* (*)(const char* deviceName, const char* iniPath);

constexpr int kPortBox = 1001;
constexpr int kDeviceLine = 1050;
// 26 characters, none of them a port's or a printer's name.
const std::string kTyped = "job-abcdefghijklmnopqr.plt";

void PortBoxKey(benchmark::State& state) {
    static PrivateCupsd cupsd;
    static const std::string why = cupsd.Start();
    if (!why.empty()) {
        state.SkipWithError(("no private print service: " + why).c_str());
        return;
    }
    char pattern[] = "/tmp/device-line-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::string ini = (folder / "Devices.ini").string();
    std::ofstream(ini, std::ios::binary)
        << "[Cutter]\r\nDriver=cutdrv-coral.dll\r\nDevice=" << (folder / "out.plt").string()
        << "\r\n";

    HMODULE plugin = ::LoadLibraryA("cutdrv-coral.dll");
    auto attach = plugin ? reinterpret_cast<AttachProc>(
                               reinterpret_cast<void (*)()>(::GetProcAddress(plugin, "Attach")))
                         : nullptr;
    PlotterDriver* driver = attach ? attach("Cutter", ini.c_str()) : nullptr;
    if (!driver) {
        state.SkipWithError("cutdrv-coral does not attach");
    } else {
        std::string line;
        SdSetDialogScriptForClass("CSetupSheet", [&](HWND sheet) {
            auto* s = static_cast<CPropertySheet*>(CWnd::FromHandle(sheet));
            s->SetActivePage(0);
            HWND page = s->GetPage(0)->m_hWnd;
            // The folder is the current one: the line names the file beside the section.
            std::filesystem::current_path(folder);
            for (auto _ : state)
                sdtest::Type(page, kPortBox, kTyped);
            line = sdtest::TextOf(page, kDeviceLine);
            sdtest::Click(sheet, IDCANCEL);
        });
        driver->Setup(nullptr);
        SdClearDialogScripts();
        if (line != "file " + (folder / kTyped).string() + ", will be created")
            state.SkipWithError(("the line reads \"" + line + "\"").c_str());
        state.counters["per_key"] =
            benchmark::Counter(double(state.iterations()) * double(kTyped.size()),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        driver->Release();
    }
    if (plugin) ::FreeLibrary(plugin);
    std::error_code error;
    std::filesystem::current_path("/", error);
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(PortBoxKey)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
