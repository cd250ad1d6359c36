// main(): the framework's entry. Without "--snapshot FILE" the program connects to the
// display; with it the run is headless and the framework's run hands the main window here
// once start-up is done, to be written as that PNG. Exit status: 0 after a normal run, 1 when
// start-up ended early, 2 when the picture could not be written, 3 when no display could be
// opened (4, from the window layer, when the display was lost). A program's argument check
// (ArgumentCheck.h) runs before the display is asked for.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <appmain/ArgumentCheck.h>
#include <mfc/CWinApp.h>
#include <win32/DisplayBackend.h>
#include <win32/PngFile.h>
#include <win32/kernel.h>
#include <win32/nls.h>
#include <win32/user.h>
#include <win32/wingdi.h>

namespace {
std::string snapshotPath;
ArgumentCheck argumentCheck = nullptr;
std::string programName = "program";

// The window as PrintWindow composes it, written as a PNG; false when it cannot be.
bool writeWindowPng(HWND hwnd, const std::string& path, int& width, int& height) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        ok = ::PrintWindow(hwnd, dc, 0) != FALSE;
        ::SelectObject(dc, old);
        ok = ok && ::SdSaveBitmapPng(bitmap, path.c_str()) != FALSE;
    }
    if (bitmap != nullptr) ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return ok;
}

int writeSnapshot(HWND mainWnd) {
    char title[512] = "";
    ::GetWindowTextA(mainWnd, title, sizeof title);
    int width = 0, height = 0;
    if (!writeWindowPng(mainWnd, snapshotPath, width, height)) {
        std::fprintf(stderr, "%s: cannot write the picture %s\n", programName.c_str(),
                     snapshotPath.c_str());
        return 2;
    }
    std::printf("%s: \"%s\" written to %s, %d x %d pixels\n", programName.c_str(), title,
                snapshotPath.c_str(), width, height);
    return 0;
}

// The program's file name, whole: a name with a '.' keeps it.
std::string exeName(const char* argv0) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string full = n > 0 ? std::string(path, size_t(n)) : std::string(argv0 ? argv0 : "");
    const size_t slash = full.find_last_of('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}
} // namespace

void SdSetArgumentCheck(ArgumentCheck check) {
    argumentCheck = check;
}

int main(int argc, char** argv) {
    // The ANSI code page and language of the user's locale, as the original platform's are.
    SdUseLocaleCodePage();
    std::vector<char*> args;
    args.push_back(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "--snapshot needs a file name\n");
                return 1;
            }
            snapshotPath = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    programName = exeName(argc > 0 ? argv[0] : nullptr);
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pszExeName == nullptr)
        app->m_pszExeName = strdup(programName.c_str());
    if (argumentCheck != nullptr) {
        const std::vector<std::string> arguments(args.begin() + 1, args.end());
        if (const int status = argumentCheck(arguments); status != 0) return status;
    }
    if (snapshotPath.empty()) {
        char reason[512] = "";
        if (!SdConnectDisplay(nullptr, reason, sizeof reason)) {
            std::fprintf(stderr, "%s: no display: %s\n", programName.c_str(), reason);
            return 3;
        }
    }
    SdSetHeadlessHook(&writeSnapshot);
    return AfxWinMain(int(args.size()), args.data());
}
