#pragma once
// What binding a device answers: bound, or why not, with the text that tells the user (naming
// the section and its file). The binding itself opens no message box; its caller tells.

#include <mfc/CString.h>

struct AttachResult {
    enum Cause {
        Attached,
        NoDeviceChosen,   // the device name is empty
        DeviceNotDefined, // the settings file has no section of that name
        DriverNotLoaded,  // the driver plug-in cannot be loaded
        NoAttachEntry,    // the plug-in has no Attach entry
        DriverRefused,    // the plug-in's Attach gave no driver object
    };

    Cause cause = Attached;
    CString text; // empty when attached

    explicit operator bool() const { return cause == Attached; }
};
