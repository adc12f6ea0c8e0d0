// The self-calibration or self-correction targets the front end sends for one monitor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TintwiseDI/SelfCalibrationTarget.h"
#include "TintwiseDI/SelfCorrectionTarget.h"

class SelfTarget {
public:
    SelfTarget(std::string serial, std::string product);

    // Kind and count, then that many targets of the kind (kinds 1, 2, 4 calibration, 3, 5 correction,
    // others none). A calibration target's failure leaves here with the targets before it kept; the
    // failing one is not kept and its library objects are released at once. A count the bytes cannot
    // hold throws dxerror_exception (bad argument) before any target is read.
    void readFromBytes(vora::FlexByteArray& bytes);
    // Releases every calibration target's objects in list order; the first failure ends it.
    void Release();

    int32_t kind = 0;
    std::vector<SelfCalibrationTarget> calibrationTargets;
    std::vector<SelfCorrectionTarget> correctionTargets;
    std::string serial;
    std::string product;
};
