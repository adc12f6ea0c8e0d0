// The system version from TWQZ_SYSTEM_VERSION, as the window-server stand-in reads it.
#pragma once

#include "SystemVersionPort.h"

class EnvironmentSystemVersion : public SystemVersionPort {
public:
    unsigned version() override;
};
