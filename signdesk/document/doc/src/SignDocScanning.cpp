// The document's scan commands: the scanner interface "EZTW32.dll", loaded on first use and
// called by ordinal.
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <model/CSignObj.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/resource.h>

#include "doc/CSignDoc.h"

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

} // namespace

void CSignDoc::OnScanSelectSource() {
    if (auto select = Entry<int (*)(HWND)>(SelectEntry)) select(MainWindow());
}

void CSignDoc::OnScanAcquire() {
    auto hideUI = Entry<void (*)(int)>(HideUIEntry);
    auto available = Entry<int (*)()>(AvailableEntry);
    auto acquire = Entry<HGLOBAL (*)(HWND, int)>(AcquireEntry);
    auto unload = Entry<void (*)()>(UnloadEntry);
    if (!hideUI || !available || !acquire || !unload) return;
    CWaitCursor wait;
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
