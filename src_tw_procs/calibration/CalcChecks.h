// Guards of the calibration arithmetic: nothing non-finite leaves for a monitor write.
#pragma once

#include <cmath>
#include <initializer_list>

#include "twbase/twerror_exception.h"

namespace calc_checks {

constexpr uint32_t kInvalidArgument = 0x80000001u;
constexpr uint32_t kDegenerateColours = 0x80000004u;

inline void requireFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            throw twerror_exception(kInvalidArgument);
}

} // namespace calc_checks
