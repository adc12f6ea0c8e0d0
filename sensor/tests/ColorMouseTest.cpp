// The colorimeter's device class over the D2XX calls and the simulated colorimeter behind them: straight beneath the
// calls, or (ORBITA_OVER_USB) through libftdi1 and libusb to a umockdev testbed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CColorMouse.h"
#include "OrbitaFixture.h"
#include "PR84ResultCodes.h"
#include "clock/Clock.h"
#include "clock/ClockBackend.h"
#include "ftd2xx/D2xxBackend.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "sim/UsbColorimeter.h"
#include "sim/World.h"
#ifdef ORBITA_OVER_USB
#include "UsbTestbed.h"
#endif

namespace {

using twqz_test::Attributes;

char kOrbita[] = "ORBITA";

#ifdef ORBITA_OVER_USB
// Lets a test skip single cases with an ordinary if; code that names the testbed itself still
// needs the preprocessor.
constexpr bool kOverUsb = true;
#else
constexpr bool kOverUsb = false;
#endif

// Tests describe a device through install(), open a CColorMouse on it and compare what the class
// returns with what the simulated device and the call journal recorded.
class ColorMouseTest : public OrbitaFixture {
protected:
    void SetUp() override
    {
#ifdef ORBITA_OVER_USB
        // A skip in SetUp also keeps the test body from running, so no test needs this check of
        // its own.
        if (!twqz_test::UsbTestbed::active())
            GTEST_SKIP() << "runs under the umockdev preload";
#endif
    }

    // A world with one colorimeter on display 1 of a lit monitor; attributes change its device model.
    std::shared_ptr<twqz::sim::World> install(const Attributes& device = {}, const std::string& serial = "ORB00001")
    {
        auto b = colorimeterWorld(device, serial, true);
        // Runs between the default world and its installation, so a derived fixture can still add
        // or change sensors here.
        extra(b);
        return use(b, serial);
    }
    virtual void extra(twqz_test::WorldBuilder&) {}
};

// Faults that spare the three replies (and writes) of the open.
Attributes after(Attributes fault)
{
    // Opening the default device exchanges the commands FF, F1 and FD. With three replies spared,
    // the fault first meets the fourth, which is the first reply to the command under test. A
    // faultReply of 4 in the tables names that same reply.
    fault.push_back({"faultAfter", "3"});
    return fault;
}

TEST_F(ColorMouseTest, OpensReadsTheIdentityAndFramesEveryRequest)
{
    // The 9 of this word is expected back as the minor version; the 3 shows up in none of the
    // three numbers checked.
    install({{"versionWord", "0x00030009"}});
    CColorMouse m;
    ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
    EXPECT_EQ(m.majorVersion(), 5);
    EXPECT_EQ(m.minorVersion(), 9);
    EXPECT_EQ(m.patchVersion(), 0);
    EXPECT_STREQ(m.iPR84GetIntSerialNumber(), "ORB00001");
    // The order matters: the answer to FF, the device identifier, decides whether F1, the extended
    // identifier, is asked at all and whether the open goes on to FD.
    EXPECT_EQ(device()->commands(), (std::vector<std::uint8_t>{0xFF, 0xF1, 0xFD}));
    // Every frame sums to 0 modulo 256; the device identifier request is 02 00 FE FF 01 00.
    auto frames = journal().argsOf("FT_W32_WriteFile");
    ASSERT_EQ(frames.size(), 3u);
    // Worked in hex: 02 + 00 + FE is 100 and FF + 01 is 100, so the sum is 0 modulo 256. The byte
    // after the command balances it: 0F for F1, 03 for FD.
    EXPECT_EQ(frames[0], "0200FEFF0100");
    EXPECT_EQ(frames[1], "0200FEF10F00");
    EXPECT_EQ(frames[2], "0200FEFD0300");
#ifdef ORBITA_OVER_USB
    // The converter was set up with control transfers, the frames went out and came back as bulk transfers.
    EXPECT_GT(bed_->controlTransfers(), 5);
    // Lower bounds, because the USB libraries decide how many transfers carry the three frames and
    // their replies.
    EXPECT_GE(bed_->bulkOut(), 3);
    EXPECT_GE(bed_->bulkIn(), 3);
#endif

    int major = 0, minor = 0, patch = 0;
    EXPECT_EQ(m.iGetClassVersions(&major, &minor, &patch), kPR84Ok);
    // The version of the class itself, which does not follow the 5.9.0 read from the device above.
    EXPECT_EQ(std::vector<int>({major, minor, patch}), std::vector<int>({5, 7, 1}));
    // The call is given no length, so the caller must bring enough room; the text expected here
    // takes 14 bytes with its NUL.
    char firmware[32];
    EXPECT_EQ(m.iPR84GetFirmwareVersion(firmware), kPR84Ok);
    EXPECT_STREQ(firmware, "5.6 appcode 0");
}

TEST_F(ColorMouseTest, IdentityRules)
{
    struct Case {
        const char* what;
        Attributes device;
        std::string serial;
        int result;
        std::vector<std::uint8_t> commands;
        // What the object holds after the open; empty where the open gave up before it had a
        // serial.
        const char* cachedSerial;
    };
    // The default identifier is 0x500545. A last digit of 4 makes the major version 4, which
    // leaves out F1. Turning the middle byte 05 into 06 makes it a foreign device, and the open
    // ends after one command.
    const Case cases[] = {
        {"major 4: no extended identifier", {{"deviceId", "0x500544"}}, "ORB00001", kPR84Ok, {0xFF, 0xFD}, "ORB00001"},
        {"another family", {{"deviceId", "0x500645"}}, "ORB00001", kPR84WrongDevice, {0xFF}, ""},
        {"serial of 14 characters: 13 kept", {}, "ORB0000100001X", kPR84Ok, {0xFF, 0xF1, 0xFD}, "ORB0000100001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.device, c.serial);
        CColorMouse m;
        EXPECT_EQ(m.iPR84OpenUSBPort(kOrbita), c.result);
        EXPECT_EQ(device()->commands(), c.commands);
        EXPECT_STREQ(m.iPR84GetIntSerialNumber(), c.cachedSerial);
    }
}

TEST_F(ColorMouseTest, SetUpSeenByTheDeviceAndRestoredAtClose)
{
    install();
    // Taken before the open, so that the close is checked against the line as it was found and not
    // against fixed values.
    const auto before = device()->line();
    {
        CColorMouse m;
        ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
        auto line = device()->line();
        EXPECT_EQ(line.baudRate, 117647u);
        EXPECT_EQ(line.dataBits, 8);
        EXPECT_EQ(line.stopBits, 1);
        EXPECT_EQ(line.parity, 0);
        EXPECT_TRUE(line.dtr);
        EXPECT_TRUE(line.rts);
        EXPECT_EQ(line.latencyMs, 5);
        // The first entry is the setting made by the open; the entry at the back, read after the
        // close, is the one that puts the old values back.
        EXPECT_EQ(journal().argsOf("FT_W32_SetCommTimeouts").front(), "1 0 1 20 0");
        m.vClosePort();
        line = device()->line();
        EXPECT_EQ(line.baudRate, before.baudRate);
        EXPECT_EQ(line.dtr, before.dtr);
        EXPECT_EQ(line.rts, before.rts);
        auto timeouts = journal().argsOf("FT_W32_SetCommTimeouts");
        EXPECT_EQ(timeouts.back(), "0 0 0 0 0") << "the time-outs found at open";
        // A closed port answers no command; the lock stays for the next open.
        std::uint32_t id = 0;
        EXPECT_EQ(m.iGetDeviceID(&id), kPR84NoPort);
        EXPECT_STREQ(m.iPR84GetIntSerialNumber(), "");
        // The same object must be able to open again after a close. This second port is left open
        // on purpose, for the destructor to close.
        ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
    }
    // One close comes from vClosePort and one from the destructor, which is why the object lives
    // in an inner block that has ended by now.
    EXPECT_EQ(journal().count("FT_W32_CloseHandle"), 2) << "the destructor closes the port";
}

TEST_F(ColorMouseTest, RepliesAndRefusals)
{
    struct Case {
        const char* what;
        Attributes fault;
        int result;
        // A count of 2 means the command was sent again once, after a bad checksum or a refusal; a
        // reply with a wrong echo or length is not asked for again.
        std::size_t requests; // of the device identifier
    };
    // Without faultReply the fault also hits the repeat, and the second result is returned. With
    // it a single reply is spoilt, so the repeat succeeds.
    const Case cases[] = {
        {"junk before the start byte", {{"fault", "junk"}}, kPR84Ok, 1},
        {"another echo", {{"fault", "echo"}}, kPR84BadReply, 1},
        {"another length", {{"fault", "length"}}, kPR84BadReply, 1},
        {"bad checksum once: the resend counts", {{"fault", "checksum"}, {"faultReply", "4"}}, kPR84Ok, 2},
        {"bad checksum twice", {{"fault", "checksum"}}, kPR84ChecksumError, 2},
        {"refusal F6", {{"fault", "refuse"}, {"faultCode", "0xF6"}}, kPR84RefusedF6, 2},
        {"refusal F7", {{"fault", "refuse"}, {"faultCode", "0xF7"}}, kPR84RefusedF7, 2},
        {"refusal F8", {{"fault", "refuse"}, {"faultCode", "0xF8"}}, kPR84RefusedF8, 2},
        {"refusal F8 once", {{"fault", "refuse"}, {"faultCode", "0xF8"}, {"faultReply", "4"}}, kPR84Ok, 2},
        {"slow bytes within the time-out", {{"fault", "slow"}, {"slowByteMs", "200"}}, kPR84Ok, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(after(c.fault));
        CColorMouse m;
        ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
        std::uint32_t id = 0;
        EXPECT_EQ(m.iGetDeviceID(&id), c.result);
        // The open's three commands come first: a refusal that lasts gives 3 + 2 = 5 in the
        // device's record.
        EXPECT_EQ(device()->commands().size(), 3 + c.requests);
        if (c.result == kPR84Ok) {
            EXPECT_EQ(id, 0x500545u);
        }
    }
}

TEST_F(ColorMouseTest, TimeOutsAndWritesInVirtualTime)
{
    struct Case {
        const char* what;
        Attributes fault;
        int result;
        int writes;   // of the device identifier request
        double minMs; // world time the command took at least
        double maxMs;
        // False means not checked, not that no purge happened: the case of one short write purges
        // twice and still has false, since its last call is not a purge.
        bool purges;                         // before it returns
        std::vector<std::string> order = {}; // of the D2XX calls, when it matters
    };
    // One try gives up after 3000 ms and the command is written twice, hence 6000 ms for a lasting
    // fault, with 100 ms of slack. A short write is repeated without that wait, and a failing
    // write is not repeated. Slow bytes at 400 ms miss the limit that those at 200 ms in the test
    // above keep.
    const Case cases[] = {
        {"silent device", {{"fault", "silent"}}, kPR84NoStartByte, 2, 6000, 6100, true},
        {"header stall", {{"fault", "headerstall"}}, kPR84HeaderTimeout, 2, 6000, 6100, true},
        {"payload stall", {{"fault", "payloadstall"}}, kPR84PayloadTimeout, 2, 6000, 6100, true},
        {"bytes slower than the time-out",
         {{"fault", "slow"}, {"slowByteMs", "400"}},
         kPR84PayloadTimeout,
         2,
         6000,
         6100,
         true},
        {"short write once",
         {{"fault", "shortwrite"}, {"faultReply", "4"}},
         kPR84Ok,
         2,
         0,
         50,
         false,
         {"FT_W32_PurgeComm", "FT_W32_WriteFile", "FT_W32_PurgeComm", "FT_W32_WriteFile", "FT_W32_ReadFile"}},
        {"short write twice", {{"fault", "shortwrite"}}, kPR84ShortWrite, 2, 0, 50, true},
        {"failing write", {{"fault", "writefail"}}, kPR84WriteFailed, 1, 0, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases are picked by the text of their name, so a renamed short-write case would run over
        // USB again.
        if (kOverUsb && std::string(c.what).find("short write") != std::string::npos)
            continue; // libftdi1 writes the rest of a short transfer itself
        install(after(c.fault));
        CColorMouse m;
        ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
        auto j = journal();
        // Leaves the three writes of the open out of the counts and the order checked below.
        j.start();
        // The same clock that Sleep and GetTickCount use, so the time measured is the time the
        // class believes has passed.
        const double t0 = twqz::clock::monotonicMs();
        std::uint32_t id = 0;
        EXPECT_EQ(m.iGetDeviceID(&id), c.result);
        const double took = twqz::clock::monotonicMs() - t0;
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
        EXPECT_EQ(j.count("FT_W32_WriteFile"), c.writes);
        if (!c.order.empty()) {
            EXPECT_TRUE(j.inOrder(c.order));
        }
        auto calls = j.functions("FT_W32_");
        if (c.purges) {
            // Must come before back(), which is undefined on an empty list.
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back(), "FT_W32_PurgeComm");
        }
    }
}

TEST_F(ColorMouseTest, TheStartByteHuntRestsOneMillisecondAtATime)
{
    if (kOverUsb)
        GTEST_SKIP() << "the same loop as beneath the calls, at one USB round trip a millisecond";
    install(after({{"fault", "silent"}}));
    CColorMouse m;
    ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
    // The result is dropped on purpose: taking the waits here keeps those of the open out of the
    // check below.
    tw_.takeWaits();
    std::uint32_t id = 0;
    EXPECT_EQ(m.iGetDeviceID(&id), kPR84NoStartByte);
    auto waits = tw_.takeWaits();
    // Two tries of 3000 ms at 1 ms a rest make 6000 waits. A loop that spins without resting would
    // record too few, and one that rests longer fails the check of each wait.
    ASSERT_GE(waits.size(), 6000u);
    for (double w : waits)
        ASSERT_EQ(w, 1.0);
}

// A steady clock near the 32-bit wrap whose wall time jumps on every look: deadlines must follow the steady one.
class WrappingClock : public twqz::clock::ClockBackend {
public:
    // Moves the steady time and returns at once, so the seconds of a time-out cost no real time.
    void wait(double ms) override { steady_ += ms; }
    // Gives 1e12 on the first look, 0 on the second and so on; a deadline taken from it would end
    // far too early or far too late.
    double nowMs() override { return (flip_ = !flip_) ? 1e12 : 0; }
    double monotonicMs() override { return steady_; }

private:
    // The wrap falls in the middle of the first 3000 ms try. It starts at tick 4294965796 and ends
    // at tick 1500, and the unsigned difference of the two is still 3000.
    double steady_ = 4294967296.0 - 1500; // 2^32 - 1.5 s: the tick count wraps during the receive
    bool flip_ = false;
};

TEST_F(ColorMouseTest, DeadlinesSurviveTheTickWrapAndClockChanges)
{
    install(after({{"fault", "silent"}}));
    CColorMouse m;
    ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
    auto clock = std::make_shared<WrappingClock>();
    // Installed after the open, so that the open uses up none of the 1500 ms left before the wrap.
    twqz::clock::ClockBackend::install(clock);
    const double t0 = clock->monotonicMs();
    std::uint32_t id = 0;
    const int r = m.iGetDeviceID(&id);
    const double took = clock->monotonicMs() - t0;
    // Taken out before the checks. No assertion stands between the two installs, because its early
    // return would skip this line and leave the wrapping clock in place.
    twqz::clock::ClockBackend::install(nullptr);
    EXPECT_EQ(r, kPR84NoStartByte);
    EXPECT_GE(took, 6000);
    EXPECT_LE(took, 6010);
}

TEST_F(ColorMouseTest, MeasurementCycle)
{
    struct Case {
        const char* what;
        Attributes device;
        int result;
        double minMs;
    };
    // Polls are 10 ms apart: four of them take 40 ms, and 2000 without a ready answer end the
    // measurement after 20000 ms.
    const Case cases[] = {
        {"ready after some polls", {{"readyPolls", "4"}}, kPR84Ok, 40},
        {"never ready", {{"fault", "neverready"}}, kPR84NotReady, 20000},
        {"not started", {{"fault", "notstarted"}}, kPR84NotStarted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (kOverUsb && c.result == kPR84NotReady)
            continue; // 2000 polls of USB round trips; the loop is the one beneath the calls
        install(c.device);
        CColorMouse m;
        ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
        PR84_MEASURE_PARAMS p{7, 2, 0};
        PR84_INTERNAL_STATE s{};
        const double t0 = twqz::clock::monotonicMs();
        EXPECT_EQ(m.iMeasure(&p, &s), c.result);
        const double took = twqz::clock::monotonicMs() - t0;
        EXPECT_GE(took, c.minMs);
        // The upper bound shows that a measurement that was not started returns without polling up
        // to the limit.
        EXPECT_LT(took, c.minMs + 500);
    }
}

TEST_F(ColorMouseTest, ReadingsFollowTheDisplayGainAndZeroAdjust)
{
    install({{"darkOffset", "0.5 0.5 0.5"}});
    world_->display(1)->setBackground({0.8, 0.8, 0.8});
    CColorMouse m;
    ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);
    const auto truth = world_->sensor(serial_)->trueXYZ();
    // The tolerances below are fractions of this Y, so a dark display would shrink them to
    // nothing.
    ASSERT_GT(truth[1], 1.0);

    PR84_MEASURE_PARAMS p{5, 1, 0};
    PR84_MEASURE_RESULTS r{};
    ASSERT_EQ(m.iPR84ManualMeasurement(&p, &r), kPR84Ok);
    // The tolerance is a thousandth of Y. Below a Y of 250 it stays under 0.25, so one reading
    // cannot satisfy both this check and the one after the zero adjust, which lie 0.5 apart.
    EXPECT_NEAR(r.Y, truth[1] + 0.5, 1e-3 * truth[1]) << "the dark offset before a zero adjust";
    const float levelAt5 = m.largestLevel();

    ASSERT_EQ(m.iPR84ZeroAdjustSingleSetting(&p), kPR84Ok);
    // An adjustment holds for one pair of sensitivity and gain, here 0 and 5. Gain 6 is still
    // without one, so it gets its own further down.
    EXPECT_TRUE(device()->zeroAdjusted(0, 5));
    EXPECT_FALSE(device()->zeroAdjusted(0, 6));
    ASSERT_EQ(m.iPR84ManualMeasurement(&p, &r), kPR84Ok);
    EXPECT_NEAR(r.Y, truth[1], 1e-3 * truth[1]);
    EXPECT_EQ(r.status & 7u, 0u);

    PR84_MEASURE_PARAMS up{6, 1, 0};
    ASSERT_EQ(m.iPR84ZeroAdjustSingleSetting(&up), kPR84Ok);
    ASSERT_EQ(m.iPR84ManualMeasurement(&up, &r), kPR84Ok);
    EXPECT_NEAR(m.largestLevel(), 2 * levelAt5, 1e-2 * levelAt5) << "a gain step doubles the raw level";

    // Ten gain steps above 5; at a doubling for each step that alone is a factor of 1024, enough
    // to drive the three channels past full scale.
    PR84_MEASURE_PARAMS full{15, 1, 1};
    PR84_INTERNAL_STATE s{};
    ASSERT_EQ(m.iMeasure(&full, &s), kPR84Ok);
    EXPECT_EQ(s.status & 7u, 7u) << "every channel overloads above full scale";
    // An overloaded channel reports this fixed value in place of a reading; index 2 is raw green.
    EXPECT_FLOAT_EQ(s.values[2], 1000000.0f);

    ASSERT_EQ(m.iPR84ResetZeroAdjust(), kPR84Ok);
    EXPECT_FALSE(device()->zeroAdjusted(0, 5));
}

TEST_F(ColorMouseTest, CalibrationsAndLaser)
{
    install();
    CColorMouse m;
    ASSERT_EQ(m.iPR84OpenUSBPort(kOrbita), kPR84Ok);

    PR84_USER_CALIBRATION cal{};
    std::memcpy(cal.name, "ABCDEFGHIJKLMNOPQRST", 20); // 20 characters, no NUL
    cal.word = 7;
    // Four different bytes in an off-diagonal cell, so that a swapped byte order or exchanged rows
    // and columns would show in the record read back.
    cal.matrix[2][1] = 0x01020304;
    ASSERT_EQ(m.iPR84LoadUserCalibration(&cal, 3), kPR84Ok);
    EXPECT_EQ(cal.word, 7u) << "the caller's record stays";
    PR84_USER_CALIBRATION back{};
    ASSERT_EQ(m.iPR84RetrieveUserCalibration(&back, 3), kPR84Ok);
    EXPECT_STREQ(back.name, "ABCDEFGHIJKLMNOPQRS") << "names keep at most 19 characters";
    EXPECT_EQ(back.matrix[2][1], 0x01020304u);

    PR84_ALL_CALIBRATIONS_LIST all{};
    ASSERT_EQ(m.iPR84GetAllCalibrations(&all), kPR84Ok);
    // The last entries, 7 of the internal and 29 of the user calibrations, show that both lists
    // were filled to their end.
    EXPECT_EQ(all.internal[7].index, 7);
    EXPECT_STRNE(all.internal[0].name, "");
    EXPECT_EQ(all.user[29].index, 29);
    EXPECT_STREQ(all.user[3].name, "ABCDEFGHIJKLMNOPQRS");

    // User slots start at 256, so 259 selects slot 3. The active calibration then reports the
    // plain slot number, 3.
    PR84_CHANGE_ACTIVE_COMBICAL combi{1, 259};
    ASSERT_EQ(m.iPR84ChangeActiveCombiCal(&combi), kPR84Ok);
    PR84_ACTIVE_CALIBRATION active{};
    ASSERT_EQ(m.iPR84GetActiveCalibration(&active, 0), kPR84Ok);
    EXPECT_EQ(active.index, 3);
    // Past 285, the last user slot: the device refuses it and the class passes the refusal on as
    // its own code.
    combi = {1, 300};
    EXPECT_EQ(m.iPR84ChangeActiveCombiCal(&combi), kPR84RefusedF7);

    // Both start at values other than the -1 expected, so a call that wrote nothing would be
    // noticed.
    int on = 1, available = 0;
    ASSERT_EQ(m.iPR84TestLASERAvailable(&available), kPR84Ok);
    // Yes is -1 here, not 1, so callers must not compare with 1.
    EXPECT_EQ(available, -1);
    unsigned want = 1;
    ASSERT_EQ(m.iPR84SetLASERState(&want), kPR84Ok);
    EXPECT_TRUE(device()->laserOn());
    ASSERT_EQ(m.iPR84TestLASERState(&on), kPR84Ok);
    EXPECT_EQ(on, -1);
}

class ClaimedColorMouseTest : public ColorMouseTest {
protected:
    void extra(twqz_test::WorldBuilder& b) override
    {
        Attributes a = twqz_test::kExactSensor;
        a.push_back({"link", "ftdi"});
        // The claim flags are read while install() builds the world; a test has to set them before
        // that call.
        a.push_back({"claimed", claimSecond_ ? "1" : "0"});
        b.sensor("ORB00002", "ORBITA", 40, 1, a);
        if (claimFirst_)
            b.sensorOf("ORB00001").set({{"claimed", "1"}});
    }
    bool claimFirst_ = false, claimSecond_ = false;
};

TEST_F(ClaimedColorMouseTest, ADeviceOpenElsewhereIsNeitherCountedNorOpened)
{
    struct Case {
        bool first, second;
        int count;
        int open;
        // Null accepts either device, as long as some serial was read; an empty text means that no
        // device was opened.
        const char* opened;
    };
    const Case cases[] = {
        {false, false, 2, kPR84Ok, nullptr}, // either
        {true, false, 1, kPR84Ok, "ORB00002"},
        {true, true, 0, kPR84OpenFailed, ""},
    };
    for (const Case& c : cases) {
        // The count differs in each row, so it is enough to tell the cases apart in a failure
        // message.
        SCOPED_TRACE(c.count);
        claimFirst_ = c.first;
        claimSecond_ = c.second;
        install();
        CColorMouse m;
        // A value no case expects, so a count left unwritten cannot pass for a result, not even
        // for 0.
        int count = -1;
        ASSERT_EQ(m.iPR84GetNumberColorMouseUSB(&count, kOrbita), kPR84Ok);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(m.iPR84OpenUSBPort(kOrbita), c.open);
        if (c.opened) {
            EXPECT_STREQ(m.iPR84GetIntSerialNumber(), c.opened);
        } else {
            EXPECT_STRNE(m.iPR84GetIntSerialNumber(), "");
        }
        if (c.open != kPR84Ok) {
            // Nothing is left open: the port record is gone and no lock was made.
            std::uint32_t id = 0;
            EXPECT_EQ(m.iGetDeviceID(&id), kPR84NoPort);
            EXPECT_EQ(journal().count("FT_W32_CreateFile"), 0);
        }
    }
}

TEST_F(ColorMouseTest, DeviceListFailures)
{
    struct Case {
        const char* function;
        int result;
    };
    const Case cases[] = {{"FT_CreateDeviceInfoList", kPR84ListFailed}, {"FT_GetDeviceInfoDetail", kPR84DetailFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        auto b = twqz_test::WorldBuilder::calibrationPanels();
        Attributes a = twqz_test::kExactSensor;
        a.push_back({"link", "ftdi"});
        b.sensor("ORB00001", "ORBITA", 40, 1, a);
        // Two faults for two calls: the count below meets the first, and the open, which lists the
        // devices again, meets the second.
        b.fault(c.function, 1, 4);
        b.fault(c.function, 2, 4);
        use(b);
        CColorMouse m;
        int count = 0;
        EXPECT_EQ(m.iPR84GetNumberColorMouseUSB(&count, kOrbita), c.result);
        EXPECT_EQ(m.iPR84OpenUSBPort(kOrbita), c.result);
        std::uint32_t id = 0;
        // A failed listing must leave the object as if it had never been opened.
        EXPECT_EQ(m.iGetDeviceID(&id), kPR84NoPort);
    }
}

} // namespace
