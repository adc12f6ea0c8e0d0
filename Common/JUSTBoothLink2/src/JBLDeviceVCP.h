// A light box on a serial port (a USB serial converter's device node).
#pragma once

#include "JBLDeviceInterface.h"

namespace jbl {

class JBLDeviceVCP : public JBLDeviceInterface {
public:
    // However slowly a box trickles its bytes, one reply takes no longer than this.
    static constexpr int kReplyDeadlineMs = 1000;

    explicit JBLDeviceVCP(int deviceIndex) : JBLDeviceInterface(deviceIndex) {}
    ~JBLDeviceVCP() override;

    int OpenDevice() override;
    int ReleaseDevice() override;
    int WriteData(const std::string& bytes, unsigned long length) override;
    int ReadData(std::string& text, unsigned long length) override;

    int descriptor() const { return fd_; }

private:
    // Opens the port exclusively with the link's settings; the descriptor, or -1.
    static int openPort(const std::string& path);

    int fd_ = -1;
};

} // namespace jbl
