// Framework commands whose strings-form request lacks arguments answer as their failures answer,
// for every command the registration functions add; the monitor is not touched meanwhile.
#include <gtest/gtest.h>

#include "MonitorCommandFixture.h"
#include "vora/FlexProcRegistration.h"

namespace monitor_test {
namespace {

typedef std::vector<std::string> Strings;

// The most arguments any framework command reads (a serial, a product and thirteen values).
const std::size_t kMostArguments = 15;

class MissingArgumentsTest : public MonitorCommandTest {
protected:
    // Frames that answer before a "FlexEcho" sent now; the echo's own answer ends the count.
    int answersSoFar()
    {
        vora::FlexByteArray payload;
        payload.writeString("sentinel");
        client_->sendBytes("FlexEcho", payload);
        int answers = 0;
        for (;;) {
            vora::FlexFrame frame;
            if (!client_->next(frame))
                return -1;
            if (frame.isBytes()) {
                vora::FlexByteArray message(frame.payload.data(), static_cast<unsigned>(frame.payload.size()));
                if (message.readString() == "ReturnFlexEcho")
                    return answers;
            }
            ++answers;
        }
    }
};

TEST_F(MissingArgumentsTest, EveryFrameworkCommandAnswersEachCountOfArgumentsOnce)
{
    vora_proc::ProcTable table;
    vora_proc::AddMonitorProcs(&table);
    vora_proc::AddColorSensorProcs(&table);
    Strings names;
    for (auto& entry : table) {
        names.push_back(entry.first);
        delete entry.second;
    }
    ASSERT_EQ(names.size(), 142u);
    // A monitor and a sensor handle that name nothing, so no request changes the world.
    const Strings monitorFill = [] {
        Strings f{"NOSUCH", "NOSUCH"};
        f.resize(kMostArguments, "1");
        return f;
    }();
    const Strings sensorFill = [] {
        Strings f{"0", "NOSUCH", "NOSUCH"};
        f.resize(kMostArguments, "1");
        return f;
    }();
    for (const std::string& name : names) {
        const Strings& fill = name.compare(0, 6, "FlexMD") == 0 ? sensorFill : monitorFill;
        for (std::size_t count = 0; count <= kMostArguments; ++count) {
            SCOPED_TRACE(name + " with " + std::to_string(count) + " arguments");
            // Sent in both forms: the one the command serves answers, the other is ignored.
            Strings strings{name};
            strings.insert(strings.end(), fill.begin(), fill.begin() + static_cast<long>(count));
            client_->sendStrings(strings);
            vora::FlexByteArray bytes;
            for (std::size_t i = 0; i < count; ++i)
                bytes.writeString(fill[i]);
            client_->sendBytes(name, bytes);
            // "FlexMDClose" never answers, whatever it is sent.
            EXPECT_EQ(answersSoFar(), name == "FlexMDClose" ? 0 : 1);
        }
    }
}

TEST_F(MissingArgumentsTest, ARequestLackingArgumentsGetsTheCommandsFailureAnswerWithoutALibraryCall)
{
    struct Case {
        Strings request;
        Strings reply;
    };
    const Case cases[] = {
        {{"FlexDxGetBrightness"}, {"Return", "FlexDxGetBrightness", "", "", "Error"}},
        {{"FlexDxGetBrightness", kFullS}, {"Return", "FlexDxGetBrightness", kFullS, "", "Error"}},
        {{"FlexDxSetBrightness", kFullS, kFullP}, {"Return", "FlexDxSetBrightness", kFullS, kFullP, "Error"}},
        {{"FlexDxLockSelfCalibration", kFullS, kFullP, "1"},
         {"Return", "FlexDxLockSelfCalibration", kFullS, kFullP, "Error"}},
        {{"FlexDxSetRedLut", kFullS}, {"Return", "FlexDxSetRedLut", kFullS, "", "Error"}},
        {{"FlexDxSetSystemChromaticities", kFullS, kFullP, "0.64", "0.33"},
         {"Return", "FlexDxSetSystemChromaticity", kFullS, kFullP, "Error"}},
        {{"FlexDxRollbackSystemChromaticities"}, {"Return", "FlexDxRollbackSystemChromaticity", "", "", "Error"}},
        {{"FlexDxGetUsageTime", kFullS}, {"Return", "FlexDxGetUsageTime", kFullS, "", "0", "0", "Error"}},
        {{"FlexDxSetSelfCalibrationTarget", kFullS, kFullP, "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
         {"Return", "FlexDxSetSelfCalibrationTarget", kFullS, kFullP, "Error"}},
        {{"FlexMDSetMode"}, {"ReturnFlexMDSetMode", "", "Error"}},
        {{"FlexMDSetMode", "7", "emission"}, {"ReturnFlexMDSetMode", "7", "Error"}},
        {{"FlexMDOpen", "0"}, {"ReturnFlexMDOpen", "0", "Error"}},
        {{"FlexMDOpenWithMonitorSerialProduct", "mine", kFullS}, {"ReturnFlexMDOpen", "mine", "Error"}},
        {{"FlexMDGetCorrelationMatrixs", "7", kFullS}, {"ReturnFlexMDGetCorrelationMatrixs", "7"}},
        {{"FlexMDGetCorrelationCorrections"}, {"ReturnFlexMDGetCorrelationCorrections", ""}},
        {{"FlexMDSetExCorrectionTable", "7"}, {"ReturnFlexMDSetExcorrectiontable", "7", "Error"}},
    };
    takeJournal();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.request));
        EXPECT_EQ(ask(c.request), c.reply);
        EXPECT_TRUE(takeJournal().empty());
    }
}

} // namespace
} // namespace monitor_test
