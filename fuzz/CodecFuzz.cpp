// The argument codec under input-chosen reads and writes, checked against a plain model of the bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vora/ByteArray.h"
#include "vora/Exception.h"
#include "vora/FlexByteArray.h"

namespace {

// Aborting is what makes the fuzzer record the input as a failure; the message tells which rule
// broke.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "codec: %s\n", what);
        std::abort();
    }
}

// What the bytes and the read position must be after each call.
class Model {
public:
    explicit Model(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Cannot wrap below zero: the take functions test what is left before they advance, and rewind
    // goes back to an earlier position.
    std::size_t available() const { return bytes_.size() - position_; }
    std::size_t position() const { return position_; }
    std::size_t size() const { return bytes_.size(); }
    // Once set, the mark stays set, and the array's mark is held to the same rule by checkSame.
    bool shortRead() const { return shortRead_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    void append(const void* data, std::size_t length)
    {
        const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
        // Appending leaves the read position alone, so new bytes become readable behind those
        // still waiting.
        bytes_.insert(bytes_.end(), p, p + length);
    }
    void appendInt(std::int32_t value)
    {
        std::uint32_t u = static_cast<std::uint32_t>(value);
        std::uint8_t out[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
        append(out, 4);
    }

    // Reads the lowest byte first: 34 12 in hexadecimal with width 2 gives 0x1234. It takes all or
    // nothing: with too few bytes it sets the mark, returns 0 and stays where it is. The width
    // must not exceed 8, the size of the result.
    std::uint64_t takeLE(std::size_t width)
    {
        if (available() < width) {
            shortRead_ = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint64_t>(bytes_[position_ + i]) << (8 * i);
        position_ += width;
        return value;
    }
    // Going through the unsigned 32-bit type keeps the bit pattern, so four bytes of FF become -1.
    std::int32_t takeInt() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(takeLE(4))); }
    // Unlike takeLE it does not set the short-read mark on failure; a caller whose read should set
    // it calls markShort.
    bool takeBytes(std::size_t length, std::string* out)
    {
        if (available() < length)
            return false;
        if (out)
            out->assign(reinterpret_cast<const char*>(bytes_.data() + position_), length);
        position_ += length;
        return true;
    }
    // For reads that consume a length and then find that the text cannot be taken.
    void rewind(std::size_t position) { position_ = position; }
    void markShort() { shortRead_ = true; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool shortRead_ = false;
};

void checkSame(const vora::FlexByteArray& array, const Model& model)
{
    check(array.size() == model.size(), "size differs");
    check(array.bytesAvailable() == model.available(), "read position differs");
    check(array.shortRead() == model.shortRead(), "short-read mark differs");
    // An empty array must return a null pointer, so the bytes are compared only when there are
    // some.
    check(model.size() == 0 ? array.data() == nullptr
                            : array.data() && std::memcmp(array.data(), model.bytes().data(), model.size()) == 0,
          "bytes differ");
}

std::string takeText(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(300); }

// One read of the array, the same read of the model, and the two results compared.
void readOne(FuzzedDataProvider& in, vora::FlexByteArray& array, Model& model)
{
    switch (in.ConsumeIntegralInRange<int>(0, 8)) {
    // The two sides may be evaluated in either order, which does no harm because the array and the
    // model share no state.
    case 0: check(array.readInt() == model.takeInt(), "readInt"); break;
    case 1: check(array.readShort() == static_cast<std::int16_t>(model.takeLE(2)), "readShort"); break;
    case 2: check(array.readByte() == static_cast<std::uint8_t>(model.takeLE(1)), "readByte"); break;
    // Any byte other than 0 is true, not just 1.
    case 3: check(array.readBool() == (model.takeLE(1) != 0), "readBool"); break;
    case 4: {
        // A double travels as two integers, the number of decimal digits and the scaled value: 2
        // and 314 stand for 3.14. With 0 or fewer digits the value is taken as it is. If just the
        // first integer is there, it is still consumed and the result is 0.
        std::int32_t digits = model.takeInt();
        std::int32_t value = model.takeInt();
        double expected = digits <= 0 ? value : value / std::pow(10.0, static_cast<double>(digits));
        double got = array.readDouble();
        check(got == expected || (std::isnan(got) && std::isnan(expected)), "readDouble");
        break;
    }
    case 5: {
        std::size_t start = model.position();
        // With fewer than four bytes left this gives 0 and sets the mark itself. The read then
        // goes on as one of an empty string, with the position unchanged.
        std::int32_t count = model.takeInt();
        std::string expected;
        if (count < 0 || static_cast<std::size_t>(count) > model.available()) {
            // A negative or too large count gives the count's four bytes back as well, so the
            // failed read consumes nothing.
            model.rewind(start);
            model.markShort();
        } else {
            model.takeBytes(static_cast<std::size_t>(count), &expected);
        }
        check(array.readString() == expected, "readString");
        break;
    }
    case 6: {
        unsigned capacity = in.ConsumeIntegralInRange<unsigned>(0, 64);
        // The extra byte lies behind the stated capacity and must still hold 'x' after the read.
        std::vector<char> buffer(capacity + 1, 'x');
        std::size_t start = model.position();
        std::int32_t count = model.takeInt();
        // The terminator needs room too: a capacity of 4 takes three characters but not four. The
        // count is widened before 1 is added, so the largest 32-bit count cannot overflow.
        bool fits = count >= 0 && static_cast<std::uint64_t>(count) + 1 <= capacity &&
                    static_cast<std::size_t>(count) <= model.available();
        std::string expected;
        if (fits) {
            model.takeBytes(static_cast<std::size_t>(count), &expected);
        } else {
            // Back to before the count, so that the string can be read again with a larger buffer.
            model.rewind(start);
            model.markShort();
        }
        bool ok = array.readString(buffer.data(), capacity);
        check(ok == fits, "readString into a buffer: result");
        if (ok)
            check(std::memcmp(buffer.data(), expected.data(), expected.size()) == 0 && buffer[expected.size()] == 0,
                  "readString into a buffer: text");
        else if (capacity > 0)
            check(buffer[0] == 0, "readString into a buffer: emptied on failure");
        check(buffer[capacity] == 'x', "readString into a buffer: wrote past its capacity");
        break;
    }
    case 7: {
        // A pointer takes eight bytes, of which the first four are skipped and the last four give
        // the value. They are two separate reads, so the first can succeed and the second come up
        // short.
        model.takeInt();
        std::uint32_t expected = static_cast<std::uint32_t>(model.takeLE(4));
        check(reinterpret_cast<std::uintptr_t>(array.readPointer()) == expected, "readPointer");
        break;
    }
    default: {
        unsigned length = in.ConsumeIntegralInRange<unsigned>(0, 600);
        // One byte more than needed keeps the pointer valid when the length is 0.
        std::vector<unsigned char> out(length + 1);
        std::string expected;
        // A refused readBytes must move neither the position nor the short-read mark; checkSame
        // finds out after the step.
        bool fits = model.takeBytes(length, &expected);
        if (!fits)
            expected.clear();
        check(array.readBytes(out.data(), length) == fits, "readBytes: result");
        check(!fits || std::memcmp(out.data(), expected.data(), length) == 0, "readBytes: bytes");
        break;
    }
    }
}

// An item written to two arrays: the one being read (where writes append
// whatever the position) and one that only collects writes, read back at the end.
struct Written {
    // String is written from a std::string and may hold zero bytes; Text is written through a
    // character pointer and ends at its first zero byte. writeOne draws the kind as a number from
    // 0 to 7, so that range has to follow any change here.
    enum Kind { Int, Short, Byte, Bool, Double, String, Text, Pointer } kind = Int;
    std::int64_t number = 0;
    double x = 0;
    unsigned digits = 0;
    std::string text;
};

void writeOne(FuzzedDataProvider& in, vora::FlexByteArray& array, Model& model, vora::FlexByteArray& echo,
              std::vector<Written>& written)
{
    Written item;
    item.kind = static_cast<Written::Kind>(in.ConsumeIntegralInRange<int>(0, 7));
    // Marks where this item's bytes will start in echo, both for copying them and for seeing that
    // a refused write added none.
    std::size_t before = echo.size();
    switch (item.kind) {
    case Written::Int:
        item.number = in.ConsumeIntegral<std::int32_t>();
        echo.writeInt(static_cast<int>(item.number));
        break;
    case Written::Short:
        item.number = in.ConsumeIntegral<std::int16_t>();
        echo.writeShort(static_cast<short>(item.number));
        break;
    case Written::Byte:
        item.number = in.ConsumeIntegral<std::uint8_t>();
        echo.writeByte(static_cast<unsigned char>(item.number));
        break;
    case Written::Bool:
        item.number = in.ConsumeBool();
        echo.writeBool(item.number != 0);
        break;
    case Written::Double: {
        item.x = in.ConsumeFloatingPoint<double>();
        // One choice draws from all unsigned numbers to reach the refusals, the other stays within
        // 0 to 10, where many values can be stored.
        item.digits = in.ConsumeBool() ? in.ConsumeIntegral<unsigned>() : in.ConsumeIntegralInRange<unsigned>(0, 10);
        // The integer that would be stored: 1.5 with 2 digits gives 150. With 10 digits, values
        // beyond about 0.21 already leave the 32-bit range.
        double scaled = std::trunc(item.x * std::pow(10.0, static_cast<double>(item.digits)));
        // Zero is a case of its own: with a huge digit count the power is infinite and the product
        // is not a number, which would fail both comparisons. The digit count is itself stored as
        // a signed integer, hence its upper limit.
        bool fits =
            item.digits <= static_cast<unsigned>(INT_MAX) &&
            (item.x == 0.0 || (scaled >= static_cast<double>(INT_MIN) && scaled <= static_cast<double>(INT_MAX)));
        try {
            echo.writeDouble(item.x, item.digits);
            check(fits, "writeDouble took a value outside the fixed-point range");
        } catch (const vora::invalid_argument&) {
            check(!fits, "writeDouble refused a value in range");
            check(echo.size() == before, "a refused writeDouble wrote something");
            // Leaves before the item is recorded, so the array, the model and the written list
            // stay in step with echo.
            return;
        }
        break;
    }
    case Written::String:
        item.text = takeText(in);
        echo.writeString(item.text);
        break;
    case Written::Text:
        item.text = takeText(in);
        // The number passed with the text must not shorten it, since the whole text is expected
        // back.
        echo.writeString(item.text.c_str(), in.ConsumeIntegralInRange<unsigned>(0, 8));
        // The callee sees just a pointer, so the expected text ends at the first zero byte too:
        // "ab", zero, "c" comes back as "ab".
        item.text = item.text.c_str();
        break;
    case Written::Pointer:
        // Kept to 32 bits because reading a pointer returns no more than that.
        item.number = in.ConsumeIntegral<std::uint32_t>();
        echo.writePointer(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.number)));
        break;
    }
    // The same bytes go onto the array being read, behind what it already holds.
    array.writeBytes(echo.data() + before, echo.size() - before);
    // The model takes over the bytes as echo encoded them, so this step does not test the
    // encoding. That is left to readBack, which decodes echo.
    model.append(echo.data() + before, echo.size() - before);
    written.push_back(item);
}

// Reads the items in the order of writing. Items carry no type mark that is checked here, so one
// wrong length would shift what follows.
void readBack(vora::FlexByteArray& echo, const std::vector<Written>& written)
{
    // A refused read into too small a buffer is the one short read expected here.
    bool refused = false;
    for (const Written& item : written) {
        switch (item.kind) {
        case Written::Int: check(echo.readInt() == item.number, "int round trip"); break;
        case Written::Short: check(echo.readShort() == item.number, "short round trip"); break;
        case Written::Byte: check(echo.readByte() == item.number, "byte round trip"); break;
        case Written::Bool: check(echo.readBool() == (item.number != 0), "bool round trip"); break;
        case Written::Double: {
            // Truncated to the digits, never rounded away from zero (but for the
            // last bit of the binary product).
            double got = echo.readDouble();
            // The most that cutting can lose: 1.239 with 2 digits is stored as 123 and comes back
            // as 1.23, less than a step of 0.01 away.
            double step = item.digits > 0 ? std::pow(10.0, -static_cast<double>(item.digits)) : 1.0;
            // Allows for rounding in the binary product, in proportion to the value, with a tiny
            // fixed part for values near zero.
            double slack = std::fabs(item.x) * 1e-12 + 1e-300;
            check(std::fabs(got) <= std::fabs(item.x) + slack, "double round trip grew");
            check(std::fabs(item.x - got) <= step + slack, "double round trip lost more than its digits");
            // Zero is accepted for either sign, as -0.004 with 2 digits is cut to 0.
            check(got == 0 || (got > 0) == (item.x > 0), "double round trip changed sign");
            break;
        }
        case Written::String:
        case Written::Text: {
            // An empty text would make the small buffer empty, and a zero byte inside would cut
            // the comparison with the C string. Such texts, and those of 64 bytes or more, are
            // read as a std::string instead.
            if (!item.text.empty() && item.text.size() < 64 && item.text.find('\0') == std::string::npos) {
                // Too small a buffer leaves the string in place; one that fits takes it.
                std::vector<char> small(item.text.size());
                // The buffer has room for the text but not for its terminator. The next read finds
                // the string again only if this one left the position alone.
                check(!echo.readString(small.data(), static_cast<unsigned>(small.size())),
                      "string into a buffer too small");
                // The refusal sets the lasting short-read mark, which the final check has to allow
                // for.
                refused = true;
                std::vector<char> fits(item.text.size() + 1);
                check(echo.readString(fits.data(), static_cast<unsigned>(fits.size())) && item.text == fits.data(),
                      "string round trip into a buffer");
            } else {
                check(echo.readString() == item.text, "string round trip");
            }
            break;
        }
        case Written::Pointer:
            check(reinterpret_cast<std::uintptr_t>(echo.readPointer()) == static_cast<std::uintptr_t>(item.number),
                  "pointer round trip");
            break;
        }
    }
    // Bytes left over would mean that some item was written longer than it was read.
    check(echo.bytesAvailable() == 0, "round trip left bytes over");
    check(echo.shortRead() == refused, "round trip came up short");
}

// The plain byte array: positions the input picks, all-or-nothing reads.
void plainBytes(FuzzedDataProvider& in, const std::vector<std::uint8_t>& bytes)
{
    vora::ByteArray array(bytes.data(), bytes.size());
    std::size_t position = 0;
    for (int step = 0; step < 16 && in.remaining_bytes(); ++step) {
        if (in.ConsumeBool()) {
            // Reaches up to two past the end. The end itself is a valid position, one more is not.
            unsigned long to = in.ConsumeIntegralInRange<unsigned long>(0, bytes.size() + 2);
            bool ok = array.setPosition(to);
            check(ok == (to <= bytes.size()), "setPosition");
            if (ok)
                position = to;
        } else {
            unsigned long length = in.ConsumeIntegralInRange<unsigned long>(0, bytes.size() + 2);
            std::vector<unsigned char> out(length + 1);
            // The position stays within the size, so the subtraction cannot wrap.
            bool fits = length <= bytes.size() - position;
            check(array.readBytes(out.data(), length) == fits, "plain readBytes");
            if (fits) {
                check(length == 0 || std::memcmp(out.data(), bytes.data() + position, length) == 0,
                      "plain readBytes: bytes");
                position += length;
            }
        }
        // Compared after refused calls as well, which must leave the position where it was.
        check(array.getPosition() == position && array.bytesAvailable() == bytes.size() - position, "plain position");
    }
    // A copy starts at the beginning.
    vora::ByteArray copy(array);
    check(copy.getPosition() == 0 && copy.size() == bytes.size(), "copy starts at 0");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // Up to 512 bytes become the contents to read; what is left of the input chooses the steps.
    std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 512));
    plainBytes(in, bytes);

    vora::FlexByteArray array(bytes.data(), static_cast<unsigned int>(bytes.size()));
    Model model(bytes);
    // Receives writes alone until the loop is over, so its read position is still at the start
    // when readBack begins.
    vora::FlexByteArray echo;
    std::vector<Written> written;
    // Ends with the input or after 200 steps, which bounds the time and the growth of the arrays.
    for (int step = 0; step < 200 && in.remaining_bytes(); ++step) {
        // One value in four leads to a write, so reads often reach the end of the bytes and the
        // short-read rules get used.
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
            writeOne(in, array, model, echo, written);
        else
            readOne(in, array, model);
        checkSame(array, model);
        // Every 32 steps, first after step 31, when the array has usually been read in part and a
        // copied position would show.
        if (step % 32 == 31) {
            vora::FlexByteArray copy(array);
            check(copy.bytesAvailable() == copy.size() && copy.size() == array.size(), "a copy starts reading at 0");
        }
    }
    // Comes last, since reading moves echo's position and the loop still appends to it.
    readBack(echo, written);
    return 0;
}
