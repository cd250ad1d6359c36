/*
 * Loads a driver's resource library by file name and copies a fixed set of message strings, plus
 * any ids the caller adds, into a map while the library is briefly the MFC resource source. The
 * library stays loaded until destruction. Text fills in the first "%s". Show and
 * ShowMissingLibrary both go through Tell: it asks the attached driver's owner first and falls
 * back to a message box when there is no owner or the owner answers 0.
 */
#include "driverframe/DriverResources.h"

#include <mfc/CWinApp.h>
#include <plotterdriver/DriverOwner.h>
#include <plotterdriver/PlotterDriver.h>
#include <win32/module.h>
#include <win32/resource.h>
#include <win32/user.h>

#include "driverframe/DriverStrings.h"

namespace {

// Loaded for every driver before the caller's extraIds. An id whose string is missing or empty
// gets no entry, so Text returns empty for it.
const UINT kMessageIds[] = {IDS_SETUP_CAPTION,    IDS_SEARCHING_MARKERS,   IDS_PORT_TIMEOUT,
                            IDS_BAD_STEP_SIZE,    IDS_NEGATIVE_COORDINATE, IDS_NO_PORT_LIBRARY,
                            IDS_OPEN_FAILED,      IDS_WRITE_FAILED,        IDS_COMMAND_TOO_LONG,
                            IDS_PORT_UNAVAILABLE, IDS_BAD_CUTTING_AREA};

} // namespace

DriverResources::DriverResources(const char* moduleFile, std::initializer_list<UINT> extraIds)
    : moduleFile_(moduleFile) {
    module_ = LoadLibraryA(moduleFile);
    // Without the library the map stays empty, and every later Text call returns an empty string.
    if (!module_) {
        ShowMissingLibrary();
        return;
    }
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module_);
    auto load = [this](UINT id) {
        char buffer[512];
        // A string longer than the 512-byte buffer is kept cut short.
        if (LoadStringA(module_, id, buffer, sizeof buffer) > 0) texts_[id] = buffer;
    };
    for (UINT id : kMessageIds)
        load(id);
    for (UINT id : extraIds)
        load(id);
    AfxSetResourceHandle(previous);
}

DriverResources::~DriverResources() {
    if (module_) FreeLibrary(module_);
}

std::string DriverResources::Text(UINT id, const char* argument) const {
    auto found = texts_.find(id);
    if (found == texts_.end()) return {};
    std::string text = found->second;
    // Only the first "%s" is replaced. For example, "Cannot open %s" with "COM1" gives "Cannot
    // open COM1", and a null argument just removes the placeholder.
    std::string::size_type at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument ? argument : "");
    return text;
}

int DriverResources::Show(UINT id, UINT style, const char* argument) const {
    return Tell(id, Text(id, argument), style);
}

void DriverResources::ShowMissingLibrary() const {
    Tell(0, "Unable to find " + moduleFile_, MB_OK | MB_ICONEXCLAMATION);
}

int DriverResources::Tell(UINT cause, const std::string& text, UINT style) const {
    // An owner's nonzero answer is final; 0 lets the ordinary message box ask instead.
    if (driver_ && driver_->owner)
        if (int answer = driver_->owner->Tell(cause, text.c_str(), style)) return answer;
    return AfxMessageBox(text.c_str(), style);
}
