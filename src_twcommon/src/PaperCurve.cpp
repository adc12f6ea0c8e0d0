// The paper-simulation tone curve.
#include <cmath>

#include "twcommon/StandardModeProfileData.h"

namespace tw {
namespace profile {

namespace {

std::array<double, 256> makePaper()
{
    // b + (1 - b) x^2.2 from the paper's black b; the first steps rise evenly from b, and the
    // fixed entries are those of the reference table.
    const double b = 0.0105655973094584;
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = b + (1.0 - b) * std::pow(i / 255.0, 2.2);
    t[0] = b;
    t[1] = b;
    t[2] = 0.0105963112551254;
    t[3] = 0.0106270252007924;
    t[128] = 0.227774621066695;
    t[255] = 1.0;
    return t;
}

} // namespace

const std::array<double, 256> LutVORA_PAPER = makePaper();

} // namespace profile
} // namespace tw
