/*
 * Wraps each fit in CallGuard::run, passing the exported function's name, the text of the white
 * and a callback that runs TuneFit on the caller's records. The factory data takes no part in the
 * fit.
 */
#include "kmtune/SimTuneBackend.h"

#include <cstdio>

#include "kmtune/TuneFit.h"
#include "sim/CallGuard.h"

namespace twqz::kmtune {

namespace {

// The journal names the white the fit is made at: enough to tell two runs apart.
std::string whiteText(const double xyz[3])
{
    char buf[96];
    // A white of 95, 100 and 108.9 reads 95.0000 100.0000 108.9000.
    std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f", xyz[0], xyz[1], xyz[2]);
    return buf;
}

} // namespace

std::int32_t SimTuneBackend::userProof(const KMTUNE_MEASDATA_USERPROOF& measurements, const std::uint8_t*,
                                       KMTUNE_CALDATA_USERPROOF& out)
{
    return sim::CallGuard::run("KMTUNECalculateUserProof", whiteText(measurements.refWhite),
                               [&](sim::World&) { return TuneFit::userProof(measurements, out); });
}

std::int32_t SimTuneBackend::correct(const KMTUNE_MEASDATA_CORRECT_RGBK& primaries,
                                     const KMTUNE_MEASDATA_CORRECT_GRAY& grey, KMTUNE_CALDATA_CORRECT& out)
{
    // grey[0] is the level TuneFit::correct divides by, so it serves as the white.
    return sim::CallGuard::run("KMTUNECalculateCorrect", whiteText(grey.grey[0]),
                               [&](sim::World&) { return TuneFit::correct(primaries, grey, out); });
}

} // namespace twqz::kmtune
