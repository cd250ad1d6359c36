/*
 * Fetches a text from the resource module by its id and fills in its placeholders. The module is
 * loaded and freed again on each call. JobSheetText puts up to three string arguments into
 * successive "%s", and JobSheetNumber puts an integer into the first "%d" of that result.
 */
#include "JobSheetResources.h"

#include <string>

#include <win32/module.h>
#include <win32/resource.h>

CString JobSheetText(UINT id, const char* fallback, const char* first, const char* second,
                     const char* third) {
    std::string text = fallback ? fallback : "";
    if (HMODULE module = LoadLibraryA(JobSheetModule)) {
        char buffer[1024];
        if (LoadStringA(module, id, buffer, sizeof buffer) > 0) text = buffer;
        FreeLibrary(module);
    }
    const char* arguments[] = {first, second, third};
    std::string::size_type at = 0;
    for (const char* argument : arguments) {
        // The search resumes after the inserted value, so an argument that holds "%s" is left as
        // it is: "%s on %s" with "a%s" and "b" gives "a%s on b".
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        std::string value = argument ? argument : "";
        text.replace(at, 2, value);
        at += value.size();
    }
    return CString(text.c_str());
}

CString JobSheetNumber(UINT id, const char* fallback, int n) {
    // No arguments are passed here, so each of the first three "%s" becomes empty; "Sheet %d" with
    // n 3 gives "Sheet 3".
    std::string text = static_cast<const char*>(JobSheetText(id, fallback));
    std::string::size_type at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return CString(text.c_str());
}
