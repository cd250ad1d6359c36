/*
 * parseUsbId takes the vendor and the product from the first "vid_" and "pid_" markers in a text.
 * findUsbPort scans the devices that SdListUsbDevices reports under the environment's roots and
 * returns the node of the first one with both ids and a node.
 */
#include <comm32/UsbPortLookup.h>

#include <algorithm>
#include <cctype>

#include "win32/UsbDevices.h"

namespace comm32 {

namespace {

// The four hexadecimal digits after `key` (matched without case), or nothing.
std::optional<unsigned> hexAfter(std::string_view text, std::string_view key) {
    // Only the text's character is lowered, so the key must be given in lower case, as both
    // callers do.
    auto lowerEq = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
    auto at = std::search(text.begin(), text.end(), key.begin(), key.end(), lowerEq);
    if (at == text.end()) return std::nullopt;
    std::string_view digits(at + key.size(), text.end());
    if (digits.size() < 4) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(digits[i]);
        if (!std::isxdigit(c)) return std::nullopt;
        // For example "0b4d" gives 0·4096 + 11·256 + 4·16 + 13 = 2893.
        value = value * 16 + unsigned(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    // A fifth hex digit makes the id malformed ("vid_0b4d1"), while a following '&' or '{' is
    // accepted.
    if (digits.size() > 4 && std::isxdigit(static_cast<unsigned char>(digits[4])))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<UsbId> parseUsbId(std::string_view text) {
    auto vendor = hexAfter(text, "vid_");
    auto product = hexAfter(text, "pid_");
    if (!vendor || !product) return std::nullopt;
    return UsbId{*vendor, *product};
}

std::string findUsbPort(const UsbId& id, const PortEnvironment& environment) {
    // Devices with matching ids but no node are skipped, so a later match can still win.
    for (const SdUsbDevice& device : SdListUsbDevices({environment.sysRoot, environment.devRoot}))
        if (device.vendor == id.vendor && device.product == id.product && !device.node.empty())
            return device.node;
    return {};
}

} // namespace comm32
