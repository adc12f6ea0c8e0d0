// The results of a monitor's last self-calibrations or self-corrections, written to the front end.
#pragma once

#include <cstdint>
#include <vector>

#include "TintwiseDI/SelfCalibrationResult.h"

class SelfResult {
public:
    SelfResult() = default;

    // Kind, count and each result in list order.
    void writeToBytes(vora::FlexByteArray* bytes) const;
    // Releases every result's objects.
    void Release();

    int32_t kind = 0;
    std::vector<SelfCalibrationResult> results;
};
