// The document's scan commands: the scanner interface "EZTW32.dll", loaded on first use and
// called by ordinal.
#include <mfc/CString.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <model/CSignObj.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/resource.h>

#include "doc/CSignDoc.h"
#include "doc/ISignDocFrame.h"

namespace {

constexpr WORD AcquireEntry = 2, AvailableEntry = 35, SelectEntry = 38, HideUIEntry = 44,
               UnloadEntry = 46;

// The interface's entry, or null when the module or the entry is not there. Entries are
// taken through void (*)(), the type that converts to any function pointer type.
template <class F> F Entry(WORD ordinal) {
    static HMODULE module = ::LoadLibraryA("EZTW32.dll");
    if (module == nullptr) return nullptr;
    return reinterpret_cast<F>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main != nullptr ? main->m_hWnd : nullptr;
}

// While the interface looks for scanners (seconds, on some systems) and works with them: the
// wait cursor and a text in the status bar, on the screen before the call (the menu that chose
// the command has left it already), the tool's text again after.
class ScannerBusy {
public:
    explicit ScannerBusy(UINT prompt) {
        if (CSignDoc::Frame == nullptr) return;
        CString text;
        text.LoadString(prompt);
        CSignDoc::Frame->ShowStatusText(text);
    }
    ~ScannerBusy() {
        if (CSignDoc::Frame != nullptr) CSignDoc::Frame->ShowStatusText(nullptr);
    }
    ScannerBusy(const ScannerBusy&) = delete;
    ScannerBusy& operator=(const ScannerBusy&) = delete;

private:
    CWaitCursor wait;
};

} // namespace

void CSignDoc::OnScanSelectSource() {
    auto select = Entry<int (*)(HWND)>(SelectEntry);
    if (!select) return;
    const ScannerBusy busy(SignDocIds::LookingForScannersPrompt);
    select(MainWindow());
}

void CSignDoc::OnScanAcquire() {
    auto hideUI = Entry<void (*)(int)>(HideUIEntry);
    auto available = Entry<int (*)()>(AvailableEntry);
    auto acquire = Entry<HGLOBAL (*)(HWND, int)>(AcquireEntry);
    auto unload = Entry<void (*)()>(UnloadEntry);
    if (!hideUI || !available || !acquire || !unload) return;
    const ScannerBusy busy(SignDocIds::ScanningPrompt);
    hideUI(0);
    if (available()) {
        if (HGLOBAL picture = acquire(MainWindow(), 0)) {
            const auto& scanned = services->scannedObject;
            CSignObj* obj = scanned ? scanned(picture) : nullptr;
            if (!scanned) ::GlobalFree(picture);
            if (obj != nullptr) {
                AddObject(obj, TRUE, -1);
                // Its own step, so that Undo takes the scan alone.
                RecordStep("Import");
            }
        }
    }
    unload();
}
