// Guards of the calibration arithmetic: nothing non-finite leaves for a monitor write.
#pragma once

#include <cmath>
#include <initializer_list>

#include "twbase/twerror_exception.h"
#include "vora/ErrorCode.h"

namespace calc_checks {

inline void requireFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            throw twerror_exception(vora::kErrorInvalidArgument);
}

} // namespace calc_checks
