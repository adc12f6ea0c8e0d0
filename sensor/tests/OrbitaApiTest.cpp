// The colorimeter's C interface over the device class and the simulated colorimeter: open, identity, frames,
// error codes, calibrations, auto-ranging and dark calibration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CColorMouse.h"
#include "ORBITA/ORBITA.h"
#include "OrbitaClient.h"
#include "OrbitaFixture.h"
#include "OrbitaInternal.h"
#include "OrbitaState.h"
#include "ftd2xx/D2xxBackend.h"
#include "sim/DisplayState.h"
#include "sim/Sensor.h"
#include "sim/UsbColorimeter.h"
#include "sim/World.h"
#ifdef ORBITA_OVER_USB
#include "UsbTestbed.h"
#endif

namespace {

using twqz_test::Attributes;

// One serial for builder, install and fixture, so device() and the expected messages name the same
// colorimeter unless a test passes its own.
constexpr const char* kSerial = "ORB00001";
// Doubles as a fault delay: with faultAfter at this count the open still succeeds, and the fault
// meets the first request after it.
constexpr std::size_t kOpenReplies = 35; // identity, serial, version, 30 user names, the active calibration

// The simulator's control tool, as a user at a terminal runs it.
int simctl(const std::string& args)
{
    // The result is the shell's status, 0 on success. Stdout is dropped while stderr still shows,
    // and the arguments reach the shell unquoted.
    return std::system((std::string(TWQZ_SIMCTL_PATH) + " " + args + " >/dev/null").c_str());
}

// Seventeen significant digits bring a double back unchanged. std::to_string would keep six
// decimals, too few for ranging cases that differ by one count in 425000.
std::string number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The settings (gain, averaging, sensitivity) of every request of one command the device received, oldest first.
std::vector<std::string> payloadsOf(const twqz_test::SimJournal& journal, const std::string& code)
{
    // A frame in hex is 0200FE, the command code, a check byte, the payload length and the
    // payload. In 0200FE24D703010001 the code is 24, the length 03 and the payload 010001, which
    // starts at character 12. The bytes from the code on sum to a multiple of 256: 24 + D7 + 03 +
    // 01 + 00 + 01 = 100 hex.
    std::vector<std::string> out;
    for (const std::string& frame : journal.argsOf("FT_W32_WriteFile"))
        if (frame.compare(0, 8, "0200FE" + code) == 0)
            out.push_back(frame.substr(12));
    return out;
}

class OrbitaApiTest : public OrbitaFixture {
protected:
    void SetUp() override
    {
#ifdef ORBITA_OVER_USB
        // A skip in SetUp() keeps the test body from running, but TearDown() still runs, so it
        // must cope with a fixture that has no world and no open handle.
        if (!twqz_test::UsbTestbed::active())
            GTEST_SKIP() << "runs under the umockdev preload";
#endif
        // The interface keeps process-wide state, such as the diagnostics level, that would
        // otherwise leak in from the test before.
        intORBITAresetstate();
    }
    void TearDown() override
    {
        // The order matters: the handle is closed while its world and backend still exist, then
        // the interface state is reset, and the base class takes the backend away last.
        if (handle_ != 0)
            ORBITAclose(handle_);
        intORBITAresetstate();
        OrbitaFixture::TearDown();
    }

    // Display 1 of a lit monitor with the colorimeter on it; attributes change its device model.
    twqz_test::WorldBuilder builder(const Attributes& device = {}, const std::string& serial = kSerial)
    {
        // False leaves out the panels' reference sensor, so the colorimeter is the one sensor in
        // the world.
        return colorimeterWorld(device, serial, false);
    }
    // Replaces the whole world. Backgrounds and sensor positions set earlier are gone, and a
    // handle opened on the old world should be closed first.
    void install(const Attributes& device = {}, const std::string& serial = kSerial)
    {
        use(builder(device, serial), serial);
    }
    // The display's light as the world has it, brightest component first.
    double brightest()
    {
        // The probe levels of the ranging cases are stated for the largest of X, Y and Z, so that
        // component sets the scale.
        auto xyz = world_->sensor(serial_)->trueXYZ();
        return std::max({xyz[0], xyz[1], xyz[2]});
    }
    // A failed ASSERT leaves just this helper; the calling test runs on, with handle_ possibly
    // still 0.
    void open(int level = 0)
    {
        ASSERT_EQ(ORBITAopen(&handle_, level), ORBITA_OK);
        ASSERT_NE(handle_, 0);
    }
    // Zeroing the handle keeps TearDown() from closing it a second time.
    void close()
    {
        ORBITAclose(handle_);
        handle_ = 0;
    }
    // The journal from now on.
    twqz_test::SimJournal fresh()
    {
        // Starting the journal here leaves out the frames of the open, so a test counts and
        // compares just the traffic of its own calls.
        auto j = journal();
        j.start();
        return j;
    }

    // 0 stands for no open device; TearDown() relies on it.
    ORBITAdevhdl handle_ = 0;
};

// The C client opens and closes its own handle, so handle_ stays 0. The serial given has 14
// characters, one more than the interface returns.
TEST_F(OrbitaApiTest, ACClientOpensReadsTheIdentityAndCloses)
{
    install({{"versionWord", "0x00030009"}}, "ORB0000100001X");
    OrbitaClientSession s;
    orbitaClientSession(0, &s);
    ASSERT_EQ(s.openResult, ORBITA_OK);
    EXPECT_NE(s.handle, 0);
    EXPECT_EQ(s.apiResult, ORBITA_OK);
    EXPECT_STREQ(s.api, "1.0.8");
    EXPECT_EQ(s.firmwareResult, ORBITA_OK);
    EXPECT_STREQ(s.firmware, "5.9.0");
    EXPECT_EQ(s.serialResult, ORBITA_OK);
    EXPECT_STREQ(s.serial, "ORB0000100001") << "the serial is cut to 13 characters";
    EXPECT_EQ(s.tempResult, ORBITA_OK);
    // Absolute zero in degrees Celsius is what the interface reports until a measurement has
    // brought a temperature.
    EXPECT_FLOAT_EQ(s.temperature, -273.15f) << "no measurement yet";
    EXPECT_FALSE(device()->laserOn());
}

TEST_F(OrbitaApiTest, OpenWithoutAWorkingColorimeter)
{
    struct Case {
        const char* what;
        Attributes device;
        bool plugged;
        int result;
        const char* message;
    };
    // Device errors come back lowered by 10000, so the device class's -59 is returned as -10059,
    // while the message prints the bare -59. A colorimeter that cannot be found or claimed gives
    // the handle error instead.
    const Case cases[] = {
        {"no colorimeter", {}, false, ORBITA_ERR_HANDLE, "ORBITAopen: no ORBITA found.\n"},
        {"never answers", {{"fault", "silent"}}, true, ORBITA_ERR_NO_REPLY, "failed with error -13.\n"},
        {"another device family",
         {{"deviceId", "0x500645"}},
         true,
         -10059,
         "retry communication with device failed with error -59.\n"},
        {"claimed by another program", {{"claimed", "1"}}, true, ORBITA_ERR_HANDLE, "found 0 devices, 0 already open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = builder(c.device);
        // The case without a colorimeter still has the monitor; the world merely loses its
        // sensors.
        if (!c.plugged)
            b.withoutSensors();
        use(b);
        // Starting from -1 shows that a failed open writes 0 to the handle rather than leaving it
        // alone.
        ORBITAdevhdl handle = -1;
        testing::internal::CaptureStderr();
        // Level 1 is needed here, because level 0 prints nothing and there would be no message to
        // compare.
        const int result = ORBITAopen(&handle, 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(handle, 0);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Each case has to start from a fresh interface state, as the diagnostics level outlives a
        // failed open.
        intORBITAresetstate();
    }
}

// The level can rise but a later open with a lower one does not reduce it. The first part must
// therefore run at level 0 before anything higher is opened, which the reset in SetUp() makes
// possible.
TEST_F(OrbitaApiTest, DiagnosticLevelsAreNeverTurnedOffAgain)
{
    install();
    testing::internal::CaptureStderr();
    open(0);
    ASSERT_EQ(ORBITAsetlaser(handle_, 1), ORBITA_OK);
    close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "level 0 prints nothing";

    // Raises the level to 2 for the rest of the test. Capturing starts after this session is
    // closed, so the text checked below comes from the open at level 0.
    open(2);
    close();
    testing::internal::CaptureStderr();
    open(0);
    ASSERT_EQ(ORBITAsetlaser(handle_, 1), ORBITA_OK);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ORBITAsetlaser: Device ORB00001, setting to 1.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("internal index 0.\n"), std::string::npos) << err;
}

// Calibrations 0 to 7 are the built-in ones and 8 to 37 the 30 user slots. A user index is sent as
// 256 + (index - 8), so 37 becomes 285.
TEST_F(OrbitaApiTest, FramesTheDeviceSees)
{
    install();
    open();
    EXPECT_EQ(device()->commands().size(), kOpenReplies);

    auto j = fresh();
    ASSERT_EQ(ORBITAselectdevicecal(handle_, 8), ORBITA_OK);
    // The payload is a 01 followed by the 16-bit device index, low byte first: 00 01 is 0x0100, or
    // 256.
    EXPECT_EQ(j.argsOf("FT_W32_WriteFile"), std::vector<std::string>{"0200FE24D703010001"}) << "user slot 0 is 256";

    j = fresh();
    ASSERT_EQ(ORBITAselectdevicecal(handle_, 37), ORBITA_OK);
    std::uint16_t current = 0;
    ASSERT_EQ(ORBITAgetcurrentdevicecal(handle_, &current), ORBITA_OK);
    EXPECT_EQ(current, 37) << "device index 285";
    // The select is the first frame of this journal; reading the current calibration may add more
    // after it. The bytes 1D 01 are 0x011D, or 285, and the getter maps that back to 37.
    EXPECT_EQ(j.argsOf("FT_W32_WriteFile").front(), "0200FE24BA03011D01");

    j = fresh();
    ASSERT_EQ(ORBITAsetlaser(handle_, 1), ORBITA_OK);
    // Switching the laser takes two frames: a request without payload, code 07, and then the one
    // that sets the state.
    EXPECT_EQ(j.argsOf("FT_W32_WriteFile"), (std::vector<std::string>{"0200FE07F900", "0200FE20DC020101"}));
    EXPECT_TRUE(device()->laserOn());

    // The prefilled text shows that a refused call leaves the caller's buffer as it was.
    char name[20] = "untouched";
    j = fresh();
    // Names can be read for 0 to 37, but records are loaded and retrieved for user slots alone, so
    // 7 is refused there while name 1 is accepted below. Ambient takes 0 or 1.
    EXPECT_EQ(ORBITAgetdevicecalname(handle_, 38, name), ORBITA_ERR_RANGE);
    EXPECT_EQ(ORBITAselectdevicecal(handle_, 38), ORBITA_ERR_RANGE);
    PR84_EXTENDED_USER_CALIBRATION cal{};
    EXPECT_EQ(ORBITAretrievedevicecal(handle_, 7, &cal), ORBITA_ERR_RANGE);
    EXPECT_EQ(ORBITAretrievedevicecal(handle_, 38, &cal), ORBITA_ERR_RANGE);
    EXPECT_EQ(ORBITAloaddevicecal(handle_, 7, &cal), ORBITA_ERR_RANGE);
    EXPECT_EQ(ORBITAsetambient(handle_, 2), ORBITA_ERR_RANGE);
    EXPECT_EQ(j.count("FT_W32_WriteFile"), 0) << "nothing out of range reaches the device";
    EXPECT_STREQ(name, "untouched");

    ASSERT_EQ(ORBITAgetdevicecalname(handle_, 37, name), ORBITA_OK);
    ASSERT_EQ(ORBITAgetdevicecalname(handle_, 1, name), ORBITA_OK);
    EXPECT_STRNE(name, "");

    close();
    EXPECT_FALSE(device()->laserOn()) << "close switches the laser off";
}

// An error of the device class is returned as its code minus 10000: -28 becomes -10028. A bad
// checksum and the two refusals make the interface send the request a second time; a wrong echo
// ends the call after one.
TEST_F(OrbitaApiTest, DeviceCodesComeBackBelowMinusTenThousand)
{
    struct Case {
        const char* what;
        Attributes fault;
        int result;
        int requests; // of the serial
        int deviceCode;
    };
    const Case cases[] = {
        {"bad checksum", {{"fault", "checksum"}}, -10028, 2, -28},
        {"refusal F6", {{"fault", "refuse"}, {"faultCode", "0xF6"}}, -10026, 2, -26},
        {"refusal F8", {{"fault", "refuse"}, {"faultCode", "0xF8"}}, -10023, 2, -23},
        {"wrong echo", {{"fault", "echo"}}, -10024, 1, -24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attributes fault = c.fault;
        // The fault waits until the replies of the open are through, so it strikes the serial
        // request below.
        fault.push_back({"faultAfter", std::to_string(kOpenReplies)});
        install(fault);
        // Level 1 makes the error message appear. The capture begins after the open, since the
        // text is compared as a whole and must hold nothing but that one line.
        open(1);
        auto j = fresh();
        char text[32] = "untouched";
        testing::internal::CaptureStderr();
        EXPECT_EQ(ORBITAgetserial(handle_, text), c.result);
        const std::string err = testing::internal::GetCapturedStderr();
        // The second argument picks the frames of the serial request, so other traffic would not
        // be counted as a repeat.
        EXPECT_EQ(j.count("FT_W32_WriteFile", "0200FEFD0300"), c.requests);
        EXPECT_STREQ(text, "untouched");
        EXPECT_EQ(err, "ORBITAgetserial: Device ORB00001, error " + std::to_string(c.deviceCode) + ".\n");
        close();
    }
}

// A closed handle and the handle 0 are both refused before a frame is sent. ORBITAclose and
// ORBITAsetprecision are called without checking a result, so for them the empty journal is the
// proof.
TEST_F(OrbitaApiTest, AHandleIsDeadOnceClosed)
{
    install();
    open();
    const ORBITAdevhdl stale = handle_;
    close();
    auto j = fresh();
    char text[32];
    float temperature = 0;
    ORBITAresult r{};
    std::uint16_t index = 0;
    EXPECT_EQ(ORBITAgetserial(stale, text), ORBITA_ERR_HANDLE);
    EXPECT_EQ(ORBITAgettemp(stale, &temperature), ORBITA_ERR_HANDLE);
    EXPECT_EQ(ORBITAgetcurrentdevicecal(stale, &index), ORBITA_ERR_HANDLE);
    EXPECT_EQ(ORBITAautomeas(stale, &r), ORBITA_ERR_HANDLE);
    EXPECT_EQ(ORBITAautocal(stale), ORBITA_ERR_HANDLE);
    EXPECT_EQ(ORBITAautomeas(0, &r), ORBITA_ERR_HANDLE);
    ORBITAclose(stale);
    ORBITAsetprecision(stale, 3);
    EXPECT_EQ(j.count("FT_W32_WriteFile"), 0);
}

TEST_F(OrbitaApiTest, AClosedHandleStaysDeadAfterLaterOpens)
{
    install();
    // Each open's device object may land where a closed one was; its handle is new all the same.
    std::vector<ORBITAdevhdl> closed;
    // Each round tries the handles of all earlier rounds, 0 + 1 + ... + 7 = 28 checks in total. A
    // handle made from the object's address alone could repeat when memory is reused, and a stale
    // one would then reach the new device.
    for (int round = 0; round < 8; ++round) {
        open();
        for (ORBITAdevhdl stale : closed) {
            EXPECT_NE(stale, handle_) << round;
            char text[32];
            EXPECT_EQ(ORBITAgetserial(stale, text), ORBITA_ERR_HANDLE) << round;
        }
        char text[32];
        EXPECT_EQ(ORBITAgetserial(handle_, text), ORBITA_OK) << round;
        closed.push_back(handle_);
        close();
    }
}

// Each call has a valid handle and, where it takes one, the valid calibration index 8, so the null
// pointer is the one thing left to refuse.
TEST_F(OrbitaApiTest, ANullPointerToFillIsABadArgumentWithoutDeviceTraffic)
{
    install();
    EXPECT_EQ(ORBITAopen(nullptr, 0), ORBITA_ERR_RANGE);
    open();
    auto j = fresh();
    ORBITAresult result{};
    ORBITAparams params{};
    const ORBITAdevhdl h = handle_;
    // The lambdas refer to the locals above, so the table must not outlive this test body.
    const struct {
        const char* call;
        std::function<int()> run;
    } cases[] = {
        {"ORBITAgetapiversion", [&] { return ORBITAgetapiversion(h, nullptr); }},
        {"ORBITAgetfirmwareversion", [&] { return ORBITAgetfirmwareversion(h, nullptr); }},
        {"ORBITAgetserial", [&] { return ORBITAgetserial(h, nullptr); }},
        {"ORBITAgettemp", [&] { return ORBITAgettemp(h, nullptr); }},
        {"ORBITAgetdevicecalname", [&] { return ORBITAgetdevicecalname(h, 8, nullptr); }},
        {"ORBITAgetcurrentdevicecal", [&] { return ORBITAgetcurrentdevicecal(h, nullptr); }},
        {"ORBITAloaddevicecal", [&] { return ORBITAloaddevicecal(h, 8, nullptr); }},
        {"ORBITAretrievedevicecal", [&] { return ORBITAretrievedevicecal(h, 8, nullptr); }},
        {"ORBITAautomeas", [&] { return ORBITAautomeas(h, nullptr); }},
        {"ORBITAmeas without a result", [&] { return ORBITAmeas(h, nullptr, &params); }},
        {"ORBITAmeas without settings", [&] { return ORBITAmeas(h, &result, nullptr); }},
        {"ORBITAcal", [&] { return ORBITAcal(h, nullptr); }},
        {"intORBITAautomeas", [&] { return intORBITAautomeas(h, nullptr); }},
        {"intORBITAautomeas_high", [&] { return intORBITAautomeas_high(h, nullptr); }},
        {"intORBITAmeasext", [&] { return intORBITAmeasext(h, nullptr, &result); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), ORBITA_ERR_RANGE) << c.call;
    // The hint is called without checking a result; here it has to return without a crash and
    // without a frame.
    ORBITAhint(h, nullptr);
    EXPECT_EQ(j.count("FT_W32_WriteFile"), 0);
    // A null handle is still answered first as one.
    EXPECT_EQ(ORBITAgetserial(0, nullptr), ORBITA_ERR_HANDLE);
    // The device is none the worse.
    char text[32];
    EXPECT_EQ(ORBITAgetserial(h, text), ORBITA_OK);
}

// Loads a user calibration under a name.
void loadCalibration(ORBITAdevhdl handle, std::uint16_t index, const char* name)
{
    // The zeroed record and the copy of at most one character less than the field keep the name
    // terminated. A longer name would be cut, and the comparisons below would then fail.
    PR84_EXTENDED_USER_CALIBRATION cal{};
    std::strncpy(cal.name, name, sizeof cal.name - 1);
    cal.word = 1;
    ASSERT_EQ(ORBITAloaddevicecal(handle, index, &cal), ORBITA_OK);
    EXPECT_STREQ(cal.name, name) << "the caller's record stays";
    PR84_EXTENDED_USER_CALIBRATION back{};
    ASSERT_EQ(ORBITAretrievedevicecal(handle, index, &back), ORBITA_OK);
    EXPECT_STREQ(back.name, name);
}

// With ambient on, the interface selects the lowest calibration with JUST in its name, wherever it
// stands in it, and multiplies readings by pi. Turning it off goes back to the calibration that
// was active on the device before.
TEST_F(OrbitaApiTest, TheAmbientCalibration)
{
    install();
    world_->display(1)->setBackground({0.5, 0.5, 0.5});
    open();
    loadCalibration(handle_, 14, "JUST ambient A");
    loadCalibration(handle_, 20, "ambient JUST B");
    close();
    // Opening reads the 30 user names, so this second open sees the two just loaded.
    open();

    ORBITAresult plain{}, ambient{};
    ASSERT_EQ(ORBITAselectdevicecal(handle_, 3), ORBITA_OK);
    ASSERT_EQ(ORBITAautomeas(handle_, &plain), ORBITA_OK);
    // Another client made calibration 5 active behind the interface's back.
    PR84_CHANGE_ACTIVE_COMBICAL other{1, 5};
    // Going through the device class leaves the interface's own last choice at 3 while the device
    // is at 5. The restore below expects 5, so the calibration to return to has to come from the
    // device.
    ASSERT_EQ(orbita::device(handle_)->iPR84ChangeActiveCombiCal(&other), 0);

    auto j = fresh();
    ASSERT_EQ(ORBITAsetambient(handle_, 1), ORBITA_OK);
    // Slot 14 is 256 + 6 = 262, or 0x0106, sent low byte first as 06 01. The last frame is taken
    // because others may go before the select.
    EXPECT_EQ(j.argsOf("FT_W32_WriteFile").back(), "0200FE24D103010601") << "the first JUST name, index 14";
    ASSERT_EQ(ORBITAautomeas(handle_, &ambient), ORBITA_OK);
    EXPECT_FLOAT_EQ(ambient.X, plain.X * 3.1415927f);
    EXPECT_FLOAT_EQ(ambient.Y, plain.Y * 3.1415927f);
    EXPECT_FLOAT_EQ(ambient.Z, plain.Z * 3.1415927f);

    j = fresh();
    ASSERT_EQ(ORBITAsetambient(handle_, 0), ORBITA_OK);
    // A built-in calibration is sent without the offset of 256: 05 00 is 5.
    EXPECT_EQ(j.argsOf("FT_W32_WriteFile").back(), "0200FE24D303010500") << "back to the third one, 5";
    ASSERT_EQ(ORBITAautomeas(handle_, &ambient), ORBITA_OK);
    EXPECT_FLOAT_EQ(ambient.Y, plain.Y);
}

// No name holds JUST here, so ambient is refused without traffic. If "none found" were taken for
// index 0, selecting calibration 0 would scale the readings by pi, which the last comparison rules
// out.
TEST_F(OrbitaApiTest, WithoutAnAmbientCalibrationNothingIsScaled)
{
    install();
    world_->display(1)->setBackground({0.5, 0.5, 0.5});
    open();
    ORBITAresult before{}, after{};
    ASSERT_EQ(ORBITAautomeas(handle_, &before), ORBITA_OK);
    auto j = fresh();
    EXPECT_EQ(ORBITAsetambient(handle_, 1), ORBITA_ERR_RANGE);
    EXPECT_EQ(j.count("FT_W32_WriteFile"), 0);
    ASSERT_EQ(ORBITAselectdevicecal(handle_, 0), ORBITA_OK);
    ASSERT_EQ(ORBITAautomeas(handle_, &after), ORBITA_OK);
    EXPECT_FLOAT_EQ(after.Y, before.Y) << "calibration 0 is no ambient calibration";
}

// Bit 0 switches high averaging and follows the latest call. Bit 1 selects the high-range variant
// and, once set, stays set on this handle even when a later call passes 0 or 1.
TEST_F(OrbitaApiTest, PrecisionBits)
{
    install();
    world_->display(1)->setBackground({0.5, 0.5, 0.5});
    open();
    ORBITAsetprecision(handle_, 2);
    ORBITAsetprecision(handle_, 0);
    auto j = fresh();
    ORBITAresult r{};
    ASSERT_EQ(ORBITAautomeas(handle_, &r), ORBITA_OK);
    auto starts = payloadsOf(j, "0D");
    ASSERT_GE(starts.size(), 2u);
    // Gain 9, averaging 1, sensitivity 0; the regular variant would begin with 070201.
    EXPECT_EQ(starts.front(), "090100") << "the high-range variant's first probe";
    EXPECT_NE(starts.back().substr(2, 2), "0A") << "high averaging is off";

    ORBITAsetprecision(handle_, 1);
    j = fresh();
    ASSERT_EQ(ORBITAautomeas(handle_, &r), ORBITA_OK);
    starts = payloadsOf(j, "0D");
    EXPECT_EQ(starts.front(), "090100");
    // Characters 2 and 3 are the averaging in hex, so 0A is 10. The probes keep their own
    // averaging; the final measurement takes the high one.
    EXPECT_EQ(starts.back().substr(2, 2), "0A");
}

// One auto-ranging: the light makes the given raw level at the first probe; the full scale as given.
struct RangingCase {
    const char* what;
    int highRange;
    int averaging; // precision bit 0
    // Raw counts of the brightest component at the first probe, before any clamping to the full
    // scale.
    double probeLevel;
    double fullScale;
    // Three hex bytes each: 0C0401 is gain 12, averaging 4, sensitivity 1. Probes are listed along
    // with the final measurement and a retry.
    std::vector<std::string> starts; // gain, averaging, sensitivity of each measurement
    int result;
    // Expected in the result's level field: 1 when the last measurement is still overloaded,
    // otherwise 0.
    int flag;
};

class AutoRangingTest : public OrbitaApiTest {
protected:
    // Runs one case in a world of its own. The first world serves to learn the light, from which
    // the second gets the counts per cd that produce the wanted probe level.
    void run(const RangingCase& c)
    {
        SCOPED_TRACE(c.what);
        install();
        world_->display(1)->setBackground({0.7, 0.7, 0.7});
        // A raw level is light * countsPerCd * 2^gain, times 8 at sensitivity 1. That makes the
        // scale 2^7 * 8 = 1024 for the regular first probe and 2^9 = 512 for the high-range one.
        const double light = brightest();
        // The first probe is (1, 7) in the regular variant and (0, 9) in the high-range one.
        const double scale = c.highRange ? 512.0 : 128.0 * 8;
        use(builder({{"countsPerCd", number(c.probeLevel / (light * scale))}, {"fullScale", number(c.fullScale)}}));
        // The new world starts with its own background, so the same grey is set again; otherwise
        // the light would not match the one measured above.
        world_->display(1)->setBackground({0.7, 0.7, 0.7});
        open();
        // Bit 1 is the variant and bit 0 the averaging, so a high-range case with high averaging
        // would pass 3.
        ORBITAsetprecision(handle_, (c.highRange ? 2 : 0) | c.averaging);
        auto j = fresh();
        ORBITAresult r{};
        EXPECT_EQ(ORBITAautomeas(handle_, &r), c.result);
        EXPECT_EQ(payloadsOf(j, "0D"), c.starts);
        EXPECT_EQ(r.level, c.flag);
        close();
        // The next case opens with cleared interface state, so no setting of this one carries
        // over.
        intORBITAresetstate();
    }
};

// Below r = 1 the light is too strong for sensitivity 1, and ranging goes on at sensitivity 0 with
// gain 7, then 5 if needed.
TEST_F(AutoRangingTest, RegularVariant)
{
    // Here r is 850000 divided by the probe's level, and the gain rises by the whole part of
    // log2(r). A level of 170000 gives r = 5 and gain 7 + 2 = 9, which reads 680000. Final gains
    // of 11 and 12 use averaging 4, lower ones 6, unless high averaging is on.
    const RangingCase cases[] = {
        {"r = 5: gain 9", 0, 0, 170000, 1e6, {"070201", "090601"}, ORBITA_OK, 0},
        {"r = 42.5: gain 12, averaging 4", 0, 0, 20000, 1e6, {"070201", "0C0401"}, ORBITA_OK, 0},
        {"r = 42.5 with high averaging", 0, 1, 20000, 1e6, {"070201", "0C0A01"}, ORBITA_OK, 0},
        {"r exactly 2: gain 8", 0, 0, 425000, 1e6, {"070201", "080601"}, ORBITA_OK, 0},
        {"r just below 2: gain 7", 0, 0, 425001, 1e6, {"070201", "070601"}, ORBITA_OK, 0},
        // At sensitivity 0 the level is 8 times lower for the same gain: 1.7e6 / 8 = 212500, r2 = 4.
        {"r below 1, r2 = 4: gain 9", 0, 0, 1.7e6, 2e6, {"070201", "070200", "090600"}, ORBITA_OK, 0},
        // 3.4e6 / 8 = 425000 at (0, 7): r2 = 2: gain 8.
        {"r below 1, r2 = 2: gain 8", 0, 0, 3.4e6, 4e6, {"070201", "070200", "080600"}, ORBITA_OK, 0},
        // 1.2e7 / 8 = 1.5e6 at (0, 7): r2 below 1; at (0, 5) 375000, r3 = 2.27: gain 6.
        {"r2 below 1: probe at gain 5", 0, 0, 1.2e7, 1.3e7, {"070201", "070200", "050200", "060600"}, ORBITA_OK, 0},
        {"overload at (1, 7): retry at (0, 9)", 0, 0, 500000, 450000, {"070201", "070601", "090600"}, ORBITA_OK, 0},
        {"overload at (1, 12): retry at (1, 11)", 0, 0, 20000, 600000, {"070201", "0C0401", "0B0401"}, ORBITA_OK, 0},
        // A clamped probe reads 100000: r = 8.5, gain 10, overloaded, the retry at gain 9 too.
        {"persisting overload", 0, 0, 500000, 100000, {"070201", "0A0601", "090601"}, ORBITA_ERR_OVERLOAD, 1},
    };
    for (const RangingCase& c : cases)
        run(c);
}

// This variant begins at sensitivity 0 and moves to sensitivity 1 when the light is weak, the
// opposite direction of the regular one.
TEST_F(AutoRangingTest, HighRangeVariant)
{
    // The same rule applies from gain 9: a level of 170000 gives r = 5 and gain 9 + 2 = 11. Moving
    // from (0, 9) to (0, 7) divides the level by 4, and from (0, 9) to (1, 9) multiplies it by 8.
    const RangingCase cases[] = {
        {"r = 1.5: gain 9", 1, 0, 566667, 1e6, {"090100", "090600"}, ORBITA_OK, 0},
        {"r = 5: gain 11, averaging 4", 1, 0, 170000, 1e6, {"090100", "0B0400"}, ORBITA_OK, 0},
        // 50000 at (0, 9) is 400000 at (1, 9): r' = 2.125: gain 10.
        {"r = 17: a second probe at (1, 9)", 1, 0, 50000, 1e6, {"090100", "090101", "0A0601"}, ORBITA_OK, 0},
        // 1.7e6 at (0, 9) is 425000 at (0, 7): r2 = 2: gain 8.
        {"r below 1, r2 = 2: gain 8", 1, 0, 1.7e6, 2e6, {"090100", "070200", "080600"}, ORBITA_OK, 0},
        // 62500 at (0, 9) is 500000 at (1, 9): r' = 1.7, overloaded above 450000; the retry at (0, 11) reads 250000.
        {"overload at (1, 9): retry at (0, 11)",
         1,
         0,
         62500,
         450000,
         {"090100", "090101", "090601", "0B0400"},
         ORBITA_OK,
         0},
    };
    for (const RangingCase& c : cases)
        run(c);
}

// The error does not empty the result: the caller still gets the clamped values of the retry, with
// level 1 as the mark.
TEST_F(OrbitaApiTest, APersistingOverloadKeepsTheRetrysValues)
{
    install({{"fullScale", "100000"}});
    world_->display(1)->setBackground({0.7, 0.7, 0.7});
    open();
    ORBITAresult r{};
    ASSERT_EQ(ORBITAautomeas(handle_, &r), ORBITA_ERR_OVERLOAD);
    EXPECT_EQ(r.level, 1);
    // The clamped probe reads full scale (r = 8.5, gain 10); the retry at (1, 9) is clamped too:
    // Y = 100000 / (8 counts per cd * 2^9 * 8).
    EXPECT_FLOAT_EQ(r.Y, 100000.0f / (8 * 512 * 8));
    const auto truth = world_->sensor(serial_)->trueXYZ();
    EXPECT_LT(r.Y, truth[1]) << "an overloaded reading stays below the light";
}

// The control tool changes the world from a process of its own, so this also checks that the
// running simulation and the open device follow such changes.
TEST_F(OrbitaApiTest, AutomeasReadsTheWorldFromDimToBright)
{
    install({{"noiseRelative", "0.0005"}, {"noiseAbsolute", "0.0005"}});
    ASSERT_EQ(simctl(std::string("place ") + kSerial + " 1 960 600"), 0);
    EXPECT_EQ(world_->sensor(serial_)->spec().x, 960);
    open();
    for (double grey : {0.003, 0.02, 0.1, 0.4, 1.0}) {
        SCOPED_TRACE(grey);
        ASSERT_EQ(simctl("background 1 " + number(grey) + " " + number(grey) + " " + number(grey)), 0);
        // Read after the background is changed, as the truth differs for each grey.
        const auto truth = world_->sensor(serial_)->trueXYZ();
        ORBITAresult r{};
        ASSERT_EQ(ORBITAautomeas(handle_, &r), ORBITA_OK);
        EXPECT_EQ(r.level, 0);
        // The margin of 0.3 % plus 0.003 is six times the noise set above, 0.05 % plus 0.0005.
        EXPECT_NEAR(r.X, truth[0], 0.003 * truth[0] + 0.003);
        EXPECT_NEAR(r.Y, truth[1], 0.003 * truth[1] + 0.003);
        EXPECT_NEAR(r.Z, truth[2], 0.003 * truth[2] + 0.003);
        float temperature = 0;
        ASSERT_EQ(ORBITAgettemp(handle_, &temperature), ORBITA_OK);
        EXPECT_NE(temperature, -273.15f) << "the measurement's temperature";
    }
}

// A covered sensor: display 2 shows nothing, the offset is all the sensor sees.
class DarkCalibrationTest : public OrbitaApiTest {
protected:
    // Green is the component that tests vary around the light limit; the other two stay at 0.001.
    // The sensor is moved after install(), which would otherwise put it back on display 1.
    void cover(const std::string& green)
    {
        install({{"darkOffset", "0.001 " + green + " 0.001"}});
        world_->placeSensor(kSerial, 2, 100, 100);
        open();
    }
};

// Dark calibration sends a reset (0A), one dark probe at the most sensitive setting (0D with gain
// 12, averaging 1, sensitivity 1) and then a zero adjust (13) for each of 13 settings. A raw level
// of exactly 25000 is still dark enough.
TEST_F(DarkCalibrationTest, ZeroAdjustsEverySettingTheAutoRangingEndsOn)
{
    // Gains 12 down to 7 at sensitivity 1, then 11 down to 5 at sensitivity 0, with the averaging
    // the ranging uses for each gain.
    const std::vector<std::string> expected = {"0C0401", "0B0401", "0A0601", "090601", "080601", "070601", "0B0400",
                                               "0A0600", "090600", "080600", "070600", "060600", "050600"};
    // 25000 / (8 counts per cd * 2^12 * 8): a raw green of exactly 25000 at (1, 12).
    cover("0.095367431640625");
    ORBITAresult before{};
    ASSERT_EQ(ORBITAautomeas(handle_, &before), ORBITA_OK);
    EXPECT_GT(before.Y, 0.09f) << "the offset is in the readings";

    auto j = fresh();
    ASSERT_EQ(ORBITAautocal(handle_), ORBITA_OK);
    EXPECT_EQ(payloadsOf(j, "0A").size(), 1u);
    EXPECT_EQ(payloadsOf(j, "0D"), std::vector<std::string>{"0C0101"});
    EXPECT_EQ(payloadsOf(j, "13"), expected);
    // The sensitivity comes first, then the gain, which has to be parsed as hex: in base 10,
    // std::stoi would stop at the letter of 0C and return 0.
    for (const std::string& s : expected)
        EXPECT_TRUE(device()->zeroAdjusted(std::stoi(s.substr(4, 2)), std::stoi(s.substr(0, 2), nullptr, 16))) << s;

    ORBITAresult after{};
    ASSERT_EQ(ORBITAautomeas(handle_, &after), ORBITA_OK);
    EXPECT_LT(after.Y, 1e-4f) << "the offset is gone";
    EXPECT_LT(after.X, 1e-4f);

    ORBITAsetprecision(handle_, 1);
    j = fresh();
    ASSERT_EQ(ORBITAautocal(handle_), ORBITA_OK);
    for (const std::string& s : payloadsOf(j, "13"))
        EXPECT_EQ(s.substr(2, 2), "0A") << "high averaging everywhere";
}

// 0.0954 * 8 * 4096 * 8 is about 25009 counts, just over the limit that the test above meets
// exactly.
TEST_F(DarkCalibrationTest, TooMuchLightIsRefusedBeforeAnyZeroAdjust)
{
    cover("0.0954");
    auto j = fresh();
    EXPECT_EQ(ORBITAautocal(handle_), ORBITA_ERR_DARK);
    EXPECT_EQ(payloadsOf(j, "0A").size(), 1u) << "the reset is sent first";
    EXPECT_TRUE(payloadsOf(j, "13").empty());
}

// ORBITAcal adjusts the one setting it is given and takes no light reading first that could refuse
// it as too bright; gain 11 stays unadjusted.
TEST_F(DarkCalibrationTest, SingleSettingsAndFailures)
{
    cover("0");
    // Gain 12, averaging 4, sensitivity 1, in the order of the frame payload.
    ORBITAparams p{12, 4, 1};
    EXPECT_EQ(ORBITAcal(handle_, &p), ORBITA_OK);
    EXPECT_TRUE(device()->zeroAdjusted(1, 12));
    EXPECT_FALSE(device()->zeroAdjusted(1, 11));
    close();

    // The world is replaced, which is why the handle was closed above. The new device opens
    // normally, and its fault shows when a measurement or an adjustment should start.
    install({{"fault", "notstarted"}});
    open();
    auto j = fresh();
    EXPECT_EQ(ORBITAautocal(handle_), -10052) << "the dark probe did not start";
    EXPECT_TRUE(payloadsOf(j, "13").empty());
    // The single adjustment reports the same device code, -52, as the probe did.
    EXPECT_EQ(ORBITAcal(handle_, &p), -10052);
}

// Out-of-range results are held within 0 to 255: the large equal input ends at 255 in each
// channel. The result is rounded, as 144.9 becomes 145.
TEST(OrbitaHint, XyzToRgb)
{
    struct Case {
        float xyz[3];
        std::int32_t rgb[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1000, 1000, 1000}, {255, 255, 255}},
        // Red only: 0.0324457 * 10 = 0.324457; 0.324457^0.5028442 * 255 = 144.9.
        {{10, 0, 0}, {145, 0, 24}},
    };
    for (const Case& c : cases) {
        // The -1 values cannot be a valid result, so a channel left unwritten would fail the
        // comparison.
        std::int32_t rgb[3] = {-1, -1, -1};
        intORBITAXYZtoRGB(c.xyz, rgb);
        // Plain arrays would be compared by address; copying them into vectors compares the three
        // values.
        EXPECT_EQ(std::vector<std::int32_t>(rgb, rgb + 3), std::vector<std::int32_t>(c.rgb, c.rgb + 3));
    }
}

} // namespace
