/*
 * Lists the local print queues through the spooler's size-then-fill pattern at info level 5,
 * reports why when the listing fails, and matches a name against such a list. GetPrinterNames is
 * the form that drops the reason.
 */
#include "driverframe/PrinterNames.h"

#include <vector>

#include <mfc/CStringArray.h>
#include <win32/kernel.h>
#include <win32/winspool.h>

namespace {

std::string Failure() {
    const std::string reason = SdGetLastErrorText();
    if (!reason.empty()) return reason;
    // The general error text is preferred; only when it is empty does an unreachable print service
    // get its own wording, and any other error shows its number.
    return GetLastError() == RPC_S_SERVER_UNAVAILABLE
               ? "the print service cannot be reached"
               : "the printers cannot be listed (error " + std::to_string(GetLastError()) + ")";
}

} // namespace

void GetPrinterNames(CStringArray& names) {
    std::string failure;
    // The reason is dropped, and names keeps whatever it held if listing failed.
    ListPrinterNames(names, failure);
}

// Appends to names without clearing it, so callers clear it first when they list again.
bool ListPrinterNames(CStringArray& names, std::string& failure) {
    failure.clear();
    DWORD needed = 0, count = 0;
    // The first call only asks for the size; it fails for a small buffer, and also when the
    // service cannot be asked, which then leaves `needed` at 0.
    if (EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count)) return true;
    if (needed == 0) {
        failure = Failure();
        return false;
    }
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count)) {
        failure = Failure();
        return false;
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPrinterName) names.Add(printers[i].pPrinterName);
    return true;
}

bool IsListedPrinter(const std::string& name, const CStringArray& printers) {
    for (int i = 0; i < printers.GetSize(); ++i)
        if (printers[i].Compare(name.c_str()) == 0) return true;
    return false;
}
