/*
 * Lists the local printers and builds the texts shown when a printer cannot be used or a job
 * fails. Failure::Last captures GetLastError together with the optional text from
 * SdGetLastErrorText. Both text builders choose a sentence by the error number and add that text
 * in brackets. Printers writes a similar bracketed reason into noneWhy when the print service
 * cannot be reached.
 */
#include "PrinterProblems.h"

#include <string>
#include <vector>

#include "win32/kernel.h"
#include "win32/winspool.h"

namespace sdprint {

namespace {

std::string inBrackets(const std::string& reason) {
    // An empty reason adds nothing, so no empty brackets appear; "busy" gives " (busy)".
    return reason.empty() ? std::string() : " (" + reason + ")";
}

// The reason of the last error, in brackets, or nothing.
std::string reasonInBrackets() {
    return inBrackets(Failure::Last().reason);
}

} // namespace

std::vector<std::string> Printers(CString* noneWhy) {
    std::vector<std::string> names;
    DWORD needed = 0, returned = 0;
    // The first call asks for the size: a listing that needs room fails for want of it.
    BOOL asked = ::EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned) ||
                 needed > 0;
    if (asked && needed > 0) {
        std::vector<BYTE> buffer(needed);
        asked = ::EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed,
                                &returned);
        if (asked) {
            // Level 5 fills the buffer with an array of PRINTER_INFO_5A, counted by returned,
            // whose strings live in the same buffer; the names are copied before the buffer goes.
            const auto* info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
            for (DWORD i = 0; i < returned; ++i)
                names.emplace_back(info[i].pPrinterName);
        }
    }
    if (names.empty() && noneWhy != nullptr) {
        // Only a failed listing with the print service unreachable gets the long text. An empty
        // success or any other failure says that no printers are installed.
        if (!asked && ::GetLastError() == RPC_S_SERVER_UNAVAILABLE)
            *noneWhy = CString(("The print service does not answer" + reasonInBrackets() +
                                ", so no printer can be used. Start the print service, or "
                                "check its address, and try again.")
                                   .c_str());
        else
            *noneWhy = "No printers are installed.";
    }
    return names;
}

Failure Failure::Last() {
    Failure failure;
    failure.error = ::GetLastError();
    const char* reason = SdGetLastErrorText();
    // A null text leaves reason empty, and only the error number is kept.
    if (reason != nullptr) failure.reason = reason;
    return failure;
}

CString UnusablePrinterText(LPCSTR printer, const Failure& failure) {
    const std::string reason = inBrackets(failure.reason);
    std::string why;
    // ERROR_WRITE_FAULT and RPC_S_SERVER_UNAVAILABLE share the text for an unreachable print
    // service.
    switch (failure.error) {
    case ERROR_NOT_FOUND:
        why = "it tells no paper size" + reason +
              ". Give the printer a paper size in the print service (a printer description "
              "with its media), or choose another printer with Print Setup.";
        break;
    case ERROR_WRITE_FAULT:
    case RPC_S_SERVER_UNAVAILABLE:
        why = "the print service does not answer" + reason +
              ". Start the print service, or check its address, and try again.";
        break;
    case ERROR_INVALID_PRINTER_NAME:
        why = "the print service does not know it" + reason +
              ". Choose another printer with Print Setup.";
        break;
    default:
        // For an unlisted error the reason text itself becomes the explanation, or the error
        // number when there is none. E.g. error 5 with no reason gives "it did not answer as a
        // printer does (error 5)."
        why = failure.reason.empty() ? "it did not answer as a printer does (error " +
                                           std::to_string(failure.error) + ")."
                                     : failure.reason + ".";
        break;
    }
    // A null printer name shows as empty quotes.
    return CString(("The printer \"" + std::string(printer != nullptr ? printer : "") +
                    "\" cannot be used: " + why)
                       .c_str());
}

CString FailedJobText(LPCSTR printer, const Failure& failure) {
    std::string reason = inBrackets(failure.reason);
    // Without a reason text, the error number fills the brackets, e.g. " (error 42)".
    if (reason.empty()) reason = " (error " + std::to_string(failure.error) + ")";
    return CString(("The job could not be printed on \"" +
                    std::string(printer != nullptr ? printer : "") + "\"" + reason +
                    ". Nothing was printed.")
                       .c_str());
}

} // namespace sdprint
