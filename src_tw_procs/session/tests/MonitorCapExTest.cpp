/*
 * Checks the monitor capability reply for a full, a bare and an empty-range monitor, and the wait
 * made when a self-calibration is stopped. The handlers are called directly on a fixture
 * connection, and their replies are picked up from FrameRecorder. For the capability reply, ask
 * sends the request and passes the recorded body to decode, which turns the bytes back into a
 * CapEx for the tests to compare. Worlds, faults and virtual waits come from SessionFixture, so a
 * test that needs a fault must start its world before it asks.
 */
#include "session/tests/SessionFixture.h"

#include "dxc/DxCtrl.h"
#include "session/FlexTWGetMonitorCapEx.h"
#include "session/FlexTWStopSelfCalibration.h"
#include "sim/MonitorState.h"
#include "sim/World.h"

namespace {

// The reply body, field by field.
struct CapEx {
    std::string serial, product;
    int flatfieldPriority, keyLock, maxCandela, selfCalibration, agingTime, mediaEmu, mediaEmuCount, mode, schedule,
        scheduleV2, alertTime;
    bool candela;
    int maximum, minimum, third;
    bool hdr;
    std::vector<int> range;
    // Has a default because decode reads it only when hdr is true.
    int standardMaximum = 0;
    int vgdResult;
    std::string vgd;
    bool lut10, patch10;
    int inputPort;
    bool infoFrame, v5;
};

// Reads the body strictly in the order it was written. Two parts are conditional, so one wrongly
// read flag shifts all the fields after it.
CapEx decode(const FrameRecorder::Message& m)
{
    vora::FlexByteArray r(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    CapEx c;
    c.serial = r.readString();
    c.product = r.readString();
    c.flatfieldPriority = r.readInt();
    c.keyLock = r.readInt();
    c.maxCandela = r.readInt();
    c.selfCalibration = r.readInt();
    c.agingTime = r.readInt();
    c.mediaEmu = r.readInt();
    c.mediaEmuCount = r.readInt();
    c.mode = r.readInt();
    c.schedule = r.readInt();
    c.scheduleV2 = r.readInt();
    c.alertTime = r.readInt();
    c.candela = r.readBool();
    c.maximum = r.readInt();
    c.minimum = r.readInt();
    c.third = r.readInt();
    c.hdr = r.readBool();
    // The HDR part is in the body only when the flag is true: a count, that many values, then the
    // standard maximum. For the full monitor that is 3, 100, 300, 1000, 350.
    if (c.hdr) {
        const int n = r.readInt();
        for (int i = 0; i < n; ++i)
            c.range.push_back(r.readInt());
        c.standardMaximum = r.readInt();
    }
    c.vgdResult = r.readInt();
    // The string follows only a zero result; after an error code the next byte already belongs to
    // lut10.
    if (c.vgdResult == 0)
        c.vgd = r.readString();
    c.lut10 = r.readBool();
    c.patch10 = r.readBool();
    c.inputPort = r.readInt();
    c.infoFrame = r.readBool();
    c.v5 = r.readBool();
    EXPECT_EQ(r.bytesAvailable(), 0u) << "the body has more fields than expected";
    return c;
}

} // namespace

class MonitorCapExTest : public SessionFixture {
protected:
    // Clears the recorder first, so the count of one message covers this request alone. The
    // reply's name ends in serial and product, as in ReturnFlexTWGetMonitorCapEx10000001RK122.
    CapEx ask(const char* serial, const char* product)
    {
        FrameRecorder::clear();
        vora::FlexByteArray a = args({serial, product});
        FlexTWGetMonitorCapEx h;
        EXPECT_FALSE(h(connA, a.data(), a.size()));
        auto sent = sentTo(connA);
        EXPECT_EQ(sent.size(), 1u);
        // EXPECT_EQ does not end the function, so an empty list must be caught before sent[0] is
        // used. CapEx() also zeroes the plain fields.
        if (sent.empty())
            return CapEx();
        EXPECT_EQ(sent[0].name, std::string("ReturnFlexTWGetMonitorCapEx") + serial + product);
        return decode(sent[0]);
    }
};

TEST_F(MonitorCapExTest, FullMonitorReportsItsHdrRangeAfterTheCandelaValues)
{
    CapEx c = ask(kFullS, kFullP);
    EXPECT_EQ(c.serial, kFullS);
    EXPECT_EQ(c.product, kFullP);
    EXPECT_EQ(c.flatfieldPriority, 1);
    EXPECT_EQ(c.keyLock, 1);
    EXPECT_EQ(c.maxCandela, 1);
    EXPECT_EQ(c.selfCalibration, 1);
    EXPECT_EQ(c.mediaEmu, 1);
    EXPECT_EQ(c.mediaEmuCount, DxCtrlGetMediaEmuCount(kFullS, kFullP));
    EXPECT_EQ(c.mode, 0); // a preset-mode monitor
    EXPECT_EQ(c.schedule, 1);
    EXPECT_EQ(c.scheduleV2, 1);
    EXPECT_EQ(c.alertTime, 1);
    EXPECT_TRUE(c.candela);
    double max = 0, min = 0, third = 0;
    ASSERT_EQ(DxCtrlGetCandelaParam(kFullS, kFullP, &max, &min, &third), 0);
    // The expected maximum is the last value of the HDR range, not the max filled in above;
    // minimum and third are the library's values cut to whole numbers.
    EXPECT_EQ(c.maximum, 1000);
    EXPECT_EQ(c.minimum, static_cast<int>(min));
    EXPECT_EQ(c.third, static_cast<int>(third));
    EXPECT_TRUE(c.hdr);
    EXPECT_EQ(c.range, (std::vector<int>{100, 300, 1000}));
    EXPECT_EQ(c.standardMaximum, 350);
    EXPECT_TRUE(c.lut10);
    EXPECT_TRUE(c.patch10);
    EXPECT_TRUE(c.infoFrame);
    EXPECT_TRUE(c.v5);
}

TEST_F(MonitorCapExTest, BareMonitorReportsNoCandelaNoHdrAndTheFallBacks)
{
    CapEx c = ask(kBareS, kBareP);
    EXPECT_EQ(c.selfCalibration, 0);
    // 60 is the fall-back aging time, also expected below when the query itself fails.
    EXPECT_EQ(c.agingTime, 60);
    EXPECT_FALSE(c.candela);
    EXPECT_EQ(c.maximum, 0);
    EXPECT_EQ(c.minimum, 0);
    EXPECT_EQ(c.third, 0);
    EXPECT_FALSE(c.hdr);
    EXPECT_NE(c.vgdResult, 0);
    EXPECT_FALSE(c.lut10);
    EXPECT_FALSE(c.patch10);
}

TEST_F(MonitorCapExTest, AnEmptyHdrRangeListIsNoHdr)
{
    // The model has the HDR range feature but an empty list. The two assertions confirm that
    // state, so hdr can be false only because of the count.
    twqz::sim::World::current()->monitor(kEmptyHdrS)->set("CandelaOSDRangeHDR", {});
    ASSERT_TRUE(DxCtrlSupportedCandelaOSDRangeHDR(kEmptyHdrS, kEmptyHdrP));
    ASSERT_EQ(DxCtrlGetCandelaOSDRangeHDRCount(kEmptyHdrS, kEmptyHdrP), 0);
    CapEx c = ask(kEmptyHdrS, kEmptyHdrP);
    EXPECT_TRUE(c.candela);
    // With no HDR values the maximum is the top of the model's luminance list, 400.
    EXPECT_EQ(c.maximum, 400);
    EXPECT_FALSE(c.hdr);
}

TEST_F(MonitorCapExTest, FailingAgingTimeAndPatchDepthQueriesGiveTheirFallBacks)
{
    // Must come before ask, since it starts a new world. Each fault hits the first call of its
    // function; lut10 stays true below because only the patch depth query fails.
    useWorld(R"(<fault function="DxCtrlGetSelfCalibrationAgingTime" call="1" code="2147483648"/>
                <fault function="DxCtrlGetColorPatchBitDepth" call="1" code="2147483648"/>)");
    CapEx c = ask(kFullS, kFullP);
    EXPECT_EQ(c.agingTime, 60);
    EXPECT_TRUE(c.lut10);
    EXPECT_FALSE(c.patch10);
}

TEST_F(MonitorCapExTest, StopSelfCalibrationWaitsOnlyWhenOneRuns)
{
    vora::FlexByteArray a = args({kFullS, kFullP});
    FlexTWStopSelfCalibration h;
    const std::string reply = std::string("ReturnFlexTWStopSelfCalibration") + kFullS + kFullP;

    // Drops waits made so far, so the next takeWaits shows those of the handler alone.
    takeWaits();
    EXPECT_FALSE(h(connA, a.data(), a.size()));
    EXPECT_TRUE(takeWaits().empty());

    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kFullS, kFullP, 1), 0);
    DxCtrlSelfCalibrationState state = 0;
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(kFullS, kFullP, &state), 0);
    ASSERT_EQ(state, 1);
    // Setting and reading the state may have waited too; that must not mix with the handler's own
    // wait.
    takeWaits();
    EXPECT_FALSE(h(connA, a.data(), a.size()));
    EXPECT_EQ(takeWaits(), std::vector<double>{10000});
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(kFullS, kFullP, &state), 0);
    EXPECT_EQ(state, 0);

    // The recorder was not cleared between the calls, so both replies are here: one from the idle
    // stop and one from the real stop.
    auto sent = sentTo(connA);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& m : sent) {
        EXPECT_EQ(m.name, reply);
        EXPECT_TRUE(m.bytes.empty());
    }
}
