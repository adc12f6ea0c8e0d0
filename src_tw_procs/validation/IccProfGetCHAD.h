// The chromatic adaptation of a display profile: its own tag, else Bradford from its media white to D50.
#pragma once

#include <cstdint>

#include "twbase/MatrixTmp.h"

// 0 with the 3 x 3 adaptation in matrix; 1 for a missing or too small matrix; the profile
// library's code, the matrix untouched, when the profile has neither tag nor media white.
int32_t IccProf_GetCHAD(int32_t profile, matrixtmp<double>* matrix);
