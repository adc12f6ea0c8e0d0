// One self-correction target as the front end sends it; no library calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dxc/DxCtrl.h"

namespace vora {
class FlexByteArray;
}

class SelfCorrectionTarget {
public:
    SelfCorrectionTarget() = default;

    void readFromBytes(vora::FlexByteArray& bytes);

    DxCtrlSelfCorrectionTarget correction{};
    int32_t calibrationExecutionTime = 0;
    DxCtrlSelfCalibrationResultSetting resultSetting{};
    bool enabled = false;
};

// The bytes one target takes on the wire.
constexpr std::size_t kSelfCorrectionTargetBytes = 2 * 4 + 3 * 8 + 3 * 4 + 12 * 8 + 1;
