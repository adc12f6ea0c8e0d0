// A caller-kept buffer that vora::Socket reads into, so received bytes land where they are used.
#pragma once
#include <cstddef>

namespace vora {

class ReceiveRoom {
public:
    virtual ~ReceiveRoom() = default;
    // At least length writable bytes right after the bytes already held.
    virtual unsigned char* room(std::size_t length) = 0;
    // The first length bytes of the last room now hold data.
    virtual void add(std::size_t length) = 0;
};

} // namespace vora
