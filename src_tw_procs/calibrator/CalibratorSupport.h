// Small helpers the calibration engine's sources share: result codes, call checks, patches, tables.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "TWResultCodes.h"
#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"

namespace vora {
namespace calibrator_detail {

// A monitor call whose failure the engine reports as its own monitor-control failure.
inline int32_t monitorCall(int32_t r)
{
    if (dxIsFailure(r))
        throw twerror_exception(TWCode::kMonitorFailure);
    return r;
}

// A monitor read: the codes that pass for success on a write leave nothing read, so they fail too.
inline int32_t monitorRead(int32_t r)
{
    monitorCall(r);
    if (dxReadFailed(r))
        throw twerror_exception(TWCode::kMonitorFailure);
    return r;
}

// A delegate answer other than 0 ends the run with that code.
inline void delegateCall(int32_t r)
{
    if (r != 0)
        throw twerror_exception(static_cast<uint32_t>(r));
}

// A support query: a failed query means not supported.
inline bool supported(int r) { return r > 0; }

inline colour patchOf(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

inline bool isWhitePatch(const colour& c) { return c.red == 1.0 && c.green == 1.0 && c.blue == 1.0; }

// n values (i / (n - 1))^e.
inline std::vector<double> powerTable(size_t n, double e)
{
    std::vector<double> t;
    t.reserve(n);
    for (size_t i = 0; i < n; ++i)
        t.push_back(n > 1 ? std::pow(static_cast<double>(i) / static_cast<double>(n - 1), e) : 0.0);
    return t;
}

inline matrixtmp<double> diagonal3(double a, double b, double c)
{
    const double v[9] = {a, 0, 0, 0, b, 0, 0, 0, c};
    return matrixtmp<double>(v, 3, 3);
}

inline matrixtmp<double> identity3() { return diagonal3(1, 1, 1); }

} // namespace calibrator_detail
} // namespace vora
