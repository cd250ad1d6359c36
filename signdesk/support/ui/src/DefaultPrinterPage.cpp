#include "support/DefaultPrinterPage.h"

#include <algorithm>
#include <cmath>

#include <mfc/CPrintDialog.h>
#include <mfc/CWinApp.h>
#include <win32/kernel.h>
#include <win32/wingdi.h>

#include "support/DeviceScale.h"

namespace {

struct PageMeasures {
    float printableWidth = 0, printableHeight = 0;
    float paperWidth = 0, paperHeight = 0;
    float offsetX = 0, offsetY = 0;
};

// Kept between calls: a printer that cannot make a context gives the last measures.
PageMeasures lastMeasures;

void Measure(HDC dc, PageMeasures& m) {
    const int horzSize = ::GetDeviceCaps(dc, HORZSIZE);
    const int vertSize = ::GetDeviceCaps(dc, VERTSIZE);
    const int horzRes = ::GetDeviceCaps(dc, HORZRES);
    const int vertRes = ::GetDeviceCaps(dc, VERTRES);
    if (horzRes <= 0 || vertRes <= 0) return;
    // The printable area in the whole millimetres of HORZSIZE and VERTSIZE, kept within the
    // paper measured in the same way.
    const float wholeX = float(horzSize) / float(horzRes);
    const float wholeY = float(vertSize) / float(vertRes);
    const int offX = ::GetDeviceCaps(dc, PHYSICALOFFSETX),
              offY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
    const int paperX = ::GetDeviceCaps(dc, PHYSICALWIDTH),
              paperY = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
    m.printableWidth = std::min(float(horzSize), float(paperX - offX) * wholeX);
    m.printableHeight = std::min(float(vertSize), float(paperY - offY) * wholeY);
    // The paper and the margins in true millimetres, from the device's resolution where it has
    // one.
    const PixelsPerMm scale = DevicePixelsPerMm(dc);
    const float mmX = scale.Known() ? float(1 / scale.x) : wholeX;
    const float mmY = scale.Known() ? float(1 / scale.y) : wholeY;
    m.offsetX = float(offX) * mmX;
    m.offsetY = float(offY) * mmY;
    m.paperWidth = float(paperX) * mmX;
    m.paperHeight = float(paperY) * mmY;
}

} // namespace

int GetDefaultPrinterPage(float& printableWidth, float& printableHeight, float& paperWidth,
                          float& paperHeight, float& offsetX, float& offsetY,
                          std::uint8_t& orientation, std::uint16_t& paperSize) {
    CPrintDialog setup(TRUE);
    // The application keeps its set-up; without an application the handles are ours.
    CWinApp* app = AfxGetApp();
    const bool own = app == nullptr;
    const BOOL found = app ? app->GetPrinterDeviceDefaults(&setup.m_pd) : setup.GetDefaults();
    auto release = [&] {
        if (setup.m_pd.hDC) ::DeleteDC(setup.m_pd.hDC);
        setup.m_pd.hDC = nullptr;
        if (!own) return;
        if (setup.m_pd.hDevMode) ::GlobalFree(setup.m_pd.hDevMode);
        if (setup.m_pd.hDevNames) ::GlobalFree(setup.m_pd.hDevNames);
    };
    const DEVMODEA* mode = found ? setup.GetDevMode() : nullptr;
    if (!mode) {
        release();
        return -1;
    }
    orientation = (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation > 0
                      ? std::uint8_t(mode->dmOrientation)
                      : std::uint8_t(DMORIENT_PORTRAIT);
    paperSize = (mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize > 0
                    ? std::uint16_t(mode->dmPaperSize)
                    : std::uint16_t(DMPAPER_A4);
    ::GlobalUnlock(setup.m_pd.hDevMode);

    if (HDC dc = setup.CreatePrinterDC()) Measure(dc, lastMeasures);
    release();

    printableWidth = lastMeasures.printableWidth;
    printableHeight = lastMeasures.printableHeight;
    paperWidth = lastMeasures.paperWidth;
    paperHeight = lastMeasures.paperHeight;
    offsetX = lastMeasures.offsetX;
    offsetY = lastMeasures.offsetY;
    return 0;
}

int GetDefaultPaperSize(float& width, float& height) {
    float printableWidth, printableHeight, paperWidth, paperHeight, offsetX, offsetY;
    std::uint8_t orientation;
    std::uint16_t paperSize;
    if (GetDefaultPrinterPage(printableWidth, printableHeight, paperWidth, paperHeight, offsetX,
                              offsetY, orientation, paperSize) != 0) {
        width = 500.0f;
        height = 250.0f;
        return -1;
    }
    // Exchanged whatever the orientation: the default sheet has always been given so. To a
    // tenth of a millimetre: the paper is whole device pixels (A4 at 300 dpi 209.97 mm wide).
    width = std::round(paperHeight * 10) / 10;
    height = std::round(paperWidth * 10) / 10;
    return 0;
}
