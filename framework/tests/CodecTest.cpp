// Byte arrays and the Flex argument codec.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "vora/ByteArray.h"
#include "vora/Exception.h"
#include "vora/FlexByteArray.h"

namespace {

// Takes the whole content from the first byte, whatever the read position, so a test can inspect
// the bytes and still read the items afterwards.
std::vector<unsigned char> bytesOf(const vora::FlexByteArray& a)
{
    return std::vector<unsigned char>(a.data(), a.data() + a.size());
}

// Builds raw input, four bytes per value with the read position at zero. Tests use it to forge
// counts and digit numbers that the writers would not produce.
vora::FlexByteArray ints(std::initializer_list<int> values)
{
    vora::FlexByteArray a;
    for (int v : values)
        a.writeInt(v);
    return a;
}

TEST(VoraByteArray, PositionAndAllOrNothingReads)
{
    const unsigned char src[] = {1, 2, 3, 4, 5};
    vora::ByteArray a(src, 5);
    // The end itself is a valid position, with nothing left to read; one past it is refused.
    EXPECT_TRUE(a.setPosition(a.size()));
    EXPECT_FALSE(a.setPosition(a.size() + 1));
    EXPECT_EQ(a.getPosition(), 5u);
    ASSERT_TRUE(a.setPosition(2));
    unsigned char out[4] = {0};
    // Three bytes remain after position 2, so a read of four fails as a whole and leaves the
    // position where it was.
    EXPECT_FALSE(a.readBytes(out, 4));
    EXPECT_EQ(a.getPosition(), 2u);
    // A check that added position and length would wrap here: 2 plus the largest unsigned value is
    // 1, which looks in range.
    EXPECT_FALSE(a.readBytes(out, ~0ul)) << "a huge length must not overflow the test";
    EXPECT_TRUE(a.readBytes(out, 3));
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(a.bytesAvailable(), 0u);
    a.writeBytes(src, 2);
    EXPECT_EQ(a.getPosition(), 5u) << "writes append, the read position stays";
    EXPECT_EQ(a.bytesAvailable(), 2u);
    a.clear();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.getPosition(), 0u);
}

TEST(VoraByteArray, CopiesStartAtZero)
{
    const unsigned char src[] = {9, 8, 7};
    vora::ByteArray a(src, 3);
    // Moves the source off zero, as otherwise a copied position could not be told from a reset
    // one.
    a.setPosition(2);
    vora::ByteArray b(a);
    EXPECT_EQ(b.getPosition(), 0u);
    vora::ByteArray c;
    c = a;
    EXPECT_EQ(c.getPosition(), 0u);
    EXPECT_EQ(c.size(), 3u);
}

TEST(VoraByteArray, ViewOfASharedBlockReadsInPlaceAndCopiesOutOnlyToWrite)
{
    std::shared_ptr<unsigned char[]> block(new unsigned char[8]);
    // Copies eight characters without the literal's terminating zero, which would not fit. The
    // dots mark the bytes outside the view.
    std::memcpy(block.get(), "..abcd..", 8);
    vora::ByteArray view(block, 2, 4);
    EXPECT_EQ(view.data(), block.get() + 2) << "no copy";
    EXPECT_EQ(view.size(), 4u);
    // One reference is the test's own and the other the view's, so the use count shows who still
    // holds the block.
    EXPECT_EQ(block.use_count(), 2);
    unsigned char out[4] = {0};
    ASSERT_TRUE(view.readBytes(out, 2));
    EXPECT_EQ(std::memcmp(out, "ab", 2), 0);
    // Position 2 leaves two bytes in the view but four in the block, so a check against the
    // block's end would wrongly allow three.
    EXPECT_FALSE(view.readBytes(out, 3)) << "the view ends where it was told";
    EXPECT_FALSE(view.setPosition(5));

    // Copied while the view still shares the block, so that the count of 1 below proves both that
    // the copy has its own bytes and that writing made the view let go.
    vora::ByteArray copy(view);
    const unsigned char more[] = {'e'};
    view.writeBytes(more, 1);
    EXPECT_EQ(block.use_count(), 1) << "neither the copy nor the written view holds the block";
    EXPECT_EQ(std::memcmp(block.get(), "..abcd..", 8), 0) << "a write never lands in the shared block";
    EXPECT_EQ(std::vector<unsigned char>(view.data(), view.data() + view.size()),
              (std::vector<unsigned char>{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(view.getPosition(), 2u) << "the read position survives the copy-out";
    // Frees the shared memory, so the copy's bytes can only come from storage of its own.
    block.reset();
    EXPECT_EQ(std::vector<unsigned char>(copy.data(), copy.data() + copy.size()),
              (std::vector<unsigned char>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(vora::ByteArray(nullptr, 0, 0).data(), nullptr);
}

TEST(VoraByteArray, MovingAndClearingAViewLetTheBlockGo)
{
    std::shared_ptr<unsigned char[]> block(new unsigned char[4]{1, 2, 3, 4});
    vora::ByteArray view(block, 1, 3);
    vora::ByteArray moved(std::move(view));
    EXPECT_EQ(moved.size(), 3u);
    // Still 2 and not 3: the move hands the reference over instead of adding one.
    EXPECT_EQ(block.use_count(), 2);
    // Starts with bytes of its own, so the move assignment has to replace owned storage with a
    // view.
    vora::ByteArray target(reinterpret_cast<const unsigned char*>("xy"), 2);
    target = std::move(moved);
    EXPECT_EQ(moved.size(), 0u);
    ASSERT_EQ(target.size(), 3u);
    // The view began at offset 1 of {1, 2, 3, 4}, so its first byte is 2, and that offset has to
    // survive both moves.
    EXPECT_EQ(target.data()[0], 2);
    EXPECT_EQ(block.use_count(), 2);
    target.clear();
    EXPECT_EQ(target.size(), 0u);
    EXPECT_EQ(block.use_count(), 1);
}

TEST(VoraFlexByteArray, ItemsRoundTripLittleEndian)
{
    vora::FlexByteArray a;
    a.writeInt(-2);
    a.writeShort(0x1234);
    a.writeByte(0xAB);
    a.writeBool(true);
    a.writeString("hé");
    // The string's count is in bytes, not characters: "hé" has two characters but takes three
    // bytes in UTF-8, so the prefix is 3. The items carry no type marks, so they must be read in
    // the order they were written.
    EXPECT_EQ(bytesOf(a),
              (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xAB, 1, 3, 0, 0, 0, 'h', 0xC3, 0xA9}));
    EXPECT_EQ(a.readInt(), -2);
    EXPECT_EQ(a.readShort(), 0x1234);
    EXPECT_EQ(a.readByte(), 0xAB);
    EXPECT_TRUE(a.readBool());
    EXPECT_EQ(a.readString(), "hé");
    EXPECT_EQ(a.bytesAvailable(), 0u);
}

TEST(VoraFlexByteArray, ShortReadsYieldZeroAndKeepThePosition)
{
    const unsigned char three[] = {7, 8, 9};
    vora::FlexByteArray a(three, 3);
    // Three bytes are too few for an int, so the result is 0 and the position stays at 0. The next
    // reads then find 7, and 8 and 9 as one short, 8 + 9 * 256 = 2312.
    EXPECT_EQ(a.readInt(), 0);
    EXPECT_EQ(a.readByte(), 7);
    EXPECT_EQ(a.readShort(), 8 | (9 << 8));
    EXPECT_EQ(a.readShort(), 0);
    EXPECT_EQ(a.readByte(), 0);
    EXPECT_FALSE(a.readBool());
    EXPECT_EQ(a.readPointer(), nullptr);

    const unsigned char two[] = {2};
    vora::FlexByteArray b(two, 1);
    EXPECT_TRUE(b.readBool()) << "any non-zero byte is true";
}

// Each read that comes up short marks the array; whole reads, the empty string
// among them, leave it clear.
TEST(VoraFlexByteArray, ShortReadIsStickyOnceAnyReadComesUpShort)
{
    // A returned 0 or empty string may be a real value or a failed read; shortRead is what tells
    // them apart. Each case reads from a fresh array, since the mark does not go away.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::function<void(vora::FlexByteArray&)> read;
        bool expectShort;
    };
    const std::vector<Case> cases = {
        {"whole int", {1, 0, 0, 0}, [](vora::FlexByteArray& a) { a.readInt(); }, false},
        {"empty string", {0, 0, 0, 0}, [](vora::FlexByteArray& a) { a.readString(); }, false},
        {"int on three bytes", {1, 0, 0}, [](vora::FlexByteArray& a) { a.readInt(); }, true},
        {"short on one byte", {1}, [](vora::FlexByteArray& a) { a.readShort(); }, true},
        {"byte on nothing", {}, [](vora::FlexByteArray& a) { a.readByte(); }, true},
        {"double missing its value", {1, 0, 0, 0}, [](vora::FlexByteArray& a) { a.readDouble(); }, true},
        {"string count -1", {0xff, 0xff, 0xff, 0xff}, [](vora::FlexByteArray& a) { a.readString(); }, true},
        {"string longer than the bytes", {5, 0, 0, 0, 'a'}, [](vora::FlexByteArray& a) { a.readString(); }, true},
        {"string too large for its buffer",
         {3, 0, 0, 0, 'a', 'b', 'c'},
         [](vora::FlexByteArray& a) {
             // Three characters need four bytes with the terminating zero, so a complete string
             // also counts as short when the target is too small.
             char buffer[3];
             a.readString(buffer, sizeof buffer);
         },
         true},
        {"pointer on four bytes", {4, 0, 0, 0}, [](vora::FlexByteArray& a) { a.readPointer(); }, true},
        {"a whole read after a short one",
         {9},
         [](vora::FlexByteArray& a) {
             // The int fails on the single byte without consuming it, and the byte read then
             // succeeds. That success must not clear the mark.
             a.readInt();
             a.readByte();
         },
         true},
    };
    for (const Case& c : cases) {
        vora::FlexByteArray a(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
        c.read(a);
        EXPECT_EQ(a.shortRead(), c.expectShort) << c.name;
    }
}

// A double travels as two ints, the digit count and the value times that power of ten. 0.57 has no
// exact binary form, and times 100 it comes out just below 57, which truncates to 56; -12.5 goes
// towards zero to -12. Ten to the power 400 is infinite as a double, and zero times infinity is
// not a number, so zero has to come through as a plain 0.
TEST(VoraFlexByteArray, FixedPointDoublesAreTruncated)
{
    struct Case {
        double x;
        unsigned digits;
        int value;
    } cases[] = {{0.57, 2, 56}, {-1.25, 1, -12}, {3.9, 0, 3}, {0.0, 400, 0}, {-0.5, 0, 0}};
    for (const Case& c : cases) {
        vora::FlexByteArray a;
        a.writeDouble(c.x, c.digits);
        EXPECT_EQ(a.readInt(), static_cast<int>(c.digits)) << c.x;
        EXPECT_EQ(a.readInt(), c.value) << c.x;
    }
}

TEST(VoraFlexByteArray, DoublesOutsideTheIntRangeAreRefused)
{
    // The last value is a near miss: 2147483.648 with three digits becomes 2147483648, one above
    // INT_MAX. NaN compares false with everything, so a test of the form "x above the limit" would
    // let it pass.
    const double bad[] = {3e9, -3e9, 1.0 / 0.0, 0.0 / 0.0, 2147483.648};
    for (double x : bad) {
        vora::FlexByteArray a;
        EXPECT_THROW(a.writeDouble(x, 3), vora::invalid_argument) << x;
        // The digit count goes first on the wire, so the range has to be checked before anything
        // is written.
        EXPECT_EQ(a.size(), 0u) << "nothing half-written";
    }
    vora::FlexByteArray a;
    // Here the value is harmless but the digit count, 2 to the power 31, does not fit the int that
    // carries it.
    EXPECT_THROW(a.writeDouble(1.0, 1u << 31), vora::invalid_argument);
}

TEST(VoraFlexByteArray, ReadDouble)
{
    // 1234 with three digits is 1234 / 1000. A negative digit count, as in the next line, leaves
    // the value unscaled.
    EXPECT_DOUBLE_EQ(ints({3, 1234}).readDouble(), 1.234);
    EXPECT_DOUBLE_EQ(ints({-2, 5}).readDouble(), 5.0);
    EXPECT_DOUBLE_EQ(ints({0, -7}).readDouble(), -7.0);
    EXPECT_DOUBLE_EQ(ints({INT_MAX, 5}).readDouble(), 0.0) << "a huge digit count costs nothing";
    // Unlike the single-item reads, a cut double does not go back to its start: the digit count
    // was whole and stays consumed, and only the value is missing.
    vora::FlexByteArray cut = ints({2});
    EXPECT_DOUBLE_EQ(cut.readDouble(), 0.0);
    EXPECT_EQ(cut.bytesAvailable(), 0u) << "the complete first int is consumed";
}

TEST(VoraFlexByteArray, ReadStringCountRules)
{
    vora::FlexByteArray empty = ints({0});
    EXPECT_EQ(empty.readString(), "");
    EXPECT_EQ(empty.bytesAvailable(), 0u) << "a count of 0 consumes its 4 bytes";

    // A refused count is not consumed either. With count 5 and two bytes behind it, all 4 + 2 = 6
    // bytes are still there afterwards.
    struct Case {
        const char* what;
        int count;
        unsigned extra;
    } refused[] = {{"count above the bytes left", 5, 2}, {"negative count", -1, 8}, {"huge count", INT_MAX, 3}};
    for (const Case& c : refused) {
        vora::FlexByteArray a = ints({c.count});
        for (unsigned i = 0; i < c.extra; ++i)
            a.writeByte('a');
        EXPECT_EQ(a.readString(), "") << c.what;
        EXPECT_EQ(a.bytesAvailable(), 4u + c.extra) << c.what << ": nothing consumed";
    }
    // Here the count itself is cut: two of its four bytes exist, and both stay unread.
    vora::FlexByteArray cutCount(reinterpret_cast<const unsigned char*>("\x05\x00"), 2);
    EXPECT_EQ(cutCount.readString(), "");
    EXPECT_EQ(cutCount.bytesAvailable(), 2u);
}

TEST(VoraFlexByteArray, ReadStringIntoABuffer)
{
    vora::FlexByteArray a;
    a.writeString("hello");
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    // An exact fit: five characters and the terminating zero fill all six bytes.
    EXPECT_TRUE(a.readString(buffer, 6));
    EXPECT_STREQ(buffer, "hello");

    vora::FlexByteArray six;
    six.writeString("sixsix");
    char small[6] = "zzzzz";
    // "sixsix" would need seven bytes. Nothing is truncated to fit: the read is refused, and the 4
    // + 6 bytes can be read again with a larger buffer.
    EXPECT_FALSE(six.readString(small, 6));
    EXPECT_EQ(six.bytesAvailable(), 10u) << "the position returns to the count";
    // The old content is cut off even on failure, so a caller that ignores the result sees an
    // empty string and no leftovers.
    EXPECT_EQ(small[0], '\0');

    struct Case {
        const char* what;
        int count;
        unsigned extra;
    } refused[] = {{"negative count", -3, 4}, {"fewer bytes than the count", 4, 2}, {"huge count", INT_MAX, 0}};
    for (const Case& c : refused) {
        vora::FlexByteArray b = ints({c.count});
        for (unsigned i = 0; i < c.extra; ++i)
            b.writeByte('q');
        char out[16] = "garbage";
        EXPECT_FALSE(b.readString(out, sizeof out)) << c.what;
        EXPECT_EQ(out[0], '\0') << c.what;
        EXPECT_EQ(b.bytesAvailable(), 4u + c.extra) << c.what;
    }
}

// The second argument does not limit the write: all six characters go out despite the 2. A null
// pointer is written as an empty string, so a reader still finds an item in its place.
TEST(VoraFlexByteArray, CStringWriteIgnoresCapacity)
{
    vora::FlexByteArray a;
    a.writeString("abcdef", 2);
    a.writeString(static_cast<const char*>(nullptr), 10);
    EXPECT_EQ(a.readString(), "abcdef");
    EXPECT_EQ(a.readString(), "");
    EXPECT_EQ(a.bytesAvailable(), 0u);
}

TEST(VoraFlexByteArray, PointerForm)
{
    vora::FlexByteArray a;
    // Only the number matters; the address is made up and must not be dereferenced.
    a.writePointer(reinterpret_cast<const void*>(0x12345678u));
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(a.readPointer(), reinterpret_cast<void*>(0x12345678u));
}

TEST(VoraFlexByteArray, CopyOfAHalfReadArrayStartsAtZero)
{
    vora::FlexByteArray a = ints({1, 2});
    EXPECT_EQ(a.readInt(), 1);
    vora::FlexByteArray b = a;
    EXPECT_EQ(b.readInt(), 1);
    vora::FlexByteArray c;
    c = a;
    EXPECT_EQ(c.readInt(), 1);
    // Read last, to show that neither copying nor reading from the copies moved the position of a.
    EXPECT_EQ(a.readInt(), 2) << "the original keeps its own position";
}

} // namespace
