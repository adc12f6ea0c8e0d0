// The monitor-settings helpers on simulated monitors: success rule, modes, names, availability, parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MonitorParameter.h"
#include "TWResultCodes.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "TintwiseDI/tests/HelperWorld.h"
#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/dxerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

using namespace TintwiseDIUtil;

namespace {

using TintwiseDIUtilTest = HelperWorld;

// The waits expected after a write that lets the monitor settle: exactly one, of 500. Tests
// compare it with what waits() hands back, so a second wait or another length fails too.
std::vector<double> settle() { return {500.0}; }

// The name stored for a colour mode or a preset, as the monitor holds it.
std::string storedName(const char* s, const char* p, int index, bool preset)
{
    // Zeroed and twice the 32 bytes a name can hold, so a full-length name still ends in a null
    // byte and a failed read gives an empty string instead of stray bytes.
    char buffer[64] = {};
    // With preset set, index is the preset's own number, not its position in the monitor's list;
    // otherwise it is the colour mode index.
    const int32_t r = preset ? DxCtrlGetPresetModeName(s, p, DxCtrlPresetMode{index}, buffer, sizeof buffer)
                             : DxCtrlGetModeName(s, p, index, buffer, sizeof buffer);
    EXPECT_CODE(0, r);
    return buffer;
}

// Sets up the mode through the library itself, so the helper under test plays no part in it. An
// assertion that fails here leaves only this function; the calling test goes on.
void selectPreset(const char* s, const char* p, int preset) { ASSERT_CODE(0, DxCtrlSetPresetMode(s, p, {preset})); }

// Takes the gains in the order red, green, blue and reads three entries without checking the size,
// so the list must hold at least three. The gains come from multiplying and dividing, hence the
// tolerance; contrast is an integer and must match exactly.
void expectGains(const MonitorParameter& m, const std::vector<double>& gains, int32_t contrast)
{
    EXPECT_NEAR(m.redGain, gains[0], 1e-9);
    EXPECT_NEAR(m.greenGain, gains[1], 1e-9);
    EXPECT_NEAR(m.blueGain, gains[2], 1e-9);
    EXPECT_EQ(m.contrast, contrast);
}

} // namespace

// Each row makes one library function fail and runs one helper that calls it. For mode switches
// and name writes, a timeout or an invalid connection counts as success and the settling wait
// still follows; another code comes back as it is, with no wait. The last two rows show setters
// that do not apply this rule and return even those two codes.
TEST_F(TintwiseDIUtilTest, TheTwoToleratedCodesPassAWriteAndAnyOtherFailureIsReturnedUnchanged)
{
    struct Case {
        const char* what;
        // The library function that is made to answer with the code; it must also be called
        // exactly once, so a helper that tried again would fail the row.
        const char* function;
        int32_t code;
        std::function<int()> run;
        int32_t expected;
        // Whether the helper must wait afterwards. A tolerated code is treated like a finished
        // write, so it waits as well.
        bool settles;
        // An empty string means there is nothing to check.
        const char* untouched = ""; // a later step that must not run
    };
    const Case cases[] = {
        {"switch answering timeout", "DxCtrlSetMode", DXC_E_TIMEOUT,
         [] { return SetColorModeIndex(kColourS, kColourP, 2, false); }, 0, true},
        {"switch answering invalid connection", "DxCtrlSetMode", DXC_E_INVALID_CONNECTION,
         [] { return SetColorModeIndex(kColourS, kColourP, 2, false); }, 0, true},
        {"switch answering no data", "DxCtrlSetMode", DXC_E_NO_DATA,
         [] { return SetColorModeIndex(kColourS, kColourP, 2, false); }, DXC_E_NO_DATA, false},
        {"failed save stops the switch", "DxCtrlSave", DXC_E_FAILURE,
         [] { return SetColorModeIndex(kColourS, kColourP, 2, true); }, DXC_E_FAILURE, false, "DxCtrlSetMode"},
        {"name write answering timeout", "DxCtrlSetModeName", DXC_E_TIMEOUT,
         [] { return SetColorModeName(kColourS, kColourP, 1, "Mine"); }, 0, true},
        {"six colours stop at the first failure", "DxCtrlSetGreenHue2", DXC_E_ARGUMENT,
         [] { return Reset6Colors(kColourS, kColourP); }, DXC_E_ARGUMENT, false, "DxCtrlSetBlueHue2"},
        // A read answering a tolerated code has no value: the monitor failure.
        {"mode read answering timeout", "DxCtrlGetMode", DXC_E_TIMEOUT,
         [] {
             // An arbitrary start value: finding 77 afterwards proves that the failed read did not
             // write to the output.
             unsigned index = 77;
             const int r = GetColorModeIndex(kColourS, kColourP, &index);
             EXPECT_EQ(index, 77u);
             return r;
         },
         static_cast<int32_t>(TWCode::kMonitorFailure), false},
        // Results returned as the library gave them.
        {"skip table write", "DxCtrlSetModeSkipAll", DXC_E_TIMEOUT,
         [] {
             return SetColorModeAvailabilities(kColourS, kColourP, {true, false});
         },
         DXC_E_TIMEOUT, false},
        {"emulation selection", "DxCtrlSetMediaEmuSelection", DXC_E_INVALID_CONNECTION,
         [] { return SetEmulationIndex(kColourS, kColourP, 3); }, DXC_E_INVALID_CONNECTION, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults and journal belong to the fixture and outlive a row, so a fault left unused by
        // one row would otherwise strike in the next.
        world()->clearFaults();
        fault(c.function, c.code);
        startJournal();
        // Called for its side effect: it hands over the waits so far and empties the list, so the
        // call below sees only those of this row.
        waits();
        EXPECT_CODE(c.expected, c.run());
        EXPECT_EQ(calls(c.function), 1);
        EXPECT_EQ(waits(), c.settles ? settle() : std::vector<double>{});
        if (*c.untouched) {
            EXPECT_EQ(calls(c.untouched), 0);
        }
    }
}

TEST_F(TintwiseDIUtilTest, ResultsTheHelpersDoNotLookAtChangeNothing)
{
    // The firmware read fails: its numbers stay 0, so the firmware is too old.
    fault("DxCtrlGetFirmwareVersion", DXC_E_FAILURE);
    // The same question gets two answers because a fault strikes a single call: the first read
    // fails and the second returns the real version.
    EXPECT_FALSE(SupportFirmware(kFirmware115S, kFirmware115P));
    EXPECT_TRUE(SupportFirmware(kFirmware115S, kFirmware115P));
    // The paper-mode check's read fails: the gamma is written all the same.
    world()->clearFaults();
    // Can be set before the preset is selected, since selecting only writes the mode and does not
    // use up the fault. The first read of the mode is then the one inside SetParameterGamma.
    fault("DxCtrlGetPresetMode", DXC_E_FAILURE);
    selectPreset(kPaperS, kPaperP, DXC_PRESET_PAPER);
    startJournal();
    // With a working read the paper preset would suppress this write, so the recorded call shows
    // that the failed check counts as "not paper".
    EXPECT_CODE(0, SetParameterGamma(kPaperS, kPaperP, DXC_GAMMA_SRGB));
    EXPECT_EQ(argsOf("DxCtrlSetGammaIndex"), (std::vector<std::string>{"257"}));
}

TEST_F(TintwiseDIUtilTest, PresetPositionsAndTheSwitchBetweenModes)
{
    // Translates a preset number into its position in the monitor's list. The emulation preset has
    // number 10 but stands at position 2, and the helpers for the current mode work with
    // positions.
    EXPECT_EQ(GetColorModeIndexToPresetMode(kPresetS, kPresetP, {DXC_PRESET_EMULATION}), 2u);
    const unsigned absent = GetColorModeIndexToPresetMode(kPresetS, kPresetP, {99});
    EXPECT_EQ(absent, 7u) << "the list size";
    startJournal();
    waits();
    // Passes on the "not found" result: position 7 in a list of seven is one past the end. Saving
    // is requested on purpose, to show that the index is checked before the save and not just
    // before the switch.
    EXPECT_CODE(vora::kErrorInvalidArgument, SetColorModeIndex(kPresetS, kPresetP, absent, true));
    EXPECT_EQ(calls("DxCtrlSetPresetMode"), 0);
    EXPECT_EQ(calls("DxCtrlSave"), 0) << "refused before anything changes";
    EXPECT_TRUE(waits().empty());

    EXPECT_CODE(0, SetColorModeIndex(kPresetS, kPresetP, 2, false));
    // Position 2 has been turned back into preset number 10 for the library.
    EXPECT_EQ(argsOf("DxCtrlSetPresetMode"), (std::vector<std::string>{"10"}));
    EXPECT_EQ(waits(), settle());
    unsigned index = 0;
    EXPECT_CODE(0, GetColorModeIndex(kPresetS, kPresetP, &index));
    EXPECT_EQ(index, 2u);
    // On a colour mode monitor the index goes through without a preset list, and reading it back
    // gives the same number.
    EXPECT_CODE(0, SetColorModeIndex(kColourS, kColourP, 3, false));
    EXPECT_CODE(0, GetColorModeIndex(kColourS, kColourP, &index));
    EXPECT_EQ(index, 3u);

    // Starts at a number that is not the expected answer, so a call that succeeded without writing
    // would show.
    DxCtrlPresetMode signal{-1};
    EXPECT_CODE(0, GetPresetModeForCurrentSignal(kPresetS, kPresetP, &signal));
    // The emulation preset was selected above, yet the answer is another one: the preset for the
    // signal is not simply the mode last switched to.
    EXPECT_EQ(signal.number, DXC_PRESET_CAL1);
}

// A save before a switch must go to the store of the mode being left, so the helper has to look at
// the current mode first. A calibration mode saves with argument 0 and a standard one with 1.
// Colour mode monitors are told apart by flavour, the others by the active preset.
TEST_F(TintwiseDIUtilTest, SavingBeforeASwitchUsesTheStoreOfTheCurrentModesKind)
{
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        // Puts the monitor into the mode that is about to be left. Each row needs its own, because
        // the switch in the row before has already moved the monitor to index 1.
        std::function<void()> current;
        bool calibration;
        bool save;
        std::vector<std::string> saves;
    };
    const Case cases[] = {
        {"calibration flavour",
         kColourS,
         kColourP,
         [] { ASSERT_CODE(0, DxCtrlSetFlavor(kColourS, kColourP, DXC_FLAVOR_CALIBRATION)); },
         true,
         true,
         {"0"}},
        {"standard flavour",
         kColourS,
         kColourP,
         [] { ASSERT_CODE(0, DxCtrlSetFlavor(kColourS, kColourP, DXC_FLAVOR_STANDARD)); },
         false,
         true,
         {"1"}},
        {"calibration preset",
         kPresetS,
         kPresetP,
         [] { selectPreset(kPresetS, kPresetP, DXC_PRESET_CAL2); },
         true,
         true,
         {"0"}},
        {"standard preset",
         kPresetS,
         kPresetP,
         [] { selectPreset(kPresetS, kPresetP, DXC_PRESET_SRGB); },
         false,
         true,
         {"1"}},
        {"no save", kPresetS, kPresetP, [] { selectPreset(kPresetS, kPresetP, DXC_PRESET_CAL2); }, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to run before the journal starts, so that the calls of the setup are not taken for
        // calls of the helper.
        c.current();
        EXPECT_EQ(isCALMode(c.serial, c.product), c.calibration);
        startJournal();
        waits();
        EXPECT_CODE(0, SetColorModeIndex(c.serial, c.product, 1, c.save));
        EXPECT_EQ(argsOf("DxCtrlSave"), c.saves);
        EXPECT_EQ(waits(), settle());
    }
    // isCALMode returns a plain bool with no room for a result code, so a failed query leaves it
    // as an exception that carries the code. Callers must be ready to catch it.
    fault("DxCtrlGetFlavor", DXC_E_FAILURE);
    try {
        isCALMode(kColourS, kColourP);
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "a failed query is raised";
    } catch (const dxerror_exception& e) {
        EXPECT_CODE(DXC_E_FAILURE, e.code);
    }
}

// On writing, the blank becomes the byte 1 only when the whole name is "Adobe RGB"; "Adobe RGB
// wide" keeps its blank. Reading is more generous and turns the marker back into a blank in longer
// names too.
TEST_F(TintwiseDIUtilTest, AdobeRgbIsStoredWithItsMarkerAndReadBackWithABlank)
{
    struct Case {
        const char* name;
        const char* stored;
        const char* readBack;
    };
    const Case cases[] = {
        {"Adobe RGB", "Adobe\001RGB", "Adobe RGB"},
        {"Adobe RGB wide", "Adobe RGB wide", "Adobe RGB wide"},
        {"Adobe", "Adobe", "Adobe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waits();
        EXPECT_CODE(0, SetColorModeName(kColourS, kColourP, 1, c.name));
        EXPECT_EQ(waits(), settle());
        // Looks at the name through the library, because GetColorModeName would turn the marker
        // back and hide it.
        EXPECT_EQ(storedName(kColourS, kColourP, 1, false), c.stored);
        std::string name;
        EXPECT_CODE(0, GetColorModeName(kColourS, kColourP, 1, name));
        EXPECT_EQ(name, c.readBack);
    }
    // A stored name that goes on after the marker still reads with the blank.
    ASSERT_CODE(0, DxCtrlSetModeName(kColourS, kColourP, 2, "Adobe\001RGB wide"));
    std::string name;
    EXPECT_CODE(0, GetColorModeName(kColourS, kColourP, 2, name));
    EXPECT_EQ(name, "Adobe RGB wide");
}

TEST_F(TintwiseDIUtilTest, OnAPresetModeMonitorNamesBelongToTheCurrentMode)
{
    // Fixes which preset is current, since on this monitor that decides whose name is read and
    // written.
    selectPreset(kPresetS, kPresetP, DXC_PRESET_EMULATION);
    startJournal();
    // The index 5 has no effect: the name goes to preset 10, the current one. The read below
    // passes 0 and still finds the same name.
    EXPECT_CODE(0, SetColorModeName(kPresetS, kPresetP, 5, "Print proof"));
    EXPECT_EQ(argsOf("DxCtrlSetPresetModeName"), (std::vector<std::string>{"10"}));
    EXPECT_EQ(storedName(kPresetS, kPresetP, DXC_PRESET_EMULATION, true), "Print proof");
    std::string name;
    EXPECT_CODE(0, GetColorModeName(kPresetS, kPresetP, 0, name));
    EXPECT_EQ(name, "Print proof");
}

TEST_F(TintwiseDIUtilTest, ANameTooLongIsCutOnACharacterBoundaryAndNoRoomIsAFailure)
{
    // Eight bytes more than the 32 a name holds; with single-byte characters the cut falls exactly
    // at 32.
    const std::string ascii(40, 'n');
    // 31 bytes, then a two-byte character that would end past the 32 bytes a name holds.
    const std::string accented = std::string(31, 'e') + "\xC3\xA9" + "x";
    struct Case {
        const char* what;
        std::string name;
        std::string stored;
    };
    // The accented character takes two bytes. After 31 bytes it would end at 33, so it is dropped
    // whole and 31 bytes remain; after 30 it ends at exactly 32 and stays.
    const Case cases[] = {
        {"plain", ascii, std::string(32, 'n')},
        {"accented", accented, std::string(31, 'e')},
        {"fits", std::string(30, 'e') + "\xC3\xA9", std::string(30, 'e') + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_CODE(0, SetColorModeName(kColourS, kColourP, 0, c.name));
        EXPECT_EQ(storedName(kColourS, kColourP, 0, false), c.stored);
    }

    fault("DxCtrlGetPresetModeNameSize", DXC_E_FAILURE);
    // The 2 aims at the second call of the function. The write below uses up the first fault and
    // the read the second, so both meet a failed size query.
    fault("DxCtrlGetPresetModeNameSize", DXC_E_FAILURE, 2);
    startJournal();
    std::string name = "kept";
    EXPECT_CODE(vora::kErrorGeneral, SetColorModeName(kColourS, kColourP, 0, "Mine"));
    EXPECT_CODE(vora::kErrorGeneral, GetColorModeName(kColourS, kColourP, 0, name));
    EXPECT_EQ(name, "kept");
    // Without a known size neither helper may go on to the name itself.
    EXPECT_EQ(calls("DxCtrlSetModeName") + calls("DxCtrlGetModeName"), 0);
}

// Skip flags are the reverse of availability: {true, false, true} becomes the row 0 1 0. Skipping
// is kept per input port while the helpers deal in modes only, so the same row is written for each
// of the three ports.
TEST_F(TintwiseDIUtilTest, AvailabilityBecomesOneSkipRowRepeatedForEveryInputPort)
{
    startJournal();
    EXPECT_CODE(0, SetColorModeAvailabilities(kColourS, kColourP, {true, false, true}));
    signed char table[3][3];
    // The library wants an array of row pointers, so the flat table needs this second array
    // pointing into it.
    signed char* rows[3] = {table[0], table[1], table[2]};
    ASSERT_CODE(0, DxCtrlGetModeSkipAll(kColourS, kColourP, rows, 3, 3));
    for (const auto& row : table)
        EXPECT_EQ(std::vector<int>(row, row + 3), (std::vector<int>{0, 1, 0}));
    std::vector<bool> available;
    EXPECT_CODE(0, GetColorModeAvailabilities(kColourS, kColourP, available));
    // Three entries were written but four come back: the fourth mode was never marked as skipped
    // and so reads as available.
    EXPECT_EQ(available, (std::vector<bool>{true, false, true, true})) << "one entry per colour mode";

    startJournal();
    // An empty list gives rows without columns, and the failed port count below gives no rows at
    // all. Both end in the same error before the table is written.
    EXPECT_CODE(TWCode::kErrorNoSkipRows, SetColorModeAvailabilities(kColourS, kColourP, {}));
    fault("DxCtrlGetSupportedInputPortCount", DXC_E_FAILURE);
    EXPECT_CODE(TWCode::kErrorNoSkipRows, SetColorModeAvailabilities(kColourS, kColourP, {true}));
    EXPECT_EQ(calls("DxCtrlSetModeSkipAll"), 0);
}

TEST_F(TintwiseDIUtilTest, ParameterSettersWithNothingToSetLeaveTheMonitorAlone)
{
    startJournal();
    EXPECT_CODE(0, SetParameterWhitePoint(kColourS, kColourP, DXC_CT_UNCHANGED));
    EXPECT_CODE(0, SetParameterGamma(kColourS, kColourP, DXC_GAMMA_UNCHANGED));
    EXPECT_CODE(0, SetParameterGamut(kColourS, kColourP, DXC_GAMUT_UNCHANGED));
    // The journal is filtered by the start of the function name, so this covers all recorded
    // setters and not only the three one would expect.
    EXPECT_EQ(journal().functions("DxCtrlSet"), (std::vector<std::string>{"DxCtrlSetXYZFormat"}))
        << "only the gamut resets the XYZ format";

    struct Gamut {
        DxCtrlGamutIndex index;
        std::vector<std::string> calls;
    };
    // The XYZ format is reset for sRGB, after the gamut is set, but not for DCI.
    for (const Gamut& g : {Gamut{DXC_GAMUT_SRGB, {"DxCtrlSetGamutIndex", "DxCtrlSetXYZFormat"}},
                           Gamut{DXC_GAMUT_DCI, {"DxCtrlSetGamutIndex"}}}) {
        SCOPED_TRACE(g.index);
        startJournal();
        EXPECT_CODE(0, SetParameterGamut(kColourS, kColourP, g.index));
        EXPECT_EQ(journal().functions("DxCtrlSet"), g.calls);
    }

    startJournal();
    EXPECT_CODE(0, SetParameterWhitePoint(kPresetS, kPresetP, DXC_CT_D65));
    EXPECT_CODE(0, SetParameterGamma(kPresetS, kPresetP, DXC_GAMMA_SRGB));
    EXPECT_EQ(journal().functions("DxCtrlSet"),
              (std::vector<std::string>{"DxCtrlSetColorTemperatureIndex", "DxCtrlSetGammaIndex"}));
    // The HLG setters need a monitor with HLG.
    EXPECT_CODE(0, SetParameterHLGSystemGammaEnable(kPresetS, kPresetP, 1));
    EXPECT_CODE(0, SetParameterHLGSystemGammaValue(kPresetS, kPresetP, 3));
    EXPECT_CODE(0, SetParameterHLGSystemGammaClippingValue(kPresetS, kPresetP, true));
    EXPECT_EQ(journal().functions("DxCtrlSetHLG"), std::vector<std::string>{});
}

// A setting the current mode does not allow is skipped and still answers 0, so only the number of
// library calls tells the two outcomes apart. Pairs of rows keep the helper the same and change
// just the mode, which pins the difference on the mode.
TEST_F(TintwiseDIUtilTest, GammaSkipsThePaperPresetAndClippingNeedsAModeThatAllowsIt)
{
    struct Case {
        const char* what;
        std::function<void()> current;
        std::function<int()> set;
        // The library setter to count. The expected count is 0 where the helper must hold back and
        // 1 where it must write.
        const char* call;
        int calls;
    };
    const Case cases[] = {
        {"gamma in the paper preset", [] { selectPreset(kPaperS, kPaperP, DXC_PRESET_PAPER); },
         [] { return SetParameterGamma(kPaperS, kPaperP, DXC_GAMMA_SRGB); }, "DxCtrlSetGammaIndex", 0},
        {"gamma in the calibration preset", [] { selectPreset(kPaperS, kPaperP, DXC_PRESET_CALIBRATION); },
         [] { return SetParameterGamma(kPaperS, kPaperP, DXC_GAMMA_SRGB); }, "DxCtrlSetGammaIndex", 1},
        {"clipping in the emulation preset", [] { selectPreset(kPresetS, kPresetP, DXC_PRESET_EMULATION); },
         [] { return SetParameterGamutClipping(kPresetS, kPresetP, true); }, "DxCtrlSetClipping", 0},
        {"clipping in the sRGB preset", [] { selectPreset(kPresetS, kPresetP, DXC_PRESET_SRGB); },
         [] { return SetParameterGamutClipping(kPresetS, kPresetP, true); }, "DxCtrlSetClipping", 1},
        {"clipping on the native gamut",
         [] { ASSERT_CODE(0, DxCtrlSetGamutIndex(kColourS, kColourP, DXC_GAMUT_NATIVE)); },
         [] { return SetParameterGamutClipping(kColourS, kColourP, true); }, "DxCtrlSetClipping", 0},
        {"clipping on the Adobe RGB gamut",
         [] { ASSERT_CODE(0, DxCtrlSetGamutIndex(kColourS, kColourP, DXC_GAMUT_ADOBE_RGB)); },
         [] { return SetParameterGamutClipping(kColourS, kColourP, true); }, "DxCtrlSetClipping", 1},
        {"clipping on a monitor without it", [] {}, [] { return SetParameterGamutClipping(kPaperS, kPaperP, true); },
         "DxCtrlSetClipping", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.current();
        startJournal();
        EXPECT_CODE(0, c.set());
        EXPECT_EQ(calls(c.call), c.calls);
    }
}

// Percentages are converted to the monitor's own steps and back. Steps rarely fall on whole
// percentages, so the setter picks the step whose percentage lies nearest. Monitors that work in
// candela take another path and report it through the flag.
TEST_F(TintwiseDIUtilTest, BrightnessIsAPercentageOfTheStepRangeFoundByABoundedSearch)
{
    startJournal();
    EXPECT_CODE(0, SetParameterBrightness(kColourS, kColourP, 50));
    EXPECT_EQ(argsOf("DxCtrlSetBrightnessForStep"), (std::vector<std::string>{"128"}));
    // Starts as true so that the false expected below must come from the helper.
    bool candela = true;
    unsigned value = 0;
    EXPECT_CODE(0, GetParameterBrightness(kColourS, kColourP, &candela, &value));
    EXPECT_FALSE(candela);
    EXPECT_EQ(value, 50u);

    // No step maps back exactly: the nearer of the two around the value.
    struct Case {
        const char* steps;
        unsigned value;
        const char* step;
    };
    // With steps 0 to 30, step 15 is 50% and step 16 about 53.3%. So 51 is nearer to 15, while 52
    // is nearer to 16. With 0 to 100 step and percentage agree, and 100 must reach the top step.
    for (const Case& c : {Case{"0 100", 29, "29"}, Case{"0 100", 58, "58"}, Case{"0 30", 51, "15"},
                          Case{"0 30", 52, "16"}, Case{"0 100", 100, "100"}}) {
        SCOPED_TRACE(std::string(c.steps) + " " + std::to_string(c.value));
        twqz_test::WorldBuilder b = worldBuilder();
        b.modelOf(kPresetP).luminance(c.steps, "30 400");
        // A new world brings an empty journal, so the list below holds only this row's write
        // without a call to startJournal.
        installWorld(b);
        EXPECT_CODE(0, SetParameterBrightness(kPresetS, kPresetP, c.value));
        EXPECT_EQ(argsOf("DxCtrlSetBrightnessForStep"), (std::vector<std::string>{c.step}));
    }

    twqz_test::WorldBuilder b = worldBuilder();
    // A range from -10 to 0 cannot be used for percentages: both directions must fail before a
    // step is read or written.
    b.modelOf(kPresetP).luminance("-10 0", "30 400");
    installWorld(b);
    EXPECT_CODE(vora::kErrorGeneral, SetParameterBrightness(kPresetS, kPresetP, 50));
    EXPECT_CODE(vora::kErrorGeneral, GetParameterBrightness(kPresetS, kPresetP, &candela, &value));
    EXPECT_EQ(calls("DxCtrlSetBrightnessForStep") + calls("DxCtrlGetBrightnessForStep"), 0);

    EXPECT_CODE(0, SetParameterBrightness(kCandelaS, kCandelaP, 180));
    // Only the number of writes is checked here, not the value passed.
    EXPECT_EQ(argsOf("DxCtrlSetCandela").size(), 1u);
    EXPECT_CODE(0, GetParameterBrightness(kCandelaS, kCandelaP, &candela, &value));
    EXPECT_TRUE(candela);
}

TEST_F(TintwiseDIUtilTest, IndexListsComeFromTheMonitorOrAreRefused)
{
    std::vector<DxCtrlGammaIndex> gammas;
    EXPECT_CODE(0, GetGammaIndexList(kPresetS, kPresetP, gammas));
    // Stops the test on an empty list, where back() would be undefined.
    ASSERT_FALSE(gammas.empty());
    EXPECT_EQ(gammas.back(), DXC_GAMMA_HLG);
    std::vector<DxCtrlColorTemperatureIndex> whites;
    EXPECT_CODE(0, GetWhitePointIndexList(kPresetS, kPresetP, whites));
    EXPECT_EQ(whites.front(), DXC_CT_NATIVE);
    // Filled beforehand, so that the refused call can be seen to leave the caller's list as it
    // was.
    std::vector<DxCtrlGamutIndex> gamuts = {42};
    EXPECT_CODE(vora::kErrorGeneral, GetGamutIndexList(kPaperS, kPaperP, gamuts));
    EXPECT_EQ(gamuts, std::vector<DxCtrlGamutIndex>{42}) << "left alone";
    EXPECT_CODE(0, GetGamutIndexList(kPresetS, kPresetP, gamuts));
    EXPECT_EQ(gamuts.size(), 9u);
}

// A selection has two places. The first one counts unless it is -1, then the second does, and -1
// in both means no slot: (2, 3) gives 2 and (-1, 3) gives 3. Reset and save act on the slot found
// this way.
TEST_F(TintwiseDIUtilTest, EmulationSlotsFollowTheSelection)
{
    struct Selection {
        int32_t first, second;
        int index;
    };
    for (const Selection& c : {Selection{-1, 3, 3}, Selection{2, 3, 2}, Selection{-1, -1, -1}}) {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.second));
        ASSERT_CODE(0, DxCtrlSetMediaEmuSelection(kColourS, kColourP, c.first, c.second));
        int index = 99;
        EXPECT_CODE(0, GetEmulationIndex(kColourS, kColourP, &index));
        EXPECT_EQ(index, c.index);
    }

    // Makes slot 2 current for the checks that follow; the last number in their recorded arguments
    // is this slot.
    EXPECT_CODE(0, SetEmulationIndex(kColourS, kColourP, 2));
    startJournal();
    EXPECT_CODE(0, ResetEmulationData(kColourS, kColourP));
    EXPECT_EQ(argsOf("DxCtrlResetAtIndex"), (std::vector<std::string>{"4 2", "5 2"}));
    // Asking to save another slot than the current one is answered with success and no save.
    EXPECT_CODE(0, SaveEmulationData(kColourS, kColourP, 1));
    EXPECT_EQ(calls("DxCtrlSaveAtIndex"), 0) << "not the current slot";
    EXPECT_CODE(0, SaveEmulationData(kColourS, kColourP, 2));
    EXPECT_EQ(argsOf("DxCtrlSaveAtIndex"), (std::vector<std::string>{"3 2", "4 2"}));

    // The REC709 warning in REC2020 is switched off first; then nothing is selected.
    ASSERT_CODE(0, DxCtrlSetMediaEmuSelection(kColourS, kColourP, -1, 128));
    startJournal();
    EXPECT_CODE(0, ResetEmulationData(kColourS, kColourP));
    EXPECT_EQ(argsOf("DxCtrlSetMediaEmuSelection"), (std::vector<std::string>{"-1 -1"}));
    EXPECT_EQ(argsOf("DxCtrlSetGamutIndex"), (std::vector<std::string>{"9"}));
    EXPECT_EQ(calls("DxCtrlResetAtIndex"), 0);

    // A monitor without media emulation: the calls succeed and do nothing, and the output keeps
    // its 99. Callers therefore have to set the index themselves before asking.
    startJournal();
    int index = 99;
    EXPECT_CODE(0, GetEmulationIndex(kPresetS, kPresetP, &index));
    EXPECT_EQ(index, 99);
    EXPECT_CODE(0, SetEmulationIndex(kPresetS, kPresetP, 1));
    EXPECT_CODE(0, ResetEmulationData(kPresetS, kPresetP));
    EXPECT_CODE(0, SaveEmulationData(kPresetS, kPresetP, -1));
    EXPECT_EQ(journal().functions("DxCtrlSetMediaEmu").size() + journal().functions("DxCtrlResetAt").size(), 0u);
}

TEST_F(TintwiseDIUtilTest, TheSixColoursResetToTheMiddleOfTheirRanges)
{
    // Moves one hue, one saturation and one lightness away from the middle, so that the reset has
    // something to undo in each group.
    for (auto set : {DxCtrlSetRedHue2, DxCtrlSetYellowSaturation2, DxCtrlSetBlueLightness})
        ASSERT_CODE(0, set(kColourS, kColourP, 5));
    startJournal();
    EXPECT_CODE(0, Reset6Colors(kColourS, kColourP));
    const std::vector<std::string> setters = journal().functions("DxCtrlSet");
    // Six colours times three properties. The order is by property: entries 0 to 5 are the hues, 6
    // to 11 the saturations, 12 to 17 the lightnesses. The size is asserted first because the
    // lines below index into the list.
    ASSERT_EQ(setters.size(), 18u);
    EXPECT_EQ(setters.front(), "DxCtrlSetRedHue2");
    EXPECT_EQ(setters[6], "DxCtrlSetRedSaturation2");
    EXPECT_EQ(setters.back(), "DxCtrlSetYellowLightness");
    struct Read {
        int32_t (*get)(const char*, const char*, int32_t*);
        int32_t middle;
    };
    // Hue -10..31, saturation -31..10 (halves toward zero), lightness 0..7.
    for (const Read& r : {Read{DxCtrlGetRedHue2, 10}, Read{DxCtrlGetMagentaHue2, 10},
                          Read{DxCtrlGetYellowSaturation2, -10}, Read{DxCtrlGetBlueLightness, 3}}) {
        int32_t v = 99;
        ASSERT_CODE(0, r.get(kColourS, kColourP, &v));
        EXPECT_EQ(v, r.middle);
    }
}

TEST_F(TintwiseDIUtilTest, FirmwareChecksHoldOnlyForTheirTwoModels)
{
    EXPECT_FALSE(SupportFirmware(kFirmware112S, kFirmware112P));
    EXPECT_TRUE(SupportFirmware(kFirmware115S, kFirmware115P));
    // A model outside the two passes without a minimum version.
    EXPECT_TRUE(SupportFirmware(kPresetS, kPresetP));
    twqz_test::WorldBuilder b = worldBuilder();
    // Gives the model refused above a version that is new enough, which shows that the refusal
    // came from the version and not from the model as such.
    b.modelOf(kFirmware112P).value("FirmwareVersion", R"(default="10004 10003 0")");
    b.modelOf(kFirmware115P).removeFeatures("FirmwareVersion");
    installWorld(b);
    EXPECT_TRUE(SupportFirmware(kFirmware112S, kFirmware112P));
    EXPECT_TRUE(SupportFirmware(kFirmware115S, kFirmware115P)) << "no firmware version to check";
    EXPECT_FALSE(GetRangeExtensionEnable(kPresetS, kPresetP));
}

TEST_F(TintwiseDIUtilTest, GainsOfTheNormalisedModelsReadWithALargestGainOfOneAndWriteTheOtherWay)
{
    MonitorParameter raw;
    // The TWMonitor functions handle the values as stored, without normalising. Reading first
    // fills the other fields, so writing the structure back changes only the four set here.
    ASSERT_CODE(0, TWMonitorGetMonitorParameter(kGainS, kGainP, &raw));
    raw.redGain = 0.5;
    raw.greenGain = 1.25;
    raw.blueGain = 1.0;
    raw.contrast = 80;
    ASSERT_CODE(0, TWMonitorSetMonitorParameter(kGainS, kGainP, raw));

    MonitorParameter read;
    EXPECT_CODE(0, GetMonitorParameter(kGainS, kGainP, &read));
    // Divided by the largest gain, 1.25: 0.5 becomes 0.4, 1.25 becomes 1.0 and 1.0 becomes 0.8.
    // The contrast of 80 comes back as 100, which is 80 times 1.25.
    expectGains(read, {0.4, 1.0, 0.8}, 100);

    read.contrast = 80;
    EXPECT_CODE(0, SetMonitorParameter(kGainS, kGainP, read));
    MonitorParameter written;
    ASSERT_CODE(0, TWMonitorGetMonitorParameter(kGainS, kGainP, &written));
    // Writing moves the contrast into the gains: at 80 each is multiplied by 0.8, so 0.4, 1.0 and
    // 0.8 become 0.32, 0.8 and 0.64, and the stored contrast is 100.
    expectGains(written, {0.32, 0.8, 0.64}, 100);

    // Contrast 100 is written as it is.
    read.contrast = 100;
    EXPECT_CODE(0, SetMonitorParameter(kGainS, kGainP, read));
    ASSERT_CODE(0, TWMonitorGetMonitorParameter(kGainS, kGainP, &written));
    EXPECT_NEAR(written.greenGain, 1.0, 1e-9);

    MonitorParameter kept;
    // A value the monitor would not return here, so a partly filled output could be recognised.
    kept.contrast = 7;
    fault("DxCtrlGetContrastForStep", DXC_E_FAILURE);
    EXPECT_CODE(DXC_E_FAILURE, GetMonitorParameter(kGainS, kGainP, &kept));
    EXPECT_EQ(kept.contrast, 7) << "the output is written only after a whole read";
}
