// Handle owner of a standard-mode calibration-sequence run.
#pragma once

#include "tseqbridge/MCHCalibratorBase.h"

class MCHStandardModeCalibrator : public MCHCalibratorBase {
public:
    MCHStandardModeCalibrator(const char* serial, const char* product, void* sensor, unsigned flags);
};
