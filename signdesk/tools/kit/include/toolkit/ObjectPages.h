#pragma once
// The pages of the object-properties sheet that one selected object brings: those it adds
// itself (it names the sheet), a text frame's page from the program's services, shown first,
// and what a dimension line's page takes from whoever shows it: where Make Default writes (the
// settings), the installed fonts and who is told of Apply. Pages added are made with new; the
// sheet's shower deletes them.

class CPropertySheet;
class CSignObj;
struct AppSettings;
struct Services;

void AddObjectPages(CPropertySheet& sheet, CSignObj& obj, const Services& services,
                    AppSettings& settings);
