/*
 * Turns trace parameters into comma-separated text and back, and finds a text in a string list.
 * Format writes three integers, then three floats through FormatProfileDouble, then seven flags as
 * 1 or 0, each followed by a comma. Parse reads the fields in that same order and stops at the
 * first missing comma, so every later field keeps its old value.
 */
#include "trace/TraceParameters.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <mfc/CStringArray.h>
#include <settings/NumericText.h>

CString TraceParameters::Format() const {
    std::string text = std::to_string(stepLength) + "," + std::to_string(minimumSize) + "," +
                       std::to_string(bumpWidth) + ",";
    for (float v : {tolerance, snapAngle, connectionAngle})
        text += FormatProfileDouble(double(v)) + ",";
    for (int on : {connectionTypes, snapHorizontal, snapVertical, corners, straighten, spare, smooth})
        text += on ? "1," : "0,";
    return CString(text.c_str());
}

void TraceParameters::Parse(LPCSTR text) {
    // A null text, or one longer than MaxTextLength, leaves every field unchanged.
    if (text == nullptr || std::strlen(text) > size_t(MaxTextLength)) return;
    // Each field in turn; a field without its comma ends the text.
    const char* at = text;
    auto next = [&](std::string& field) {
        const char* comma = std::strchr(at, ',');
        if (comma == nullptr) return false;
        field.assign(at, size_t(comma - at));
        at = comma + 1;
        return true;
    };
    std::string f;
    if (!next(f)) return;
    stepLength = UINT(std::atoi(f.c_str()));
    if (!next(f)) return;
    minimumSize = std::atoi(f.c_str());
    if (!next(f)) return;
    bumpWidth = std::atoi(f.c_str());
    for (float* v : {&tolerance, &snapAngle, &connectionAngle}) {
        if (!next(f)) return;
        *v = float(ParseProfileDouble(f.c_str()));
    }
    for (int* on : {&connectionTypes, &snapHorizontal, &snapVertical, &corners, &straighten,
                    &spare, &smooth}) {
        if (!next(f)) return;
        // The first character less '0'; an empty field reads as off.
        *on = f.empty() ? 0 : f[0] - '0';
    }
}

// Matches exactly and case-sensitively, and the first equal entry wins; it returns -1 when nothing
// matches or the text is null.
int FindEntry(const CStringArray& list, LPCSTR text) {
    if (text == nullptr) return -1;
    for (int i = 0; i < list.GetSize(); ++i)
        if (std::strcmp(LPCSTR(list[i]), text) == 0) return int(i);
    return -1;
}
