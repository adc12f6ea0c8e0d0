// The running system's version number, 0x1058 for 10.5.8.
#pragma once

class SystemVersionPort {
public:
    virtual ~SystemVersionPort() = default;
    virtual unsigned version() = 0;
};
