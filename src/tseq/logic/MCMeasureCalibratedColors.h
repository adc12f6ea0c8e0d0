// Base of the final measuring steps of both sequences.
#pragma once

#include "logic/MCLogic.h"

namespace Logic {

class MCMeasureCalibratedColors : public MCLogic {
public:
    using MCLogic::MCLogic;
};

} // namespace Logic
