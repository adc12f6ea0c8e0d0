#include "vora/FlexFrameReader.h"

#include "vora/Exception.h"

namespace vora {

namespace {

std::uint32_t getU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

unsigned short getU16(const unsigned char* p) { return static_cast<unsigned short>(p[0] | (p[1] << 8)); }

} // namespace

void FlexFrameReader::append(const unsigned char* bytes, std::size_t length)
{
    // Drop what was consumed before growing, so the buffer holds at most one frame's worth plus a read.
    if (start_ && (start_ == buffer_.size() || start_ > buffer_.size() / 2)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    if (bytes && length)
        buffer_.insert(buffer_.end(), bytes, bytes + length);
}

void FlexFrameReader::discard(std::size_t length) { start_ += length < pending() ? length : pending(); }

bool FlexFrameReader::next(FlexFrame& frame)
{
    std::size_t available = pending();
    if (available < 4)
        return false;
    const unsigned char* p = pendingData();
    std::uint32_t length = getU32(p);
    // Checked before waiting for the rest: a bad length must not make us buffer or spin.
    if (length < FlexFrame::kHeaderSize)
        throw exception("frame length " + std::to_string(length) + " is shorter than the frame header");
    if (length > FlexFrame::kMaxFrameSize)
        throw exception("frame length " + std::to_string(length) + " exceeds the limit");
    if (available >= 6 && getU16(p + 4) != FlexFrame::kProtocol)
        throw exception("unknown protocol");
    if (available < length)
        return false;
    frame.protocol = getU16(p + 4);
    frame.kind = getU16(p + 6);
    frame.threadId = getU32(p + 8);
    frame.replyFlag = p[12] != 0;
    frame.payload.assign(p + FlexFrame::kHeaderSize, p + length);
    start_ += length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return true;
}

} // namespace vora
