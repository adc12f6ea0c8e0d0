/*
 * Carries the light box's commands and replies over USB through D2XX. OpenDevice sets the line up,
 * reads the converter's identity and succeeds only if the box answers the connection test. When a
 * step after FT_Open fails the handle stays open, and ReleaseDevice closes it, called directly, by
 * the next OpenDevice or by the destructor.
 */
#include "JBLDeviceFTD2XX.h"

#include <cstring>
#include <vector>

#include "clock/Clock.h"

namespace jbl {

namespace {
constexpr double kBeforeWriteMs = 10;
constexpr DWORD kTimeoutMs = 1000;
} // namespace

JBLDeviceFTD2XX::~JBLDeviceFTD2XX() { ReleaseDevice(); }

int JBLDeviceFTD2XX::OpenDevice()
{
    ReleaseDevice();
    if (FT_Open(deviceIndex_, &handle_) != FT_OK) {
        handle_ = nullptr;
        return 1;
    }
    if (FT_SetBaudRate(handle_, 19200) != FT_OK ||
        FT_SetDataCharacteristics(handle_, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE) != FT_OK ||
        FT_Purge(handle_, FT_PURGE_RX | FT_PURGE_TX) != FT_OK ||
        FT_SetTimeouts(handle_, kTimeoutMs, kTimeoutMs) != FT_OK)
        return 1;
    FT_DEVICE type = 0;
    DWORD id = 0;
    if (FT_GetDeviceInfo(handle_, &type, &id, serialNumber_, description_, nullptr) != FT_OK)
        return 1;
    serialNumber_[sizeof serialNumber_ - 1] = '\0';
    description_[sizeof description_ - 1] = '\0';
    deviceType_ = static_cast<std::int32_t>(type);
    deviceId_ = static_cast<std::int32_t>(id);
    return connectAnswered();
}

int JBLDeviceFTD2XX::ReleaseDevice()
{
    if (!handle_)
        return 0;
    // Needs the handle, so it comes before the close; its result is ignored so that a silent box
    // is still closed.
    SetNormalMode();
    FT_Close(handle_);
    handle_ = nullptr;
    return 0;
}

int JBLDeviceFTD2XX::WriteData(const std::string& bytes, unsigned long length)
{
    if (!handle_ || length > bytes.size())
        return 1;
    twqz::clock::wait(kBeforeWriteMs);
    std::string out = bytes.substr(0, length);
    DWORD written = 0;
    // A partly written command counts as a failure.
    if (FT_Write(handle_, out.data(), static_cast<DWORD>(length), &written) != FT_OK || written != length)
        return 1;
    return 0;
}

int JBLDeviceFTD2XX::ReadData(std::string& text, unsigned long length)
{
    if (!handle_)
        return 1;
    std::vector<char> buf(length + 1, '\0');
    DWORD got = 0;
    if (FT_Read(handle_, buf.data(), static_cast<DWORD>(length), &got) != FT_OK || got != length)
        return 1;
    // Cuts the text at the first NUL, so it can be shorter than length although all the bytes
    // arrived; the spare zero byte covers an empty read.
    text.assign(buf.data(), ::strnlen(buf.data(), length));
    return 0;
}

} // namespace jbl
