// The driver and communication libraries over libftdi1 and libusb: the world's USB light boxes on the umockdev
// testbed, whose answers come back a byte at a time at the line's rate.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BoothDriver/LightBox.h"
#include "JUSTBoothLink2/JUSTBoothLink2.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "UsbTestbed.h"
#include "clock/Clock.h"
#include "ftd2xx/D2xxBackend.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"

using twqz_test::WorldBuilder;

namespace {

class LightBoxUsbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!twqz_test::UsbTestbed::active())
            GTEST_SKIP() << "runs under the umockdev preload";
        jbl::SerialPortList::setOverride(std::vector<std::string>{});
    }
    void TearDown() override
    {
        LightBoxReleaseDevice();
        JUSTBoothLink2ReleaseDevice();
        twqz::ftd2xx::D2xxBackend::install(nullptr);
        bed_.reset();
        jbl::SerialPortList::setOverride(std::nullopt);
    }

    // Boxes USB1 at 40 % and USB2 at 75 % on the testbed's bus, libftdi1 beneath the D2XX calls.
    void install()
    {
        WorldBuilder b;
        b.journal();
        b.lightBox("USB1", "d2xx", {{"brightness1", "40"}});
        b.lightBox("USB2", "d2xx", {{"brightness1", "75"}});
        world_ = tw_.install(b);
        bed_ = std::make_unique<twqz_test::UsbTestbed>();
        twqz::ftd2xx::D2xxBackend::install(twqz_test::UsbTestbed::backend());
    }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
    std::unique_ptr<twqz_test::UsbTestbed> bed_;
};

} // namespace

TEST_F(LightBoxUsbTest, ListsOpensAndReadsTheBoxes)
{
    install();
    int32_t n = 0;
    ASSERT_EQ(LightBoxGetNumDevice(&n), 0);
    ASSERT_EQ(n, 2);
    // The bus lists them in an order of its own.
    const std::map<std::string, double> brightness = {{"USB1", 0.40}, {"USB2", 0.75}};
    std::set<std::string> seen;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(LightBoxSetDevice(i), 0) << i;
        const std::string serial = LightBoxGetSerialNumber();
        ASSERT_EQ(brightness.count(serial), 1u) << serial;
        seen.insert(serial);
        EXPECT_TRUE(world_->config()->lightBox(serial)->remote) << "selected: remote operation";
        double f = -1;
        ASSERT_EQ(LightBoxGetBrightness(&f), 0) << serial;
        EXPECT_DOUBLE_EQ(f, brightness.at(serial));
        ASSERT_EQ(LightBoxSetBrightness(0.5), 0) << serial;
        ASSERT_EQ(LightBoxGetBrightness(&f), 0) << serial;
        EXPECT_DOUBLE_EQ(f, 0.5);
        EXPECT_EQ(world_->config()->lightBox(serial)->brightness1, 50);
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(LightBoxReleaseDevice(), 0);
    for (const auto& [serial, b] : brightness)
        EXPECT_FALSE(world_->config()->lightBox(serial)->remote) << serial << ": back in normal operation";
    EXPECT_GT(bed_->bulkOut(), 0) << "the commands crossed the testbed";
    EXPECT_GT(bed_->bulkIn(), 0);
}

TEST_F(LightBoxUsbTest, AReadEndsAsSoonAsItsBytesHaveArrivedAndElseAtTheReadTimeOut)
{
    install();
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    const std::string open = JUSTBoothLink2GetSerialNumber();
    const struct {
        const char* reply;
        int32_t result;
        double fromMs, toMs; // world time of one status exchange
    } cases[] = {
        // The 10 ms before the write, and the 22 status bytes at 19200 baud: about 12 ms on the line.
        {"ok", 0, 10, 100},
        {"short", 1, 1000, 1100},
        {"silent", 1, 1000, 1100},
    };
    for (const auto& c : cases) {
        auto box = *world_->config()->lightBox(open);
        twqz::sim::LightBoxSpec::replyFromName(c.reply, &box.reply);
        world_->setLightBox(box);
        int32_t counter = -1;
        const double start = twqz::clock::monotonicMs();
        EXPECT_EQ(JUSTBoothLink2GetCounter1(&counter), c.result) << c.reply;
        const double took = twqz::clock::monotonicMs() - start;
        EXPECT_GE(took, c.fromMs) << c.reply;
        EXPECT_LT(took, c.toMs) << c.reply;
    }
}
