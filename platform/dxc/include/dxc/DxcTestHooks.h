// What a test may ask the monitor-control library beyond its C interface.
#pragma once

#include <cstddef>

#include "dxc/DxCtrl.h"

namespace twqz::dxc {

// Self-calibration objects handed out and not released yet, in this process.
DXC_API std::size_t liveSelfCalObjects();

} // namespace twqz::dxc
