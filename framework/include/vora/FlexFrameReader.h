// Cuts a received byte stream into Flex frames, keeping an incomplete frame for later.
#pragma once
#include <cstddef>
#include <vector>

#include "vora/FlexFrame.h"

namespace vora {

class FlexFrameReader {
public:
    void append(const unsigned char* bytes, std::size_t length);
    void append(const std::vector<unsigned char>& bytes) { append(bytes.data(), bytes.size()); }

    // Takes the next whole frame; false when more bytes are needed. Throws
    // vora::exception when the stream cannot be a Flex stream: a length below
    // the header or above kMaxFrameSize, or a protocol other than 1.
    bool next(FlexFrame& frame);

    std::size_t pending() const { return buffer_.size() - start_; }
    const unsigned char* pendingData() const { return buffer_.data() + start_; }
    void discard(std::size_t length);

private:
    std::vector<unsigned char> buffer_;
    std::size_t start_ = 0;
};

} // namespace vora
