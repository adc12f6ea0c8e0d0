// Search, listing, release, hot-plug and calls that name no connected monitor.
#include "DxcFixture.h"
#include "dxc/DxcResultCodes.h"

#include <cstring>
#include <string>

// Checks how a caller gets from a search to a monitor: a search fills the library's list, an index
// into it yields a serial and product, and that pair names the monitor in the other calls. The
// list is a snapshot, so the next search or a release changes it, while unplugging a monitor does
// not. The monitors live in a simulated world kept in a folder. Failing calls are checked to leave
// their output variables as they were.
class SearchTest : public DxcFixture {};

namespace {

// Gives serial and product for a list index, such as 10000001/RK122, or an empty string on
// failure, with the reason left in code.
std::string listed(int index, int32_t* code)
{
    char serial[9], product[17];
    // The filler is not zero, so the terminators that std::string relies on below have to come
    // from the call.
    std::memset(serial, 'x', sizeof serial);
    std::memset(product, 'x', sizeof product);
    *code = DxCtrlGetSerialProduct(index, serial, product);
    return *code == 0 ? std::string(serial) + "/" + product : "";
}

} // namespace

TEST_F(SearchTest, FindListsEveryConnectedMonitorInOrderUntilReleased)
{
    EXPECT_EQ(DxCtrlGetNumMonitors(), 0);
    EXPECT_EQ(DxCtrlFind(nullptr, 0), 3);
    EXPECT_EQ(DxCtrlGetNumMonitors(), 3);
    int32_t code = 0;
    EXPECT_EQ(listed(0, &code), "10000001/RK122");
    EXPECT_EQ(listed(1, &code), "20000001/RK119");
    EXPECT_EQ(listed(2, &code), "30000001/RK101");
    // Three monitors take indexes 0 to 2, so 3 and -1 are the nearest wrong ones on either side.
    EXPECT_EQ(listed(3, &code), "");
    EXPECT_LT(code, 0);
    EXPECT_NE(code, DXC_E_TIMEOUT);
    EXPECT_EQ(listed(-1, &code), "");
    EXPECT_LT(code, 0);

    const DxCtrlCommunicationPass paths[] = {0};
    EXPECT_EQ(DxCtrlFind(paths, 1), 3);
    EXPECT_EQ(DxCtrlFindWithFile(0), 3);
    EXPECT_EQ(DxCtrlFind(nullptr, 1), 0); // a count without its list

    EXPECT_EQ(DxCtrlRelease(), DXC_OK);
    EXPECT_EQ(DxCtrlGetNumMonitors(), 0);
    EXPECT_EQ(listed(0, &code), "");
    EXPECT_LT(code, 0);
}

TEST_F(SearchTest, UnpluggedMonitorIsGoneFromTheNextSearchAndRefusesCalls)
{
    ASSERT_EQ(DxCtrlFind(nullptr, 0), 3);
    world_->setPlugged(kColourS, false);
    int32_t code = 0;
    EXPECT_EQ(listed(1, &code), "20000001/RK119") << "the list stays until the next search";
    EXPECT_EQ(DxCtrlFind(nullptr, 0), 2);
    // The indexes close up: 30000001 moves from 2 to 1, so an index must not be kept across
    // searches.
    EXPECT_EQ(listed(1, &code), "30000001/RK101");
    long step = -1;
    EXPECT_EQ(DxCtrlGetBrightnessForStep(kColourS, kColourP, &step), DXC_E_FAILURE);
    EXPECT_EQ(step, -1);

    // Another process plugs it in again: the next search sees it.
    {
        // A second World on the same folder acts as the other process; what it changes reaches the
        // library through that folder.
        twqz::sim::World other(folder());
        other.setPlugged(kColourS, true);
    }
    EXPECT_EQ(DxCtrlFind(nullptr, 0), 3);
    EXPECT_EQ(DxCtrlGetBrightnessForStep(kColourS, kColourP, &step), DXC_OK);
    EXPECT_EQ(step, 100);
}

TEST_F(SearchTest, UnknownSerialOrProductFailsCleanlyEverywhere)
{
    // Serial and product must belong to the same monitor: kFullS with RK119 fails although both
    // exist. A null string is an argument error, an empty or unmatched one a failure.
    struct Who {
        const char* s;
        const char* p;
        int32_t code;
    } who[] = {
        {"99999999", "RK122", DXC_E_FAILURE}, // no such serial
        {kFullS, "RK119", DXC_E_FAILURE},     // serial of another product
        {kFullS, "", DXC_E_FAILURE},          {nullptr, kFullP, DXC_E_ARGUMENT}, {kFullS, nullptr, DXC_E_ARGUMENT},
    };
    for (const auto& w : who) {
        SCOPED_TRACE(std::string(w.s ? w.s : "null") + " " + (w.p ? w.p : "null"));
        uint32_t gain = 7;
        EXPECT_EQ(DxCtrlGetGain(w.s, w.p, &gain, 0), w.code);
        EXPECT_EQ(gain, 7u);
        EXPECT_EQ(DxCtrlSetGain(w.s, w.p, 100, 0), w.code);
        // Counts and yes/no queries answer 0 for an unknown monitor, and calls that make an object
        // answer null, so w.code does not apply to them.
        EXPECT_EQ(DxCtrlSupportedGain(w.s, w.p), 0);
        EXPECT_EQ(DxCtrlSupportedMode(w.s, w.p), 0);
        EXPECT_EQ(DxCtrlGetModeCount(w.s, w.p), 0);
        EXPECT_EQ(DxCtrlGetSelfTargetCount(w.s, w.p), 0);
        EXPECT_LT(DxCtrlGetPanelRevision(w.s, w.p), 0);
        EXPECT_EQ(DxCtrlCreateSelfCalTargetV5(w.s, w.p), nullptr);
        EXPECT_EQ(DxCtrlGetCurrentSelfCalResultV5(w.s, w.p), nullptr);
        unsigned size = 5, highest = 5;
        EXPECT_EQ(DxCtrlFSGetCalDataSize(w.s, w.p, &size, &highest), w.code);
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(highest, 5u);
    }
    // The known monitor still answers.
    uint32_t gain = 0;
    // 1023 and not 100 also shows that the refused DxCtrlSetGain calls above left this monitor
    // alone.
    EXPECT_EQ(DxCtrlGetGain(kFullS, kFullP, &gain, 0), DXC_OK);
    EXPECT_EQ(gain, 1023u);
}

TEST_F(SearchTest, IdentityAndFixedFacts)
{
    EXPECT_EQ(DxCtrlSupportedMode(kColourS, kColourP), 1);
    EXPECT_EQ(DxCtrlSupportedMode(kFullS, kFullP), 0);
    EXPECT_EQ(DxCtrlGetModeCount(kColourS, kColourP), 10);
    EXPECT_EQ(DxCtrlGetPresetModeCount(kFullS, kFullP), 13);

    unsigned w = 0, h = 0;
    EXPECT_EQ(DxCtrlGetNativeResolution(kFullS, kFullP, &w, &h), DXC_OK);
    EXPECT_EQ(w, 3840u);
    EXPECT_EQ(h, 2160u);

    uint8_t kind = 0;
    EXPECT_EQ(DxCtrlHasSensor(kFullS, kFullP, &kind), 1);
    EXPECT_EQ(kind, 1);
    kind = 0;
    EXPECT_EQ(DxCtrlHasSensor(kBareS, kBareP, &kind), 0);
    EXPECT_EQ(kind, 0);

    void* hid = nullptr;
    EXPECT_EQ(DxCtrlGetHIDHandle(kFullS, kFullP, &hid), DXC_OK);
    ASSERT_NE(hid, nullptr);
    EXPECT_STREQ(static_cast<const char*>(hid), "B10000001");
    hid = nullptr;
    EXPECT_EQ(DxCtrlGetHIDHandle(kBareS, kBareP, &hid), DXC_E_FAILURE);
    EXPECT_EQ(hid, nullptr);

    DxCtrlUsageTime usage{};
    EXPECT_EQ(DxCtrlGetUsageTime(kFullS, kFullP, &usage), DXC_OK);
    EXPECT_EQ(usage.hours, 1000u);

    DxCtrlPresetMode preset{-1};
    // Index and number differ: the entry at index 0 is preset number 3. With 13 presets the last
    // index is 12, so 13 ends the list and leaves preset alone.
    EXPECT_EQ(DxCtrlEnumPresetMode(kFullS, kFullP, 0, &preset), DXC_OK);
    EXPECT_EQ(preset.number, 3);
    EXPECT_EQ(DxCtrlEnumPresetMode(kFullS, kFullP, 13, &preset), DXC_E_END_OF_LIST);
    EXPECT_EQ(preset.number, 3);
    EXPECT_EQ(DxCtrlHasPresetMode(kFullS, kFullP, 28), 1);
    EXPECT_EQ(DxCtrlHasPresetMode(kFullS, kFullP, 5), 0);
    EXPECT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{5}), DXC_E_ARGUMENT);

    // n counts the successful calls, indexes 0 to 16. The call with 17 fails, and g must still
    // hold the last entry then.
    DxCtrlGammaIndex g = 0;
    int n = 0;
    while (DxCtrlEnumGammaIndex(kFullS, kFullP, n, &g) >= 0)
        ++n;
    EXPECT_EQ(n, 17);
    EXPECT_EQ(g, DXC_GAMMA_HLG);
}

TEST_F(SearchTest, NamesKeepTheirBytesAndNeverOverrunTheBuffer)
{
    // 33 is 32 characters and the terminator, which is why the name of 33 letters below is
    // refused.
    EXPECT_EQ(DxCtrlGetModeNameSize(kColourS, kColourP), 33);
    // The hex escape ends at R because R is no hex digit; a letter from A to F there would be read
    // as part of it.
    EXPECT_EQ(DxCtrlSetModeName(kColourS, kColourP, 2, "Adobe\x01RGB"), DXC_OK);
    char name[34];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(DxCtrlGetModeName(kColourS, kColourP, 2, name, 33), DXC_OK);
    EXPECT_STREQ(name, "Adobe\x01RGB");
    std::memset(name, 'x', sizeof name);
    // Nine characters and the terminator need 10 bytes. With room for 5 the call is refused, and
    // the untouched first byte shows that no cut-off name is copied.
    EXPECT_EQ(DxCtrlGetModeName(kColourS, kColourP, 2, name, 5), DXC_E_TOO_SMALL);
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(DxCtrlSetModeName(kColourS, kColourP, 2, std::string(33, 'a').c_str()), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlSetModeName(kColourS, kColourP, 10, "past the last mode"), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlSetModeName(kFullS, kFullP, 0, "preset monitor"), DXC_E_FAILURE);

    EXPECT_EQ(DxCtrlSetPresetModeName(kFullS, kFullP, DxCtrlPresetMode{28}, "Cal one"), DXC_OK);
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(DxCtrlGetPresetModeName(kFullS, kFullP, DxCtrlPresetMode{28}, name, 33), DXC_OK);
    EXPECT_STREQ(name, "Cal one");
}

TEST(DefaultWorldSearch, ANewUsersWorldHasItsTwoMonitorsReadyToTalkTo)
{
    // Runs outside the fixture, on a fresh world of its own, where RK122 has index 1 and not 0 as
    // in the tests above.
    twqz_test::TestWorld world;
    world.useFresh();
    ASSERT_EQ(DxCtrlFind(nullptr, 0), 2);
    char serial[9] = {}, product[17] = {};
    ASSERT_EQ(DxCtrlGetSerialProduct(1, serial, product), DXC_OK);
    EXPECT_STREQ(serial, "10000001");
    EXPECT_STREQ(product, "RK122");
    EXPECT_EQ(DxCtrlSupportedSelfCalibrationV5(serial, product), 1);
    EXPECT_EQ(DxCtrlSupportedMode("20000001", "RK111"), 1);
    EXPECT_EQ(DxCtrlSetGain(serial, product, 1000, 0), DXC_OK);
    DxCtrlRelease();
}
