// The monitor parameter record's byte form: sizes per version, layout, round trips, bad counts, emulation test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "MonitorParameter.h"
#include "vora/Exception.h"
#include "vora/FlexByteArray.h"

namespace {

std::vector<unsigned char> bytesOf(const MonitorParameter& record)
{
    vora::FlexByteArray bytes;
    record.writeToBytes(&bytes);
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size());
}

// Reads into a new record, so fields that the bytes do not carry show their default values. The
// record is returned even when reading fails; pass ok to tell the difference.
MonitorParameter readBack(const std::vector<unsigned char>& bytes, bool* ok = nullptr)
{
    vora::FlexByteArray array(bytes.data(), static_cast<unsigned>(bytes.size()));
    MonitorParameter record;
    bool result = record.initWithBytes(array);
    if (ok)
        *ok = result;
    return record;
}

// Joins four bytes, lowest first, starting from the highest. FD FF FF FF gives -3. An offset past
// the end throws through at() instead of reading stray memory.
int32_t intAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes.at(offset + i);
    return static_cast<int32_t>(value);
}

// Every field set to a value the byte form keeps exactly.
MonitorParameter filled(int32_t version, std::size_t entries)
{
    MonitorParameter record;
    record.version = version;
    record.brightness = 120;
    record.contrast = -3;
    for (std::size_t i = 0; i < entries; ++i) {
        record.redLUT.push_back(static_cast<double>(i % 256) / 256); // exact in nine decimals
        record.greenLUT.push_back(0.5);
        record.blueLUT.push_back(-0.25);
    }
    record.hlgSystemGammaEnable = true;
    record.hlgSystemGamma = 12;
    record.hlgClipping = 1;
    // Gives each field its own number, so swapped fields show up: the hues and saturations get 100
    // to 111, the lightness values 112 to 117.
    int32_t next = 100;
    for (int32_t* field : {&record.redHue, &record.redSaturation, &record.greenHue, &record.greenSaturation,
                           &record.blueHue, &record.blueSaturation, &record.cyanHue, &record.cyanSaturation,
                           &record.magentaHue, &record.magentaSaturation, &record.yellowHue, &record.yellowSaturation,
                           &record.redLightness, &record.greenLightness, &record.blueLightness, &record.cyanLightness,
                           &record.magentaLightness, &record.yellowLightness})
        *field = next++;
    // Gains and matrix elements are stored with six decimals, so these values have at most six.
    record.redGain = 0.987654;
    record.greenGain = 1.0;
    record.blueGain = 0.5;
    const double matrix[9] = {0.9, 0.05, 0.05, -0.5, 1.25, 0.25, 0, 0.125, 0.875};
    std::memcpy(record.emulationMatrix, matrix, sizeof matrix);
    return record;
}

// Compares doubles exactly, which works because the callers use values the byte form keeps. Pass
// withLightness as false for versions below 2, whose bytes leave the lightness fields out.
void expectSame(const MonitorParameter& a, const MonitorParameter& b, bool withLightness)
{
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.brightness, b.brightness);
    EXPECT_EQ(a.contrast, b.contrast);
    EXPECT_EQ(a.redLUT, b.redLUT);
    EXPECT_EQ(a.greenLUT, b.greenLUT);
    EXPECT_EQ(a.blueLUT, b.blueLUT);
    EXPECT_EQ(a.hlgSystemGammaEnable, b.hlgSystemGammaEnable);
    EXPECT_EQ(a.hlgSystemGamma, b.hlgSystemGamma);
    EXPECT_EQ(a.hlgClipping, b.hlgClipping);
    EXPECT_EQ(a.redHue, b.redHue);
    EXPECT_EQ(a.yellowSaturation, b.yellowSaturation);
    EXPECT_EQ(a.magentaHue, b.magentaHue);
    EXPECT_EQ(a.redGain, b.redGain);
    EXPECT_EQ(a.greenGain, b.greenGain);
    EXPECT_EQ(a.blueGain, b.blueGain);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a.emulationMatrix[i], b.emulationMatrix[i]) << "element " << i;
    if (withLightness) {
        EXPECT_EQ(a.redLightness, b.redLightness);
        EXPECT_EQ(a.yellowLightness, b.yellowLightness);
    }
}

TEST(MonitorParameterTest, DefaultRecord)
{
    MonitorParameter record;
    EXPECT_EQ(3, record.version);
    EXPECT_TRUE(record.redLUT.empty());
    EXPECT_FALSE(record.hlgSystemGammaEnable);
    // An untouched record must also survive the round trip, empty tables included.
    expectSame(record, readBack(bytesOf(record)), true);
}

TEST(MonitorParameterTest, ExactSizeAndRoundTripForEveryVersion)
{
    struct Case {
        int32_t version;
        std::size_t entries;
        std::size_t size;
    };
    // A size is 16 bytes of head, 24 per table entry, 1 for the flag, 56 for 14 integers, 96 for
    // 12 fixed-point numbers and, from version 2 on, 24 for the lightness values. Version 3 with
    // no entries gives 193; 256 entries add 6144 and make 6337. Version 1 is 24 shorter: 6313.
    const Case cases[] = {
        {3, 256, 6337}, {3, 1024, 24769}, {3, 0, 193}, {2, 256, 6337}, {1, 256, 6313}, {1, 1024, 24745}, {0, 256, 6313},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.version << ", " << c.entries << " entries");
        MonitorParameter record = filled(c.version, c.entries);
        std::vector<unsigned char> bytes = bytesOf(record);
        EXPECT_EQ(c.size, bytes.size());

        bool ok = false;
        MonitorParameter back = readBack(bytes, &ok);
        EXPECT_TRUE(ok);
        expectSame(record, back, c.version >= 2);
        if (c.version < 2) {
            EXPECT_EQ(0, back.redLightness); // not carried: a new record's value
            EXPECT_EQ(0, back.yellowLightness);
        }
        // Writing the result again must give the same bytes, which also covers the fields
        // expectSame does not compare.
        EXPECT_EQ(bytes, bytesOf(back));
    }
}

TEST(MonitorParameterTest, LayoutOfTheItems)
{
    // Two entries are enough to show that the tables are interleaved: red, green and blue of one
    // entry lie together, 8 bytes each, before the next entry.
    MonitorParameter record = filled(3, 2);
    std::vector<unsigned char> bytes = bytesOf(record);
    EXPECT_EQ(3, intAt(bytes, 0));
    EXPECT_EQ(120, intAt(bytes, 4));
    EXPECT_EQ(-3, intAt(bytes, 8));
    EXPECT_EQ(2, intAt(bytes, 12));
    // Second entry: red 1/256, green 0.5, blue -0.25, nine decimals each.
    EXPECT_EQ(9, intAt(bytes, 16 + 24));
    // A fixed-point number is its count of decimals followed by the scaled integer: 1/256 is
    // 0.00390625, and times 10^9 that is 3906250.
    EXPECT_EQ(3906250, intAt(bytes, 16 + 24 + 4));
    EXPECT_EQ(500000000, intAt(bytes, 16 + 32 + 4));
    EXPECT_EQ(-250000000, intAt(bytes, 16 + 40 + 4));
    const std::size_t afterTables = 16 + 2 * 24;
    EXPECT_EQ(1, bytes.at(afterTables));
    EXPECT_EQ(12, intAt(bytes, afterTables + 1));  // HLG system gamma
    EXPECT_EQ(1, intAt(bytes, afterTables + 5));   // clipping
    EXPECT_EQ(100, intAt(bytes, afterTables + 9)); // red hue
    // Skips the one-byte flag and 14 integers: gamma, clipping and the twelve hues and
    // saturations.
    const std::size_t gains = afterTables + 1 + 14 * 4;
    EXPECT_EQ(6, intAt(bytes, gains));
    EXPECT_EQ(987654, intAt(bytes, gains + 4));
    // The three gains take 24 bytes, then come the matrix elements at 8 bytes each. Element 3 is
    // -0.5, stored as -500000 with six decimals.
    EXPECT_EQ(-500000, intAt(bytes, gains + 24 + 3 * 8 + 4)); // matrix[3]
    const std::size_t lightness = gains + 12 * 8;
    EXPECT_EQ(112, intAt(bytes, lightness)); // red lightness
    // The six lightness values end the record; nothing may follow them.
    EXPECT_EQ(lightness + 6 * 4, bytes.size());
}

TEST(MonitorParameterTest, ValuesKeepOnlyTheWrittenPrecision)
{
    MonitorParameter record;
    record.redLUT = {0.123456789123};
    record.greenLUT = {0};
    record.blueLUT = {0};
    record.redGain = 1.23456789;
    record.emulationMatrix[4] = -0.5;
    MonitorParameter back = readBack(bytesOf(record));
    EXPECT_DOUBLE_EQ(0.123456789, back.redLUT.at(0));
    // Extra digits are cut off, not rounded: rounding 1.23456789 to six decimals would give
    // 1.234568.
    EXPECT_DOUBLE_EQ(1.234567, back.redGain);
    EXPECT_EQ(-0.5, back.emulationMatrix[4]);
}

TEST(MonitorParameterTest, ShorterGreenAndBlueTablesAreWrittenAsZeros)
{
    MonitorParameter record;
    // The red table sets the entry count. Green has one value and blue none, so the missing places
    // are filled with 0 up to two entries.
    record.redLUT = {0.25, 0.5};
    record.greenLUT = {0.75};
    MonitorParameter back = readBack(bytesOf(record));
    EXPECT_EQ((std::vector<double>{0.25, 0.5}), back.redLUT);
    EXPECT_EQ((std::vector<double>{0.75, 0}), back.greenLUT);
    EXPECT_EQ((std::vector<double>{0, 0}), back.blueLUT);
}

TEST(MonitorParameterTest, ValueOutsideTheFixedPointRangeIsRefusedOnWriting)
{
    MonitorParameter record;
    // With nine decimals, 2.5 becomes 2500000000, more than the 2147483647 a signed 32-bit integer
    // holds. Green and blue have valid entries, so red alone causes the exception.
    record.redLUT = {2.5};
    record.greenLUT = {0};
    record.blueLUT = {0};
    vora::FlexByteArray bytes;
    EXPECT_THROW(record.writeToBytes(&bytes), vora::invalid_argument);
}

// A record's head with the given count, then `entries` table entries and the rest of a version 3 record.
std::vector<unsigned char> withCount(int32_t count, int entries)
{
    // The body keeps its real number of entries; only the announced count is changed, so the two
    // can disagree.
    MonitorParameter record = filled(3, static_cast<std::size_t>(entries));
    std::vector<unsigned char> bytes = bytesOf(record);
    // Overwrites the count at offset 12, lowest byte first. The unsigned cast keeps the shift well
    // defined for negative counts: -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<unsigned char>(static_cast<uint32_t>(count) >> (8 * i));
    return bytes;
}

TEST(MonitorParameterTest, TableCounts)
{
    bool ok = false;
    // No entries announced: none read, the rest follows at once.
    MonitorParameter none = readBack(withCount(0, 0), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(none.redLUT.empty());
    // The first hue has its right value only if reading went on directly after the count.
    EXPECT_EQ(100, none.redHue);

    // A negative count reads as none.
    MonitorParameter negative = readBack(withCount(-5, 0), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(negative.redLUT.empty());
    EXPECT_EQ(12, negative.hlgSystemGamma);
}

TEST(MonitorParameterTest, CountLargerThanTheBytesLeftIsRefusedAndChangesNothing)
{
    // Four entries and the rest of the record leave room for at most 11.
    const int32_t counts[] = {12, 300, 0x7fffffff};
    for (int32_t count : counts) {
        SCOPED_TRACE(count);
        std::vector<unsigned char> bytes = withCount(count, 4);
        vora::FlexByteArray array(bytes.data(), static_cast<unsigned>(bytes.size()));
        MonitorParameter record = filled(3, 1);
        // Makes the record differ from the incoming bytes in version as well as in table length,
        // so even a partly applied read would show.
        record.version = 2;
        EXPECT_FALSE(record.initWithBytes(array));
        expectSame(filled(2, 1), record, true);
    }
    // Exactly as many entries as announced, the rest missing: read, later fields 0.
    std::vector<unsigned char> bytes = withCount(4, 4);
    // Cuts the bytes right after the fourth entry. Unlike missing table entries, a missing tail is
    // accepted.
    bytes.resize(16 + 4 * 24);
    bool ok = false;
    MonitorParameter record = readBack(bytes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(4u, record.blueLUT.size());
    EXPECT_FALSE(record.hlgSystemGammaEnable);
    EXPECT_EQ(0, record.redHue);
    EXPECT_EQ(0, record.blueGain);
}

TEST(MonitorParameterTest, ShortArrayLeavesTheLaterFieldsZero)
{
    // Holds the version and the brightness only. The contrast and the count then read as 0, so the
    // tables stay empty.
    vora::FlexByteArray bytes;
    bytes.writeInt(2);
    bytes.writeInt(80);
    MonitorParameter record;
    EXPECT_TRUE(record.initWithBytes(bytes));
    EXPECT_EQ(2, record.version);
    EXPECT_EQ(80, record.brightness);
    EXPECT_EQ(0, record.contrast);
    EXPECT_TRUE(record.redLUT.empty());
    EXPECT_EQ(0, record.yellowLightness);
}

TEST(MonitorParameterTest, EmulationIsAnyDepartureFromTheIdentityBeyondTheStoredPrecision)
{
    struct Case {
        int element;
        double value;
        bool emulation;
    };
    // Element -1 leaves the matrix as the identity. A difference of 0.000001, one unit of the last
    // stored decimal, does not count as emulation, while 0.001 does.
    const Case cases[] = {
        {-1, 0, false},                         // the identity itself
        {0, 0.999, true},                       // diagonal just under 1
        {4, 1.5, true},                         // diagonal above 1
        {8, 0.98, true},  {1, 0.03, true},      // small off-diagonal element
        {5, -0.5, true},  {0, 0.999999, false}, // the byte form's last decimal
        {3, 1e-7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "element " << c.element << " = " << c.value);
        MonitorParameter record;
        // In a 3 by 3 matrix stored row by row, indexes 0, 4 and 8 form the diagonal.
        for (int i = 0; i < 9; ++i)
            record.emulationMatrix[i] = i % 4 == 0 ? 1.0 : 0.0;
        if (c.element >= 0)
            record.emulationMatrix[c.element] = c.value;
        EXPECT_EQ(c.emulation, record.isEmulation());
        // The answer must be the same after a round trip, so the cut to six decimals may not turn
        // an identity into an emulation.
        EXPECT_EQ(c.emulation, readBack(bytesOf(record)).isEmulation());
    }
}

} // namespace
