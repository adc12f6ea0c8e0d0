// Points the agent's AdjustmentDataPath option at a test's record folder; an empty path brings the default back.
#pragma once

#include <string>

#include "config/DetailConfig.h"

namespace device_test {

inline void UseAdjustmentDataPath(const std::string& path)
{
    tw::netagent::config::DetailConfig::Inst().AdjustmentDataPath = {path, !path.empty()};
}

} // namespace device_test
