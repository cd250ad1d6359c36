#pragma once
// One scan read into a packed bitmap in movable global memory: the frames of a SANE device
// (grey, RGB, or the red, green and blue frames of a three-pass scan) at depth 1, 8 or 16,
// 16 bits kept to their high 8. Grey at depth 1 stays 1 bit (SANE's 1 is black), other grey
// becomes 8 bits with a grey table, colour 24 bits. A height the device does not know grows
// in bounded steps as the lines arrive.
//
// Nothing is made of a scan whose frames disagree (size, depth, bytes per line), whose data
// run short of or past what the parameters promise, whose parameters are out of bounds, or
// that the device ends with an error or a cancel.

#include <sane/sane.h>

#include <string>

#include <win32/base.h>

// The device side of a scan, so that the reader can be fed by a test.
class ScanSource {
public:
    virtual ~ScanSource() = default;
    virtual SANE_Status Start() = 0;
    virtual SANE_Status GetParameters(SANE_Parameters& p) = 0;
    virtual SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) = 0;
    virtual void Cancel() = 0;
};

class ScanReader {
public:
    // Bounds of a picture: the bitmap's own, and the bytes one scan may hold.
    static constexpr long MaxSide = 32767;
    static constexpr long long MaxBytes = 512LL << 20;
    // Lines a picture of unknown height grows by.
    static constexpr long GrowLines = 256;

    // The packed bitmap (the caller owns it), or null with Failure() saying why; the source
    // is cancelled either way. dpi goes into the header's resolution.
    HGLOBAL Read(ScanSource& source, int dpi = 0);

    // The device's status that ended the scan (SANE_STATUS_GOOD when the data were at fault).
    SANE_Status Status() const { return status; }
    const std::string& Failure() const { return failure; }

private:
    bool Fail(SANE_Status s, const std::string& why);
    SANE_Status status = SANE_STATUS_GOOD;
    std::string failure;
};
