/*
 * Wraps a cutter driver that lives in a plug-in library. Attach loads the library, calls its
 * Attach entry with the device's section and settings file, and copies the driver's step size,
 * axis limits, page size and pen count into this object. Detach releases that driver and frees the
 * library, but only when this object owns the binding. Between the two, the drawing and query
 * calls forward to the driver, mapping job coordinates through DriverAxes, and with no driver
 * attached they do nothing or return 0. Init can send the output to a spool file by rewriting the
 * device's Device key while the driver's Init runs. A copy-constructed Plotter shares the driver
 * without owning it; assignment keeps ownership only when the target already owned the same
 * library.
 */
#include "plot/Plotter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include <mfc/CWinApp.h>
#include <pathkit/AbortHandler.h>
#include <plotterdriver/DeviceFile.h>
#include <plotterdriver/PlotterDriver.h>
#include <settings/CIniFile.h>
#include <settings/CUnit.h>
#include <settings/PathNames.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/user.h>

#include "DataFolder.h"
#include "DriverAxes.h"
#include "JobSheetResources.h"
#include "JobSheetStrings.h"
#include "SpoolJobFile.h"

namespace {

// Library handles of 32 or less are failures.
bool IsLoaded(HMODULE module) {
    return reinterpret_cast<UINT_PTR>(module) > 32;
}

// Rounds half up to whole steps. For example, 470 mm at 0.025 mm per step gives floor(18800 + 0.5)
// = 18800.
LONG StepsOf(float mm, float step) {
    return LONG(std::floor(mm / step + 0.5f));
}

// Limits in force when no driver could be attached: 470 mm across, 2500 mm along the media.
constexpr float kFallbackStep = 0.025f;
// With the 0.025 mm step these come to 18800 and 100000 steps.
const LONG kFallbackMaxX = StepsOf(470.0f, kFallbackStep);
const LONG kFallbackMaxY = StepsOf(2500.0f, kFallbackStep);

// Whether the settings file has a section of that name (names match without case).
bool SectionExists(const std::string& ini, const std::string& section) {
    // The call fills this buffer with null-separated names, and n is the number of characters it
    // copied.
    char names[32768];
    DWORD n = GetPrivateProfileSectionNamesA(names, sizeof names, ini.c_str());
    // The loop stops at the count that was returned or at an empty name, whichever comes first.
    for (const char* name = names; name < names + n && *name; name += std::strlen(name) + 1) {
        if (std::strlen(name) == section.size() &&
            std::equal(section.begin(), section.end(), name, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    }
    // A list cut short at the buffer's end may have left the section out: ask for its keys.
    if (n + 2 >= sizeof names) {
        char keys[8];
        return GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, sizeof keys,
                                        ini.c_str()) > 0;
    }
    return false;
}

// The unit of a binding that was given none.
const CUnit kMillimetres;

// isPlotFile compares the device name with these after upper-casing it, so "com2:" matches
// "COM2:".
const char* const kPortNames[] = {
    "LPT1",  "LPT2",  "LPT3",  "LPT4",  "COM1",  "COM2",  "COM3",  "COM4",
    "LPT1:", "LPT2:", "LPT3:", "LPT4:", "COM1:", "COM2:", "COM3:", "COM4:"};

} // namespace

Plotter::Plotter() = default;

// The copy shares the driver, the library handle and the abort handler but never owns them. Its
// own Detach or destructor therefore only clears its pointers and frees nothing.
Plotter::Plotter(const Plotter& other)
    : DriverOwner(other), abortHandler(other.abortHandler), reserved1(other.reserved1),
      reserved2(other.reserved2), useSpooler(other.useSpooler),
      spoolDirectory(other.spoolDirectory), jobName(other.jobName), media(other.media),
      color(other.color), deviceName(other.deviceName), savedDevice(other.savedDevice),
      sheetText(other.sheetText), sheetSizeText(other.sheetSizeText), copies(other.copies),
      spoolFile(other.spoolFile), unit_(other.unit_), teller_(other.teller_),
      setupSavedAs_(other.setupSavedAs_), outputKind_(other.outputKind_),
      outputPlace_(other.outputPlace_), ownsBinding_(false) {}

Plotter& Plotter::operator=(const Plotter& other) {
    if (this == &other) return *this;
    // A binding of our own that the other does not share would be lost: release it first.
    bool keepsOwnBinding = ownsBinding_ && driverLibrary == other.driverLibrary;
    if (ownsBinding_ && !keepsOwnBinding) Detach();
    DriverOwner::operator=(other);
    abortHandler = other.abortHandler;
    reserved1 = other.reserved1;
    reserved2 = other.reserved2;
    useSpooler = other.useSpooler;
    spoolDirectory = other.spoolDirectory;
    jobName = other.jobName;
    media = other.media;
    color = other.color;
    deviceName = other.deviceName;
    savedDevice = other.savedDevice;
    sheetText = other.sheetText;
    sheetSizeText = other.sheetSizeText;
    copies = other.copies;
    spoolFile = other.spoolFile;
    unit_ = other.unit_;
    teller_ = other.teller_;
    setupSavedAs_ = other.setupSavedAs_;
    outputKind_ = other.outputKind_;
    outputPlace_ = other.outputPlace_;
    ownsBinding_ = keepsOwnBinding;
    return *this;
}

// Frees the library only if this object attached it.
Plotter::~Plotter() {
    Detach();
}

// ---- virtual slots ----

int Plotter::IsAborted() {
    // Once aborted is set it stays set until the next Attach.
    if (aborted) return aborted;
    if (abortHandler) {
        abortHandler->CheckAbort();
    } else {
        // One waiting message, if any; a quit message stays for the main loop.
        MSG msg;
        // The first peek leaves the message in the queue. The message is removed and dispatched
        // only when it is not WM_QUIT, so at most one message is handled per call.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT &&
            PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return aborted;
}

float Plotter::MMToUnit(float mm) {
    return float(Unit().FromMM(mm));
}

float Plotter::UnitToMM(float value) {
    return float(Unit().ToMM(value));
}

const char* Plotter::UnitName() {
    return Unit().GetName();
}

void Plotter::SetUnit(const CUnit* unit) {
    unit_ = unit;
}

// Falls back to millimetres when no unit was set, or after SetUnit(nullptr). Only the pointer is
// stored, so the CUnit must outlive its use here.
const CUnit& Plotter::Unit() const {
    return unit_ ? *unit_ : kMillimetres;
}

void Plotter::GetPlotSize(float& width, float& height) {
    // These are fixed values, whatever driver is attached.
    width = height = 1000;
}

int Plotter::Tell(UINT cause, const char* text, UINT style) {
    // A null text is passed on as an empty string, whether it goes to the installed teller or to
    // the message box.
    int answer =
        teller_ ? teller_(cause, text ? text : "", style) : AfxMessageBox(text ? text : "", style);
    // Never 0, which would have the driver show it once more: a box that could not be shown
    // counts as closed with OK, which no driver takes for a Yes or a Cancel.
    return answer != 0 ? answer : IDOK;
}

void Plotter::SavedAs(const char* name) {
    setupSavedAs_ = name ? name : "";
}

void Plotter::OutputOpened(DriverOutput kind, const char* place) {
    outputKind_ = int(kind);
    outputPlace_ = place ? place : "";
}

// Returns empty text when no output place was recorded; Init clears it and OutputOpened sets it.
// When the spooler is used with more than one sheet, the text names the spool file's folder, e.g.
// "its 3 sheets wait … in the folder <dir>". Output kinds outside the three cases also give empty
// text.
CString Plotter::FinishedText(int sheets) const {
    const std::string place = static_cast<const char*>(outputPlace_);
    if (place.empty()) return CString();
    if (useSpooler) {
        if (sheets == 1)
            return JobSheetText(IDS_JOB_SPOOLED,
                                "The job is finished: it waits for the spooler in %s.",
                                place.c_str());
        return JobSheetText(IDS_JOB_SPOOLED_SHEETS,
                            "The job is finished: its %s sheets wait for the spooler in the "
                            "folder %s.",
                            std::to_string(sheets).c_str(), GetPathDirectory(place.c_str()));
    }
    switch (DriverOutput(outputKind_)) {
    case DriverOutput::File:
        return JobSheetText(IDS_JOB_WRITTEN, "The job is finished: it was written to the file %s.",
                            place.c_str());
    case DriverOutput::PrintQueue:
        return JobSheetText(IDS_JOB_QUEUED, "The job is finished: the print queue %s has taken it.",
                            place.c_str());
    case DriverOutput::Port:
        return JobSheetText(IDS_JOB_SENT, "The job is finished: it was sent to %s.", place.c_str());
    }
    return CString();
}

// Returns the previous teller so that the caller can put it back.
Plotter::Teller Plotter::SetTeller(Teller teller) {
    std::swap(teller_, teller);
    return teller;
}

// ---- binding ----

AttachResult Plotter::Attach(const char* driverFile, const char* device, const char* iniPath,
                             AbortHandler* handler) {
    // Any earlier binding is released first, and the aborted flag is cleared so that the new job
    // starts unaborted.
    Detach();
    deviceName = device;
    abortHandler = handler;
    aborted = 0;

    // Every failure names the section and its file; the caller tells it.
    const std::string ini = iniPath ? iniPath : "";
    const std::string section = device ? device : "";
    // For example, device Cut1 and file D.ini give "\"Cut1\" (D.ini)".
    const std::string sectionInFile = "\"" + section + "\" (" + ini + ")";
    const std::string driverName = driverFile ? driverFile : "";
    AttachResult result;
    // The checks below are arranged so that at most one failure is recorded, the first that
    // applies.
    auto fail = [&result](AttachResult::Cause cause, UINT id, const char* fallback,
                          const std::string& first, const std::string& second = {}) {
        result.cause = cause;
        result.text = JobSheetText(id, fallback, first.c_str(), second.c_str());
    };
    if (section.empty()) {
        fail(AttachResult::NoDeviceChosen, IDS_NO_DEVICE_CHOSEN,
             "No cutter is chosen. Please choose one of the cutters defined in %s.", ini);
    } else if (!ini.empty() && !SectionExists(ini, section)) {
        fail(AttachResult::DeviceNotDefined, IDS_DEVICE_NOT_DEFINED,
             "The cutter \"%s\" is not defined in %s.", section, ini);
    }
    const bool known = bool(result);

    // A null driverFile loads nothing, which then counts as DriverNotLoaded.
    driverLibrary = known && driverFile ? LoadLibraryA(driverFile) : nullptr;
    // Ownership is set as soon as the library loads. If the entry is missing or the driver
    // refuses, the library stays loaded and owned, and the next Detach or the destructor frees it.
    ownsBinding_ = IsLoaded(driverLibrary);
    PlotterDriver* attached = nullptr;
    if (known && !ownsBinding_) {
        fail(AttachResult::DriverNotLoaded, IDS_DRIVER_NOT_LOADED,
             "The driver %s cannot be loaded for the cutter %s.", driverName, sectionInFile);
    }
    if (ownsBinding_) {
        if (FARPROC entry = GetProcAddress(driverLibrary, AttachEntryName)) {
            // The entry is cast through a plain function pointer to AttachProc. It receives the
            // section name and the settings path, which is empty when none was given.
            attached = reinterpret_cast<AttachProc>(reinterpret_cast<void (*)()>(entry))(
                section.c_str(), ini.c_str());
            if (!attached)
                fail(AttachResult::DriverRefused, IDS_DRIVER_REFUSED,
                     "The driver %s could not be started for the cutter %s.", driverName,
                     sectionInFile);
        } else {
            fail(AttachResult::NoAttachEntry, IDS_DRIVER_WITHOUT_ATTACH,
                 "The driver %s has no Attach entry; the device %s cannot be used.", driverName,
                 section);
        }
    }

    // With no driver, layout code still gets usable limits: 0.025 mm steps, 18800 by 100000 steps,
    // a roll (pageSize 0) and one pen.
    if (!attached) {
        stepSize = kFallbackStep;
        maxX = kFallbackMaxX;
        maxY = kFallbackMaxY;
        pageSize = 0;
        numberOfPens = 1;
        return result;
    }
    driver = attached;
    // Detach clears this back-link after Release, but only if it still points at this object.
    driver->owner = this;
    stepSize = driver->stepSize;
    // Setup and ReadSheetSize take the limits in the same way, so the axes stay consistent after
    // any of the three.
    DriverAxes::TakeLimits(*this, *driver);
    pageSize = driver->pageSize;
    numberOfPens = driver->numberOfPens;
    return result;
}

void Plotter::Detach() {
    // Release runs before FreeLibrary because the driver's code lives in that library. A
    // non-owning copy skips both calls.
    if (ownsBinding_ && IsLoaded(driverLibrary)) {
        if (driver) {
            driver->Release();
            if (driver->owner == this) driver->owner = nullptr;
        }
        FreeLibrary(driverLibrary);
    }
    ownsBinding_ = false;
    driver = nullptr;
    driverLibrary = nullptr;
    // The abort handler is dropped as well, so IsAborted falls back to pumping messages until the
    // next Attach.
    abortHandler = nullptr;
}

// Rounds half up in double precision; for example, 10.01 mm at 0.025 gives 400.4 + 0.5, truncated
// to 400. A zero step yields infinity, which the clamp caps so that the int64 cast stays defined.
// Saturate then narrows the result to LONG.
LONG Plotter::InSteps(float mm) const {
    double steps = double(mm) / double(stepSize) + 0.5;
    if (std::isnan(steps)) return 0;
    return DriverAxes::Saturate(std::int64_t(std::clamp(std::trunc(steps), -4e18, 4e18)));
}

// ---- forwarders ----

int Plotter::Setup(CWnd* parent) {
    // Cleared first so that only a SavedAs made during this Setup is reported.
    setupSavedAs_.Empty();
    if (!driver) return 0;
    int result = driver->Setup(parent);
    // The driver reloaded its section: the next cut takes its step and limits as attaching
    // does, not the ones it had before.
    if (result) {
        stepSize = driver->stepSize;
        DriverAxes::TakeLimits(*this, *driver);
        pageSize = driver->pageSize;
        numberOfPens = driver->numberOfPens;
    }
    return result;
}

// After the driver reset, the head position is read back from the driver. pagedDistance is zeroed
// even when no driver is attached.
void Plotter::Reset() {
    if (driver) {
        driver->Reset();
        GetHeadPos();
    }
    pagedDistance = 0;
}

void Plotter::Abort() {
    // Setting the flag stops every later MoveTo, LineTo and CurveTo, driver or not.
    aborted = 1;
    if (driver) driver->Abort();
}

void Plotter::Init(int setHead) {
    if (!driver) return;
    // The output record is cleared so that FinishedText describes only this job.
    outputKind_ = 0;
    outputPlace_.Empty();
    if (useSpooler) {
        // The spool file would be made under a name nobody can see or type back.
        const CString refusal = ControlCharacterMessage("The spool folder", spoolDirectory);
        if (!refusal.IsEmpty()) {
            Tell(
                0,
                JobSheetText(IDS_SPOOL_FOLDER_REFUSED, "The job cannot be spooled.\n\n%s", refusal),
                MB_OK | MB_ICONEXCLAMATION);
            // A refused spool folder aborts the job before the driver's Init runs.
            aborted = 1;
            return;
        }
        CIniFile ini(GetDevicesIni());
        // The saved Device is read before the redirect below overwrites it.
        savedDevice = ini.GetCString(deviceName, "Device", "LPT1:");
        SYSTEMTIME now;
        GetLocalTime(&now);
        CString file = SpoolJobFile::FileName(spoolDirectory, jobName, now, sheetText);
        spoolFile = file;
        // Device goes back to its saved value however this block is left.
        DeviceRedirect redirect(ini, deviceName, savedDevice, file);
        driver->Init();
        SpoolJobFile::WriteHeader(*driver,
                                  SpoolJobFile::HeaderText(jobName, deviceName, media, color,
                                                           sheetSizeText, sheetText, copies));
    } else {
        driver->Init();
    }
    // A non-zero setHead sends the stored head position to the driver after Init.
    if (setHead) SetHeadPos();
}

void Plotter::Exit() {
    if (driver) driver->Exit();
}

void Plotter::HPStart() {
    if (driver) driver->HPStart();
}

void Plotter::HPEnd() {
    if (driver) driver->HPEnd();
}

void Plotter::Start(int cut) {
    if (driver) driver->Start(cut);
}

void Plotter::SetOrigin(LONG x, LONG y) {
    if (!driver) return;
    DriverAxes::Point p = DriverAxes::Swap(x, y);
    driver->SetOrigin(p.x, p.y);
}

void Plotter::End() {
    if (!driver) return;
    driver->End();
    GetHeadPos();
}

void Plotter::SelectPen(unsigned pen) {
    // An unchanged pen or -1 is not sent to the driver but is still recorded. After a -1, the next
    // real pen is therefore always sent.
    if (driver && pen != currentPen && pen != unsigned(-1)) driver->SelectPen(pen);
    currentPen = pen;
}

void Plotter::SetSpeed(int fast) {
    // A non-zero fast picks the driver's cutSpeed; otherwise its plotSpeed is used.
    if (driver) driver->SetSpeed(fast ? driver->cutSpeed : driver->plotSpeed);
}

void Plotter::MoveTo(LONG x, LONG y) {
    if (aborted || !driver) return;
    DriverAxes::Point p = DriverAxes::FromJob(*this, x, y);
    driver->MoveTo(p.x, p.y);
}

void Plotter::LineTo(LONG x, LONG y) {
    if (aborted || !driver) return;
    DriverAxes::Point p = DriverAxes::FromJob(*this, x, y);
    driver->LineTo(p.x, p.y);
}

void Plotter::CurveTo(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3, LONG x4, LONG y4) {
    if (aborted || !driver) return;
    DriverAxes::Point p1 = DriverAxes::FromJob(*this, x1, y1);
    DriverAxes::Point p2 = DriverAxes::FromJob(*this, x2, y2);
    DriverAxes::Point p3 = DriverAxes::FromJob(*this, x3, y3);
    DriverAxes::Point p4 = DriverAxes::FromJob(*this, x4, y4);
    driver->CurveTo(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
}

void Plotter::GetHeadPos() {
    if (!driver) return;
    LONG x = 0, y = 0;
    driver->GetHeadPos(x, y);
    DriverAxes::TakeHead(*this, x, y);
}

void Plotter::SetHeadPos() {
    if (!driver) return;
    DriverAxes::Point head = DriverAxes::GiveHead(*this);
    driver->SetHeadPos(head.x, head.y);
}

int Plotter::ReadSheetSize() {
    if (!driver || !driver->ReadSheetSize()) return 0;
    DriverAxes::TakeLimits(*this, *driver);
    return 1;
}

int Plotter::ReadHeadPos() {
    if (!driver || !driver->ReadHeadPos()) return 0;
    DriverAxes::TakeHead(*this, driver->headX, driver->headY);
    return 1;
}

void Plotter::DeviceToPlot(LONG& x, LONG& y) {
    LONG dx = x, dy = y;
    // When a driver is attached, it first converts device coordinates to driver coordinates.
    // DriverAxes then maps the result to plot axes.
    if (driver) driver->DeviceToDriver(dx, dy);
    DriverAxes::TakePoint(dx, dy, x, y);
}

int Plotter::GetOrientation() {
    return driver ? driver->GetOrientation() : 0;
}

const char* Plotter::GetDeviceName() {
    const char* name = driver ? driver->GetDeviceName() : nullptr;
    return name ? name : "";
}

void Plotter::Write(const char* data, int length) {
    if (driver && data) driver->Write(data, length);
}

int Plotter::CanAutoCalibrate() {
    return driver ? driver->CanAutoCalibrate() : 0;
}

int Plotter::AutoCalibrate(LONG a1, LONG a2, LONG a3, LONG a4, LONG a5, LONG a6, LONG& r1, LONG& r2,
                           LONG& r3, LONG& r4, LONG& r5, LONG& r6) {
    return driver ? driver->AutoCalibrate(a1, a2, a3, a4, a5, a6, r1, r2, r3, r4, r5, r6) : 0;
}

int Plotter::HeadPosDelay() {
    return driver ? driver->headPosDelay : 0;
}

void Plotter::SetJobName(const char* name) {
    if (driver) driver->jobName = name ? name : "";
}

void Plotter::Home() {
    // The difference between home and head is computed in 64 bits and saturated to LONG. The
    // stored head is then taken to be home.
    MoveTo(DriverAxes::Saturate(std::int64_t(homeX) - headX),
           DriverAxes::Saturate(std::int64_t(homeY) - headY));
    headX = homeX;
    headY = homeY;
}

// Returns 0 for a port and 1 for anything else. A port is a device file, or LPT1–4 or COM1–4 in
// any case, with or without a colon. For example, "com2:" gives 0 and "out.plt" gives 1.
int Plotter::isPlotFile() {
    std::string name = GetDeviceName();
    if (IsDeviceFile(name)) return 0; // a device file named directly is a port
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* port : kPortNames)
        if (name == port) return 0;
    return 1;
}
