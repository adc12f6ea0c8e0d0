// One opened light box: its identity, its mode and the protocol spoken over the transport a subclass provides.
#pragma once

#include <cstdint>
#include <string>

#include "JUSTBoothLink2/JUSTBoothLink2.h"

namespace jbl {

class JBLDeviceInterface {
public:
    enum Mode : std::int32_t { kNormal = 0, kRemote = 1, kUnknown = 2 };

    explicit JBLDeviceInterface(int deviceIndex);
    virtual ~JBLDeviceInterface();
    JBLDeviceInterface(const JBLDeviceInterface&) = delete;
    JBLDeviceInterface& operator=(const JBLDeviceInterface&) = delete;

    // 0 success, 1 failure.
    virtual int OpenDevice() = 0;
    virtual int ReleaseDevice() = 0;
    virtual int WriteData(const std::string& bytes, unsigned long length) = 0;
    // Reads exactly length bytes; text is what came up to the first NUL.
    virtual int ReadData(std::string& text, unsigned long length) = 0;

    int GetDataWithType(JUSTBoothLink2DataType type, int* value);
    int GetBrightness1(int* value);
    int GetBrightness2(int* value);
    int GetBrightness(int* brightness1, int* brightness2);
    int GetCounter1(int* value);
    int GetCounter2(int* value);
    int SetBrightness(int brightness1, int brightness2);
    int SetBrightness1(int brightness1);
    int SetBrightness2(int brightness2);
    int SetNormalMode();
    int SetRemoteMode();
    int CheckConnect(JUSTBoothLink2Connect* connect);

    // The process's one current box (null when none).
    static JBLDeviceInterface* CurrentDeviceInterface();
    static void SetCurrentDeviceInterface(JBLDeviceInterface* device);
    // Releases and deletes the current box; nothing happens when there is none.
    static void ReleaseCurrentDeviceInterface();

    int deviceIndex() const { return deviceIndex_; }
    std::int32_t flags() const { return flags_; }
    std::int32_t deviceType() const { return deviceType_; }
    std::int32_t deviceId() const { return deviceId_; }
    const char* serialNumber() const { return serialNumber_; }
    const char* description() const { return description_; }
    std::int32_t mode() const { return mode_; }

protected:
    // Connection test during an open: 0 only when the exchange worked and the box answered as it should.
    int connectAnswered();
    // A brightness read: up to 5 status exchanges, 200 ms apart after each failure.
    int retriedStatus(JUSTBoothLink2DataType type, int* value);
    int setMode(Mode mode, const char* command);

    int deviceIndex_;
    std::int32_t flags_ = 0;
    std::int32_t deviceType_ = 0;
    std::int32_t deviceId_ = 0;
    char serialNumber_[16] = {};
    char description_[64] = {};
    std::int32_t mode_ = kUnknown;
};

} // namespace jbl
