#pragma once

#include <string>

class CStringArray;

// Appends the name of every local printer, in the order the spooler lists them.
void GetPrinterNames(CStringArray& names);
// The same; false when the print service cannot be asked, `failure` then saying why. A
// service without printers lists none and answers true.
bool ListPrinterNames(CStringArray& names, std::string& failure);
// Whether `name` is exactly the name of one of the printers listed: the spooler is not asked.
bool IsListedPrinter(const std::string& name, const CStringArray& printers);
