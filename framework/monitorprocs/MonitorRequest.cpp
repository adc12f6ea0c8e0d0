/*
 * Decodes a bytes-form request item by item, turning a missing item into 0 and a lasting flag, so
 * a caller can read everything first and check once.
 */
#include "MonitorRequest.h"

namespace vora_proc {

// A null data pointer is treated as an empty request, whatever length says.
MonitorRequest::MonitorRequest(const unsigned char* data, unsigned long length)
    : in_(data, data ? static_cast<unsigned int>(length) : 0u)
{
    serial_ = readText();
    product_ = readText();
}

bool MonitorRequest::has(unsigned long bytes)
{
    // Once complete_ is false it stays false, so later reads give 0 even if enough bytes remain
    // for them.
    if (in_.bytesAvailable() < bytes)
        complete_ = false;
    return complete_;
}

std::string MonitorRequest::readText()
{
    unsigned long before = in_.bytesAvailable();
    std::string text = in_.readString();
    // A bad or missing count leaves the position where it was.
    if (before - in_.bytesAvailable() < 4)
        complete_ = false;
    return text;
}

std::int32_t MonitorRequest::readInt() { return has(4) ? in_.readInt() : 0; }
std::int16_t MonitorRequest::readShort() { return has(2) ? in_.readShort() : 0; }
std::uint8_t MonitorRequest::readByte() { return has(1) ? in_.readByte() : 0; }
double MonitorRequest::readDouble() { return has(8) ? in_.readDouble() : 0.0; }

} // namespace vora_proc
