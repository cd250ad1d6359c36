#pragma once
// Whether a Device text names a device file directly: a path under /dev (either separator,
// as stored files may hold either), or any path of a character device. Such a device is
// served as a port, never written as a plain file: nothing is ever created under /dev.
// And whether a Device text reaches something with a head to move.

#include <algorithm>
#include <cctype>
#include <string>
#include <sys/stat.h>

inline bool IsDeviceFile(std::string device) {
    std::replace(device.begin(), device.end(), '\\', '/');
    device.erase(0, device.find_first_not_of(" \t"));
    device.erase(device.find_last_not_of(" \t") + 1);
    if (device.rfind("/dev/", 0) == 0) return true;
    struct stat node {};
    return !device.empty() && ::stat(device.c_str(), &node) == 0 && S_ISCHR(node.st_mode);
}

// A serial or parallel port (COMn, LPTn, n from 1 to 9, with or without the colon), a device
// file or "USB" moves a head and answers where it stands. A plain file or a print queue does
// not: opening one for a head move would only replace the job it holds.
inline bool DeviceTakesHeadMoves(const char* device) {
    std::string name = device ? device : "";
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (IsDeviceFile(name)) return true;
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name == "USB") return true;
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name.size() == 4 && (name.compare(0, 3, "LPT") == 0 || name.compare(0, 3, "COM") == 0) &&
           name[3] >= '1' && name[3] <= '9';
}
