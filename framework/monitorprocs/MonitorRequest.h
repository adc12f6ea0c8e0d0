// The bytes-form request of a monitor command: serial, product and values,
// remembering whether any item was missing.
#pragma once
#include <cstdint>
#include <string>

#include "vora/FlexByteArray.h"

namespace vora_proc {

class MonitorRequest {
public:
    // Reads the serial and the product at once.
    MonitorRequest(const unsigned char* data, unsigned long length);

    const std::string& serial() const { return serial_; }
    const std::string& product() const { return product_; }
    // False once an item was read past the end of the request (that item reads 0).
    bool complete() const { return complete_; }

    std::int32_t readInt();
    std::int16_t readShort();
    std::uint8_t readByte();
    double readDouble();

private:
    bool has(unsigned long bytes);
    std::string readText();

    vora::FlexByteArray in_;
    bool complete_ = true;
    std::string serial_;
    std::string product_;
};

} // namespace vora_proc
