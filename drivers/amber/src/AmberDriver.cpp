// The record-language driver: loader, transport and the pending-record queue.
#include "AmberDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <plotterdriver/DriverOwner.h>
#include <settings/CIniFile.h>
#include <win32/user.h>

#include <driverframe/DriverResources.h>
#include <driverframe/Saturate.h>

#include "AmberStrings.h"

namespace {

// Raw string: the backslash escapes stay as text, in the same notation as the profile's templates.
// The constructor uses it as the built-in CutInit, PlotInit, Start, NewPage2 and Continue.
const char* const kStart = R"(\3\4\0\0\0\0\0\1\0\1\0\0\0\0\6\0\0\127\255\0\0\127\255\1)";
const char* const kNewPage1 = R"(\0\255\255\255\255\128\4\0#\0\0\0\0\0\0\0\0\0\0\5)";
// Built-in Flush. Overflow writes it through GetFlushCommand to close a full block.
const char* const kFlush = R"(\0\255\255\255\255\0\0\0\0\0\128\4\0#\0\0\0\0\0\0\0\0\0\0\5)";
// The two adjacent raw literals join into the one built-in Reset text, which Reset writes straight
// to the port without queueing.
const char* const kReset = R"(\3\4\0\0\0\0\0\1\0\1\0\0\0\0\1\0\255\255\255\255\0\0\0\0\0\128\5\8)"
                           R"(\3\4\0\0\0\0\0\1\0\1\0\0\0\0\1\0\255\255\255\255\0\0\0\0\0\128\5)";

// Default for maxblocklen. ReloadSettings keeps 200 bytes of it back for the block budget.
constexpr long kDefaultBlockLength = 1047552;

// The port policy the constructor hands to the transport before it binds the port library.
PortPolicy AmberPolicy() {
    PortPolicy p;
    p.lptPorts = 2;
    p.comPorts = 4;
    p.printers = false;
    p.usbThroughPortLibrary = false;
    p.transmit = true;
    p.fixedTimeOut = 60000;
    p.dosPortNames = true;
    return p;
}

// Converts a length in millimetres into whole steps, rounded. For example, MaxX 1600 with a step
// of 0.003125 gives 512000.
LONG Steps(double mm, float step) {
    return RoundToInt32(mm / double(step));
}

} // namespace

// The template entries are listed in the order of enum T, so templates_[MoveToT] and the like
// index them. loaded_ starts with the built-in Start and End until ReloadSettings replaces them.
AmberDriver::AmberDriver(const DriverResources& texts)
    : SaturatingBez3Base(2), texts_(texts), port_(*this, texts),
      templates_{{"CutInit", kStart},       {"PlotInit", kStart},
                 {"HeadPosStart", R"(\1)"}, {"HeadPosEnd", R"(\128\5)"},
                 {"Start", kStart},         {"MoveTo", R"(\0\255\255\255\255\0####)"},
                 {"LineTo", R"(\0####)"},   {"SplineTo", R"(\1####)"},
                 {"NewPage1", kNewPage1},   {"NewPage2", kStart},
                 {"End", kNewPage1},        {"Reset", kReset},
                 {"Flush", kFlush},         {"Flush2", kNewPage1},
                 {"Continue", kStart}},
      loaded_{{"Start", kStart}, {"End", kNewPage1}} {
    // The policy has to be set before BindPortLibrary.
    port_.SetPolicy(AmberPolicy());
    port_.BindPortLibrary();
}

AmberDriver::~AmberDriver() = default;

// A null name or path becomes an empty string. The result is true whatever the load finds.
bool AmberDriver::Bind(const char* deviceName, const char* iniPath) {
    section_ = deviceName ? deviceName : "";
    iniPath_ = iniPath ? iniPath : "";
    ReloadSettings();
    return true;
}

// Plain commands count segment 0 only. Coordinate records count three segments plus 4 coordinate
// bytes, so a MoveTo with segments of 6, 0 and 0 bytes counts 10.
std::size_t AmberDriver::LongestQueued() const {
    std::size_t longest = 0;
    for (T t : {HeadPosStart, HeadPosEnd, StartT, NewPage1, NewPage2, EndT, Continue})
        longest = std::max(longest, templates_[t].segment[0].Length());
    for (T t : {MoveToT, LineToT, SplineTo}) {
        const RecordTemplate& r = templates_[t];
        longest = std::max(longest, r.segment[0].Length() + r.segment[1].Length() +
                                        r.segment[2].Length() + 4);
    }
    return longest;
}

void AmberDriver::ReloadSettings() {
    CIniFile ini(iniPath_.c_str());
    const char* s = section_.c_str();
    // GetInt takes and returns unsigned. The casts carry a default such as 1047552 through and
    // back to int.
    auto integer = [&](const char* key, int def) { return int(ini.GetInt(s, key, unsigned(def))); };
    numberOfPens = integer("NumberOfPens", 1);
    closeAfterHeadPos_ = integer("CloseAfterHeadPos", 0);
    long blockLength = integer("maxblocklen", int(kDefaultBlockLength));
    convertToSpline_ = integer("ConvertToSpline", 0);
    // A section name containing "(R)" turns on byte substitution in WriteCommand.
    substitute_ = section_.find("(R)") != std::string::npos;
    // Every template loads from the section. loaded_ then keeps Start and End as loaded, because
    // RewriteMarkers rebuilds the live copies from them at each Init.
    for (RecordTemplate& t : templates_) t.Load(ini, s);
    loaded_[0] = templates_[StartT];
    loaded_[1] = templates_[EndT];
    areaText_ = static_cast<const char*>(ini.GetCString(s, "AreaCmd", ""));
    parameterText_ = static_cast<const char*>(ini.GetCString(s, "ParameterCmd", ""));
    // A queued command containing this byte closes the block (see QueueCommand) instead of waiting
    // in the queue.
    endOfBlock_ = 5;
    // Room for the longer of End and Flush as last built (nothing is built after a load).
    budget_ = blockLength - 200;
    // The overflow sequence itself must fit a fresh block: Continue and the resent move,
    // then the record that overflowed.
    budget_ = std::max<long>(budget_, long(2 * LongestQueued() + templates_[Continue].segment[0].Length()));

    stepSizeMm_ = float(ini.GetFloat(s, "StepSize", 0.05));
    // The negated comparison also catches NaN. A zero, negative, NaN or infinite StepSize is
    // reported with the section name and replaced by 0.05.
    if (!(stepSizeMm_ > 0) || !std::isfinite(stepSizeMm_)) {
        texts_.Show(IDS_AMBER_BAD_STEP_SIZE, MB_OK, section_.c_str());
        stepSizeMm_ = 0.05f;
    }
    // The plot library's unit is a sixteenth of StepSize: 0.05 gives 0.003125.
    internalStep_ = stepSizeMm_ * 0.0625f;
    stepSize = internalStep_;
    maxX = Steps(ini.GetFloat(s, "MaxX", 1600), internalStep_);
    maxY = Steps(ini.GetFloat(s, "MaxY", 451), internalStep_);
    pageSize = Steps(ini.GetFloat(s, "PageSize", 0), internalStep_);
    physicalPageSize_ = integer("PhysicalPageSize", 1600);
    // Accuracy 0.2 at a step of 0.003125 gives 64 steps. Anything under 2 is raised to 2.
    LONG tolerance = Steps(ini.GetFloat(s, "Accuracy", 0.2), internalStep_);
    if (tolerance < 2) tolerance = 2;
    SetErrorTolerance(tolerance);
    headPosDelay = integer("HeadPosDelay", 20);
    // PageSize is converted back to millimetres and rounded. PageSize 1600 gives 512000 steps,
    // which gives 1600 again and matches a PhysicalPageSize of 1600. PageSize 0 matches only a
    // physical size of 0.
    pageMatch_ = RoundToInt32(double(pageSize) * internalStep_) == physicalPageSize_;
    // This is the tolerance in millimetres times 100: 64 steps × 0.003125 × 100 = 20.
    splineQuality_ = SplineQuality(double(tolerance) * internalStep_ * 100);
    // Init reads Device again before each job.
    device_ = static_cast<const char*>(ini.GetCString(s, "Device", "COM1"));
}

// ---- transport ----

bool AmberDriver::JobAborted() const {
    // The owner's abort is ignored while EndStopped writes the end sequence, so that sequence
    // still reaches the port.
    return aborted_ || (owner && owner->IsAborted() && !endingStopped_);
}

bool AmberDriver::UserStopped() const {
    // A stop counts as the user's only when the driver has not given up the job itself through
    // Abort.
    return !aborted_ && port_.UserAborted();
}

void AmberDriver::EndStopped() {
    // What was queued after the stop is not cut; the end sequence lifts the knife, written
    // past the stop as the template drivers write theirs.
    pending_.command.Clear();
    // These flags stay set from QueueCommand through Close, so the End record and the pending
    // record are not dropped by JobAborted. Both are cleared again afterwards.
    endingStopped_ = true;
    port_.SetFinishing(true);
    QueueCommand(templates_[EndT]);
    jobStarted_ = false;
    Close();
    port_.SetFinishing(false);
    endingStopped_ = false;
}

// aborted_ stays set until Init, or a Start without an owner abort, clears it. Until then Open and
// every write do nothing.
void AmberDriver::Abort() {
    aborted_ = true;
    if (owner) owner->aborted = 1;
}

void AmberDriver::Open() {
    // Does nothing when the port is already open or the job is aborted. This is what keeps Pause
    // from reopening after Cancel.
    if (port_.IsOpen() || aborted_) return;
    // Within a job a file is written on behind what the job already put there.
    port_.Open(device_, "", iniPath_, section_, jobName ? jobName : "", jobOpened_);
    jobOpened_ = true;
}

void AmberDriver::Close() {
    // The pending record goes to WriteCommand before the open check. The wait for sent data is
    // skipped once the job is aborted.
    WritePending();
    if (!port_.IsOpen()) return;
    if (!JobAborted()) port_.WaitUntilSent();
    port_.Close();
}

void AmberDriver::Exit() {
    // A job the user stopped is still ended; one the driver gave up (a port that failed, a
    // pause cancelled) gets nothing more.
    if (UserStopped() && jobStarted_) {
        EndStopped();
        return;
    }
    Close();
}

void AmberDriver::Pause() {
    // The pending record goes out before the question. Cancel aborts the job, and the Open that
    // follows then does nothing.
    Close();
    if (!JobAborted() &&
        texts_.Show(IDS_AMBER_PAUSE, MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        Abort();
    Open();
}

const char* AmberDriver::GetDeviceName() {
    return device_.c_str();
}

void AmberDriver::Write(const char* data, int length) {
    if (!data || JobAborted()) return;
    // A negative length means data is NUL-terminated. These bytes are neither counted into
    // blockBytes_ nor substituted, unlike WriteCommand.
    std::size_t size = length < 0 ? std::strlen(data) : std::size_t(length);
    for (std::size_t at = 0; at < size; at += BinaryString::MaxLength) {
        std::size_t n = std::min(size - at, BinaryString::MaxLength);
        port_.Write(data + at, int(n));
    }
}

void AmberDriver::WriteCommand(const BinaryString& command) {
    if (command.Empty() || JobAborted()) return;
    // The count is taken before substitution, which keeps the length unchanged because it maps
    // byte to byte.
    blockBytes_ += long(command.Length());
    if (!substitute_) {
        port_.Write(command.Data(), int(command.Length()));
        return;
    }
    std::string bytes = command.Bytes();
    for (char& c : bytes) c = char(Substitute(std::uint8_t(c)));
    port_.Write(bytes.data(), int(bytes.size()));
}

// ---- the queue ----

void AmberDriver::WritePending() {
    // The pending record is cleared after writing, so a second call writes nothing.
    if (pending_.command.Empty()) return;
    WriteCommand(pending_.command);
    pending_.command.Clear();
}

void AmberDriver::SendRecord(RecordTemplate& record) {
    // For example, with a budget of 1047352, 1047340 bytes already in the block and 10 pending, a
    // 10-byte record needs 1047360 and overflows first. inOverflow_ stops the records Overflow
    // queues itself from overflowing again.
    const long needed =
        long(pending_.command.Length() + record.command.Length()) + blockBytes_;
    if (!inOverflow_ && budget_ < needed) Overflow();
    WritePending();
    // The byte at the record's number position is kept for ResendMove after a later overflow. It
    // is 0 when the template has no such position.
    kept_ = record.numberIndex >= 0 && std::size_t(record.numberIndex) < record.command.Length()
                ? record.command[std::size_t(record.numberIndex)]
                : 0;
    pending_ = record;
}

void AmberDriver::QueueCommand(RecordTemplate& plain) {
    // Before the plain command is queued, the pending record's flag byte takes the MoveTo
    // template's flag byte.
    const BinaryString& command = plain.BuildPlain();
    if (pending_.flagIndex >= 0 && std::size_t(pending_.flagIndex) < pending_.command.Length())
        pending_.command[std::size_t(pending_.flagIndex)] = GetMoveFlag();
    if (command.Find(endOfBlock_) >= 0) {
        CloseBlock(command);
        return;
    }
    SendRecord(plain);
}

void AmberDriver::CloseBlock(const BinaryString& command) {
    // An empty block with nothing pending is left alone, so a second block end in a row writes
    // nothing. The count is reset after the closing command is counted.
    if (pending_.command.Empty() && blockBytes_ == 0) return;
    WritePending();
    WriteCommand(command);
    blockBytes_ = 0;
}

void AmberDriver::Overflow() {
    // The order matters: close the block with Flush, pause the port, open the next block with
    // Continue, then move again using the byte kept from the record that overflowed.
    inOverflow_ = true;
    CloseBlock(GetFlushCommand());
    Pause();
    SendContinue();
    ResendMove(kept_);
    inOverflow_ = false;
}

const BinaryString& AmberDriver::GetFlushCommand() {
    // Returns the Flush command as it stands, not rebuilt with BuildPlain.
    return templates_[Flush].command;
}

void AmberDriver::SendContinue() {
    QueueCommand(templates_[Continue]);
}

void AmberDriver::ResendMove(std::uint8_t value) {
    RecordTemplate& move = templates_[MoveToT];
    // The kept byte goes into the first of the four bytes at the number position, and the other
    // three are zeroed. This happens only when all four fit in the command.
    if (move.numberIndex >= 0 && std::size_t(move.numberIndex) + 4 <= move.command.Length()) {
        const std::size_t at = std::size_t(move.numberIndex);
        move.command[at] = value;
        move.command[at + 1] = move.command[at + 2] = move.command[at + 3] = 0;
    }
    MoveRecord(move);
}

std::uint8_t AmberDriver::GetMoveFlag() {
    const RecordTemplate& move = templates_[MoveToT];
    // Gives 0 when the MoveTo template has no flag position or it lies past the command's end.
    return move.flagIndex >= 0 && std::size_t(move.flagIndex) < move.command.Length()
               ? move.command[std::size_t(move.flagIndex)]
               : 0;
}

void AmberDriver::MoveRecord(RecordTemplate& record) {
    // The flag is copied only when both positions lie within their commands.
    if (pending_.flagIndex >= 0 && record.flagIndex >= 0 &&
        std::size_t(pending_.flagIndex) < pending_.command.Length() &&
        std::size_t(record.flagIndex) < record.command.Length())
        pending_.command[std::size_t(pending_.flagIndex)] =
            record.command[std::size_t(record.flagIndex)];
    SendRecord(record);
}

void AmberDriver::MoveToDevice(long a, long b) {
    // a and b are already device steps (see ToDevice).
    templates_[MoveToT].BuildRecord(a, b);
    MoveRecord(templates_[MoveToT]);
}

void AmberDriver::LineToDevice(long a, long b) {
    templates_[LineToT].BuildRecord(a, b);
    MoveRecord(templates_[LineToT]);
}
