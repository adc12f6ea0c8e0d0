// One look-up table handed out in a calibration result; lives in MCLUTRefManager.
#pragma once

#include <vector>

#include "tseq/MCTypes.h"

struct MCLUT {
    std::vector<double> values;
};
