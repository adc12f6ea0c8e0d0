// The monitor's file store and settings survive a new process; records are read and written in part.
#include "DxcFixture.h"

#include "sim/AtomicFile.h"

#include <cstring>
#include <limits>
#include <vector>

// Checks what the simulated monitors keep and what they refuse: raw calibration records, settings
// per preset, colour patches, matrices and front lookup tables. Values go in through the DxCtrl
// calls and come back either through them or straight from the world's monitor. reloadWorld stands
// between writing and reading where a value has to survive a restart. Settings such as brightness
// belong to the preset selected at the time, so the order of DxCtrlSetPresetMode and the setters
// decides where a value goes.
class StoreTest : public DxcFixture {};

TEST_F(StoreTest, CalDataRecordsSurviveARestartAndArePartlyWritable)
{
    unsigned size = 0, highest = 0;
    ASSERT_EQ(DxCtrlFSGetCalDataSize(kColourS, kColourP, &size, &highest), DXC_OK);
    EXPECT_EQ(size, 1024u);
    EXPECT_EQ(highest, 10u); // eleven records, 0 to 10

    // Starts as zeros, so the 0xFF bytes of an erased record must come from the call.
    std::vector<unsigned char> fresh(size, 0);
    ASSERT_EQ(DxCtrlFSGetCalDataData(kColourS, kColourP, 10, fresh.data(), size), DXC_OK);
    EXPECT_EQ(fresh, std::vector<unsigned char>(size, 0xFF)); // erased

    // 46 bytes: 41 for the header, whose second byte holds that 41, and 5 for the text. They go to
    // the start of the record and leave its other 978 bytes at 0xFF.
    std::vector<unsigned char> header(41 + 5, 0);
    header[0] = 1;
    header[1] = 41;
    std::memcpy(header.data() + 41, "hello", 5);
    ASSERT_EQ(DxCtrlFSSetCalDataData(kColourS, kColourP, 10, header.data(), unsigned(header.size())), DXC_OK);

    reloadWorld();
    std::vector<unsigned char> back(size, 0);
    ASSERT_EQ(DxCtrlFSGetCalDataData(kColourS, kColourP, 10, back.data(), size), DXC_OK);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), back.begin()));
    EXPECT_EQ(back[header.size()], 0xFF) << "the rest of the record stays as it was";

    // Only the asked-for bytes are read; nothing past the record, no record past the last.
    unsigned char two[4] = {9, 9, 9, 9};
    // Two bytes are asked for, so the 9 at place 2 of the buffer must stay.
    EXPECT_EQ(DxCtrlFSGetCalDataData(kColourS, kColourP, 10, two, 2), DXC_OK);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[2], 9);
    std::vector<unsigned char> big(size + 1, 0);
    EXPECT_EQ(DxCtrlFSGetCalDataData(kColourS, kColourP, 10, big.data(), size + 1), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlFSSetCalDataData(kColourS, kColourP, 10, big.data(), size + 1), DXC_E_ARGUMENT);
    // Record 11 is one past the highest, 10, so the argument is wrong. The bare monitor fails even
    // for record 0, and with a different code.
    EXPECT_EQ(DxCtrlFSGetCalDataData(kColourS, kColourP, 11, back.data(), 16), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlFSGetCalDataData(kBareS, kBareP, 0, back.data(), 16), DXC_E_FAILURE);
}

TEST_F(StoreTest, SettingsArePerModeAndSurviveARestart)
{
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{28}), DXC_OK);
    ASSERT_EQ(DxCtrlSetBrightnessForStep(kFullS, kFullP, 33), DXC_OK);
    // Leaves preset 28 with its 33; preset 7 has a step of its own, still 100.
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{7}), DXC_OK);
    long step = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 100);
    ASSERT_EQ(DxCtrlSave(kFullS, kFullP, DXC_SAVE_CALIBRATION), DXC_OK);

    reloadWorld();
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{28}), DXC_OK);
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 33);

    // The colour reset restores this mode only.
    ASSERT_EQ(DxCtrlReset(kFullS, kFullP, DXC_RESET_COLOR), DXC_OK);
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 100);
    // The kinds 2 and 5 are unknown and so bad arguments. DXC_SAVE_3DLUT is a known kind that the
    // colour monitor cannot serve, hence a failure.
    EXPECT_EQ(DxCtrlReset(kFullS, kFullP, 2), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlSave(kFullS, kFullP, 5), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlSave(kColourS, kColourP, DXC_SAVE_3DLUT), DXC_E_FAILURE);
}

TEST_F(StoreTest, HeldStoresAnswerAsTheFileWouldAndAreWrittenOnce)
{
    const std::string store = world_->monitorPath(kFullS);
    // The version changes when the file is written, so an equal version later means that no write
    // has reached the file.
    const unsigned long long before = twqz::sim::AtomicFile::version(store);
    world_->holdStores(true);
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{28}), DXC_OK);
    ASSERT_EQ(DxCtrlSetBrightnessForStep(kFullS, kFullP, 33), DXC_OK);
    // Range checks still apply while stores are held: 101 is refused and the pending 33 stays, as
    // the read further down shows.
    EXPECT_EQ(DxCtrlSetBrightnessForStep(kFullS, kFullP, 101), DXC_E_ARGUMENT);
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{7}), DXC_OK);
    long step = 0;
    // While stores are held, reads are answered from the pending state, preset by preset, although
    // the file does not have it yet.
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 100);
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{28}), DXC_OK);
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 33);
    ASSERT_EQ(DxCtrlSave(kFullS, kFullP, DXC_SAVE_CALIBRATION), DXC_OK);
    EXPECT_EQ(twqz::sim::AtomicFile::version(store), before) << "nothing written while held";

    // Letting go writes the pending state. The last preset selected was 28, so that one is current
    // after the restart, with its 33.
    world_->holdStores(false);
    EXPECT_NE(twqz::sim::AtomicFile::version(store), before);
    reloadWorld();
    DxCtrlPresetMode mode{};
    ASSERT_EQ(DxCtrlGetPresetMode(kFullS, kFullP, &mode), DXC_OK);
    EXPECT_EQ(mode.number, 28);
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 33);
}

TEST_F(StoreTest, BadValuesAreRefusedAndChangeNothing)
{
    struct Bad {
        const char* what;
        int32_t code;
    };
    long step = 0;
    // The calls run while this array is filled, from top to bottom; the loop below just compares
    // their codes. Several rows pass a limit narrowly: 8 bits allow 256 entries, so 257 is too
    // many, and a patch at 3800 of width 100 ends at 3900 on a panel 3840 wide.
    const Bad bad[] = {
        {"brightness above range", DxCtrlSetBrightnessForStep(kFullS, kFullP, 101)},
        {"flavour 3", DxCtrlSetFlavor(kFullS, kFullP, 3)},
        {"gain channel 3", DxCtrlSetGain(kFullS, kFullP, 10, 3)},
        {"gain above range", DxCtrlSetGain(kFullS, kFullP, 5000, 0)},
        {"fraction above 1", DxCtrlSetBrightnessForPercentage(kFullS, kFullP, 1.5)},
        {"not-a-number fraction",
         DxCtrlSetContrastForPercentage(kFullS, kFullP, std::numeric_limits<double>::quiet_NaN())},
        {"candela above maximum", DxCtrlSetCandela(kFullS, kFullP, 5000)},
        {"LUT kind 4", DxCtrlSetLUT(kFullS, kFullP, 4, std::vector<double>(256, 0.5).data(), nullptr)},
        {"matrix index 3", DxCtrlSetColorMatrix(kFullS, kFullP, 3, std::vector<double>(9, 0).data())},
        {"3D LUT of another grid",
         DxCtrlSet3DLUTDirect(kFullS, kFullP, std::vector<DXC_3DLUT_VALUE_DIRECT>(8).data(), 2)},
        {"front LUT bits 9", DxCtrlSetFrontLUT(kFullS, kFullP, 9, nullptr, nullptr, nullptr, 512)},
        {"front LUT of no entries", DxCtrlSetFrontLUT(kFullS, kFullP, 10, nullptr, nullptr, nullptr, 0)},
        {"front LUT longer than its bits", DxCtrlSetFrontLUT(kFullS, kFullP, 8, nullptr, nullptr, nullptr, 257)},
        {"gamma index 300", DxCtrlSetGammaIndex(kFullS, kFullP, 300)},
        {"HLG gamma 6", DxCtrlSetHLGSystemGamma(kFullS, kFullP, 6)},
        {"control colour mode 3", DxCtrlSetSelfCalibrationControlColorMode(kFullS, kFullP, 3)},
        {"self index past the slots", DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{28}, 5)},
        {"self index of a normal preset", DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{7}, 0)},
        {"self target past the slots", DxCtrlSetSelfTargetIndex(kColourS, kColourP, 4)},
        {"patch outside the panel", DxCtrlShowColorPatch(kFullS, kFullP, 1, 1, 1, 1, 0, 3800, 0, 100, 100)},
        {"patch colour above 1", DxCtrlShowColorPatch(kFullS, kFullP, 2, 1, 1, 1, 0, 0, 0, 100, 100)},
        {"restore of a made-up state", DxCtrlRestoreDisableColorForCandelaUpdate(kFullS, kFullP, 1)},
        {"null output", DxCtrlGetBrightnessForStep(kFullS, kFullP, nullptr)},
        {"emulation slot 99", DxCtrlSetMediaEmuSelection(kFullS, kFullP, 99, 99)},
        {"self-calibration state 2", DxCtrlSetSelfCalibrationState(kFullS, kFullP, 2)},
    };
    for (const auto& b : bad)
        EXPECT_EQ(b.code, DXC_E_ARGUMENT) << b.what;
    // Step 100, gain 1023 and no patch shown are the starting values, so the refused calls above
    // have not changed them.
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 100);
    uint32_t gain = 0;
    ASSERT_EQ(DxCtrlGetGain(kFullS, kFullP, &gain, 0), DXC_OK);
    EXPECT_EQ(gain, 1023u);
    int32_t shown = 0;
    ASSERT_EQ(DxCtrlGetColorPatchBitDepth(kFullS, kFullP, &shown), DXC_OK);
    EXPECT_EQ(world_->monitor(kFullS)->getNumber("ColorPatchShown"), 0);
}

TEST_F(StoreTest, PatchCandelaAndRawMatrixBehaveAsThePanelDoes)
{
    ASSERT_EQ(DxCtrlShowColorPatch(kFullS, kFullP, 0.5, 0.25, 1, 1, 0, 100, 200, 300, 400), DXC_OK);
    // The world's own view of the monitor shows what a call changed without asking the library.
    // Fetched once, it also sees the later changes.
    auto m = world_->monitor(kFullS);
    EXPECT_EQ(m->getNumber("ColorPatchShown"), 1);
    EXPECT_EQ(m->get("ColorPatchRect"), (std::vector<double>{100, 200, 300, 400}));
    EXPECT_EQ(DxCtrlShowColorPatchFixed(kFullS, kFullP, 1, 1, 1, 5), DXC_OK);
    // 3720 + 120 = 3840, so this fixed patch ends exactly at the right edge of the panel.
    EXPECT_EQ(m->get("ColorPatchRect"), (std::vector<double>{3720, 0, 120, 120}));
    EXPECT_EQ(DxCtrlHideColorPatch(kFullS, kFullP), DXC_OK);
    EXPECT_EQ(m->getNumber("ColorPatchShown"), 0);

    // A luminance moves the brightness step to the panel's nearest.
    ASSERT_EQ(DxCtrlSetCandela(kFullS, kFullP, 230), DXC_OK);
    long step = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 50);

    // The raw form is a fixed quantisation: the same matrix always gives the same registers.
    const double mat[9] = {0.9871, 0.0123, 0, 0, 1.0004, 0, 0, 0, 0.9555};
    int16_t a[9], b[9];
    ASSERT_EQ(DxCtrlSetColorMatrix(kFullS, kFullP, 1, mat), DXC_OK);
    ASSERT_EQ(DxCtrlGetColorMatrixDirect(kFullS, kFullP, 1, a), DXC_OK);
    ASSERT_EQ(DxCtrlSetColorMatrix(kFullS, kFullP, 1, mat), DXC_OK);
    ASSERT_EQ(DxCtrlGetColorMatrixDirect(kFullS, kFullP, 1, b), DXC_OK);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    // 0.9871 * 1024 = 1010.79, which rounds to 1011; cutting off the fraction would give 1010.
    EXPECT_EQ(a[0], 1011);

    // Colour processing off for a maximum-luminance update, and back as it was.
    uint64_t state = 0;
    ASSERT_EQ(DxCtrlDisableColorForCandelaUpdate(kFullS, kFullP, &state), DXC_OK);
    EXPECT_EQ(m->getNumber("ColorDisable"), 1);
    // The state filled in by the disable call has to be handed back. A value not obtained that way
    // is refused, as the made-up 1 in the test above shows.
    ASSERT_EQ(DxCtrlRestoreDisableColorForCandelaUpdate(kFullS, kFullP, state), DXC_OK);
    EXPECT_EQ(m->getNumber("ColorDisable"), 0);

    // The auto adjustment runs for a few polls, then reports done.
    ASSERT_EQ(DxCtrlSetAutoAdjust(kFullS, kFullP, 1, 0), DXC_OK);
    // The limit of 100 ends the loop if the adjustment does not, and the last check then fails.
    // More than one poll means that it was seen running at least once.
    int polls = 0;
    int32_t running = 1;
    while (running && polls < 100) {
        ASSERT_EQ(DxCtrlGetAutoAdjust(kFullS, kFullP, &running), DXC_OK);
        ++polls;
    }
    EXPECT_GT(polls, 1);
    EXPECT_LT(polls, 100);
}

TEST_F(StoreTest, FrontLUTIsResampledBetweenItsSizes)
{
    std::vector<double> r(4096), g(4096), b(4096);
    // A straight ramp stays straight when resampled, so the expected value depends on position
    // alone: entry 51 of 256 is 51 / 255 = 0.2. Steps of 51 also hit both ends, 0 and 255.
    for (std::size_t i = 0; i < 4096; ++i)
        r[i] = g[i] = b[i] = double(i) / 4095.0;
    ASSERT_EQ(DxCtrlSetFrontLUT(kFullS, kFullP, 12, r.data(), g.data(), b.data(), 4096), DXC_OK);
    std::vector<double> r8(256), g8(256), b8(256);
    ASSERT_EQ(DxCtrlGetFrontLUT(kFullS, kFullP, 8, r8.data(), g8.data(), b8.data(), 256), DXC_OK);
    for (std::size_t i = 0; i < 256; i += 51)
        EXPECT_NEAR(r8[i], double(i) / 255.0, 1e-9);
    EXPECT_EQ(DxCtrlGetFrontLUTSize(kFullS, kFullP), 1024);
    // A size of 0 tells the caller that the monitor has no front table.
    EXPECT_EQ(DxCtrlGetFrontLUTSize(kColourS, kColourP), 0);

    // Fewer entries than the bits allow are spread over the whole table, with no zeros past them.
    std::vector<double> shortRamp(257);
    for (std::size_t i = 0; i < shortRamp.size(); ++i)
        shortRamp[i] = double(i) / 256.0;
    // 257 entries with 10 bits, which allow 1024. Entry i of the table read back lies at i * 256 /
    // 1023 in the short ramp, which gives i / 1023; padding with zeros would make the last entry
    // 0.
    ASSERT_EQ(DxCtrlSetFrontLUT(kFullS, kFullP, 10, shortRamp.data(), shortRamp.data(), shortRamp.data(), 257), DXC_OK);
    std::vector<double> r10(1024), g10(1024), b10(1024);
    ASSERT_EQ(DxCtrlGetFrontLUT(kFullS, kFullP, 10, r10.data(), g10.data(), b10.data(), 1024), DXC_OK);
    for (std::size_t i = 0; i < 1024; i += 93)
        EXPECT_NEAR(b10[i], double(i) / 1023.0, 1e-9);
    EXPECT_NEAR(r10[1023], 1.0, 1e-12);
    std::vector<double> r3(3), g3(3), b3(3);
    // Reading resamples to any shorter length asked for here: 3 entries fall at the start, middle
    // and end of the ramp, so the middle one is 0.5.
    ASSERT_EQ(DxCtrlGetFrontLUT(kFullS, kFullP, 8, r3.data(), g3.data(), b3.data(), 3), DXC_OK);
    EXPECT_NEAR(g3[1], 0.5, 1e-9);
}
