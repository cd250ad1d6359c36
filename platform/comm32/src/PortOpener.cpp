/*
 * Turns a device section of a settings file into an open port. choosePort reads Device, which
 * defaults to "LPT1", and for USB also WindowsUSBID. It resolves them in one of three ways: a path
 * starting with '/' as it stands, USB ids through sysfs, or a COM/LPT name through the port table.
 * portPathOf and openPortOf both go through it; openPortOf then opens the connection and keeps a
 * per-thread reason on failure, which lastOpenFailure returns. describePort follows the same
 * resolution without opening the port, for showing the user where a Device text leads and whether
 * the node exists.
 */
#include "PortOpener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <comm32/PortTable.h>
#include <comm32/UsbPortLookup.h>
#include "comm32/Comm32.h"
#include "win32/kernel.h"

namespace comm32 {

namespace {
// ERROR_INVALID_NAME and ERROR_DEV_NOT_EXIST of the original.
constexpr DWORD invalidNameError = 123;
constexpr DWORD noDeviceError = 55;

// A thread-local without a destructor: one with a destructor keeps the module mapped after
// it is unloaded and trips the leak checker of the sanitizer build.
class FailureText {
public:
    // Copies at most 1023 bytes; a longer text is cut, and the buffer always stays terminated.
    FailureText& operator=(const std::string& text) {
        std::size_t n = std::min(text.size(), sizeof text_ - 1);
        std::memcpy(text_, text.data(), n);
        text_[n] = '\0';
        return *this;
    }
    void clear() { text_[0] = '\0'; }
    std::string str() const { return text_; }

private:
    char text_[1024] = "";
};

// One per thread, so opens on different threads do not overwrite each other's reason.
thread_local FailureText lastFailure;

// Blanks around it removed; a path's backslashes (stored files may hold either separator)
// made slashes.
std::string trimmed(const char* text) {
    std::string s = text;
    // A text of blanks only becomes empty: the first erase removes everything and the second
    // erases from 0.
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    // Backslashes are replaced only when the text starts with one, so "\dev\ttyS9" becomes
    // "/dev/ttyS9" and a port name is left as it is.
    if (!s.empty() && s.front() == '\\') std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Whether the device file is a terminal; opening it must not wait for a carrier nor make it
// the controlling terminal.
bool isTerminal(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A node that cannot be opened counts as not a terminal.
    if (fd < 0) return false;
    bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    return terminal;
}

struct PortChoice {
    std::string name; // the port as the section names it ("COM1", "USB", or a device path)
    std::string path; // its device file; empty when there is none
};

// Sets the last error and lastFailure on every failing path; a failure returns an empty path,
// sometimes with the name kept.
PortChoice choosePort(LPCSTR iniPath, LPCSTR section, const PortEnvironment& environment) {
    if (!iniPath || !*iniPath || !section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        lastFailure = "no device section was given";
        return {};
    }
    char device[512];
    // A section without a Device key is read as "LPT1".
    GetPrivateProfileStringA(section, "Device", "LPT1", device, sizeof device, iniPath);
    // A device file named directly, as /dev/ttyUSB0 or /dev/usb/lp0.
    if (std::string direct = trimmed(device); !direct.empty() && direct.front() == '/')
        return {direct, direct};
    // A text that is not a path must be COM1–COM8, LPT1–LPT4 or USB, else it is refused as a name.
    const std::string name = PortTable::normalName(device);
    if (name.empty()) {
        SetLastError(invalidNameError);
        lastFailure = std::string("\"") + device + "\" is not a port";
        return {};
    }
    if (name == "USB") {
        char idText[512];
        GetPrivateProfileStringA(section, "WindowsUSBID", "", idText, sizeof idText, iniPath);
        auto id = parseUsbId(idText);
        if (!id) {
            SetLastError(ERROR_INVALID_PARAMETER);
            lastFailure = std::string("USB: WindowsUSBID \"") + idText +
                          "\" does not hold the ids as vid_XXXX&pid_XXXX";
            // The name is kept so that callers still know a USB port was meant; the empty path
            // marks the failure.
            return {name, {}};
        }
        std::string path = findUsbPort(*id, environment);
        if (path.empty()) {
            SetLastError(noDeviceError);
            lastFailure = std::string("USB (") + idText + "): no such device is connected";
        }
        return {name, path};
    }
    auto path = PortTable::devicePath(name, environment);
    if (!path) {
        SetLastError(noDeviceError);
        // normalName has already limited the name to one the table knows, so no path here means
        // that the table entry is empty, that is, switched off.
        lastFailure = name + ": the port is switched off in " + PortTable::fileName();
        return {name, {}};
    }
    return {name, *path};
}

} // namespace

int describePort(const std::string& device, const std::string& usbId,
                 const PortEnvironment& environment, std::string& text) {
    // Adds DESCRIBED_PRESENT when the node exists; the terminal test opens only character devices,
    // so plain files in a test tree are never opened.
    auto reached = [&](const std::string& path, int flags) {
        struct stat node {};
        if (::stat(path.c_str(), &node) != 0) {
            text += ": missing";
            return flags;
        }
        flags |= DESCRIBED_PRESENT;
        if (S_ISCHR(node.st_mode) && isTerminal(path)) flags |= DESCRIBED_TERMINAL;
        return flags;
    };
    std::string direct = trimmed(device.c_str());
    if (!direct.empty() && direct.front() == '/') {
        text = direct;
        return reached(direct, DESCRIBED_PORT);
    }
    const std::string name = PortTable::normalName(device);
    // A text that names no port returns 0 flags with an empty text, not even DESCRIBED_PORT.
    if (name.empty()) {
        text.clear();
        return 0;
    }
    if (name == "USB") {
        auto id = parseUsbId(usbId);
        if (!id) {
            text = "USB: no cutter ids (WindowsUSBID)";
            return DESCRIBED_PORT;
        }
        std::string path = findUsbPort(*id, environment);
        if (path.empty()) {
            text = "USB: no cutter with these ids";
            return DESCRIBED_PORT;
        }
        text = "USB \u2192 " + path;
        return reached(path, DESCRIBED_PORT);
    }
    bool fromTable = false;
    auto path = PortTable::devicePath(name, environment, &fromTable);
    if (!path) {
        text = name + ": switched off (Ports.ini)";
        return DESCRIBED_PORT;
    }
    // For example "COM3 → /dev/ttyS2" for a default, with " (Ports.ini)" added when the user's
    // table gave the path.
    text = name + " \u2192 " + *path + (fromTable ? " (Ports.ini)" : "");
    return reached(*path, DESCRIBED_PORT);
}

std::string portPathOf(LPCSTR iniPath, LPCSTR section, const PortEnvironment& environment) {
    return choosePort(iniPath, section, environment).path;
}

std::unique_ptr<PortConnection> openPortOf(LPCSTR iniPath, LPCSTR section,
                                           const PortEnvironment& environment) {
    // Cleared first, so that a success leaves lastOpenFailure empty.
    lastFailure.clear();
    PortChoice port = choosePort(iniPath, section, environment);
    // choosePort has already set the last error and the reason.
    if (port.path.empty()) return nullptr;
    int error = 0;
    auto connection = PortConnection::open(port.path, iniPath, section, &error);
    if (!connection) lastFailure = openFailureText(port.name, port.path, error);
    return connection;
}

std::string openFailureText(const std::string& name, const std::string& path, int error) {
    // A directly named device has the same name and path, so only the path is shown; otherwise it
    // reads, for example, "COM2 (/path/no-such-tty): ".
    std::string text = (name == path ? path : name + " (" + path + ")") + ": ";
    if (!error) return text + "a serial setting of the device section lies outside its list";
    text += std::strerror(error);
    struct stat node {};
    // The group is named only for a refused access, and only when the node can still be stat'ed
    // and its group looked up.
    if ((error == EACCES || error == EPERM) && ::stat(path.c_str(), &node) == 0) {
        if (const group* owner = ::getgrgid(node.st_gid))
            text += std::string("; the device belongs to the group ") + owner->gr_name +
                    ", of which the user must be a member";
    }
    return text;
}

std::string lastOpenFailure() {
    return lastFailure.str();
}

} // namespace comm32
