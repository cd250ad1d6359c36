#pragma once
// What the print commands tell when no printer can be used: the texts of the message boxes.

#include <string>
#include <vector>

#include "mfc/CString.h"

namespace sdprint {

// The printers' names, the default first. Empty when there are none or when the print
// service cannot be asked; `noneWhy` then holds the text that tells which.
std::vector<std::string> Printers(CString* noneWhy = nullptr);

// The last error and the reason the layer recorded with it, taken at once where a call failed
// (later calls may change them).
struct Failure {
    DWORD error = 0;
    std::string reason;
    static Failure Last();
};

// Why the context of the printer could not be made.
CString UnusablePrinterText(LPCSTR printer, const Failure& failure);

// Why a job on the printer did not go through.
CString FailedJobText(LPCSTR printer, const Failure& failure);

} // namespace sdprint
