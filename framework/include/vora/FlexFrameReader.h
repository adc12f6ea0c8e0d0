// Cuts a received byte stream into Flex frames, keeping an incomplete frame for later.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/ReceiveRoom.h"

namespace vora {

class FlexFrameReader : public ReceiveRoom {
public:
    void append(const unsigned char* bytes, std::size_t length);
    void append(const std::vector<unsigned char>& bytes) { append(bytes.data(), bytes.size()); }
    // A socket reads straight to the end of the pending bytes; the buffer is kept from one read to the next.
    unsigned char* room(std::size_t length) override;
    void add(std::size_t length) override;
    // Takes the next whole frame; false when more bytes are needed. Throws
    // vora::exception when the stream cannot be a Flex stream: a length below
    // the header or above kMaxFrameSize, or a protocol other than 1.
    bool next(FlexFrame& frame);
    // The same, but the payload of a bytes-form frame stays where it was read and comes back as message,
    // which shares the reader's buffer (frame.payload is left empty); a strings-form payload is copied
    // to frame.payload as above. The reader writes no more into a buffer that a message still holds.
    bool next(FlexFrame& frame, FlexByteArray& message);
    std::size_t pending() const { return size_ - start_; }
    const unsigned char* pendingData() const { return buffer_.get() + start_; }
    void discard(std::size_t length);

private:
    // The header of the next whole frame into frame, its length into length; false when more bytes are needed.
    bool header(FlexFrame& frame, std::uint32_t& length);
    void consume(std::size_t length);

    std::shared_ptr<unsigned char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t start_ = 0;
};

} // namespace vora
