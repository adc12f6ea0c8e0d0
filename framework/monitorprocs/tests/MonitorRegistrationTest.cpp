// The monitor commands every new connection gets: exactly the listed names,
// each answering only its own form, separate objects per connection.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "MonitorCommandFixture.h"
#include "vora/FlexMediatorParamsFactory.h"
#include "vora/FlexProcRegistration.h"
#include "vora/InsertIntoMap.h"

namespace monitor_test {
namespace {

typedef std::vector<std::string> Strings;

// The form decides how the tests below address a command: the right one to get an answer, the
// other one to show that it is ignored.
struct Listed {
    const char* name;
    bool bytes; // served in the bytes form, else in the strings form
};

// The complete set of "FlexDx" names, 15 in the bytes form and 110 in the strings form. A command
// added to or removed from the registration needs the same change here and in the count of 125
// used by the tests.
const Listed kListed[] = {
    {"FlexDxGetBrightness", false},
    {"FlexDxSetBrightness", false},
    {"FlexDxGetContrast", false},
    {"FlexDxSetContrast", false},
    {"FlexDxGetRedGain", false},
    {"FlexDxSetRedGain", false},
    {"FlexDxGetGreenGain", false},
    {"FlexDxSetGreenGain", false},
    {"FlexDxGetBlueGain", false},
    {"FlexDxSetBlueGain", false},
    {"FlexDxGetHue", false},
    {"FlexDxSetHue", false},
    {"FlexDxGetSaturation", false},
    {"FlexDxSetSaturation", false},
    {"FlexDxGetRedHue", false},
    {"FlexDxSetRedHue", false},
    {"FlexDxGetGreenHue", false},
    {"FlexDxSetGreenHue", false},
    {"FlexDxGetBlueHue", false},
    {"FlexDxSetBlueHue", false},
    {"FlexDxGetCyanHue", false},
    {"FlexDxSetCyanHue", false},
    {"FlexDxGetMagentaHue", false},
    {"FlexDxSetMagentaHue", false},
    {"FlexDxGetYellowHue", false},
    {"FlexDxSetYellowHue", false},
    {"FlexDxGetRedSaturation", false},
    {"FlexDxSetRedSaturation", false},
    {"FlexDxGetGreenSaturation", false},
    {"FlexDxSetGreenSaturation", false},
    {"FlexDxGetBlueSaturation", false},
    {"FlexDxSetBlueSaturation", false},
    {"FlexDxGetCyanSaturation", false},
    {"FlexDxSetCyanSaturation", false},
    {"FlexDxGetMagentaSaturation", false},
    {"FlexDxSetMagentaSaturation", false},
    {"FlexDxGetYellowSaturation", false},
    {"FlexDxSetYellowSaturation", false},
    {"FlexDxGetRedLightness", false},
    {"FlexDxSetRedLightness", false},
    {"FlexDxGetGreenLightness", false},
    {"FlexDxSetGreenLightness", false},
    {"FlexDxGetBlueLightness", false},
    {"FlexDxSetBlueLightness", false},
    {"FlexDxGetCyanLightness", false},
    {"FlexDxSetCyanLightness", false},
    {"FlexDxGetMagentaLightness", false},
    {"FlexDxSetMagentaLightness", false},
    {"FlexDxGetYellowLightness", false},
    {"FlexDxSetYellowLightness", false},
    {"FlexDxGetPresetMode", true},
    {"FlexDxSetPresetMode", true},
    {"FlexDxGetUsageTime", false},
    {"FlexDxDisableColor", false},
    {"FlexDxSetRedLut", false},
    {"FlexDxGetRedLut", false},
    {"FlexDxSetGreenLut", false},
    {"FlexDxGetGreenLut", false},
    {"FlexDxSetBlueLut", false},
    {"FlexDxGetBlueLut", false},
    {"FlexDxSetHLGSystemGammaEnable", false},
    {"FlexDxSetHLGSystemGammaClipping", false},
    {"FlexDxSetHLGSystemGamma", false},
    {"FlexDxGetCalibrationExecutionTime", false},
    {"FlexDxSetCalibrationExecutionTime", false},
    {"FlexDxGetCalibrationAlertTime", false},
    {"FlexDxSetCalibrationAlertTime", false},
    {"FlexDxGetSystemChromaticities", false},
    {"FlexDxSetSystemChromaticities", false},
    {"FlexDxRollbackSystemChromaticities", false},
    {"FlexDxGetSelfCalibrationState", false},
    {"FlexDxSetSelfCalibrationState", false},
    {"FlexDxMeasureAmbientLight", false},
    {"FlexDxGetSelfCalibrationControlColorMode", false},
    {"FlexDxSetSelfCalibrationControlColorMode", false},
    {"FlexDxGetSelfCalibrationTarget", false},
    {"FlexDxSetSelfCalibrationTarget", false},
    {"FlexDxGetSelfCalibrationTargetColorMode", true},
    {"FlexDxSetSelfCalibrationTargetColorMode", true},
    {"FlexDxGetSelfCalibrationClockTime", true},
    {"FlexDxSetSelfCalibrationClockTime", true},
    {"FlexDxGetSelfCalibrationSchedule", true},
    {"FlexDxSetSelfCalibrationSchedule", true},
    {"FlexDxGetSelfCalibrationScheduleV2", true},
    {"FlexDxSetSelfCalibrationScheduleV2", true},
    {"FlexDxGetSelfCalibrationResult", false},
    {"FlexDxGetSelfCalibrationResultTime", true},
    {"FlexDxGetSelfCalibrationResultAmbientLight", false},
    {"FlexDxGetSelfCalibrationElapsedTime", false},
    {"FlexDxLockSelfCalibration", false},
    {"FlexDxUnlockSelfCalibration", false},
    {"FlexDxSetGammaAdjustmentState", false},
    {"FlexDxSetRedSaturation2", false},
    {"FlexDxGetRedSaturation2", false},
    {"FlexDxSetRedHue2", false},
    {"FlexDxGetRedHue2", false},
    {"FlexDxSetGreenSaturation2", false},
    {"FlexDxGetGreenSaturation2", false},
    {"FlexDxSetGreenHue2", false},
    {"FlexDxGetGreenHue2", false},
    {"FlexDxSetBlueSaturation2", false},
    {"FlexDxGetBlueSaturation2", false},
    {"FlexDxSetBlueHue2", false},
    {"FlexDxGetBlueHue2", false},
    {"FlexDxSetCyanSaturation2", false},
    {"FlexDxGetCyanSaturation2", false},
    {"FlexDxSetCyanHue2", false},
    {"FlexDxGetCyanHue2", false},
    {"FlexDxSetMagentaSaturation2", false},
    {"FlexDxGetMagentaSaturation2", false},
    {"FlexDxSetMagentaHue2", false},
    {"FlexDxGetMagentaHue2", false},
    {"FlexDxSetYellowSaturation2", false},
    {"FlexDxGetYellowSaturation2", false},
    {"FlexDxSetYellowHue2", false},
    {"FlexDxGetYellowHue2", false},
    {"FlexDxGetKeyLockState", false},
    {"FlexDxSetKeyLockState", false},
    {"FlexDxSetTimeoutKeyLock", false},
    {"FlexDxShowIndicatorOSD", false},
    {"FlexDxHideIndicatorOSD", false},
    {"FlexDxGetMatrix", true},
    {"FlexDxSetMatrix", true},
    {"FlexDxGetDynamicCapability", true},
    {"FlexDxGetRGBWChromaticities", true},
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MonitorRegistrationTest : public MonitorCommandTest {};

void freeTable(vora_proc::ProcTable& table)
{
    // The table holds plain pointers and does not delete them itself, so each table made in these
    // tests is handed to this function once. Clearing afterwards leaves no dangling entries.
    for (auto& entry : table)
        delete entry.second;
    table.clear();
}

TEST_F(MonitorRegistrationTest, NewConnectionsTableHoldsExactlyTheListedMonitorCommands)
{
    // The table a connection would get also has room for commands of other kinds, so only names
    // starting with "FlexDx" are compared. Names shorter than six characters just fail the
    // comparison.
    vora_proc::ProcTable table = vora::FlexMediatorParamsFactory::DefaultFactory()->createProcs();
    std::set<std::string> registered, listed;
    for (const auto& entry : table)
        if (entry.first.compare(0, 6, "FlexDx") == 0)
            registered.insert(entry.first);
    for (const Listed& l : kListed)
        listed.insert(l.name);
    // A set drops duplicates, so a name listed twice would give 124 here.
    EXPECT_EQ(listed.size(), 125u);
    // Equality works both ways: it fails for a listed name that is not registered and for a
    // registered one that is not listed.
    EXPECT_EQ(registered, listed);
    freeTable(table);
}

TEST_F(MonitorRegistrationTest, EachCommandIgnoresTheFormItDoesNotServe)
{
    for (const Listed& l : kListed) {
        // Each command is sent in the opposite form on purpose. No reply is awaited in the loop,
        // since none is expected and waiting would hold up the test.
        if (l.bytes)
            client_->sendStrings({l.name, kFullS, kFullP, "1", "1"});
        else
            client_->sendBytes(l.name, monitorArgs(kFullS, kFullP));
    }
    // One check after the loop covers all the requests: if one of them had been answered, that
    // answer would be read in place of the echo.
    EXPECT_TRUE(nothingAnswered());
    // Looked at only once the echo is back, when the requests sent before it have had their turn.
    // It shows that the commands did not reach the library either, which silence alone would not
    // prove.
    EXPECT_TRUE(takeJournal().empty());
}

TEST_F(MonitorRegistrationTest, EachCommandAnswersWithNoMonitorConnected)
{
    // Names no monitor: every command is still found and answered.
    for (const Listed& l : kListed) {
        SCOPED_TRACE(l.name);
        if (l.bytes) {
            vora::FlexByteArray args = monitorArgs("NOSUCH", "RK000");
            // Filler after serial and product, so that commands with arguments find something to
            // read; FlexDxSetMatrix, for one, takes nine doubles.
            for (int i = 0; i < 12; ++i)
                args.writeDouble(1.0, 6);
            std::string name;
            vora::FlexByteArray reply;
            // Stops at the first command without an answer, as later replies could no longer be
            // matched to their requests.
            ASSERT_TRUE(askBytes(l.name, args, name, reply));
            EXPECT_EQ(name, "_ReturnMonitorNOSUCHRK000");
            // The reads consume the array in order: byte 3 first, then the name without "FlexDx",
            // such as "GetMatrix". The result code that follows is not checked, because the test
            // asks only for an answer.
            EXPECT_EQ(reply.readByte(), 3);
            EXPECT_EQ(reply.readString(), std::string(l.name).substr(6));
        } else {
            Strings request{l.name, "NOSUCH", "RK000"};
            // Three entries are given and thirteen "1" are added, which is just enough for the
            // thirteen values of FlexDxSetSelfCalibrationTarget.
            request.resize(16, "1");
            Strings reply = ask(request);
            // Asserted because entries 2 and 3 are read below. Entry 1, the reply name, is not
            // compared, since some commands answer under a slightly different name.
            ASSERT_GE(reply.size(), 4u);
            EXPECT_EQ(reply[0], "Return");
            EXPECT_EQ(reply[2], "NOSUCH");
            EXPECT_EQ(reply[3], "RK000");
        }
    }
}

TEST_F(MonitorRegistrationTest, ConnectionsHoldTheirOwnHandlersAndOneClosingLeavesTheOtherWorking)
{
    vora_proc::ProcTable first, second;
    vora_proc::AddMonitorProcs(&first);
    vora_proc::AddMonitorProcs(&second);
    // Asserted first, because with an empty table the loop below would pass without comparing
    // anything.
    ASSERT_EQ(first.size(), 125u);
    // The handlers are compared name by name. With a shared handler, freeing both tables would
    // also delete the same object twice.
    for (const auto& entry : first)
        EXPECT_NE(entry.second, second.at(entry.first)) << entry.first;
    freeTable(first);
    freeTable(second);

    // The second client joins the same running server while the fixture's client is still
    // connected, so both connections exist before one is closed.
    server_test::TestClient other(manager_->getBoundPort());
    ASSERT_TRUE(other.authorize());
    client_->close();
    other.sendStrings({"FlexDxGetBrightness", kFullS, kFullP});
    // The full reply is compared, including the brightness of 100, so the remaining connection
    // must still reach the monitor and not merely send something back.
    EXPECT_EQ(other.nextStrings(), (Strings{"Return", "FlexDxGetBrightness", kFullS, kFullP, "100"}));
}

TEST_F(MonitorRegistrationTest, ANameAlreadyTakenKeepsItsFirstHandler)
{
    vora_proc::ProcTable table;
    vora::FlexMediatorProcInterface* first = new vora::FlexMediatorProcInterface;
    vora::FlexMediatorProcInterface* later = new vora::FlexMediatorProcInterface;
    // From here on the table owns this handler, and freeTable deletes it at the end.
    EXPECT_TRUE(vora::insert_into_map(&table, "FlexDxGetBrightness", first).second);
    auto result = vora::insert_into_map(&table, "FlexDxGetBrightness", later);
    EXPECT_FALSE(result.second);
    // For a refused insertion the returned iterator points to the entry already present, which
    // still holds the first handler.
    EXPECT_EQ(result.first->second, first);
    // The refused handler never entered the table, so freeTable will not see it and it is deleted
    // here.
    delete later;
    // Registering into a table that already has the name keeps the earlier handler too.
    vora_proc::AddMonitorProcs(&table);
    EXPECT_EQ(table.at("FlexDxGetBrightness"), first);
    // The name present beforehand is one of the 125, so registration adds the other 124 and the
    // total stays the same.
    EXPECT_EQ(table.size(), 125u);
    freeTable(table);
}

} // namespace
} // namespace monitor_test
