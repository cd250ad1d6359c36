/*
 * Sends the driver's output to one of four destinations, which Open picks from the device text: a
 * listed print queue through the spooler, the policy's USB channel object, a port served by the
 * dynamically loaded port library, or an ordinary file. Port-library devices need BindPortLibrary
 * to have found every entry first, or Open refuses them with IDS_PORT_UNAVAILABLE. Write,
 * WriteWithTimeout, ReadWithTimeout and WaitUntilSent dispatch on kind_ through Offer and Take,
 * and Close ends the job and can still report a write failure. Fail records the first failure in
 * failed_, shows one message and aborts the driver, after which writes are dropped.
 */
#include "driverframe/PortTransport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include <mfc/CStringArray.h>
#include <plotterdriver/DeviceFile.h>
#include <plotterdriver/DriverOwner.h>
#include <plotterdriver/PlotterDriver.h>
#include <settings/PathNames.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/nls.h>
#include <win32/user.h>
#include <win32/winspool.h>

#include "driverframe/DriverResources.h"
#include "driverframe/DriverStrings.h"
#include "driverframe/PrinterNames.h"

namespace {

// Pause between passes that made no progress, in milliseconds.
constexpr DWORD kPollPause = 10;

// Accepted with and without the trailing colon; ServesPortName then limits them by the policy's
// LPT and COM counts.
const char* const kPortNames[] = {"LPT1",  "LPT2",  "LPT3",  "LPT4",  "COM1",  "COM2",
                                  "COM3",  "COM4",  "COM5",  "COM6",  "COM7",  "COM8",
                                  "LPT1:", "LPT2:", "LPT3:", "LPT4:", "COM1:", "COM2:",
                                  "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:"};

std::string UpperCase(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// DWORD subtraction stays correct when the tick counter wraps past zero.
DWORD Elapsed(DWORD since) {
    return GetTickCount() - since;
}

// The device text as a path, with '/' between folders, as the user reads it.
std::string Shown(std::string device) {
    // For example, "C:\out\a.plt" is shown as "C:/out/a.plt".
    std::replace(device.begin(), device.end(), '\\', '/');
    return device;
}

// The whole path of a file port, in the device text's own characters.
std::string WholePath(const std::string& device) {
    namespace fs = std::filesystem;
    std::error_code error;
    // If the path cannot be made absolute, the slash-replaced text is used as it is. Otherwise "."
    // and ".." are removed, so "out/./x/../a.plt" ends as ".../out/a.plt".
    fs::path file = fs::absolute(Shown(device), error);
    return error ? Shown(device) : file.lexically_normal().string();
}

// Why a name without a folder is not written as a file when the printers cannot be listed:
// it may be a print queue the user chose, and a file of that name in whatever folder the
// program runs in is not what was meant.
std::string UnlistedPrinterReason(const std::string& device, const std::string& failure) {
    // For example, a device "Plotter" is told to use "./Plotter" to mean a file.
    return "The print queues cannot be listed (" + failure + "), so \"" + device +
           "\" cannot be told from a print queue, and nothing was written. If it is a print "
           "queue, start the print service and cut again. To write a file of that name, give "
           "it with its folder, such as ./" +
           device + ".";
}

} // namespace

PortTransport::PortTransport(PlotterDriver& driver, const DriverResources& texts)
    : driver_(driver), texts_(texts) {}

PortTransport::~PortTransport() {
    Close();
    if (library_) FreeLibrary(library_);
}

void PortTransport::BindPortLibrary() {
    library_ = LoadLibraryA("COMM32.DLL");
    if (!library_) {
        texts_.Show(IDS_NO_PORT_LIBRARY, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Stores the looked-up address cast to the entry's own function pointer type and reports
    // whether the name was found.
    auto bind = [this](auto& entry, const char* name) {
        // Through void (*)(), the type that converts to any function pointer type.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
            reinterpret_cast<void (*)()>(GetProcAddress(library_, name)));
        return entry != nullptr;
    };
    // Bitwise & rather than && so every entry is looked up even after one is missing; && would
    // stop at the first miss.
    bool complete = bind(open_, "OpenCommunication") & bind(close_, "CloseCommunication") &
                    bind(transmit_, "BufferedTransmit") & bind(receive_, "Receive") &
                    bind(ready_, "IsTransmissionReady");
    // Transmit is required only when the policy sends through it, in which case Offer calls it
    // instead of BufferedTransmit.
    if (policy_.transmit) complete &= bind(plainTransmit_, "Transmit");
    // Not among the entries every port library has: its reasons make the messages clearer.
    describeError_ = reinterpret_cast<GetCommunicationErrorProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(library_, "GetCommunicationError")));
    // Clearing every pointer makes a later Open of a port fail with IDS_PORT_UNAVAILABLE instead
    // of calling a half-bound library.
    if (!complete) {
        // A library without every entry point serves no port at all.
        open_ = nullptr;
        close_ = nullptr;
        transmit_ = nullptr;
        plainTransmit_ = nullptr;
        receive_ = nullptr;
        ready_ = nullptr;
        describeError_ = nullptr;
        texts_.Show(IDS_NO_PORT_LIBRARY, MB_OK | MB_ICONEXCLAMATION);
    }
}

bool PortTransport::IsPortName(const std::string& upperCaseDevice) {
    for (const char* name : kPortNames)
        if (upperCaseDevice == name) return true;
    return false;
}

bool PortTransport::ServesPortName(const std::string& upperCaseDevice) const {
    // "LPT2.DOS" is allowed only when lptPorts is at least 2. These names are served even though
    // IsPortName does not list them.
    if (policy_.dosPortNames && (upperCaseDevice == "LPT1.DOS" || upperCaseDevice == "LPT2.DOS"))
        return upperCaseDevice[3] - '0' <= policy_.lptPorts;
    if (!IsPortName(upperCaseDevice)) return false;
    // Character 3 is the digit in every accepted name; for example, "COM5:" gives 5 and is served
    // only when comPorts is at least 5.
    int number = upperCaseDevice[3] - '0';
    return upperCaseDevice.compare(0, 3, "LPT") == 0 ? number <= policy_.lptPorts
                                                     : number <= policy_.comPorts;
}

void PortTransport::SetTimeOut(unsigned milliseconds) {
    // A fixedTimeOut of 0 or more overrides the requested time-out; a negative one leaves the
    // caller's value.
    timeOut_ = policy_.fixedTimeOut >= 0 ? unsigned(policy_.fixedTimeOut) : milliseconds;
}

bool PortTransport::Open(const std::string& device, const std::string& usbId,
                         const std::string& iniPath, const std::string& section,
                         const char* docName, bool append) {
    // Close runs before failed_ and device_ are reset. A failure of the previous job is therefore
    // shown under that job's device name and does not block this one.
    Close();
    failed_ = false;
    device_ = device;
    transmitMode_ = 1;
    // Only the exact text "USB" with a USB id qualifies, and only when the policy routes USB
    // through the port library.
    bool usb = device == "USB" && !usbId.empty() && policy_.usbThroughPortLibrary;
    if (policy_.fixedTimeOut >= 0) timeOut_ = unsigned(policy_.fixedTimeOut);

    // No name at all is no file of that name, nor a queue.
    if (device.find_first_not_of(" \t") == std::string::npos) {
        kind_ = Kind::File;
        Fail(IDS_OPEN_FAILED,
             "No port is set for this cutter. Choose one in the Port box of Cutter Setup.");
        return false;
    }
    // A name with a character that cannot be seen is no port, queue or file anyone chose.
    if (ControlCharacterPlace(device.c_str()) != 0) {
        kind_ = Kind::File;
        Fail(IDS_OPEN_FAILED, ControlCharacterMessage("The port", device.c_str()));
        return false;
    }
    CStringArray printers;
    std::string listingFailure;
    // true when the policy has no printers, so a bare name is then written as a file. With
    // printers in the policy, a failed listing leaves it false.
    const bool listed = !policy_.printers || ListPrinterNames(printers, listingFailure);

    // Tested first, so a queue whose name matches a port name or "USB" goes to the queue.
    if (policy_.printers && IsListedPrinter(device, printers)) {
        kind_ = Kind::Printer;
        HANDLE printer = nullptr;
        if (!OpenPrinterA(device.c_str(), &printer, nullptr) || !printer) {
            Fail(IDS_OPEN_FAILED);
            return false;
        }
        // The RAW data type passes the bytes to the printer unchanged. A null document name
        // becomes empty.
        DOC_INFO_1A doc{const_cast<LPSTR>(docName ? docName : ""), nullptr,
                        const_cast<LPSTR>("RAW")};
        // Each failure below undoes only the steps already taken, in reverse order.
        if (!StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc))) {
            ClosePrinter(printer);
            Fail(IDS_OPEN_FAILED);
            return false;
        }
        if (!StartPagePrinter(printer)) {
            EndDocPrinter(printer);
            ClosePrinter(printer);
            Fail(IDS_OPEN_FAILED);
            return false;
        }
        port_ = printer;
    } else if (device == "USB" && policy_.usbChannel) {
        kind_ = Kind::Channel;
        std::string reason;
        if (!policy_.usbChannel->Open(reason)) {
            Fail(IDS_OPEN_FAILED, reason.empty() ? nullptr : reason.c_str());
            return false;
        }
    } else if (usb || ServesPortName(UpperCase(device)) || IsDeviceFile(device)) {
        kind_ = Kind::PortLibrary;
        if (!open_) {
            Fail(IDS_PORT_UNAVAILABLE);
            return false;
        }
        // The library opens the port from the ini path and section; the device text only chose
        // this branch.
        HANDLE port = open_(iniPath.c_str(), section.c_str());
        if (port == INVALID_HANDLE_VALUE || !port) {
            char reason[512] = "";
            // The library's own reason is used when it offers one; otherwise Fail shows the device
            // name.
            if (describeError_) describeError_(reason, int(sizeof reason));
            Fail(IDS_OPEN_FAILED, *reason ? reason : nullptr);
            return false;
        }
        port_ = port;
    } else {
        kind_ = Kind::File;
        // Refused only when the printers could not be listed, because a bare name might then be a
        // queue.
        if (!listed && IsBareFileName(device)) {
            Fail(IDS_OPEN_FAILED, UnlistedPrinterReason(device, listingFailure).c_str());
            return false;
        }
        // The name is ANSI text with either separator; Linux wants UTF-8. The reason shown
        // keeps the name as the user typed it.
        const std::string path = SdAnsiPathToNative(device.c_str());
        // Appending keeps the file's earlier content; otherwise the file is emptied first.
        file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
        if (!file_) {
            // For example, "out/a.plt: No such file or directory".
            const std::string reason = Shown(device) + ": " + std::strerror(errno);
            Fail(IDS_OPEN_FAILED, reason.c_str());
            return false;
        }
    }
    isOpen_ = true;
    if (driver_.owner) {
        // The owner learns the kind of output and its target; a file is named by its whole path.
        const DriverOutput output = kind_ == Kind::File      ? DriverOutput::File
                                    : kind_ == Kind::Printer ? DriverOutput::PrintQueue
                                                             : DriverOutput::Port;
        driver_.owner->OutputOpened(output,
                                    (kind_ == Kind::File ? WholePath(device) : device).c_str());
    }
    return true;
}

void PortTransport::Close() {
    if (!isOpen_) return;
    // Cleared before the work, so a second call returns at once.
    isOpen_ = false;
    switch (kind_) {
    case Kind::Printer: {
        EndPagePrinter(port_);
        // The queue takes the job only here.
        bool handedOver = EndDocPrinter(port_);
        ClosePrinter(port_);
        // A job the queue did not accept is reported even though every write succeeded.
        if (!handedOver) Fail(IDS_WRITE_FAILED);
        break;
    }
    case Kind::PortLibrary:
        close_(port_);
        break;
    case Kind::Channel:
        policy_.usbChannel->Close();
        break;
    case Kind::File:
        // Buffered output reaches the file only here: a full disk shows now.
        if (std::fclose(file_) != 0) Fail(IDS_WRITE_FAILED);
        file_ = nullptr;
        break;
    }
    port_ = nullptr;
}

bool PortTransport::JobAborted() {
    if (failed_) return true;
    if (!driver_.owner) return false;
    // Polled even while finishing, so that the user's messages keep flowing.
    int aborted = driver_.owner->IsAborted();
    // A failure always stops the job; the user's abort counts only while finishing_ is clear.
    return aborted && !finishing_;
}

bool PortTransport::UserAborted() const {
    // true only for a user's abort of an open job, not for one ended by a failure.
    return isOpen_ && !failed_ && driver_.owner && driver_.owner->aborted;
}

void PortTransport::Fail(unsigned messageId, const char* detail) {
    // Only the first failure shows a message and aborts the driver, so one job never stacks
    // several dialogs.
    if (failed_) return;
    failed_ = true;
    // Without a detail, the device text fills the message's "%s".
    texts_.Show(messageId, MB_OK | MB_ICONEXCLAMATION, detail ? detail : device_.c_str());
    driver_.Abort();
}

bool PortTransport::AskToContinue() {
    if (texts_.Show(IDS_PORT_TIMEOUT, MB_YESNO | MB_ICONQUESTION, device_.c_str()) == IDYES)
        return true;
    // Answering No ends the job like a failure, but without a second message.
    failed_ = true;
    driver_.Abort();
    return false;
}

void PortTransport::Write(const char* data, int length) {
    if (!isOpen_ || !data || JobAborted()) return;
    // A negative length means zero-terminated text.
    std::size_t size = length < 0 ? std::strlen(data) : std::size_t(length);
    if (size == 0) return;
    switch (kind_) {
    case Kind::Printer: {
        DWORD written = 0;
        // A write the spooler only partly took counts as a failure.
        if (!WritePrinter(port_, const_cast<char*>(data), DWORD(size), &written) || written != size)
            Fail(IDS_WRITE_FAILED);
        break;
    }
    case Kind::File:
        // Every '\n' gets a '\r' before it, so "PU;\n" becomes "PU;\r\n". A '\r' already present
        // is kept, so "\r\n" becomes "\r\r\n".
        if (policy_.textModeFile) {
            std::string text;
            for (std::size_t i = 0; i < size; ++i) {
                if (data[i] == '\n') text += '\r';
                text += data[i];
            }
            if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
                Fail(IDS_WRITE_FAILED);
        } else if (std::fwrite(data, 1, size, file_) != size) {
            Fail(IDS_WRITE_FAILED);
        }
        break;
    case Kind::PortLibrary:
    case Kind::Channel: {
        DWORD start = GetTickCount();
        std::size_t done = 0;
        while (done < size) {
            // A user's abort drops a command not yet begun; one begun is finished, so that
            // the cutter never holds half a command.
            if (JobAborted() && (failed_ || done == 0)) return;
            // Offer takes an int, so at most INT_MAX bytes go per pass; the rest follow in later
            // passes.
            int rest = int(std::min<std::size_t>(size - done, 0x7FFFFFFF));
            int taken = Offer(data + done, rest, transmitMode_);
            // A negative count from the library or channel is a write failure.
            if (taken < 0) {
                Fail(IDS_WRITE_FAILED);
                return;
            }
            // Clamped so a count larger than what was offered never moves done past size.
            done += std::size_t(std::min(taken, rest));
            // Progress goes straight to the next pass, but the wait is still counted from the
            // call's start or the last Yes, not from the last progress.
            if (taken > 0) continue;
            if (Elapsed(start) >= timeOut_) {
                if (!AskToContinue()) return;
                start = GetTickCount();
            } else {
                Sleep(kPollPause);
            }
        }
        break;
    }
    }
}

// Returns 1 when everything was sent and 0 otherwise. For files and queues it hands the data to
// Write and reports whether the job has failed.
int PortTransport::WriteWithTimeout(unsigned milliseconds, const char* data, int length) {
    if (!isOpen_ || !data || failed_) return 0;
    std::size_t size = length < 0 ? std::strlen(data) : std::size_t(length);
    if (kind_ != Kind::PortLibrary && kind_ != Kind::Channel) {
        if (size > 0) Write(data, int(size));
        return failed_ ? 0 : 1;
    }
    DWORD start = GetTickCount();
    std::size_t done = 0;
    while (done < size) {
        int rest = int(std::min<std::size_t>(size - done, 0x7FFFFFFF));
        // Asks the channel to send at once through WriteNow; the port library ignores that request
        // and always gets mode 1.
        int taken = Offer(data + done, rest, 1, true);
        if (taken < 0) return 0;
        done += std::size_t(std::min(taken, rest));
        if (done < size) {
            // Unlike Write, running out of time returns 0 without asking the user and without
            // marking the job failed.
            if (Elapsed(start) >= milliseconds) return 0;
            if (taken == 0) Sleep(kPollPause);
        }
    }
    return 1;
}

// Returns the number of bytes read, or the index of the first terminator or NUL in the buffer, or
// -1 on error. For example, with terminators "\r", reading "12,34\r" returns 5. The buffer is not
// zero-terminated.
int PortTransport::ReadWithTimeout(char* buffer, int size, unsigned milliseconds,
                                   const char* terminators) {
    if (!isOpen_ || (kind_ != Kind::PortLibrary && kind_ != Kind::Channel) || !buffer || size <= 0)
        return -1;
    // Without a time-out of its own a read waits at most the section's TimeOut.
    if (milliseconds == 0) milliseconds = timeOut_;
    DWORD start = GetTickCount();
    int sum = 0;
    int remaining = size;
    while (remaining > 0) {
        // Reads into the unused tail; a count above what was asked is clamped.
        int n = Take(buffer + sum, remaining);
        if (n < 0) return -1;
        n = std::min(n, remaining);
        sum += n;
        if (terminators) {
            // The whole buffer read so far is scanned again after each pass.
            for (int i = 0; i < sum; ++i)
                if (buffer[i] == '\0' || std::strchr(terminators, buffer[i])) return i;
        }
        // Checked after the data is counted, so bytes from the last pass are kept.
        if (Elapsed(start) >= milliseconds) break;
        remaining -= n;
        // Pauses only when nothing arrived, so a steady stream is read without delay.
        if (n == 0) Sleep(1);
    }
    return sum;
}

void PortTransport::WaitUntilSent() {
    if (!isOpen_ || (kind_ != Kind::PortLibrary && kind_ != Kind::Channel) || failed_) return;
    DWORD start = GetTickCount();
    // Polls the channel's IsReady or the library's ready entry, and asks the user the same
    // time-out question as Write.
    while (!(kind_ == Kind::Channel ? policy_.usbChannel->IsReady() : ready_(port_))) {
        if (JobAborted()) return;
        if (Elapsed(start) >= timeOut_) {
            if (!AskToContinue()) return;
            start = GetTickCount();
        } else {
            Sleep(kPollPause);
        }
    }
}

// mode matters only for BufferedTransmit, and now only for the channel.
int PortTransport::Offer(const char* data, int length, int mode, bool now) {
    if (kind_ == Kind::Channel)
        return now ? policy_.usbChannel->WriteNow(data, length)
                   : policy_.usbChannel->Write(data, length);
    return policy_.transmit ? plainTransmit_(port_, data, length)
                            : transmit_(port_, data, length, mode);
}

int PortTransport::Take(char* buffer, int length) {
    if (kind_ == Kind::Channel) return policy_.usbChannel->Read(buffer, length);
    return receive_(port_, buffer, length);
}
