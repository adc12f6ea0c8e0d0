// Growable byte buffer with a read position; reads never move past the end.
#pragma once
#include <memory>

namespace vora {

class ByteArray {
public:
    class ByteArrayImpl;

    ByteArray();
    ByteArray(const unsigned char* bytes, unsigned long length);
    // Reads length bytes from offset in a block shared with its owner, without copying them; they are
    // copied out only when something is written. The owner writes no more into the block while it is
    // not the only holder (use_count() above 1).
    ByteArray(std::shared_ptr<unsigned char[]> block, unsigned long offset, unsigned long length);
    // Copies start reading at position 0.
    ByteArray(const ByteArray& other);
    ByteArray(ByteArray&& other) noexcept;
    virtual ~ByteArray();
    virtual ByteArray& operator=(const ByteArray& other);
    ByteArray& operator=(ByteArray&& other) noexcept;

    // Null when the array is empty.
    const unsigned char* data() const;
    unsigned long size() const;
    unsigned long bytesAvailable() const;
    unsigned long getPosition() const;
    // False and no change beyond the end; the end itself is allowed.
    bool setPosition(unsigned long position);
    void clear();

    // All or nothing: false, nothing copied and the position kept when fewer remain.
    bool readBytes(unsigned char* destination, unsigned long length);
    // Appends at the end, whatever the read position.
    void writeBytes(const unsigned char* source, unsigned long length);

private:
    ByteArrayImpl* impl_;
};

} // namespace vora
