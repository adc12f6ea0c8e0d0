// The Flex argument codec: little-endian items over a vora::ByteArray.
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "vora/ByteArray.h"

namespace vora {

class FlexByteArray {
public:
    FlexByteArray();
    FlexByteArray(const unsigned char* bytes, unsigned int length);
    // Over bytes of a shared block, as vora::ByteArray takes them.
    FlexByteArray(std::shared_ptr<unsigned char[]> block, unsigned long offset, unsigned long length)
        : bytes_(std::move(block), offset, length)
    {
    }

    const unsigned char* data() const { return bytes_.data(); }
    unsigned long size() const { return bytes_.size(); }
    unsigned long bytesAvailable() const { return bytes_.bytesAvailable(); }
    void clear() { bytes_.clear(); }
    bool readBytes(unsigned char* destination, unsigned int length) { return bytes_.readBytes(destination, length); }
    void writeBytes(const unsigned char* source, unsigned long length) { bytes_.writeBytes(source, length); }

    void writeInt(int value);
    void writeShort(short value);
    void writeByte(unsigned char value);
    void writeBool(bool value);
    // Fixed point: digits, then x * 10^digits truncated toward zero. Throws
    // vora::invalid_argument when that does not fit a signed 32-bit value.
    void writeDouble(double x, unsigned int digits);
    void writeString(std::string text);
    // The text up to its NUL; capacity does not limit it. A null text writes "".
    void writeString(const char* text, unsigned int capacity);
    void writePointer(const void* pointer);

    // On short data these yield 0 (false) and keep the position.
    int readInt();
    short readShort();
    unsigned char readByte();
    bool readBool();
    double readDouble();
    // A negative count, or one larger than the bytes left, yields "" and consumes
    // nothing (the position returns to the count), so no peer-chosen count allocates.
    std::string readString();
    // False, with the position back at the count and buffer[0] = NUL, when the
    // count is negative, does not fit with its NUL, or is larger than the bytes left.
    bool readString(char* buffer, unsigned int capacity);
    void* readPointer();

    // True once any read has come up short (past the end, or a string count that
    // is negative, too large for its buffer, or beyond the bytes left). A handler
    // reads all its arguments, then refuses the request when this is set, so a
    // truncated request never acts on the zeros it read.
    bool shortRead() const { return shortRead_; }

private:
    ByteArray bytes_;
    bool shortRead_ = false;
};

} // namespace vora
