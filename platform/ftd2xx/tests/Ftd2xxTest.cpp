// The D2XX stand-in over the simulated light boxes and over a back end of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ftd2xx/D2xxBackend.h"
#include "ftd2xx/ftd2xx.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"

namespace {

// Runs each test in a fresh world with two light boxes on USB, USB1 at index 0 and USB2 at index
// 1, and one on a serial port that D2XX must not list. Handles opened through open() are closed in
// TearDown, so a test that closes one itself must take it out of open_.
class Ftd2xxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        twqz_test::WorldBuilder b;
        b.lightBox("USB1", "d2xx", {{"brightness1", "12"}, {"brightness2", "34"}});
        b.lightBox("COM1", "serial");
        b.lightBox("USB2", "d2xx");
        // Makes the second FT_SetBaudRate of a test fail with status 4, which the settings test
        // expects as FT_IO_ERROR.
        b.hooks(R"(<fault function="FT_SetBaudRate" call="2" code="4"/>)");
        world_ = tw_.install(b);
    }

    void TearDown() override
    {
        for (FT_HANDLE h : open_)
            FT_Close(h);
    }

    FT_HANDLE open(int index)
    {
        FT_HANDLE h = nullptr;
        // EXPECT lets the test go on after a failed open, with a null handle.
        EXPECT_EQ(FT_Open(index, &h), FT_OK) << index;
        open_.push_back(h);
        return h;
    }

    // Writes a command and reads up to replyLength bytes, which must fit the 64 of buf. The result
    // is cut to the bytes really read, so a short reply shows as a shorter string.
    std::string exchange(FT_HANDLE h, const std::string& command, DWORD replyLength, FT_STATUS* readStatus = nullptr)
    {
        DWORD done = 0;
        // A copy, because FT_Write is given a writable pointer.
        std::string c = command;
        EXPECT_EQ(FT_Write(h, c.data(), static_cast<DWORD>(c.size()), &done), FT_OK) << command;
        EXPECT_EQ(done, c.size());
        char buf[64] = {};
        FT_STATUS s = FT_Read(h, buf, replyLength, &done);
        if (readStatus)
            *readStatus = s;
        return std::string(buf, done);
    }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
    std::vector<FT_HANDLE> open_;
};

} // namespace

TEST_F(Ftd2xxTest, ListsAndOpensTheBoxesOnUsbOnly)
{
    // Starts at a value no listing here gives, so the 2 must come from the call.
    DWORD count = 99;
    ASSERT_EQ(FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(FT_ListDevices(&count, nullptr, 0), FT_INVALID_PARAMETER);

    FT_HANDLE second = open(1);
    FT_DEVICE type = 0;
    DWORD id = 0;
    char serial[16], description[64];
    // Filled with x so that a missing terminator would spoil the comparison below.
    std::memset(serial, 'x', sizeof serial);
    ASSERT_EQ(FT_GetDeviceInfo(second, &type, &id, serial, description, nullptr), FT_OK);
    EXPECT_STREQ(serial, "USB2");
    EXPECT_STREQ(description, "Light Box");
    EXPECT_EQ(type, static_cast<FT_DEVICE>(FT_DEVICE_232R));
    EXPECT_NE(id, 0u);

    FT_HANDLE again = nullptr;
    EXPECT_EQ(FT_Open(1, &again), FT_DEVICE_NOT_OPENED) << "one handle per device";
    EXPECT_EQ(again, nullptr);
    // Valid indexes are 0 and 1: one below, the first one past the end and one far beyond.
    for (int bad : {-1, 2, 1000})
        EXPECT_EQ(FT_Open(bad, &again), FT_DEVICE_NOT_FOUND) << bad;
    EXPECT_EQ(FT_Open(0, nullptr), FT_INVALID_PARAMETER);
}

TEST_F(Ftd2xxTest, SettingsAreCheckedAndAFaultOfTheWorldAnswersInstead)
{
    FT_HANDLE h = open(0);
    EXPECT_EQ(FT_SetBaudRate(h, 19200), FT_OK);
    EXPECT_EQ(FT_SetBaudRate(h, 19200), FT_IO_ERROR) << "the world's fault on the second call";
    // The fault covers the second call alone, so this third one reaches the normal check of the
    // rate.
    EXPECT_EQ(FT_SetBaudRate(h, 0), FT_INVALID_BAUD_RATE);
    EXPECT_EQ(FT_SetDataCharacteristics(h, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE), FT_OK);
    EXPECT_EQ(FT_SetDataCharacteristics(h, 9, FT_STOP_BITS_1, FT_PARITY_NONE), FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_Purge(h, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
    // A bit outside the receive and transmit flags is refused.
    EXPECT_EQ(FT_Purge(h, 8), FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_SetTimeouts(h, 1000, 1000), FT_OK);

    // A handle that is not open is refused by every call.
    FT_HANDLE closed = open(1);
    ASSERT_EQ(FT_Close(closed), FT_OK);
    // The closed handle was the last one added, so pop_back removes just that one.
    open_.pop_back();
    char buf[8];
    DWORD n = 0;
    // Tries a handle that was once valid and one that never was; both must get the same answer.
    for (FT_HANDLE bad : {closed, static_cast<FT_HANDLE>(nullptr)}) {
        EXPECT_EQ(FT_Close(bad), FT_INVALID_HANDLE);
        EXPECT_EQ(FT_SetBaudRate(bad, 19200), FT_INVALID_HANDLE);
        EXPECT_EQ(FT_SetDataCharacteristics(bad, 8, 0, 0), FT_INVALID_HANDLE);
        EXPECT_EQ(FT_Purge(bad, 3), FT_INVALID_HANDLE);
        EXPECT_EQ(FT_SetTimeouts(bad, 1, 1), FT_INVALID_HANDLE);
        EXPECT_EQ(FT_GetDeviceInfo(bad, nullptr, nullptr, nullptr, nullptr, nullptr), FT_INVALID_HANDLE);
        EXPECT_EQ(FT_Write(bad, buf, 3, &n), FT_INVALID_HANDLE);
        EXPECT_EQ(FT_Read(bad, buf, 3, &n), FT_INVALID_HANDLE);
    }
}

TEST_F(Ftd2xxTest, TheBoxAnswersWhatIsWrittenAndAShortReadWaitsTheReadTimeOut)
{
    FT_HANDLE h = open(0);
    // Discards waits recorded so far, so the checks below see only those of the exchanges.
    tw_.takeWaits();
    EXPECT_EQ(exchange(h, "<T>", 3), "<!>");
    // The configured brightnesses 12 and 34 come back as 012 and 034. The reply is exactly the 22
    // bytes asked for, hence no wait.
    EXPECT_EQ(exchange(h, "<S>", 22), "<S0120340000000000000>");
    EXPECT_TRUE(tw_.takeWaits().empty()) << "a whole reply needs no wait";

    EXPECT_EQ(exchange(h, "<R>", 3), "");
    // The box does not answer this command, so the read waits the whole default of 1000 ms once.
    EXPECT_EQ(tw_.takeWaits(), std::vector<double>{1000.0});
    EXPECT_TRUE(world_->config()->lightBox("USB1")->remote);
    ASSERT_EQ(FT_SetTimeouts(h, 250, 1000), FT_OK);
    FT_STATUS s = 99;
    // Asks for 22 bytes and gets 3, so the new read time-out of 250 ms is waited out.
    EXPECT_EQ(exchange(h, "<T>", 22, &s), "<!>");
    EXPECT_EQ(s, FT_OK) << "fewer bytes than asked is no failure of the call";
    EXPECT_EQ(tw_.takeWaits(), std::vector<double>{250.0});

    // What was not read is dropped by a purge, and two commands in one write are both answered.
    DWORD n = 0;
    char two[] = "<T><T>";
    ASSERT_EQ(FT_Write(h, two, 6, &n), FT_OK);
    char buf[8] = {};
    ASSERT_EQ(FT_Read(h, buf, 4, &n), FT_OK);
    // The two replies make 6 bytes; reading 4 leaves "!>" in the queue for the purge to drop.
    EXPECT_EQ(std::string(buf, n), "<!><");
    ASSERT_EQ(FT_Purge(h, FT_PURGE_RX), FT_OK);
    ASSERT_EQ(FT_Read(h, buf, 2, &n), FT_OK);
    // Without the purge this read would return the 2 bytes left over.
    EXPECT_EQ(n, 0u);
}

TEST_F(Ftd2xxTest, AnUnpluggedBoxFailsItsTransfers)
{
    FT_HANDLE h = open(0);
    world_->setPlugged("USB1", false);
    char buf[8] = "<T>";
    // A value other than 0 shows that the failed write resets the count.
    DWORD n = 7;
    EXPECT_EQ(FT_Write(h, buf, 3, &n), FT_IO_ERROR);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(FT_Read(h, buf, 3, &n), FT_IO_ERROR);
    // The handle is still open, but its device is no longer among those listed.
    EXPECT_EQ(FT_GetDeviceInfo(h, nullptr, nullptr, nullptr, nullptr, nullptr), FT_DEVICE_NOT_FOUND);
    DWORD count = 0;
    ASSERT_EQ(FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_OK);
    EXPECT_EQ(count, 1u);
    // Closing must work without the device, or the handle could not be given up.
    EXPECT_EQ(FT_Close(h), FT_OK);
    open_.clear();
}

TEST(Ftd2xxBackendTest, ABackEndOfTheTestsOwnReplacesTheWorld)
{
    // Overrides send but neither write nor receive, so the exchange below also exercises the
    // defaults of the base class.
    struct Echo : twqz::ftd2xx::D2xxBackend {
        std::optional<std::int32_t> fault(const char*) override { return std::nullopt; }
        void journal(const char*, const std::string&, std::int32_t) override {}
        std::vector<twqz::ftd2xx::D2xxDevice> devices() override { return {{"ECHO", "Echo", 5, 1}}; }
        std::string send(const std::string& serial, const std::string& bytes) override
        {
            // Records serial and bytes together, to show that the write reached the right device
            // once.
            sent += serial + ":" + bytes;
            return bytes;
        }
        std::string sent;
    };
    auto echo = std::make_shared<Echo>();
    // Replaces the back end for the whole process, which is why the test uses no fixture world and
    // must undo it at the end.
    twqz::ftd2xx::D2xxBackend::install(echo);
    FT_HANDLE h = nullptr;
    ASSERT_EQ(FT_Open(0, &h), FT_OK);
    char buf[8] = "abc";
    DWORD n = 0;
    ASSERT_EQ(FT_Write(h, buf, 3, &n), FT_OK);
    ASSERT_EQ(FT_Read(h, buf, 3, &n), FT_OK);
    EXPECT_EQ(std::string(buf, n), "abc");
    EXPECT_EQ(echo->sent, "ECHO:abc");
    EXPECT_EQ(FT_Close(h), FT_OK);
    // Takes the test's back end out again so that it does not serve later tests.
    twqz::ftd2xx::D2xxBackend::install(nullptr);
}
