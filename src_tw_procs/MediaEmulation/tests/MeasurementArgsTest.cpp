// What the device-measurement job and its commands accept from the wire and from the sensor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MediaEmulation/DeviceFeatureArgs.h"
#include "MediaEmulation/MediaEmulationMeasurementProc.h"
#include "MediaEmulation/MediaEmulationWire.h"
#include "vora/FlexByteArray.h"

// A component is carried as long as its value times a million fits a signed 32-bit integer.
// 2147.483647 gives 2147483647, the largest such number, and passes, while 2147.49 would need
// 2147490000 and is refused. The cases put the oversized value in X, Y and Z in turn, and NaN must
// fail as well.
TEST(MeasurementReading, CarriedOnlyWhenEveryComponentFitsSixDecimals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double X, Y, Z;
        bool carried;
    } cases[] = {
        {0.0, 2147.48, 0.0, true},   {0.0, 2147.49, 0.0, false},    {2147.49, 1.0, 1.0, false},
        {1.0, 1.0, 2147.49, false},  {-0.01, 0.5, 0.2, true},       {1.0, nan, 1.0, false},
        {1.0, -2147.49, 1.0, false}, {2147.483647, 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << " " << c.Y << " " << c.Z);
        colour reading{};
        reading.X = c.X;
        reading.Y = c.Y;
        reading.Z = c.Z;
        EXPECT_EQ(MediaEmulationMeasurementProc::carried(reading), c.carried);
    }
}

TEST(MeasurementWire, XYZListCountsAreCheckedAgainstTheBytesLeft)
{
    struct Case {
        const char* name;
        int32_t count;
        int triples;
        bool negativeIsEmpty;
        bool ok;
        std::size_t size;
    } cases[] = {
        {"whole", 2, 2, false, true, 2},        {"empty", 0, 0, false, true, 0},
        {"one missing", 3, 2, false, false, 0}, {"huge", 0x7fffffff, 2, false, false, 0},
        {"negative", -1, 0, false, false, 0},   {"negative as none", -5, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vora::FlexByteArray a;
        a.writeInt(c.count);
        // The number of triples written is independent of the count announced, so "one missing"
        // promises three and delivers two.
        for (int i = 0; i < c.triples; ++i)
            MediaEmulationWire::writeXYZ(a, 1.0 + i, 2.0, 3.0);
        vora::FlexByteArray in(a.data(), static_cast<unsigned>(a.size()));
        std::vector<XYZColour> out;
        EXPECT_EQ(MediaEmulationWire::readXYZList(in, 1000, out, c.negativeIsEmpty), c.ok);
        // A refused list must leave out empty, not filled with the triples read so far.
        EXPECT_EQ(out.size(), c.size);
    }
}

TEST(MeasurementWire, FeatureTablesAreReadInOrderAndHostileCountsRefused)
{
    // Builds a request of fifteen doubles, 1 to 15, and four tables. The first three tables are
    // well formed with two entries each, and only the fourth takes the count and entries under
    // test, so a refusal comes from that table.
    auto request = [](int32_t count, int entries) {
        vora::FlexByteArray a;
        for (int i = 0; i < 15; ++i)
            a.writeDouble(i + 1.0, 6);
        for (int t = 0; t < 4; ++t) {
            const int32_t n = t == 3 ? count : 2;
            a.writeInt(n);
            for (int e = 0; e < (t == 3 ? entries : 2); ++e) {
                a.writeInt(e * 255);
                a.writeDouble(t + e / 2.0, 6);
            }
        }
        return vora::FlexByteArray(a.data(), static_cast<unsigned>(a.size()));
    };
    vora::FlexByteArray whole = request(2, 2);
    DeviceFeatureArgs f;
    ASSERT_TRUE(f.read(whole));
    const VSUBPIXEL_DEVICE_FEATURE& v = f.feature();
    // Five triples are read in the order red, green, blue, white, black, so green starts at 4 and
    // black ends at 15. The second entry of the fourth table is 3 + 1 / 2.0 = 3.5.
    EXPECT_EQ(v.red[0], 1.0);
    EXPECT_EQ(v.green[0], 4.0);
    EXPECT_EQ(v.blue[2], 9.0);
    EXPECT_EQ(v.white[0], 10.0);
    EXPECT_EQ(v.black[2], 15.0);
    EXPECT_EQ(v.fourth.count, 2);
    EXPECT_EQ(v.fourth.levels[1], 255);
    EXPECT_EQ(v.fourth.values[1], 3.5);
    EXPECT_EQ(v.greenTone.values[0], 1.0);

    // The last case carries all 257 entries it announces, so its refusal cannot come from missing
    // bytes.
    struct Case {
        const char* name;
        int32_t count;
        int entries;
    } bad[] = {{"beyond the bytes", 0x10000000, 2}, {"negative", -1, 0}, {"one short", 3, 2}, {"over 256", 257, 257}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        vora::FlexByteArray in = request(c.count, c.entries);
        DeviceFeatureArgs g;
        EXPECT_FALSE(g.read(in));
    }
}
