// libFuzzer target: a colour-correction curve read from arbitrary bytes either raises an
// archive error or stores, loads and stores again to the same bytes, and evaluates both ways
// anywhere without harm.
//   bin/shellutil_fuzz_color_curve CORPUS -max_total_time=600

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include <mfc/CArchive.h>
#include <mfc/CException.h>
#include <mfc/CMemFile.h>
#include <support/CColorCurve.h>

namespace {

bool Load(CColorCurve& curve, std::vector<std::uint8_t> bytes) {
    CMemFile file(bytes.empty() ? nullptr : bytes.data(), UINT(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        ar >> curve;
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

std::vector<std::uint8_t> Store(const CColorCurve& curve) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << curve;
        ar.Close();
    }
    std::vector<std::uint8_t> out(std::size_t(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), UINT(out.size()));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CColorCurve curve;
    if (!Load(curve, std::vector<std::uint8_t>(data, data + size))) return 0;
    const std::vector<std::uint8_t> stored = Store(curve);
    CColorCurve again;
    if (!Load(again, stored)) std::abort(); // what we wrote must read
    if (Store(again) != stored) std::abort();
    const float probes[] = {-1e30f,
                            -1,
                            0,
                            0.5f,
                            1,
                            255,
                            1e30f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (float x : probes) {
        volatile double y = curve.Evaluate(x) + curve.EvaluateInverse(x);
        (void)y;
    }
    return 0;
}
