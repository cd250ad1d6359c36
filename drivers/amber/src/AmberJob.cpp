// The record-language driver: the job sequence, marker rewriting and curves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

#include <plotterdriver/DriverOwner.h>
#include <settings/CIniFile.h>
#include <win32/user.h>

#include <driverframe/DriverResources.h>
#include <driverframe/Saturate.h>

#include "AmberDriver.h"
#include "AmberStrings.h"

namespace {

// Writes the low 16 bits of v, high byte first: 32767 gives 0x7F then 0xFF.
void AppendWord(BinaryString& s, long v) {
    s.Append(std::uint8_t((v >> 8) & 0xFF));
    s.Append(std::uint8_t(v & 0xFF));
}

// Replaces segment 1 of the template: the part before the first marker found, n
// repetitions of the area record and/or the parameter text (byte 5 between them), and the
// rest behind that marker, without the other marker when both were found.
void Insert(RecordTemplate& t, int n, long total, long value, const BinaryString& area,
            const BinaryString& parameter) {
    const BinaryString& seg = t.segment[0];
    // Each marker is located in segment 0 by its first byte alone.
    const int atArea = area.Empty() ? -1 : seg.Find(area[0]);
    const int atParameter = parameter.Empty() ? -1 : seg.Find(parameter[0]);
    if (atArea < 0 && atParameter < 0) return;
    const int first = atArea < 0 ? atParameter : atParameter < 0 ? atArea
                                                                 : std::min(atArea, atParameter);
    const int other = atArea >= 0 && atParameter >= 0 ? std::max(atArea, atParameter) : -1;
    BinaryString result = seg.Substring(0, std::size_t(first));
    // The total is split evenly by integer division and the remainder is dropped. For total 10000
    // and n 3, q is 3333, giving ranges 0–3333, 3333–6666 and 6666–9999.
    const long q = n > 0 ? total / n : 0;
    for (int j = 1; j <= n; ++j) {
        if (atArea >= 0) {
            // An area record is the marker byte followed by four words: 0, value, range start and
            // range end.
            result.Append(area[0]);
            AppendWord(result, 0);
            AppendWord(result, value);
            AppendWord(result, (j - 1) * q);
            AppendWord(result, j * q);
        }
        if (atParameter >= 0) result.Append(parameter);
        // Byte 5 goes between repetitions, never after the last one.
        if (j < n) result.Append(5);
    }
    // Starting at first + 1 drops the first marker byte, and the other marker's byte is skipped as
    // well.
    for (std::size_t i = std::size_t(first) + 1; i < seg.Length(); ++i)
        if (int(i) != other) result.Append(seg[i]);
    t.segment[0] = result;
}

// Removes one byte, the first occurrence of the marker's first byte, from segment 0. Nothing
// happens when the marker is empty or absent.
void Remove(RecordTemplate& t, const BinaryString& marker) {
    if (marker.Empty()) return;
    const BinaryString& seg = t.segment[0];
    const int at = seg.Find(marker[0]);
    if (at < 0) return;
    BinaryString result = seg.Substring(0, std::size_t(at));
    result.Append(seg.Substring(std::size_t(at) + 1, seg.Length()));
    t.segment[0] = result;
}

} // namespace

bool AmberDriver::IsFotFile() const {
    // Compares the last four characters without regard to case: "OUT.FOT" matches, and names
    // shorter than 4 characters never do.
    if (device_.size() < 4) return false;
    std::string tail = device_.substr(device_.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".fot";
}

void AmberDriver::Fail(unsigned messageId) {
    // Shows the message with the section name, then gives up the job.
    texts_.Show(messageId, MB_OK | MB_ICONSTOP, section_.c_str());
    Abort();
}

long AmberDriver::ToDevice(LONG v) const {
    // Takes a sixteenth of v, divides by the scale factor and adds 0.5 before truncating. For v
    // 1000: f 1 gives 62.5 + 0.5, so 63; f 2 gives 31.25 + 0.5, so 31.
    return long(std::trunc(double(v) * 0.0625 / scaleFactor_ + 0.5));
}

void AmberDriver::Init() {
    // Every job starts afresh: a former abort does not stop it, and the port is the
    // section's Device as it is now (the plot library may have pointed it at a spool file).
    aborted_ = false;
    jobOpened_ = false;
    // A block never spans two jobs: what earlier jobs wrote went over a connection that has
    // been closed since, and the built-in End does not close its block.
    blockBytes_ = 0;
    {
        CIniFile ini(iniPath_.c_str());
        device_ = static_cast<const char*>(ini.GetCString(section_.c_str(), "Device", "COM1"));
    }
    // A template that could not be loaded whole would send a cut-off command.
    for (const RecordTemplate& t : templates_)
        if (t.tooLong) {
            Fail(IDS_AMBER_TEMPLATE_TOO_LONG);
            return;
        }
    Open();
    float width = 0, height = 0;
    if (owner) owner->GetPlotSize(width, height);
    int f = 1;
    // For a width of 3500 and a physical page of 1600, 2.1875 + 1 truncates to 3. The uint8_t cast
    // keeps the value within 0..255, and a 0 becomes 1 below.
    if (!pageMatch_ && physicalPageSize_ >= 1)
        f = std::uint8_t(std::trunc(double(width) / physicalPageSize_ + 1));
    scaleFactor_ = f > 0 ? f : 1;
    {
        CIniFile ini(iniPath_.c_str());
        // StepSize is read again and rounded through float like stepSizeMm_, then multiplied by
        // the factor: 0.05 × 3 gives 0.15.
        double step = ini.GetFloat(section_.c_str(), "StepSize", 0.05);
        if (!(step > 0) || !std::isfinite(step)) step = 0.05;
        deviceStep_ = double(float(step)) * scaleFactor_;
    }
    // The spline parameters come from the quality only at the object's first Init. Later Inits
    // update just the device step.
    if (!haveSplineParameters_) {
        spline_ = SplineParameters::ForQuality(splineQuality_, deviceStep_);
        haveSplineParameters_ = true;
    }
    spline_.deviceStep = deviceStep_;
    // Either failure shows its message and aborts the job. The owner's home and head below are
    // still reset.
    try {
        RewriteMarkers();
    } catch (const BinaryString::Error&) {
        Fail(IDS_AMBER_TEMPLATE_TOO_LONG);
    } catch (const std::exception&) {
        Fail(IDS_AMBER_REWRITE_FAILED);
    }
    if (owner) {
        owner->homeX = owner->homeY = 0;
        owner->headX = owner->headY = 0;
    }
}

void AmberDriver::RewriteMarkers() {
    // From the templates as loaded, so that a job with another scale factor is not left
    // with the repetitions of the one before.
    templates_[StartT] = loaded_[0];
    templates_[EndT] = loaded_[1];
    BinaryString area = RecordTemplate::ParseMarker(areaText_);
    BinaryString parameter = RecordTemplate::ParseMarker(parameterText_);
    // The parameter marker's third byte takes (f + 15) × 16 in 8 bits: f 2 gives 272, stored as
    // 16; f 1 gives 256, stored as 0.
    if (parameter.Length() >= 3) parameter[2] = std::uint8_t((scaleFactor_ + 15) * 16);
    if (area.Empty() && parameter.Empty()) return;
    const BinaryString none;
    RecordTemplate& start = templates_[StartT];
    RecordTemplate& end = templates_[EndT];
    // With a matching page, one area and parameter record for the whole range goes into Start.
    // With a scale factor above 1, End gets f repetitions spanning the plot width. Otherwise the
    // parameter goes into Start and the area into End.
    if (pageMatch_) {
        Insert(start, 1, 32767, 32767, area, parameter);
        Remove(end, area);
        Remove(end, parameter);
    } else if (scaleFactor_ > 1) {
        float width = 0, height = 0;
        if (owner) owner->GetPlotSize(width, height);
        // Plot size divided by the device step, rounded: a width of 3500 at 0.15 gives 23333.
        const long total = long(std::trunc(double(width) / deviceStep_ + 0.5));
        const long value = long(std::trunc(double(height) / deviceStep_ + 0.5));
        Insert(end, scaleFactor_, total, value, area, parameter);
        Remove(start, area);
        Remove(start, parameter);
    } else {
        Insert(start, 1, 0, 0, none, parameter);
        Remove(start, area);
        Insert(end, 1, 32767, 32767, area, none);
        Remove(end, parameter);
    }
    // The rewritten Start or End may now be the longest queued command, so the budget is raised
    // again to fit the overflow sequence.
    budget_ = std::max<long>(budget_, long(2 * LongestQueued() +
                                           templates_[Continue].segment[0].Length()));
}

void AmberDriver::Reset() {
    // The pending record is dropped. The Reset text bypasses the queue and block budget and goes
    // straight to WriteCommand.
    pending_.command.Clear();
    WriteCommand(templates_[ResetT].BuildPlain());
    jobStarted_ = false;
    headX = headY = 0;
}

void AmberDriver::HPStart() {
    headMoved_ = false;
    // With a .fot device no Start is queued and head positioning stays off, so MoveTo sends plain
    // moves.
    if (IsFotFile()) return;
    QueueCommand(templates_[StartT]);
    jobStarted_ = true;
    headPositioning_ = true;
}

void AmberDriver::HPEnd() {
    headPositioning_ = false;
    // HeadPosStart and End go out only if MoveTo moved the head during positioning.
    if (!headMoved_) return;
    QueueCommand(templates_[HeadPosStart]);
    QueueCommand(templates_[EndT]);
    jobStarted_ = false;
    if (closeAfterHeadPos_) Close();
}

int AmberDriver::Start(int) {
    // The driver's own abort is cleared unless the owner still reports one. The result is 0 on
    // every path.
    if (!(owner && owner->IsAborted())) aborted_ = false;
    Open();
    if (jobStarted_) return 0;
    if (!IsFotFile()) {
        QueueCommand(templates_[StartT]);
        jobStarted_ = true;
    }
    headMoved_ = false;
    return 0;
}

void AmberDriver::SetOrigin(LONG x, LONG y) {
    // The move goes to the new origin before head coordinates restart at zero. NewPage1 ends the
    // page, and the port pauses before NewPage2 begins the next one.
    MoveTo(x, y);
    headX = headY = 0;
    QueueCommand(templates_[NewPage1]);
    Pause();
    QueueCommand(templates_[NewPage2]);
}

void AmberDriver::End() {
    // When both the driver and the owner have aborted, the port is just closed. WriteCommand drops
    // the pending record at that point.
    if (aborted_ && owner && owner->IsAborted()) {
        Close();
        return;
    }
    if (UserStopped()) {
        EndStopped();
        return;
    }
    QueueCommand(templates_[EndT]);
    jobStarted_ = false;
    // The pending End goes out before the port closes.
    Close();
}

void AmberDriver::MoveTo(LONG x, LONG y) {
    headX = x;
    headY = y;
    try {
        // During head positioning each move is wrapped in HeadPosStart and HeadPosEnd. The first
        // move skips the HeadPosStart when HPStart has already started the job.
        if (!headPositioning_) {
            MoveToDevice(ToDevice(x), ToDevice(y));
            return;
        }
        if (headMoved_) {
            QueueCommand(templates_[HeadPosStart]);
        } else {
            headMoved_ = true;
            if (!jobStarted_) {
                QueueCommand(templates_[HeadPosStart]);
                jobStarted_ = true;
            }
        }
        MoveToDevice(ToDevice(x), ToDevice(y));
        QueueCommand(templates_[HeadPosEnd]);
        jobStarted_ = false;
    } catch (const BinaryString::Error&) {
        Fail(IDS_AMBER_TEMPLATE_TOO_LONG);
    }
}

void AmberDriver::LineTo(LONG x, LONG y) {
    headX = x;
    headY = y;
    try {
        LineToDevice(ToDevice(x), ToDevice(y));
    } catch (const BinaryString::Error&) {
        Fail(IDS_AMBER_TEMPLATE_TOO_LONG);
    }
}

// The base class calls this for each flattened curve piece, and only its end point is drawn, as a
// line.
void AmberDriver::Output(SaturatingPoint&, SaturatingPoint&, SaturatingPoint&,
                         SaturatingPoint& p3) {
    LineTo(p3.x, p3.y);
}

void AmberDriver::CurveTo(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3, LONG x4,
                          LONG y4) {
    // Without ConvertToSpline, CalcCurve flattens the curve through Output. With it, the curve
    // goes out as SplineTo records.
    if (!convertToSpline_) {
        SaturatingPoint p0(x1, y1), p1(x2, y2), p2(x3, y3), p3(x4, y4);
        CalcCurve(p0, p1, p2, p3, 0);
        return;
    }
    try {
        SendSmoothPoints(x1, y1, x2, y2, x3, y3, x4, y4);
    } catch (const BinaryString::Error&) {
        Fail(IDS_AMBER_TEMPLATE_TOO_LONG);
    }
    headX = x4;
    headY = y4;
}

void AmberDriver::SendSmoothPoints(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3, LONG x4,
                                   LONG y4) {
    const double s = internalStep_;
    // Control points go from plot-library units to millimetres. SmoothPoints' points are then
    // rounded to device steps: 1000 × 0.003125 is 3.125, which at a step of 0.05 becomes 63.
    const SmoothPoint p[4] = {{x1 * s, y1 * s}, {x2 * s, y2 * s}, {x3 * s, y3 * s},
                              {x4 * s, y4 * s}};
    RecordTemplate& spline = templates_[SplineTo];
    auto clearRunBit = [&] {
        if (!spline.segment[0].Empty()) spline.segment[0][0] &= std::uint8_t(~0x04);
    };
    for (const SmoothPoint& point : SmoothPoints(p, spline_, scaleFactor_)) {
        const std::uint8_t pendingFlag =
            pending_.flagIndex >= 0 && std::size_t(pending_.flagIndex) < pending_.command.Length()
                ? pending_.command[std::size_t(pending_.flagIndex)]
                : 0;
        // The first point is built with bit 0x04 of segment 0's first byte as the template has it,
        // unless the pending record carries the move flag. Every later point is built with the bit
        // cleared, and the loop's end sets it again for the next curve.
        if (pendingFlag == GetMoveFlag()) clearRunBit();
        spline.BuildRecord(long(std::trunc(point.x / deviceStep_ + 0.5)),
                           long(std::trunc(point.y / deviceStep_ + 0.5)));
        clearRunBit();
        MoveRecord(spline);
    }
    if (!spline.segment[0].Empty()) spline.segment[0][0] |= 0x04;
}
