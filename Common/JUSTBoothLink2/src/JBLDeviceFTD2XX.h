// A light box on USB, reached through the D2XX calls.
#pragma once

#include "JBLDeviceInterface.h"
#include "ftd2xx/ftd2xx.h"

namespace jbl {

class JBLDeviceFTD2XX : public JBLDeviceInterface {
public:
    explicit JBLDeviceFTD2XX(int deviceIndex) : JBLDeviceInterface(deviceIndex) {}
    ~JBLDeviceFTD2XX() override;

    int OpenDevice() override;
    int ReleaseDevice() override;
    int WriteData(const std::string& bytes, unsigned long length) override;
    int ReadData(std::string& text, unsigned long length) override;

    FT_HANDLE handle() const { return handle_; }

private:
    FT_HANDLE handle_ = nullptr;
};

} // namespace jbl
