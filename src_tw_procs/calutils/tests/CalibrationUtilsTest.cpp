/*
 * Runs the table reads, the curve transfer form and the front-sensor white against a simulated set
 * of monitors instead of hardware. The fixture installs a world, and a test that needs a failure
 * installs another whose hooks make one numbered call of a library function fail. Results are then
 * compared with known tables, with the simulator's own optics or with result codes, and the
 * journal's call counts show which device calls were made. Calls are counted per installed world,
 * so the world must be installed before the calls it is meant to disturb.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TWProcsConfig.h"
#include "TWResultCodes.h"
#include "calutils/CalibrationUtils.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "patch/CommonDoerDelegate.h"
#include "sim/Pipeline.h"
#include "sim/Sensor.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "tests/ProcsTestConfig.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twbase/twerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/TempDir.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Optics of the front sensor of the preset monitor; the test of a case may replace them.
struct Optics {
    // Nine numbers, taken as a 3 by 3 matrix over the reading; this identity leaves it unchanged.
    // The failure cases replace it to turn X negative or to remove all light.
    std::string mismatch = "1 0 0 0 1 0 0 0 1";
    // One value for each of the points 0, 50 and 100 that world() passes with it, so 520 belongs
    // to 100. The two lists must stay the same length.
    std::string luminance = "30 230 520";
};

// Builds two monitors that differ in what the tests branch on. The hooks go into the journal
// section, so an empty string means no call is made to fail.
twqz_test::WorldBuilder world(const std::string& hooks, const Optics& optics)
{
    twqz_test::WorldBuilder b;
    b.journal().hooks(hooks);
    // Noise and dark offset are zero so that repeated readings are equal; the white test relies on
    // this when it compares a mean of three with a single computed reading.
    b.model(twqz_test::ModelSpec("RK122", R"(modes="preset" presets="7 10 28" width="3840" height="2160" lut8="256" )"
                                          R"(lut10="1024" matrices="3" grid="9")")
                .luminance("0 50 100", optics.luminance)
                .sensor({{"device", "304"},
                         {"x", "3720"},
                         {"y", "0"},
                         {"width", "120"},
                         {"height", "120"},
                         {"mismatch", optics.mismatch},
                         {"noiseRelative", "0"},
                         {"noiseAbsolute", "0"},
                         {"darkOffset", "0 0 0"}})
                .features("Brightness Gain LUT LUT10bit ColorPatch SensorMeasurementRect"));
    // Has neither a lut10 size nor the LUT10bit feature, which is what makes a request for 1024
    // values fall back to 256.
    b.model(twqz_test::ModelSpec("RK101", R"(modes="colour" modeCount="1" width="1920" height="1080" lut8="256")")
                .luminance("0 100", "30 400")
                .features("Brightness LUT"));
    b.display(1, 0, 1920, 1080, true).display(2, 1920, 3840, 2160);
    b.monitor("10000001", "RK122", 2).monitor("30000001", "RK101", 1);
    return b;
}

} // namespace

// Gives each test its own temporary directory and a world without faults. The serial and product
// constants must match the monitors that world() declares.
class CalibrationUtils : public ::testing::Test {
protected:
    static constexpr const char* kS = "10000001"; // preset modes, 10-bit tables, front sensor
    static constexpr const char* kP = "RK122";
    static constexpr const char* kBareS = "30000001"; // 8-bit tables only
    static constexpr const char* kBareP = "RK101";

    CalibrationUtils()
    {
        sim_.setEnv("TWQZ_COMMON_DATA_DIR", dir_.path() + "/data");
        useWorld("");
        procs_test::ProcsTestConfig::write(dir_.path() + "/measure.log", false);
    }
    ~CalibrationUtils() override
    {
        // The configuration and the recorder are reached through static calls and so outlive the
        // fixture; they are reset here to keep one test's state out of the next.
        TWProcsConfig::Inst()->release();
        FrameRecorder::clear();
    }

    // Replaces the whole world, so a fault's call number and the counts from calls() start again
    // from here.
    void useWorld(const std::string& hooks, const Optics& optics = Optics()) { sim_.install(world(hooks, optics)); }
    // Describes one failing call. Call numbers start at 1, and the code is written as an unsigned
    // decimal, which is why callers cast the negative library codes to uint32_t first.
    static std::string fault(const char* function, int call, uint32_t code)
    {
        return std::string("<fault function=\"") + function + "\" call=\"" + std::to_string(call) + "\" code=\"" +
               std::to_string(code) + "\"/>";
    }
    int calls(const std::string& function) const { return sim_.journal().count(function); }
    // Distinct tables in every channel: value = channel / 10 + i / 10000.
    void fillTables(const char* s, const char* p)
    {
        // Channel 4 is left out because neither channel set uses it. The index adds at most
        // 0.0255, less than the 0.1 between channels, so a value identifies both: channel 5, entry
        // 10 holds 0.501.
        for (int kind : {1, 2, 3, 5, 6, 7}) {
            double table[256];
            for (int i = 0; i < 256; ++i)
                table[i] = kind / 10.0 + i / 10000.0;
            // A fatal assertion leaves only this helper, not the test that called it.
            ASSERT_GE(DxCtrlSetLUT(s, p, kind, table, nullptr), 0) << kind;
        }
    }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
};

TEST_F(CalibrationUtils, PresetModeChoosesTheTableChannels)
{
    fillTables(kS, kP);
    struct Case {
        int32_t preset;
        int first; // channel read for red
    };
    // Only preset 10 selects channels 5 to 7; 0 stands for a mode the monitor does not list and
    // must still read channels 1 to 3.
    for (const Case& c : {Case{7, 1}, Case{10, 5}, Case{28, 1}, Case{0, 1}}) {
        // The -1.0 already in r shows that the read appends: r ends with 257 values and its table
        // starts at index 1.
        std::vector<double> r{-1.0}, g, b;
        GetCurrentLut(kS, kP, 256, DxCtrlPresetMode{c.preset}, r, g, b);
        ASSERT_EQ(r.size(), 257u) << "appended after what the vector held";
        ASSERT_EQ(g.size(), 256u);
        ASSERT_EQ(b.size(), 256u);
        EXPECT_EQ(r[0], -1.0);
        // For preset 10 this expects r[1] = 0.5, g[255] = 0.6 + 0.0255 = 0.6255 and b[0] = 0.7.
        EXPECT_DOUBLE_EQ(r[1], c.first / 10.0) << c.preset;
        EXPECT_DOUBLE_EQ(g[255], (c.first + 1) / 10.0 + 255 / 10000.0) << c.preset;
        EXPECT_DOUBLE_EQ(b[0], (c.first + 2) / 10.0) << c.preset;

        double ar[256], ag[256], ab[256];
        EXPECT_EQ(GetCurrentLut(kS, kP, DxCtrlPresetMode{c.preset}, ar, ag, ab), 0);
        EXPECT_DOUBLE_EQ(ar[10], c.first / 10.0 + 10 / 10000.0) << c.preset;
        EXPECT_DOUBLE_EQ(ab[10], (c.first + 2) / 10.0 + 10 / 10000.0) << c.preset;
    }
}

TEST_F(CalibrationUtils, TenBitTablesOnlyWhenAskedAndSupported)
{
    double r10[1024], g10[1024], b10[1024];
    ASSERT_EQ(GetCurrentLut(kS, kP, r10, g10, b10), 0);
    struct Case {
        const char* s;
        const char* p;
        unsigned size;
        std::size_t expected;
    };
    // Both conditions are needed for 1024 values: the second monitor is asked for 1024 but lacks
    // the tables, and 512 is not rounded up on the monitor that has them.
    for (const Case& c :
         {Case{kS, kP, 1024, 1024}, Case{kS, kP, 256, 256}, Case{kBareS, kBareP, 1024, 256}, Case{kS, kP, 512, 256}}) {
        std::vector<double> r, g, b;
        GetCurrentLut(c.s, c.p, c.size, DxCtrlPresetMode{7}, r, g, b);
        EXPECT_EQ(r.size(), c.expected) << c.p << " " << c.size;
        EXPECT_EQ(g.size(), c.expected);
        EXPECT_EQ(b.size(), c.expected);
        if (c.expected == 1024) {
            EXPECT_EQ(std::vector<double>(b10, b10 + 1024), b);
        }
    }
}

TEST_F(CalibrationUtils, TableReadFailuresFollowTheMonitorRule)
{
    struct Case {
        const char* function;
        int call;
        uint32_t code;
        bool throws;
        int32_t answer; // of the array form
    };
    // Calls 1, 2 and 3 are the red, green and blue reads. A timeout on red still answers 0,
    // because the answer comes from blue, while either tolerated code on blue comes back as
    // DXC_E_TIMEOUT.
    const Case cases[] = {
        {"DxCtrlGetLUT", 1, static_cast<uint32_t>(DXC_E_TOO_SMALL), true, 0},
        {"DxCtrlGetLUT", 2, static_cast<uint32_t>(DXC_E_FAILURE), true, 0},
        {"DxCtrlGetLUT", 3, static_cast<uint32_t>(DXC_E_TOO_SMALL), true, 0},
        {"DxCtrlGetLUT", 1, static_cast<uint32_t>(DXC_E_TIMEOUT), false, 0},
        {"DxCtrlGetLUT", 3, static_cast<uint32_t>(DXC_E_INVALID_CONNECTION), false, DXC_E_TIMEOUT},
        {"DxCtrlGetLUT", 3, static_cast<uint32_t>(DXC_E_TIMEOUT), false, DXC_E_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " call " + std::to_string(c.call) + " code " + std::to_string(c.code));
        // Installed anew before each form is tried, since the first form's reads would otherwise
        // use up the call number the fault waits for.
        useWorld(fault(c.function, c.call, c.code));
        double r[256], g[256], b[256];
        if (c.throws) {
            // Caught by hand rather than with EXPECT_THROW because the code inside the exception
            // is checked too.
            try {
                GetCurrentLut(kS, kP, DxCtrlPresetMode{7}, r, g, b);
                ADD_FAILURE() << "no exception";
            } catch (const twerror_exception& e) {
                EXPECT_CODE(TWCode::kMonitorFailure, e.code);
            }
        } else {
            EXPECT_EQ(GetCurrentLut(kS, kP, DxCtrlPresetMode{7}, r, g, b), c.answer);
        }
        // The vector form of the same reads throws on every failure and tolerates the two codes.
        useWorld(fault(c.function, c.call, c.code));
        std::vector<double> vr, vg, vb;
        if (c.throws)
            EXPECT_THROW(GetCurrentLut(kS, kP, 256, DxCtrlPresetMode{7}, vr, vg, vb), twerror_exception);
        else
            EXPECT_NO_THROW(GetCurrentLut(kS, kP, 256, DxCtrlPresetMode{7}, vr, vg, vb));
    }
}

TEST_F(CalibrationUtils, ArrayFormReadsOnlyTheTablesGiven)
{
    double r[256], g[256];
    EXPECT_EQ(GetCurrentLut(kS, kP, DxCtrlPresetMode{7}, r, g, nullptr), 0);
    EXPECT_EQ(calls("DxCtrlGetLUT"), 2);
    EXPECT_EQ(GetCurrentLut(kS, kP, DxCtrlPresetMode{7}, nullptr, nullptr, nullptr), 0);
    // Still 2, as the count runs on within one world: the call with three null tables read
    // nothing.
    EXPECT_EQ(calls("DxCtrlGetLUT"), 2);
}

TEST_F(CalibrationUtils, TenBitArrayFormAnswers)
{
    struct Case {
        uint32_t code;
        bool throws;
        int32_t answer;
    };
    for (const Case& c : {Case{vora::kErrorInvalidConnection, false, static_cast<int32_t>(TWCode::kCancelled)},
                          Case{TWCode::kMonitorFailure, true, 0}, Case{vora::kErrorGeneral, true, 0}}) {
        useWorld(fault("DxCtrlGetLUT10bit", 1, c.code));
        std::vector<double> r(1024), g(1024), b(1024);
        if (c.throws) {
            EXPECT_THROW(GetCurrentLut(kS, kP, r.data(), g.data(), b.data()), twerror_exception) << c.code;
            // The read above has already used up call 1, so the fault is armed again for the
            // vector form.
            useWorld(fault("DxCtrlGetLUT10bit", 1, c.code));
            std::vector<double> vr, vg, vb;
            EXPECT_THROW(GetCurrentLut(kS, kP, 1024, DxCtrlPresetMode{7}, vr, vg, vb), twerror_exception);
        } else {
            EXPECT_EQ(GetCurrentLut(kS, kP, r.data(), g.data(), b.data()), c.answer) << c.code;
        }
    }
}

TEST_F(CalibrationUtils, CurvesInByteArrays)
{
    // No value has more than nine decimals, so writing loses nothing and the values come back
    // within 1e-9.
    const std::vector<double> lut = {0.0, 0.123456789, 0.5, 1.000962243};
    vora::FlexByteArray bytes;
    WriteLUTToByteArray(lut, bytes);
    // A marker after the curve: reading it back as 77 proves that the curve's reader stopped
    // exactly at its end.
    bytes.writeInt(77);
    vora::FlexByteArray expected;
    expected.writeInt(4);
    for (double v : lut)
        expected.writeDouble(v, 9);
    expected.writeInt(77);
    ASSERT_EQ(std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size()),
              std::vector<unsigned char>(expected.data(), expected.data() + expected.size()));

    vora::FlexByteArray in(bytes.data(), static_cast<unsigned>(bytes.size()));
    const std::vector<double> back = GetTRCFromByteArray(in);
    ASSERT_EQ(back.size(), lut.size());
    for (std::size_t i = 0; i < lut.size(); ++i)
        EXPECT_NEAR(back[i], lut[i], 1e-9);
    EXPECT_EQ(in.readInt(), 77) << "the next item follows the curve";
}

TEST_F(CalibrationUtils, CurveCountsThatCannotBeRead)
{
    struct Case {
        const char* name;
        int32_t count;
        int doubles; // actually present after the count
    };
    // The third case is short by a single value, the nearest miss. The last uses the largest
    // int32, where the count times an item's size no longer fits 32 signed bits.
    for (const Case& c : {Case{"empty", 0, 0}, Case{"negative", -5, 2}, Case{"larger than the bytes", 3, 2},
                          Case{"impossible", 0x7FFFFFFF, 1}}) {
        vora::FlexByteArray bytes;
        bytes.writeInt(c.count);
        for (int i = 0; i < c.doubles; ++i)
            bytes.writeDouble(0.25, 6);
        vora::FlexByteArray in(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_TRUE(GetTRCFromByteArray(in).empty()) << c.name;
        // The count takes 4 bytes. For the negative case both doubles therefore stay unread, and
        // for the empty one nothing is left.
        EXPECT_EQ(in.bytesAvailable(), bytes.size() - 4) << c.name << ": only the count is consumed";
    }
}

// The front-sensor white of the preset monitor, its hardware patch placed under the sensor.
class FrontSensorWhite : public CalibrationUtils {
protected:
    int32_t measure(colour* out, bool withDoer = true)
    {
        CommonDoerDelegate doer(reinterpret_cast<void*>(0x77));
        *out = colour{};
        // Nonzero on purpose: a call that returned without writing its output would fail both the
        // zero checks and the comparison with the expected white.
        out->X = out->Y = out->Z = 5.0; // overwritten whatever happens
        return MeasureWhiteWithIFS(kS, kP, withDoer ? &doer : nullptr, out);
    }
};

TEST_F(FrontSensorWhite, ThreeReadingsOfTheWhiteAveraged)
{
    colour white;
    ASSERT_EQ(measure(&white), 0);
    auto world = sim_.world();
    // The expected white is full drive on all three channels sent through the monitor's pipeline
    // and read once by its sensor. Without noise this equals the mean of three readings.
    auto want = world->sensor(std::string("B") + kS)->read(world->pipeline(kS)->evaluate({1, 1, 1}));
    EXPECT_NEAR(white.X, want[0], 1e-6 * want[0] + 1e-9);
    EXPECT_NEAR(white.Y, want[1], 1e-6 * want[1] + 1e-9);
    EXPECT_NEAR(white.Z, want[2], 1e-6 * want[2] + 1e-9);
    // Guards the comparisons above, which would also pass if both sides were dark.
    EXPECT_GT(white.Y, 100.0);
    // Three readings share one arm movement: it goes out once before them and in once after.
    EXPECT_EQ(calls("MDMeasureXYZ"), 3);
    EXPECT_EQ(calls("MDTakeOutArm"), 1);
    EXPECT_EQ(calls("MDTakeInArm"), 1);
    EXPECT_EQ(calls("MDClose"), 1);
}

TEST_F(FrontSensorWhite, AnyFailureIsReportedWithAZeroWhite)
{
    struct Case {
        const char* name;
        std::string hooks;
        Optics optics;
        bool doer;
        uint32_t code;
        int closes; // the device was opened
    };
    Optics negative;
    // Only X changes sign, so a single negative component is enough to reject the mean.
    negative.mismatch = "-1 0 0 0 1 0 0 0 1";
    Optics dark;
    // The mean is exactly zero here, not negative, so this reaches the dark check on its own.
    dark.mismatch = "0 0 0 0 0 0 0 0 0";
    // The closes column turns to 1 once opening has succeeded. A code the table reads tolerate is
    // no excuse here: a timeout on the second reading still ends as kSensorFailure. A missing HID
    // handle is reported as DXC_E_FAILURE, not with the code the call gave.
    const Case cases[] = {
        {"no HID handle", fault("DxCtrlGetHIDHandle", 1, static_cast<uint32_t>(DXC_E_TOO_SMALL)), Optics(), true,
         static_cast<uint32_t>(DXC_E_FAILURE), 0},
        {"device not opened", fault("MDOpenWithHIDHandle", 1, static_cast<uint32_t>(MD_ERR_FAILURE)), Optics(), true,
         static_cast<uint32_t>(MD_ERR_FAILURE), 0},
        {"no doer", "", Optics(), false, vora::kErrorGeneral, 1},
        {"patch not shown", fault("DxCtrlShowColorPatch", 1, static_cast<uint32_t>(DXC_E_FAILURE)), Optics(), true,
         static_cast<uint32_t>(DXC_E_FAILURE), 1},
        {"first reading failed", fault("MDMeasureXYZ", 1, static_cast<uint32_t>(MD_ERR_FAILURE)), Optics(), true,
         TWCode::kSensorFailure, 1},
        {"tolerated code on a reading", fault("MDMeasureXYZ", 2, static_cast<uint32_t>(MD_ERR_TIMEOUT)), Optics(), true,
         TWCode::kSensorFailure, 1},
        {"other tolerated code", fault("MDMeasureXYZ", 3, static_cast<uint32_t>(MD_ERR_INVALID_CONNECTION)), Optics(),
         true, TWCode::kSensorFailure, 1},
        {"negative mean", "", negative, true, TWCode::kSensorFailure, 1},
        {"no light at all", "", dark, true, TWCode::kSensorFailure, 1},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the MDClose count at 0 or 1 instead of adding up over
        // the loop.
        useWorld(c.hooks, c.optics);
        colour white;
        EXPECT_EQ(static_cast<uint32_t>(measure(&white, c.doer)), c.code) << c.name;
        EXPECT_EQ(white.X, 0.0) << c.name;
        EXPECT_EQ(white.Y, 0.0) << c.name;
        EXPECT_EQ(white.Z, 0.0) << c.name;
        EXPECT_EQ(calls("MDClose"), c.closes) << c.name << ": an opened device is closed";
    }
}
