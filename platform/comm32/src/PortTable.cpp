/*
 * Maps port names to device files. normalName turns user text into a canonical name or an empty
 * one. devicePath first looks the name up in the [Ports] section of the user's Ports.ini: an entry
 * is used as it stands, and an empty entry disables the port. Without an entry it derives a
 * default under devRoot. fileName builds the path of that table from the application-data folder.
 */
#include <comm32/PortTable.h>

#include <cctype>
#include <cstdlib>
#include <unistd.h>

#include "win32/kernel.h"
#include "win32/shlobj.h"

namespace comm32 {

namespace {

constexpr int comPorts = 8;
constexpr int lptPorts = 4;
// Stands for a key that is not there, so that an empty entry can be told from a missing one.
constexpr char missingKey[] = "\x01";

// The port number of "COMn" or "LPTn" within 1 … count, else 0.
int portNumber(const std::string& name, std::string_view prefix, int count) {
    // The length check allows exactly one digit, so "COM10", "COM" and "COMX" give 0; "COM9" and
    // "LPT5" fail the range.
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return 0;
    int number = name.back() - '0';
    return number >= 1 && number <= count ? number : 0;
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

std::string PortTable::normalName(std::string_view device) {
    while (!device.empty() && std::isspace(static_cast<unsigned char>(device.front())))
        device.remove_prefix(1);
    while (!device.empty() && std::isspace(static_cast<unsigned char>(device.back())))
        device.remove_suffix(1);
    std::string name;
    for (char c : device)
        name += char(std::toupper(static_cast<unsigned char>(c)));
    if (name == "USB") return name;
    // Only an LPT name loses a ".DOS" ending; "COM1.DOS" stays as it is and is refused below.
    if (name.size() == 8 && name.compare(4, 4, ".DOS") == 0 && name.compare(0, 3, "LPT") == 0)
        name.resize(4);
    else if (!name.empty() && name.back() == ':')
        name.pop_back();
    if (portNumber(name, "COM", comPorts) || portNumber(name, "LPT", lptPorts)) return name;
    return {};
}

std::optional<std::string> PortTable::devicePath(const std::string& name,
                                                 const PortEnvironment& environment,
                                                 bool* fromTable) {
    // Reset first so that a caller never reads a stale true.
    if (fromTable) *fromTable = false;
    const int com = portNumber(name, "COM", comPorts);
    const int lpt = portNumber(name, "LPT", lptPorts);
    if (!com && !lpt) return std::nullopt;

    const std::string table = fileName();
    if (!table.empty()) {
        char entry[1024];
        GetPrivateProfileStringA("Ports", name.c_str(), missingKey, entry, sizeof entry,
                                 table.c_str());
        if (std::string_view(entry) != missingKey) {
            if (fromTable) *fromTable = true;
            // An empty entry disables the port; any other text is returned without checking that
            // the file exists.
            if (!*entry) return std::nullopt;
            return std::string(entry);
        }
    }
    const std::string& dev = environment.devRoot;
    // COMn maps to ttyS(n−1): COM3 gives <devRoot>/ttyS2.
    if (com) return dev + "/ttyS" + std::to_string(com - 1);
    std::string usb = dev + "/usb/lp" + std::to_string(lpt - 1);
    // LPT1 gives <devRoot>/usb/lp0 when that exists, else <devRoot>/lp0.
    return exists(usb) ? usb : dev + "/lp" + std::to_string(lpt - 1);
}

std::string PortTable::fileName() {
    char folder[MAX_PATH];
    // Without an application-data folder the name is empty, and devicePath then uses only the
    // defaults.
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE)) return {};
    return std::string(folder) + "/signdesk/Ports.ini";
}

} // namespace comm32
