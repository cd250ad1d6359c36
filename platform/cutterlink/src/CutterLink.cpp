/*
 * Opens and drives the link to a cutter named in the port table. DevicePath reads key Device from
 * a section of Ports.ini. A text starting with '/' is used as a device file, a vid_/pid_ id is
 * looked up in sysfs for a node, and anything else fails with a reason. Link::Open opens that node
 * non-blocking, putting terminals in raw mode, or falls back to a libusb bulk device when the ids
 * name no node. Write and Read then use whichever one is open, with poll-based timeouts. Close,
 * called from Open and the destructor, releases both.
 */
#include "cutterlink/CutterLink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <win32/kernel.h>

#include <comm32/PortEnvironment.h>
#include <comm32/PortTable.h>
#include "UsbBulkDevice.h"
#include <comm32/UsbPortLookup.h>

namespace cutterlink {

// Returns the device path, or an empty path with reason set. When usbId is given, it receives the
// id text even if no node is found, which Open needs for its libusb fallback.
std::string DevicePath(const char* section, std::string& reason, std::string* usbId) {
    const std::string table = comm32::PortTable::fileName();
    char device[1024] = "";
    // An empty fileName skips the read, leaving Device empty and giving the "No cutter is named"
    // reason.
    if (!table.empty())
        GetPrivateProfileStringA(section, "Device", "", device, sizeof device, table.c_str());
    if (!*device) {
        reason = "No cutter is named: key Device of section [" + std::string(section) + "] in " +
                 (table.empty() ? std::string("Ports.ini") : table) + ".";
        return {};
    }
    // A path is returned as it stands, without checking that it exists; a missing file is reported
    // later by open.
    if (device[0] == '/') return device;
    auto id = comm32::parseUsbId(device);
    if (!id) {
        reason = std::string("The Device \"") + device + "\" of section [" + section + "] in " +
                 table + " is neither a device file nor vid_XXXX&pid_XXXX.";
        return {};
    }
    if (usbId) *usbId = device;
    std::string path = comm32::findUsbPort(*id, comm32::PortEnvironment::fromProcess());
    // reason is set only on failure; a found path leaves it untouched.
    if (path.empty())
        reason = std::string("No cutter with the USB ids ") + device + " is plugged in (section [" +
                 section + "] of " + table + ").";
    return path;
}

Link::~Link() {
    Close();
}

bool Link::Open(const char* section, std::string& reason) {
    // Closing first makes a second Open release the previous descriptor or USB device instead of
    // losing it.
    Close();
    std::string usbId;
    const std::string path = DevicePath(section, reason, &usbId);
    if (path.empty()) {
        // Ids without a node: a vendor interface, served through libusb when plugged in.
        if (auto id = comm32::parseUsbId(usbId)) {
            std::string why;
            usb_ = UsbBulkDevice::Open(id->vendor, id->product, why);
            if (usb_) return true;
            // The USB layer's own explanation is appended to DevicePath's reason.
            if (!why.empty()) reason += " " + why;
        }
        return false;
    }
    // O_NONBLOCK keeps open and later I/O from stalling, since Write and Read do their waiting in
    // poll. O_NOCTTY keeps a serial line from becoming the controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    // Only terminals get line settings; a printer-class node or a plain file is used as it is.
    if (::isatty(fd)) {
        termios line{};
        if (::tcgetattr(fd, &line) == 0) {
            ::cfmakeraw(&line);
            // Raw mode drops echo, line editing and character translation. CLOCAL ignores the
            // modem control lines and CREAD enables the receiver.
            line.c_cflag |= CLOCAL | CREAD;
            ::tcsetattr(fd, TCSANOW, &line);
        }
        // What the cutter sent before (its ready byte) is kept: it may still be the answer.
    }
    fd_ = fd;
    return true;
}

void Link::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Deleting a null pointer does nothing, so Close is fine when no USB device is open.
    delete usb_;
    usb_ = nullptr;
}

bool Link::Write(const char* data, int length, int milliseconds) {
    // The USB device takes priority. data and length are checked here because this path bypasses
    // the descriptor checks below.
    if (usb_ && data && length >= 0) return usb_->Write(data, length, milliseconds);
    if (fd_ < 0 || !data || length < 0) return false;
    int done = 0;
    // write may take only part of the data, so the loop resumes after what went out; for example,
    // 100 bytes may go as 64 and then 36.
    while (done < length) {
        ssize_t n = ::write(fd_, data + done, std::size_t(length - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        // A zero-byte write, EAGAIN or EINTR leads to waiting for room; any other error fails the
        // call.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd watch{fd_, POLLOUT, 0};
        // The timeout applies to each wait, not to the whole write, so a slow device can take
        // longer than milliseconds in total.
        int ready = ::poll(&watch, 1, milliseconds);
        // If no room appears within the time, the call fails even when part of the data was
        // already written.
        if (ready == 0) return false;
        if (ready < 0 && errno != EINTR) return false;
        if (watch.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    }
    return true;
}

// Returns the bytes read, 0 on timeout or interruption, and -1 on error, a closed link or invalid
// arguments.
int Link::Read(char* buffer, int length, int milliseconds) {
    if (usb_ && buffer && length > 0) return usb_->Read(buffer, length, milliseconds);
    if (fd_ < 0 || !buffer || length <= 0) return -1;
    pollfd watch{fd_, POLLIN, 0};
    int ready = ::poll(&watch, 1, milliseconds);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    // A wake-up without POLLIN means only error, hang-up or invalid-descriptor flags were set.
    if (!(watch.revents & POLLIN)) return -1;
    ssize_t n = ::read(fd_, buffer, std::size_t(length));
    // A read of zero bytes (end of file) falls through to -1.
    if (n > 0) return int(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
}

} // namespace cutterlink
