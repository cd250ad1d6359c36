/*
 * Builds the parts of a spool job file. FileName derives the file's path from a folder, the job
 * name, the time of day and the sheet text. HeaderText lays out the job's fields as key=value
 * lines. WriteHeader sends that header to the driver, framed by a little-endian length word, an
 * eight-digit hex checksum line and a zero word. DeviceRedirect points a device's Device key at a
 * target while it lives and writes the saved value back when it is destroyed, flushing the file
 * each time.
 */
#include "SpoolJobFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <plotterdriver/PlotterDriver.h>
#include <settings/CIniFile.h>
#include <win32/nls.h>

namespace {

// One part of a file name: the text in UTF-8 (a design's file name as it is, other text from
// the ANSI code page), with '_' for folder separators, control characters and the characters
// that file names cannot hold.
std::string FileNamePart(const char* text) {
    // In UTF-8 the C1 controls are the two bytes C2 80–C2 9F, so each one becomes a single '_' and
    // its second byte is skipped. For example, "a/b:c" becomes "a_b_c".
    const std::string utf8 = text != nullptr ? SdTextToUtf8(text, std::strlen(text)) : "";
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
        if (c < 0x20 || c == 0x7F || std::string("/\\:*?\"<>|").find(char(c)) != std::string::npos) {
            out += '_';
        } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
            out += '_'; // U+0080..U+009F, the C1 controls
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Control characters, newlines included, become spaces so that a value cannot begin a new key
// line.
std::string HeaderValue(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

} // namespace

DWORD SpoolJobFile::Checksum(const char* text, std::size_t length) {
    std::uint32_t d = 0;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t b = static_cast<unsigned char>(text[i]);
        // Each byte is added into the running value, and the sum is XORed with the byte shifted by
        // 0, 8, 16 or 24 bits according to its position; 32-bit arithmetic wraps. For example, "A"
        // (65) gives (65 + 953) ^ 65 = 955.
        d = (b + d + 953u) ^ (b << (8 * (i % 4)));
    }
    return d;
}

CString SpoolJobFile::HeaderText(const char* name, const char* device, const char* media,
                                 const char* color, const char* sheetSize, const char* sheet,
                                 int copies) {
    // The last key has no value here; the checksum line that WriteHeader appends right after the
    // header completes it.
    std::string text = "Name=" + HeaderValue(name) + "\nDevice=" + HeaderValue(device) +
                       "\nMedia=" + HeaderValue(media) + "\nColor=" + HeaderValue(color) +
                       "\nSheetSize=" + HeaderValue(sheetSize) + "\nSheet=" + HeaderValue(sheet) +
                       "\nCopies=" + std::to_string(copies) + "\nTarvelSignature=";
    return CString(text.c_str(), int(text.size()));
}

CString SpoolJobFile::FileName(const char* folder, const char* jobName, const SYSTEMTIME& time,
                               const char* sheet) {
    // Only the first '/' becomes '.', so "1/2" gives "1.2". FileNamePart then turns any further
    // slashes into '_'.
    std::string sheetText = sheet ? sheet : "";
    if (std::string::size_type slash = sheetText.find('/'); slash != std::string::npos)
        sheetText[slash] = '.';
    char clock[16];
    // Each field is zero-padded to two digits, so 9:05:07 gives "090507".
    std::snprintf(clock, sizeof clock, "%2.2d%2.2d%2.2d", time.wHour % 100, time.wMinute % 100,
                  time.wSecond % 100);

    std::string path = folder ? folder : "";
    // Adds a '/' when the folder has no trailing separator. For example, folder "S", job "Logo" at
    // 14:03:09 and sheet "1/2" give "S/Logo-140309-1.2.wjob".
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    path += FileNamePart(jobName) + "-" + clock + "-" + FileNamePart(sheetText.c_str()) + ".wjob";
    return CString(path.c_str());
}

void SpoolJobFile::WriteHeader(PlotterDriver& driver, const CString& header) {
    // The length covers the header plus the 9-byte checksum line. For example, a 100-byte header
    // gives 109, written low byte first as 6D 00 00 00.
    std::uint32_t length = std::uint32_t(header.GetLength()) + 9;
    const char lengthWord[4] = {char(length & 0xFF), char((length >> 8) & 0xFF),
                                char((length >> 16) & 0xFF), char(length >> 24)};
    char checksum[16];
    // Eight hex digits and a newline make exactly 9 bytes, so the terminating null is not written.
    std::snprintf(checksum, sizeof checksum, "%8.8X\n",
                  unsigned(Checksum(header, std::size_t(header.GetLength()))));
    const char zeroWord[4] = {0, 0, 0, 0};

    driver.Write(lengthWord, 4);
    driver.Write(header, header.GetLength());
    driver.Write(checksum, 9);
    driver.Write(zeroWord, 4);
}

// The settings file is held by reference and must outlive the redirect. The flush makes the target
// visible in the file at once.
DeviceRedirect::DeviceRedirect(CIniFile& ini, const char* section, const char* saved,
                               const char* target)
    : ini_(ini), section_(section), saved_(saved) {
    ini_.WriteString(section_, "Device", target);
    ini_.Flush();
}

// Runs however the owning scope is left, exceptions included, so Device always returns to its
// saved value.
DeviceRedirect::~DeviceRedirect() {
    ini_.WriteString(section_, "Device", saved_);
    ini_.Flush();
}
