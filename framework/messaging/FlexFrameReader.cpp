/*
 * Collects received bytes in one buffer and cuts them into frames, however the reads happened to
 * split them. Bytes from start_ to size_ are still pending; room() and add() extend the end,
 * next() and discard() advance the start. Bytes-form messages are handed out as views that share
 * the buffer, so its use count decides whether room() may reuse the memory.
 */
#include "vora/FlexFrameReader.h"

#include <algorithm>
#include <cstring>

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
    if (!bytes || !length)
        return;
    std::memcpy(room(length), bytes, length);
    add(length);
}

// The returned space is not counted until add() reports how much was filled, and pending data may
// move, so earlier pointers into the buffer become stale.
unsigned char* FlexFrameReader::room(std::size_t length)
{
    // A message handed out by next() may still read its part of the buffer: then nothing in it is overwritten.
    const bool lent = buffer_ && buffer_.use_count() > 1;
    if (!lent && capacity_ - size_ >= length)
        return buffer_.get() + size_;
    // Drop what was consumed before growing, so the buffer holds at most one frame's worth plus a read.
    const std::size_t held = pending();
    // With capacity 100, start_ 70 and size_ 90, a request for 60 finds 10 bytes free at the end
    // but 80 once the 20 pending ones move to the front.
    if (!lent && start_ && capacity_ - held >= length) {
        std::memmove(buffer_.get(), buffer_.get() + start_, held);
    } else {
        // With 60 bytes held, capacity 100 and 50 more wanted, an unshared buffer doubles to 200.
        // A lent one is replaced by one of 110, as doubling each time a message is kept would grow
        // it without need.
        const std::size_t grown = std::max(held + length, lent ? capacity_ : capacity_ * 2);
        std::shared_ptr<unsigned char[]> fresh(new unsigned char[grown]);
        if (held)
            std::memcpy(fresh.get(), buffer_.get() + start_, held);
        buffer_ = std::move(fresh);
        capacity_ = grown;
    }
    start_ = 0;
    size_ = held;
    return buffer_.get() + size_;
}

void FlexFrameReader::add(std::size_t length) { size_ += length < capacity_ - size_ ? length : capacity_ - size_; }

void FlexFrameReader::discard(std::size_t length) { start_ += length < pending() ? length : pending(); }

bool FlexFrameReader::header(FlexFrame& frame, std::uint32_t& length)
{
    std::size_t available = pending();
    if (available < 4)
        return false;
    const unsigned char* p = pendingData();
    length = getU32(p);
    // Checked before waiting for the rest: a bad length must not make us buffer or spin.
    if (length < FlexFrame::kHeaderSize)
        throw exception("frame length " + std::to_string(length) + " is shorter than the frame header");
    if (length > FlexFrame::kMaxFrameSize)
        throw exception("frame length " + std::to_string(length) + " exceeds the limit");
    // The protocol is tested as soon as its two bytes are there, so a foreign stream fails without
    // waiting for a whole frame.
    if (available >= 6 && getU16(p + 4) != FlexFrame::kProtocol)
        throw exception("unknown protocol");
    if (available < length)
        return false;
    frame.protocol = getU16(p + 4);
    frame.kind = getU16(p + 6);
    frame.threadId = getU32(p + 8);
    frame.replyFlag = p[12] != 0;
    return true;
}

void FlexFrameReader::consume(std::size_t length)
{
    start_ += length;
    // Only the offsets are reset, not the bytes, so a message still viewing the buffer stays
    // intact; room() then sees it as lent.
    if (start_ == size_)
        start_ = size_ = 0;
}

bool FlexFrameReader::next(FlexFrame& frame)
{
    std::uint32_t length = 0;
    if (!header(frame, length))
        return false;
    const unsigned char* p = pendingData();
    frame.payload.assign(p + FlexFrame::kHeaderSize, p + length);
    consume(length);
    return true;
}

bool FlexFrameReader::next(FlexFrame& frame, FlexByteArray& message)
{
    std::uint32_t length = 0;
    if (!header(frame, length))
        return false;
    if (frame.isBytes()) {
        frame.payload.clear();
        // The view takes a share of the buffer instead of copying. It must be made before
        // consume(), which moves start_ past this frame.
        message = FlexByteArray(buffer_, start_ + FlexFrame::kHeaderSize, length - FlexFrame::kHeaderSize);
    } else {
        const unsigned char* p = pendingData();
        frame.payload.assign(p + FlexFrame::kHeaderSize, p + length);
        message.clear();
    }
    consume(length);
    return true;
}

} // namespace vora
