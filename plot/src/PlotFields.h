#pragma once
// Lengths in the plot sheet's fields: held in millimetres, shown and typed in the session's
// unit, numbers with '.' whatever the locale and shown with "%g".

#include <string>

class CDataExchange;
class CUnit;
class CWnd;

// False for an empty or unreadable text; the value is then unchanged.
bool ReadNumber(CWnd* field, float& value);
// A length typed in the current unit, as millimetres.
bool ReadLength(const CUnit& unit, CWnd* field, float& mm);
void ShowNumber(CWnd* field, float value);
void ShowLength(const CUnit& unit, CWnd* field, float mm);
// A length as a field shows it, followed by the unit's name ("215.5 mm").
std::string LengthText(const CUnit& unit, float mm);

// Exchange of a length; a refused text fails the exchange with the framework's prompt.
void DDX_Length(const CUnit& unit, CDataExchange* pDX, int id, float& mm);
// While saving, a length outside lo..hi (mm) fails with the range prompt in the current unit.
void DDV_Length(const CUnit& unit, CDataExchange* pDX, float mm, float lo, float hi);
