/*
 * Writes and reads typed values in little-endian form on top of a ByteArray, whose cursor the
 * reads advance. Values carry no type tag, so a reader must ask for them in the order they were
 * written. A read that runs out of bytes does not throw: it sets shortRead_, which nothing here
 * resets, and gives a zero or empty value.
 */
#include "vora/FlexByteArray.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "vora/Exception.h"

namespace vora {

namespace {

// Going through the unsigned type makes the shifts well defined for negative values: 258 becomes
// 02 01 00 00 as an int, and -2 becomes FE FF FF FF.
template <typename T>
void putLE(ByteArray& bytes, T value)
{
    typedef typename std::make_unsigned<T>::type U;
    U u = static_cast<U>(value);
    unsigned char out[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<unsigned char>(u >> (8 * i));
    bytes.writeBytes(out, sizeof(T));
}

// On a short read the cursor stays put, since readBytes takes all the bytes or none, and the 0
// returned can be told from a real 0 only by shortRead.
template <typename T>
T getLE(ByteArray& bytes, bool& shortRead)
{
    typedef typename std::make_unsigned<T>::type U;
    unsigned char in[sizeof(T)];
    if (!bytes.readBytes(in, sizeof(T))) {
        shortRead = true;
        return 0;
    }
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u = static_cast<U>(u | (static_cast<U>(in[i]) << (8 * i)));
    return static_cast<T>(u);
}

} // namespace

FlexByteArray::FlexByteArray() = default;

FlexByteArray::FlexByteArray(const unsigned char* bytes, unsigned int length) : bytes_(bytes, length) {}

void FlexByteArray::writeInt(int value) { putLE<std::int32_t>(bytes_, value); }
void FlexByteArray::writeShort(short value) { putLE<std::int16_t>(bytes_, value); }
void FlexByteArray::writeByte(unsigned char value) { bytes_.writeBytes(&value, 1); }
void FlexByteArray::writeBool(bool value) { writeByte(value ? 1 : 0); }

void FlexByteArray::writeDouble(double x, unsigned int digits)
{
    if (digits > static_cast<unsigned int>(INT_MAX))
        throw invalid_argument("too many digits for a fixed-point double");
    // Digits beyond the requested ones are cut off, not rounded: -1.239 with 2 digits gives -123.
    // Zero is handled apart because a huge digit count makes the power infinite, and zero times
    // infinity is not a number. The negated range test below also refuses NaN.
    double scaled = x == 0.0 ? 0.0 : std::trunc(x * std::pow(10.0, static_cast<double>(digits)));
    // Converting a value outside the int range is undefined; refuse it instead.
    if (!(scaled >= static_cast<double>(INT_MIN) && scaled <= static_cast<double>(INT_MAX)))
        throw invalid_argument("double does not fit the fixed-point form");
    writeInt(static_cast<int>(digits));
    writeInt(static_cast<int>(scaled));
}

// The length goes first as a signed int, hence the INT_MAX limit; no terminator is written.
void FlexByteArray::writeString(std::string text)
{
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw invalid_argument("string too long for the Flex form");
    writeInt(static_cast<int>(text.size()));
    bytes_.writeBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void FlexByteArray::writeString(const char* text, unsigned int /*capacity*/)
{
    writeString(std::string(text ? text : ""));
}

void FlexByteArray::writePointer(const void* pointer)
{
    writeInt(4);
    putLE<std::uint32_t>(bytes_, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer)));
}

int FlexByteArray::readInt() { return getLE<std::int32_t>(bytes_, shortRead_); }
short FlexByteArray::readShort() { return getLE<std::int16_t>(bytes_, shortRead_); }

unsigned char FlexByteArray::readByte()
{
    unsigned char value = 0;
    if (!bytes_.readBytes(&value, 1))
        shortRead_ = true;
    return value;
}

bool FlexByteArray::readBool() { return readByte() != 0; }

double FlexByteArray::readDouble()
{
    int digits = readInt();
    int value = readInt();
    // The digit count was read first, so 2 and 250 give 250 / 100 = 2.5. A count of zero or less
    // means the value is taken unscaled.
    if (digits <= 0)
        return value;
    return value / std::pow(10.0, static_cast<double>(digits));
}

std::string FlexByteArray::readString()
{
    unsigned long start = bytes_.getPosition();
    int count = readInt();
    if (count == 0)
        return std::string();
    // A length that is negative or larger than the remaining bytes puts the cursor back in front
    // of the length, so the failed read consumes nothing.
    if (count < 0 || static_cast<unsigned long>(count) > bytes_.bytesAvailable()) {
        bytes_.setPosition(start);
        shortRead_ = true;
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + bytes_.getPosition()),
                     static_cast<std::size_t>(count));
    bytes_.setPosition(bytes_.getPosition() + static_cast<unsigned long>(count));
    return text;
}

bool FlexByteArray::readString(char* buffer, unsigned int capacity)
{
    unsigned long start = bytes_.getPosition();
    int count = readInt();
    // The terminator needs room too: a count of 5 requires a capacity of at least 6. The sum is
    // done in a wider type so that adding 1 cannot overflow.
    if (count < 0 || static_cast<unsigned long long>(count) + 1 > capacity || !buffer ||
        static_cast<unsigned long>(count) > bytes_.bytesAvailable()) {
        bytes_.setPosition(start);
        shortRead_ = true;
        if (buffer && capacity > 0)
            buffer[0] = '\0';
        return false;
    }
    bytes_.readBytes(reinterpret_cast<unsigned char*>(buffer), static_cast<unsigned long>(count));
    buffer[count] = '\0';
    return true;
}

void* FlexByteArray::readPointer()
{
    readInt();
    unsigned char in[4];
    if (!bytes_.readBytes(in, 4)) {
        shortRead_ = true;
        return nullptr;
    }
    std::uint32_t value = static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                          (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

} // namespace vora
