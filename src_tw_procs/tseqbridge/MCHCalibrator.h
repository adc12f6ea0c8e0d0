// Handle owner of a full calibration-sequence run; including it gives every handle owner.
#pragma once

#include "tseqbridge/MCHCalibratorBase.h"
#include "tseqbridge/MCHStandardModeCalibrator.h"

class MCHCalibrator : public MCHCalibratorBase {
public:
    MCHCalibrator(const char* serial, const char* product, void* sensor, unsigned flags);
};
