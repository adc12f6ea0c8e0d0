// The single-value picture adjustments: every Get/Set pair against the
// simulated monitor, the failure rule, argument handling and the wrong form.
#include <gtest/gtest.h>

#include "MonitorCommandFixture.h"
#include "sim/World.h"
#include "vora/ErrorCode.h"

namespace monitor_test {
namespace {

// Sends FlexDxSet and FlexDxGet commands as strings and compares two results: the reply, and the
// journal lines left by the library calls behind it. A table of command pairs drives the main
// test, which runs the whole table of sets before the first get. The other tests pick a few
// commands from the same group and cover injected library failures, signed and unsigned number
// text, loose number parsing, and requests that lack arguments or arrive in the bytes form. Where
// calls matter, the journal is taken right after the request, so a comparison covers that request
// alone.
typedef std::vector<std::string> Strings;

// One row of the table. The suffix completes both command names, so "RedGain" stands for
// FlexDxSetRedGain and FlexDxGetRedGain, while the two function names are what the journal must
// show.
struct Pair {
    const char* suffix;
    const char* getFunction;
    const char* setFunction;
    // Starts with a space because it is appended directly to the value in the expected journal
    // line; it is empty for functions that take no channel or colour.
    const char* extra; // the channel or colour the set call shows after the value
    // Chooses the sign of the test value: unsigned settings get positive numbers, the others
    // negative ones, which shows that the sign survives the trip.
    bool isUnsigned;
};

// The position in this table decides the test value, so moving a row changes its number but not
// its uniqueness. Several rows share one library function and differ only in the index: the hue
// functions take 0 to 5 for the single colours and 6 for plain Hue.
const Pair kPairs[] = {
    {"Brightness", "DxCtrlGetBrightnessForStep", "DxCtrlSetBrightnessForStep", "", true},
    {"Contrast", "DxCtrlGetContrastForStep", "DxCtrlSetContrastForStep", "", true},
    {"RedGain", "DxCtrlGetGain", "DxCtrlSetGain", " 0", true},
    {"GreenGain", "DxCtrlGetGain", "DxCtrlSetGain", " 1", true},
    {"BlueGain", "DxCtrlGetGain", "DxCtrlSetGain", " 2", true},
    {"Hue", "DxCtrlGet6ColorsHue", "DxCtrlSet6ColorsHue", " 6", false},
    {"Saturation", "DxCtrlGet6ColorsSaturation", "DxCtrlSet6ColorsSaturation", " 6", false},
    {"RedHue", "DxCtrlGet6ColorsHue", "DxCtrlSet6ColorsHue", " 0", false},
    {"GreenHue", "DxCtrlGet6ColorsHue", "DxCtrlSet6ColorsHue", " 1", false},
    {"BlueHue", "DxCtrlGet6ColorsHue", "DxCtrlSet6ColorsHue", " 2", false},
    {"CyanHue", "DxCtrlGet6ColorsHue", "DxCtrlSet6ColorsHue", " 3", false},
    {"MagentaHue", "DxCtrlGet6ColorsHue", "DxCtrlSet6ColorsHue", " 4", false},
    {"YellowHue", "DxCtrlGet6ColorsHue", "DxCtrlSet6ColorsHue", " 5", false},
    {"RedSaturation", "DxCtrlGet6ColorsSaturation", "DxCtrlSet6ColorsSaturation", " 0", false},
    {"GreenSaturation", "DxCtrlGet6ColorsSaturation", "DxCtrlSet6ColorsSaturation", " 1", false},
    {"BlueSaturation", "DxCtrlGet6ColorsSaturation", "DxCtrlSet6ColorsSaturation", " 2", false},
    {"CyanSaturation", "DxCtrlGet6ColorsSaturation", "DxCtrlSet6ColorsSaturation", " 3", false},
    {"MagentaSaturation", "DxCtrlGet6ColorsSaturation", "DxCtrlSet6ColorsSaturation", " 4", false},
    {"YellowSaturation", "DxCtrlGet6ColorsSaturation", "DxCtrlSet6ColorsSaturation", " 5", false},
    {"RedLightness", "DxCtrlGetRedLightness", "DxCtrlSetRedLightness", "", false},
    {"GreenLightness", "DxCtrlGetGreenLightness", "DxCtrlSetGreenLightness", "", false},
    {"BlueLightness", "DxCtrlGetBlueLightness", "DxCtrlSetBlueLightness", "", false},
    {"CyanLightness", "DxCtrlGetCyanLightness", "DxCtrlSetCyanLightness", "", false},
    {"MagentaLightness", "DxCtrlGetMagentaLightness", "DxCtrlSetMagentaLightness", "", false},
    {"YellowLightness", "DxCtrlGetYellowLightness", "DxCtrlSetYellowLightness", "", false},
    {"RedSaturation2", "DxCtrlGetRedSaturation2", "DxCtrlSetRedSaturation2", "", false},
    {"RedHue2", "DxCtrlGetRedHue2", "DxCtrlSetRedHue2", "", false},
    {"GreenSaturation2", "DxCtrlGetGreenSaturation2", "DxCtrlSetGreenSaturation2", "", false},
    {"GreenHue2", "DxCtrlGetGreenHue2", "DxCtrlSetGreenHue2", "", false},
    {"BlueSaturation2", "DxCtrlGetBlueSaturation2", "DxCtrlSetBlueSaturation2", "", false},
    {"BlueHue2", "DxCtrlGetBlueHue2", "DxCtrlSetBlueHue2", "", false},
    {"CyanSaturation2", "DxCtrlGetCyanSaturation2", "DxCtrlSetCyanSaturation2", "", false},
    {"CyanHue2", "DxCtrlGetCyanHue2", "DxCtrlSetCyanHue2", "", false},
    {"MagentaSaturation2", "DxCtrlGetMagentaSaturation2", "DxCtrlSetMagentaSaturation2", "", false},
    {"MagentaHue2", "DxCtrlGetMagentaHue2", "DxCtrlSetMagentaHue2", "", false},
    {"YellowSaturation2", "DxCtrlGetYellowSaturation2", "DxCtrlSetYellowSaturation2", "", false},
    {"YellowHue2", "DxCtrlGetYellowHue2", "DxCtrlSetYellowHue2", "", false},
};

// One request with everything it must cause, built in advance so that sets and gets can run
// through the same checking loop.
struct Row {
    Strings request;
    std::string call; // the one journal line the request causes
    Strings reply;
};

// Every pair gets its own value, so reading them all back after setting them
// all shows that each command reaches its own channel or colour.
std::string valueFor(std::size_t i, const Pair& pair)
{
    // Counts from 1, so no pair is tested with 0. RedGain at index 2 gets "3", and Hue at index 5
    // gets "-6".
    return std::to_string(pair.isUnsigned ? static_cast<long>(i + 1) : -static_cast<long>(i + 1));
}

class AdjustmentCommandsTest : public MonitorCommandTest {};

TEST_F(AdjustmentCommandsTest, EveryPairSetsAndReadsItsOwnValue)
{
    // The sets are queued before the gets. If a set wrote to a neighbour's channel, the later get
    // of that neighbour would return the wrong number; reading back straight after each set would
    // miss this.
    std::vector<Row> rows;
    const std::string monitor = std::string(kFullS) + " " + kFullP;
    for (std::size_t i = 0; i < sizeof kPairs / sizeof kPairs[0]; ++i) {
        const Pair& pair = kPairs[i];
        const std::string name = std::string("FlexDxSet") + pair.suffix, value = valueFor(i, pair);
        // For RedGain the expected line is "DxCtrlSetGain", a tab, serial and product, then "3 0",
        // a tab and the zero result code. The reply repeats the value without the channel.
        rows.push_back({{name, kFullS, kFullP, value},
                        std::string(pair.setFunction) + "\t" + monitor + " " + value + pair.extra + "\t0x00000000",
                        {"Return", name, kFullS, kFullP, value}});
    }
    for (std::size_t i = 0; i < sizeof kPairs / sizeof kPairs[0]; ++i) {
        const Pair& pair = kPairs[i];
        const std::string name = std::string("FlexDxGet") + pair.suffix;
        // The get line in the journal names no channel, so the returned value is the evidence that
        // the right one was read.
        rows.push_back({{name, kFullS, kFullP},
                        std::string(pair.getFunction) + "\t" + monitor + "\t0x00000000",
                        {"Return", name, kFullS, kFullP, valueFor(i, pair)}});
    }
    // 37 pairs give 37 sets and 37 gets. A new table row raises this number by two.
    ASSERT_EQ(rows.size(), 74u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request[0]);
        EXPECT_EQ(ask(row.request), row.reply);
        // Comparing with a one-element list also rejects additional calls, such as a read made
        // before the write.
        EXPECT_EQ(takeJournal(), Strings{row.call});
    }
}

TEST_F(AdjustmentCommandsTest, EveryFailureCodeAnswersError)
{
    // The expected last reply string for the set and for the get, kept apart so that a code could
    // be given different answers in the two directions.
    struct Case {
        std::int32_t code;
        const char* setLast;
        const char* getLast;
    };
    // No failure code echoes the value written or reports the value not read.
    const Case cases[] = {
        {static_cast<std::int32_t>(vora::kErrorGeneral), "Error", "Error"},
        {static_cast<std::int32_t>(vora::kErrorInvalidConnection), "Error", "Error"},
        {static_cast<std::int32_t>(vora::kErrorInvalidArgument), "Error", "Error"},
        {static_cast<std::int32_t>(vora::kErrorTimeout), "Error", "Error"},
        {static_cast<std::int32_t>(vora::kErrorNoData), "Error", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Removes the faults of the previous round, so that the code under test is the one in
        // force.
        world_->clearFaults();
        world_->addFault({"DxCtrlSetContrastForStep", 1, c.code});
        world_->addFault({"DxCtrlGetRedHue2", 1, c.code});
        EXPECT_EQ(ask({"FlexDxSetContrast", kFullS, kFullP, "42"}),
                  (Strings{"Return", "FlexDxSetContrast", kFullS, kFullP, c.setLast}));
        EXPECT_EQ(ask({"FlexDxGetRedHue2", kFullS, kFullP}),
                  (Strings{"Return", "FlexDxGetRedHue2", kFullS, kFullP, c.getLast}));
    }
    // From here on the failures have to come from the simulated monitor itself, not from an
    // injected code.
    world_->clearFaults();
    // A monitor without the feature fails in general.
    EXPECT_EQ(ask({"FlexDxGetBlueGain", kBareS, kBareP}),
              (Strings{"Return", "FlexDxGetBlueGain", kBareS, kBareP, "Error"}));
    // This serial and product name no monitor. The written "3" must not come back, since an echo
    // would look like success.
    EXPECT_EQ(ask({"FlexDxSetHue", "NOSUCH", "RK000", "3"}),
              (Strings{"Return", "FlexDxSetHue", "NOSUCH", "RK000", "Error"}));
}

TEST_F(AdjustmentCommandsTest, GainsAreAnsweredUnsignedAndHuesSigned)
{
    // 4294967295 is 2 to the power of 32 minus 1, the same 32 bits as -1. A gain formatted through
    // a signed type would be answered as "-1".
    EXPECT_EQ(ask({"FlexDxGetRedGain", kLut8S, kLut8P}),
              (Strings{"Return", "FlexDxGetRedGain", kLut8S, kLut8P, "4294967295"}));
    EXPECT_EQ(ask({"FlexDxSetRedHue", kLut8S, kLut8P, "-3"}),
              (Strings{"Return", "FlexDxSetRedHue", kLut8S, kLut8P, "-3"}));
    // Reads the hue back from the monitor, because the set reply alone could be a plain echo of
    // the request text.
    EXPECT_EQ(ask({"FlexDxGetRedHue", kLut8S, kLut8P}), (Strings{"Return", "FlexDxGetRedHue", kLut8S, kLut8P, "-3"}));
}

TEST_F(AdjustmentCommandsTest, ValueTextIsConvertedLenientlyAndEchoedAsReceived)
{
    // A leading space and trailing letters: both texts must reach the library as 75.
    const char* texts[] = {" 75", "75abc"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The surplus "extra" argument must show up neither in the reply nor in the library call.
        EXPECT_EQ(ask({"FlexDxSetContrast", kFullS, kFullP, text, "extra"}),
                  (Strings{"Return", "FlexDxSetContrast", kFullS, kFullP, text}));
        EXPECT_EQ(takeJournal(),
                  Strings{std::string("DxCtrlSetContrastForStep\t") + kFullS + " " + kFullP + " 75\t0x00000000"});
    }
}

TEST_F(AdjustmentCommandsTest, MissingArgumentsAnswerErrorAndTheBytesFormNothingNeitherCalling)
{
    EXPECT_EQ(ask({"FlexDxSetRedHue2", kFullS, kFullP}),
              (Strings{"Return", "FlexDxSetRedHue2", kFullS, kFullP, "Error"}));
    // A missing product is answered as an empty string, so the reply keeps its five positions and
    // "Error" stays last.
    EXPECT_EQ(ask({"FlexDxGetRedHue2", kFullS}), (Strings{"Return", "FlexDxGetRedHue2", kFullS, "", "Error"}));
    EXPECT_EQ(ask({"FlexDxGetBrightness"}), (Strings{"Return", "FlexDxGetBrightness", "", "", "Error"}));
    // The arguments are complete here; what makes the request wrong is the bytes form, as this
    // command is served in the strings form.
    client_->sendBytes("FlexDxGetBrightness", monitorArgs(kFullS, kFullP));
    EXPECT_TRUE(nothingAnswered());
    // The journal was not taken earlier in this test, so this one check covers the three short
    // requests as well as the bytes one.
    EXPECT_TRUE(takeJournal().empty());
}

} // namespace
} // namespace monitor_test
