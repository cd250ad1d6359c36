#pragma once
// The system's print queues, through the print service's client library (libcups).

#include <string>
#include <vector>

#include "win32/base.h"

namespace sdspool {

// The queue names, the service's default first, then the others in the order it lists
// them; instances read "queue/instance". False with the reason when no service answers:
// a service without queues is told apart from one that cannot be asked.
bool systemPrinters(std::vector<std::string>& printers, std::string& reason);

// Queues the file on the printer as raw data under the title; true when the service took
// it, else false with the last error and its reason set.
bool submitSystemJob(const std::string& printer, const std::string& title, const std::string& file);

void setServiceTimeout(DWORD milliseconds); // 0: the default

} // namespace sdspool
