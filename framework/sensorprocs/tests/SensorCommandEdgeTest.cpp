// The measurement-device commands' failure replies, argument texts, handle life and registration,
// and a reading through a sensor placed on a simulated display.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "SensorCommandFixture.h"
#include "sim/Sensor.h"
#include "vora/ColorSensorManager.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexMediatorParamsFactory.h"
#include "vora/FlexProcRegistration.h"

namespace sensor_test {
namespace {

// The full set of commands that a new connection must offer. Adding one means extending this list
// and the counts of 17 in the registration test.
const char* const kCommands[] = {
    "FlexMDOpen",
    "FlexMDOpenWithIndividualID",
    "FlexMDOpenWithMonitorSerialProduct",
    "FlexMDClose",
    "FlexMDSetMode",
    "FlexMDCalibrate",
    "FlexMDTakeOutArm",
    "FlexMDTakeInArm",
    "FlexMDMeasureXYZ",
    "FlexMDGetSensorPosition",
    "FlexMDGetCorrelationCorrections",
    "FlexMDApplyCorrelationCorrection",
    "FlexMDOpenXRiteControlPanel",
    "FlexMDGetCorrelationMatrixs",
    "FlexMDApplyCorrelationMatrix",
    "FlexMDSetTargetMarker",
    "FlexMDSetExCorrectionTable",
};

class SensorCommandEdgeTest : public SensorCommandTest {
protected:
    // Opens a sensor that the manager already lists, found by its serial, and returns its handle
    // for use in requests.
    std::string openEnumerated(const std::string& serial)
    {
        std::string h = handleOf(serial);
        Strings reply = ask({"FlexMDOpenWithIndividualID", h});
        keepOpened(reply);
        // Drops the calls made by opening, so a test's later journal checks see only what its own
        // requests caused.
        takeJournal();
        return h;
    }
};

TEST_F(SensorCommandEdgeTest, ANewConnectionsTableHoldsTheCommandsInTheStringsFormOnly)
{
    vora_proc::ProcTable table = vora::FlexMediatorParamsFactory::DefaultFactory()->createProcs();
    // As sets the two compare without regard to order, and a missing or an extra command shows up
    // as a difference.
    std::set<std::string> registered, listed(std::begin(kCommands), std::end(kCommands));
    for (const auto& entry : table)
        if (entry.first.compare(0, 6, "FlexMD") == 0)
            registered.insert(entry.first);
    // A name written twice in kCommands would collapse in the set and be caught by this count.
    EXPECT_EQ(listed.size(), 17u);
    EXPECT_EQ(registered, listed);
    // The table holds plain pointers and the test owns them, so each handler is deleted by hand
    // here and again for the second table.
    for (auto& entry : table)
        delete entry.second;

    // A name taken before keeps its first handler.
    vora_proc::ProcTable own;
    vora::FlexMediatorProcInterface* first = new vora::FlexMediatorProcInterface;
    own["FlexMDOpen"] = first;
    vora_proc::AddColorSensorProcs(&own);
    EXPECT_EQ(own.at("FlexMDOpen"), first);
    // The taken name plus the 16 others. Had the first handler been replaced, the pointer check
    // above would fail and that object would be lost to the deletes below.
    EXPECT_EQ(own.size(), 17u);
    for (auto& entry : own)
        delete entry.second;

    // The bytes form is not served: nothing is called or answered.
    const std::string h = handleOf("SIM000001");
    // The arguments are a real handle and a valid number, so silence cannot be put down to bad
    // input.
    for (const char* name : kCommands) {
        vora::FlexByteArray args;
        args.writeString(h);
        args.writeString("1");
        client_->sendBytes(name, args);
    }
    EXPECT_TRUE(nothingAnswered());
    EXPECT_TRUE(takeJournal().empty());
}

TEST_F(SensorCommandEdgeTest, UnknownStaleAndMalformedHandlesAnswerTheFailureReplyWithoutALibraryCall)
{
    const std::string h = openEnumerated("SIM000001");
    // "0" and "999999" are proper numbers that name no sensor. The variants built from h would
    // reach the open sensor if blanks, signs or trailing letters were tolerated, and the run of
    // nines is too large for a handle.
    const Strings badHandles{"0", "999999", "", "abc", h + "x", " " + h, "+" + h, "-" + h, "99999999999999999999999"};
    for (const std::string& bad : badHandles) {
        SCOPED_TRACE("handle '" + bad + "'");
        struct Case {
            Strings request;
            Strings reply;
        };
        // Everything but the handle is valid, so the handle alone causes the failure. Left out are
        // the two opening commands that can supply a new sensor for an unknown first argument, and
        // the control panel, which takes no handle. Closing is checked after the loop because it
        // has no reply to compare.
        const Case cases[] = {
            {{"FlexMDOpenWithIndividualID", bad}, {"ReturnFlexMDOpen", bad, "Error"}},
            {{"FlexMDSetMode", bad, "emission", "2Deg"}, {"ReturnFlexMDSetMode", bad, "Error"}},
            {{"FlexMDCalibrate", bad, "emission", "2Deg"}, {"ReturnFlexMDCalibrate", bad, "Error"}},
            {{"FlexMDTakeOutArm", bad}, {"ReturnFlexMDTakeOutArm", bad, "Error"}},
            {{"FlexMDTakeInArm", bad}, {"ReturnFlexMDTakeInArm", bad, "Error"}},
            {{"FlexMDMeasureXYZ", bad}, {"ReturnFlexMDMeasureXYZ", bad, "Error"}},
            {{"FlexMDGetSensorPosition", bad}, {"ReturnFlexMDGetSensorPosition", bad, "Error"}},
            {{"FlexMDGetCorrelationCorrections", bad}, {"ReturnFlexMDGetCorrelationCorrections", bad}},
            {{"FlexMDApplyCorrelationCorrection", bad, "1"}, {"ReturnFlexMDApplyCorrelationCorrection", bad, "Error"}},
            {{"FlexMDGetCorrelationMatrixs", bad, kBuiltinS, kBuiltinP}, {"ReturnFlexMDGetCorrelationMatrixs", bad}},
            {{"FlexMDApplyCorrelationMatrix", bad, "1"}, {"ReturnFlexMDApplyCorrelationMatrix", bad, "Error"}},
            {{"FlexMDSetTargetMarker", bad, "1"}, {"ReturnFlexMDSetTargetMarker", bad, "Error"}},
            {{"FlexMDSetExCorrectionTable", bad, "1"}, {"ReturnFlexMDSetExcorrectiontable", bad, "Error"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.request[0]);
            EXPECT_EQ(ask(c.request), c.reply);
        }
        // An unknown handle makes the command return before it closes or erases anything.
        client_->sendStrings({"FlexMDClose", bad});
        EXPECT_TRUE(nothingAnswered());
        EXPECT_TRUE(takeJournal().empty());
    }
    // The sensor itself is untouched and still measures.
    EXPECT_EQ(ask({"FlexMDMeasureXYZ", h}).size(), 7u);
}

// The sensor is open and its handle good, so "Error" can come only from the number. The empty
// journal shows that the text was refused before the library was asked.
TEST_F(SensorCommandEdgeTest, NumberArgumentsThatAreNoNumbersAnswerErrorWithoutALibraryCall)
{
    const std::string s = openEnumerated("SP000155");
    // "4294967296" is one more than the largest 32-bit unsigned value; cut to 32 bits it would
    // read as 0.
    for (const std::string bad : {"", "abc", "1x", "-1", " 1", "4294967296"}) {
        SCOPED_TRACE("value '" + bad + "'");
        EXPECT_EQ(ask({"FlexMDApplyCorrelationCorrection", s, bad}),
                  (Strings{"ReturnFlexMDApplyCorrelationCorrection", s, "Error"}));
        EXPECT_EQ(ask({"FlexMDApplyCorrelationMatrix", s, bad}),
                  (Strings{"ReturnFlexMDApplyCorrelationMatrix", s, "Error"}));
        EXPECT_EQ(ask({"FlexMDSetTargetMarker", s, bad}), (Strings{"ReturnFlexMDSetTargetMarker", s, "Error"}));
        EXPECT_EQ(ask({"FlexMDSetExCorrectionTable", s, bad}),
                  (Strings{"ReturnFlexMDSetExcorrectiontable", s, "Error"}));
        EXPECT_TRUE(takeJournal().empty());
    }
    // "2147483648" is one more than the largest signed value. "-1" is not in this list because a
    // kind may be negative.
    for (const std::string bad : {"", "abc", "102x", "2147483648"}) {
        SCOPED_TRACE("kind '" + bad + "'");
        EXPECT_EQ(ask({"FlexMDOpen", "0", bad}), (Strings{"ReturnFlexMDOpen", "0", "Error"}));
        EXPECT_TRUE(takeJournal().empty());
    }
    // The largest index is a number: it reaches the library.
    ask({"FlexMDSetExCorrectionTable", s, "4294967295"});
    // The largest value arrives unchanged, neither refused nor turned into -1.
    EXPECT_EQ(takeJournal(), (Strings{"MDSetExCorrectionIndex h 4294967295"}));
}

// Short requests run out of arguments in at(), and the answer then comes from the command's
// SensorFailure entry and not from its own code.
TEST_F(SensorCommandEdgeTest, ShortRequestsAnswerTheFailureReplyUncalled)
{
    const std::string h = openEnumerated("SIM000001");
    struct Case {
        Strings request;
        Strings reply;
    };
    // Covers requests with no argument, which are answered with an empty handle, and requests one
    // argument short, which get their first argument back. The control panel command is missing
    // because it reads none.
    const Case cases[] = {
        {{"FlexMDOpen"}, {"ReturnFlexMDOpen", "", "Error"}},
        {{"FlexMDOpen", "0"}, {"ReturnFlexMDOpen", "0", "Error"}},
        {{"FlexMDOpenWithIndividualID"}, {"ReturnFlexMDOpen", "", "Error"}},
        {{"FlexMDOpenWithMonitorSerialProduct", "mine", kBuiltinS}, {"ReturnFlexMDOpen", "mine", "Error"}},
        {{"FlexMDSetMode", h, "emission"}, {"ReturnFlexMDSetMode", h, "Error"}},
        {{"FlexMDCalibrate", h, "emission"}, {"ReturnFlexMDCalibrate", h, "Error"}},
        {{"FlexMDTakeOutArm"}, {"ReturnFlexMDTakeOutArm", "", "Error"}},
        {{"FlexMDTakeInArm"}, {"ReturnFlexMDTakeInArm", "", "Error"}},
        {{"FlexMDMeasureXYZ"}, {"ReturnFlexMDMeasureXYZ", "", "Error"}},
        {{"FlexMDGetSensorPosition"}, {"ReturnFlexMDGetSensorPosition", "", "Error"}},
        {{"FlexMDGetCorrelationCorrections"}, {"ReturnFlexMDGetCorrelationCorrections", ""}},
        {{"FlexMDApplyCorrelationCorrection", h}, {"ReturnFlexMDApplyCorrelationCorrection", h, "Error"}},
        {{"FlexMDGetCorrelationMatrixs", h, kBuiltinS}, {"ReturnFlexMDGetCorrelationMatrixs", h}},
        {{"FlexMDApplyCorrelationMatrix", h}, {"ReturnFlexMDApplyCorrelationMatrix", h, "Error"}},
        {{"FlexMDSetTargetMarker", h}, {"ReturnFlexMDSetTargetMarker", h, "Error"}},
        {{"FlexMDSetExCorrectionTable", h}, {"ReturnFlexMDSetExcorrectiontable", h, "Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.request));
        EXPECT_EQ(ask(c.request), c.reply);
    }
    // Closing never answers, short or not.
    client_->sendStrings({"FlexMDClose"});
    // One check covers both sides: no reply was sent, and the journal below shows that none of the
    // short requests reached the library.
    EXPECT_TRUE(nothingAnswered());
    EXPECT_TRUE(takeJournal().empty());
}

TEST_F(SensorCommandEdgeTest, OpeningByKindTwiceGivesOneSensorOpenedWithTheOptionFlag)
{
    Strings first = ask({"FlexMDOpen", "0", "102"});
    // Nine texts: the reply name, the echoed first argument, the handle, the serial and five
    // yes-or-no answers. An assertion, because the lines below index up to 8.
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first[1], "0");
    std::string h = keepOpened(first);
    EXPECT_EQ(first[3], "CM000102");
    for (std::size_t i = 4; i < 9; ++i)
        EXPECT_TRUE(first[i] == "true" || first[i] == "false") << first[i];
    // Only the first call is compared, since the yes-or-no queries for the reply follow it in the
    // journal.
    EXPECT_EQ(takeJournal().at(0), "MDOpenWithOptions 102 1");

    // "0" is still not the sensor's handle, so this request goes through the manager's add again.
    // An equal reply, handle included, shows that add gave back the sensor it already had.
    Strings second = ask({"FlexMDOpen", "0", "102"});
    EXPECT_EQ(second, first);
    // Already open: nothing is opened again.
    for (const std::string& call : takeJournal())
        EXPECT_EQ(call.find("MDOpen"), std::string::npos) << call;
}

TEST_F(SensorCommandEdgeTest, ModeAndObserverTextsCountLetterCase)
{
    const std::string s = openEnumerated("SP000155");
    struct Case {
        const char* mode;
        const char* observer;
        const char* call;
    };
    // The first three rows are exact texts and give their own numbers. In the last three neither
    // text matches, so both fall back to 0 and the command still succeeds.
    const Case cases[] = {
        {"emission", "2Deg", "MDSetMode h 0 0"}, {"reflectance", "10Deg", "MDSetMode h 1 1"},
        {"ambient", "2Deg", "MDSetMode h 2 0"},  {"Reflectance", "10deg", "MDSetMode h 0 0"},
        {"AMBIENT", "10DEG", "MDSetMode h 0 0"}, {"transmission", "", "MDSetMode h 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.observer);
        EXPECT_EQ(ask({"FlexMDSetMode", s, c.mode, c.observer}), (Strings{"ReturnFlexMDSetMode", s, "OK"}));
        // Comparing the whole journal also proves that setting the mode takes exactly one library
        // call.
        EXPECT_EQ(takeJournal(), (Strings{c.call}));
    }
}

TEST_F(SensorCommandEdgeTest, ClosingEndsAnAddedSensorButLeavesAnEnumeratedOneListed)
{
    // Opened by kind, so this sensor exists in the manager only because of the request, unlike the
    // enumerated one further down.
    std::string added = keepOpened(ask({"FlexMDOpen", "0", "102"}));
    client_->sendStrings({"FlexMDClose", added});
    EXPECT_TRUE(nothingAnswered());
    // Discards the calls of opening and closing, so the empty journal checked below speaks for the
    // refused request alone.
    takeJournal();
    EXPECT_EQ(ask({"FlexMDSetMode", added, "emission", "2Deg"}), (Strings{"ReturnFlexMDSetMode", added, "Error"}));
    EXPECT_TRUE(takeJournal().empty());
    // Opening the kind again makes a new sensor with a new handle.
    std::string again = keepOpened(ask({"FlexMDOpen", "0", "102"}));
    // Handles are not reused here: a client that kept the old one cannot reach the new sensor by
    // accident.
    EXPECT_NE(again, added);

    const std::string r = openEnumerated("SIM000001");
    client_->sendStrings({"FlexMDClose", r});
    EXPECT_TRUE(nothingAnswered());
    // Closing makes a single library call, and the manager's erase adds none.
    EXPECT_EQ(takeJournal(), (Strings{"MDClose h"}));
    // Closed but listed: the library refuses to measure, and the handle opens again.
    EXPECT_EQ(ask({"FlexMDMeasureXYZ", r}), (Strings{"ReturnFlexMDMeasureXYZ", r, "Error"}));
    // Index 2 of the open reply is the handle, which is unchanged after closing and reopening.
    EXPECT_EQ(ask({"FlexMDOpenWithIndividualID", r}).at(2), r);
    EXPECT_EQ(ask({"FlexMDMeasureXYZ", r}).size(), 7u);
}

TEST_F(SensorCommandEdgeTest, AHandleOfASensorThatAnUpdateNoLongerFindsIsStale)
{
    const std::string r = openEnumerated("SIM000001");
    const std::string s = openEnumerated("SP000155");
    // Unplugging only changes the simulated world. The handle goes stale when the manager's update
    // notices it, so the update below is a needed step.
    world_->setPlugged("SIM000001", false);
    vora::ColorSensorManager::Handles added, removed;
    vora::ColorSensorManager::Inst().update(&added, &removed);
    // The rest of the test relies on exactly this one sensor being gone, so it stops here if the
    // update removed another or none.
    ASSERT_EQ(removed, (vora::ColorSensorManager::Handles{std::stoul(r)}));
    // Clears what the update itself called, leaving the journal to the two stale requests.
    takeJournal();
    EXPECT_EQ(ask({"FlexMDMeasureXYZ", r}), (Strings{"ReturnFlexMDMeasureXYZ", r, "Error"}));
    EXPECT_EQ(ask({"FlexMDOpenWithIndividualID", r}), (Strings{"ReturnFlexMDOpen", r, "Error"}));
    EXPECT_TRUE(takeJournal().empty());
    // The sensor that stayed keeps its handle.
    EXPECT_EQ(ask({"FlexMDSetMode", s, "emission", "2Deg"}), (Strings{"ReturnFlexMDSetMode", s, "OK"}));
}

TEST_F(SensorCommandEdgeTest, FailuresOfTheLibraryAnswerError)
{
    // A monitor without a built-in sensor.
    EXPECT_EQ(ask({"FlexMDOpenWithMonitorSerialProduct", "mine", kPlainS, kPlainP}),
              (Strings{"ReturnFlexMDOpen", "mine", "Error"}));
    // A kind with no sensor connected.
    EXPECT_EQ(ask({"FlexMDOpen", "0", "5"}), (Strings{"ReturnFlexMDOpen", "0", "Error"}));

    // Opening also empties the journal, including the calls of the two failed openings above, so
    // the exact comparisons that follow start from nothing.
    const std::string r = openEnumerated("SIM000001");
    // No target marker on a colorimeter: the marker is not set.
    EXPECT_EQ(ask({"FlexMDSetTargetMarker", r, "1"}), (Strings{"ReturnFlexMDSetTargetMarker", r, "Error"}));
    // Only the question whether there is a marker was asked; no call to set one followed.
    EXPECT_EQ(takeJournal(), (Strings{"MDHasTargetMarker h"}));
    // No correlation data for this sensor: the handle alone.
    EXPECT_EQ(ask({"FlexMDGetCorrelationCorrections", r}), (Strings{"ReturnFlexMDGetCorrelationCorrections", r}));
    // A monitor whose panel revision cannot be read lists no matrices and asks for none.
    EXPECT_EQ(ask({"FlexMDGetCorrelationMatrixs", r, "NOSUCH", "RK000"}),
              (Strings{"ReturnFlexMDGetCorrelationMatrixs", r}));
    // Covers both listing requests. The first stops at index 0, and the second ends at the panel
    // revision without a call that enumerates matrices.
    EXPECT_EQ(takeJournal(), (Strings{"MDEnumCorrelationCorrection h 0", "DxCtrlGetPanelRevision NOSUCH RK000"}));

    // The mode cannot be set: no calibration is tried.
    twqz::sim::FaultSpec fault;
    fault.function = "MDSetMode";
    // Has to be negative as a signed number, because the commands take any answer of 0 or more as
    // success.
    fault.code = static_cast<std::int32_t>(vora::kErrorGeneral);
    world_->addFault(fault);
    EXPECT_EQ(ask({"FlexMDCalibrate", r, "emission", "2Deg"}), (Strings{"ReturnFlexMDCalibrate", r, "Error"}));
    // MDCalibrate is absent: the failed mode change ended the command.
    EXPECT_EQ(takeJournal(), (Strings{"MDSetMode h 0 0"}));
    world_->clearFaults();
    // The same fault is reused with its code kept and only the function changed, after the earlier
    // one was cleared.
    fault.function = "MDMeasureXYZ";
    world_->addFault(fault);
    EXPECT_EQ(ask({"FlexMDMeasureXYZ", r}), (Strings{"ReturnFlexMDMeasureXYZ", r, "Error"}));
    world_->clearFaults();

    // The control panel ignores arguments; it opens when the library says so.
    EXPECT_EQ(ask({"FlexMDOpenXRiteControlPanel", r, "more"}), (Strings{"ReturnFlexMDOpenXRiteControlPanel", "false"}));
    fault.function = "MDOpenXRiteControlPanel";
    // Here the fault mechanism forces success: a code of 0 makes the simulated call answer as if
    // the panel had opened, which it did not do in the request above.
    fault.code = 0;
    world_->addFault(fault);
    EXPECT_EQ(ask({"FlexMDOpenXRiteControlPanel"}), (Strings{"ReturnFlexMDOpenXRiteControlPanel", "OK"}));
    world_->clearFaults();
}

TEST_F(SensorCommandEdgeTest, ASensorPlacedOnADisplayReadsWhatItShows)
{
    const std::string s = openEnumerated("SP000155");
    auto sensor = world_->sensor("SP000155");
    // The sensor sits on display 2 at the very point where the expected value is taken below; the
    // two positions must stay equal.
    world_->placeSensor("SP000155", 2, 400, 300);
    struct Shown {
        double r, g, b;
    };
    for (const Shown& c : {Shown{1, 1, 1}, Shown{1, 0, 0}, Shown{0.2, 0.6, 0.4}}) {
        SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b));
        world_->display(2)->setBackground({c.r, c.g, c.b});
        // Computed after the background is set, so it belongs to the colour that the measurement
        // then sees.
        const twqz::sim::Vec3 truth = world_->displayXYZ(2, 400, 300);
        Strings reply = ask({"FlexMDMeasureXYZ", s});
        // Name, handle, X, Y, Z, x and y. An assertion, because an "Error" reply has three texts
        // and the indexing below would run past its end.
        ASSERT_EQ(reply.size(), 7u) << testing::PrintToString(reply);
        const auto optics = sensor->spec().optics;
        for (int i = 0; i < 3; ++i) {
            // Six noise deviations, plus the six digits of the reply text.
            double sd = std::hypot(optics.noiseRelative * truth[i], optics.noiseAbsolute);
            // The second term allows for rounding in the text. A value of 100 gets 0.001 from it,
            // and six digits there round by at most 0.0005.
            EXPECT_NEAR(std::stod(reply[2 + i]), truth[i], 6 * sd + 1e-5 * truth[i]) << "component " << i;
        }
        // The small x and y are the shares of X and Y in this sum. It must not be near 0, so a
        // black background would not suit this check.
        double sum = truth[0] + truth[1] + truth[2];
        EXPECT_NEAR(std::stod(reply[5]), truth[0] / sum, 1e-3);
        EXPECT_NEAR(std::stod(reply[6]), truth[1] / sum, 1e-3);
    }
}

} // namespace
} // namespace sensor_test
