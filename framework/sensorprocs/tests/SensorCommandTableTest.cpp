// Every measurement-device command, one row each: request, library calls, reply.
#include <gtest/gtest.h>

#include <map>

#include "SensorCommandFixture.h"
#include "meterfix/MeterFix.h"
#include "sim/Sensor.h"
#include "vora/LexicalCast.h"

namespace sensor_test {
namespace {

// One exchange with the server. Rows are not independent: a later one may need a handle, an arm
// position or an open device left by an earlier one.
struct Row {
    Strings request; // "$name" is replaced by a value named before
    // Compared as a whole with takeJournal's result, so an extra, missing or reordered call fails
    // the row. These texts do not pass through fill.
    Strings calls;
    Strings reply; // empty: nothing is answered; "?name" takes the value as name
};

class SensorCommandTableTest : public SensorCommandTest {
protected:
    // Replaces an item only when "$name" is the whole text; a name inside a longer text stays as
    // it is. An unknown name also comes back unchanged, so a misspelt one shows up in the failure
    // output.
    std::string fill(const std::string& text) const
    {
        if (text.size() > 1 && text[0] == '$') {
            auto it = values_.find(text.substr(1));
            return it == values_.end() ? text : it->second;
        }
        return text;
    }

    // Plays the rows in order on one connection. A reply of the wrong length ends the run at once,
    // while a wrong item or call list is recorded and the next row still goes out.
    void run(const std::vector<Row>& rows)
    {
        // Drops the calls that the test's own preparation made, which would otherwise count
        // against the first row.
        takeJournal();
        for (const Row& row : rows) {
            Strings request;
            for (const std::string& t : row.request)
                request.push_back(fill(t));
            SCOPED_TRACE(request[0]);
            if (row.reply.empty()) {
                client_->sendStrings(request);
                EXPECT_TRUE(nothingAnswered());
            } else {
                Strings reply = ask(request);
                ASSERT_EQ(reply.size(), row.reply.size()) << testing::PrintToString(reply);
                for (std::size_t i = 0; i < reply.size(); ++i) {
                    // A "?name" item accepts whatever the server sent and stores it, for values
                    // such as a new handle that the table cannot know beforehand.
                    if (row.reply[i].size() > 1 && row.reply[i][0] == '?')
                        values_[row.reply[i].substr(1)] = reply[i];
                    else
                        EXPECT_EQ(reply[i], fill(row.reply[i])) << "item " << i;
                }
                if (reply[0] == "ReturnFlexMDOpen")
                    keepOpened(reply);
            }
            // Read only after the reply or the echo's answer has arrived, since until then the
            // command may still be making calls.
            EXPECT_EQ(takeJournal(), row.calls);
        }
    }

    // Filled by the test before the run and by "?name" items during it, so a name can be used only
    // in rows after the one that sets it.
    std::map<std::string, std::string> values_;
};

TEST_F(SensorCommandTableTest, EveryCommandCallsTheLibraryAndAnswersInItsLayout)
{
    const std::string builtinSerial = std::string("B") + kBuiltinS;
    // Correlation data and a matrix for the built-in sensor, made against the reference.
    MDOPTK2CorrelationData record{};
    record.flag = 1;
    // With this single record stored, the corrections row expects two enumeration calls: index 0
    // finds the record and index 1 finds the end. The matrix added below gives the same pattern.
    ASSERT_EQ(MDAddOPTK2CorrelationDataEx(304, builtinSerial.c_str(), 1, "SIM000001", kBuiltinP, kBuiltinS, 0x0102,
                                          record, 0),
              0);
    const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t matrixId = 0;
    ASSERT_EQ(MDAddCorrelationMatrix(304, builtinSerial.c_str(), 1, "SIM000001", kBuiltinP, kBuiltinS, 0x0102, 1, 0,
                                     matrix, nullptr, &matrixId),
              0);

    values_["R"] = handleOf("SIM000001");
    values_["S"] = handleOf("SP000155");
    values_["W"] = handleOf("SS000301");
    // The id comes from the library, and some rows join it into longer texts that fill would not
    // replace. It must therefore be known before the rows are built.
    values_["M"] = vora::lexical_cast<std::string>(matrixId);
    // Set before trueXYZ is read and left alone during the rows, so the expected and the measured
    // values belong to the same colour.
    world_->display(1)->setBackground({0.5, 0.25, 0.75});
    const twqz::sim::Vec3 xyz = world_->sensor("SIM000001")->trueXYZ();
    // The small x and y are shares of this sum: XYZ of 30, 40, 30 would give x 0.3 and y 0.4. The
    // keys differ from X and Y only in case.
    const double sum = xyz[0] + xyz[1] + xyz[2];
    // Replies are compared as text, so the expected numbers have to be formatted exactly as the
    // server formats its own.
    for (auto v : {std::make_pair("X", xyz[0]), std::make_pair("Y", xyz[1]), std::make_pair("Z", xyz[2]),
                   std::make_pair("x", xyz[0] / sum), std::make_pair("y", xyz[1] / sum)})
        values_[v.first] = vora::lexical_cast<std::string>(v.second);

    // An open is followed by these six queries, and its reply ends with six items: the serial and
    // five flags.
    const Strings openAsks{"MDGetSerialNumber h",           "MDIsCalibrationNecessary h", "MDHasArm h",
                           "MDHasMultipleSensorPosition h", "MDSupportsAmbient h",        "MDSupportsReflectance h"};
    auto opening = [&](Strings first) {
        first.insert(first.end(), openAsks.begin(), openAsks.end());
        return first;
    };
    // The order matters. "$B" exists only after the open by monitor serial and product, whose
    // journal shows the device opened, asked for its id, closed and opened again. The mode rows
    // pin how words become numbers: "reflectance" with "10Deg" is 1 1, "ambient" with "2Deg" is 2
    // 0, and calibrating for "emission" sets 0 0 first. The position of "$W" reads 0 after the arm
    // is taken out and 1 after it is taken in. Closing answers nothing, hence the empty replies;
    // "$R" and "$S" are left for TearDown.
    const std::vector<Row> rows = {
        {{"FlexMDOpenWithIndividualID", "$R"},
         opening({"MDOpenWithIndividualID h"}),
         {"ReturnFlexMDOpen", "$R", "$R", "SIM000001", "false", "false", "false", "true", "false"}},
        {{"FlexMDOpen", "$R", "1"},
         opening({"MDOpen 1"}),
         {"ReturnFlexMDOpen", "$R", "$R", "SIM000001", "false", "false", "false", "true", "false"}},
        {{"FlexMDOpenWithMonitorSerialProduct", "mine", kBuiltinS, kBuiltinP},
         opening({"DxCtrlGetHIDHandle 10000001 RK122", "MDOpenWithHIDHandle h", "MDGetDeviceID h", "MDClose h",
                  "MDOpenWithHIDHandle h"}),
         {"ReturnFlexMDOpen", "mine", "?B", builtinSerial, "false", "false", "false", "false", "false"}},
        {{"FlexMDOpenWithIndividualID", "$W"},
         opening({"MDOpenWithIndividualID h"}),
         {"ReturnFlexMDOpen", "$W", "$W", "SS000301", "true", "true", "true", "false", "false"}},
        {{"FlexMDOpenWithIndividualID", "$S"},
         opening({"MDOpenWithIndividualID h"}),
         {"ReturnFlexMDOpen", "$S", "$S", "SP000155", "false", "false", "false", "true", "true"}},
        {{"FlexMDSetMode", "$S", "reflectance", "10Deg"}, {"MDSetMode h 1 1"}, {"ReturnFlexMDSetMode", "$S", "OK"}},
        {{"FlexMDSetMode", "$S", "ambient", "2Deg"}, {"MDSetMode h 2 0"}, {"ReturnFlexMDSetMode", "$S", "OK"}},
        {{"FlexMDCalibrate", "$W", "emission", "2Deg"},
         {"MDSetMode h 0 0", "MDCalibrate h"},
         {"ReturnFlexMDCalibrate", "$W", "OK"}},
        {{"FlexMDTakeOutArm", "$W"}, {"MDTakeOutArm h"}, {"ReturnFlexMDTakeOutArm", "$W", "OK"}},
        {{"FlexMDGetSensorPosition", "$W"}, {"MDGetSensorPosition h"}, {"ReturnFlexMDGetSensorPosition", "$W", "0"}},
        {{"FlexMDTakeInArm", "$W"}, {"MDTakeInArm h"}, {"ReturnFlexMDTakeInArm", "$W", "OK"}},
        {{"FlexMDGetSensorPosition", "$W"}, {"MDGetSensorPosition h"}, {"ReturnFlexMDGetSensorPosition", "$W", "1"}},
        {{"FlexMDMeasureXYZ", "$R"},
         {"MDMeasureXYZ h"},
         {"ReturnFlexMDMeasureXYZ", "$R", "$X", "$Y", "$Z", "$x", "$y"}},
        {{"FlexMDGetCorrelationCorrections", "$B"},
         {"MDEnumCorrelationCorrection h 0", "MDEnumCorrelationCorrection h 1"},
         {"ReturnFlexMDGetCorrelationCorrections", "$B", std::string("1|SIM000001|RK122|") + kBuiltinS + "|1|"}},
        {{"FlexMDApplyCorrelationCorrection", "$B", "1"},
         {"MDApplyCorrelationCorrection h 1"},
         {"ReturnFlexMDApplyCorrelationCorrection", "$B", "OK"}},
        {{"FlexMDOpenXRiteControlPanel"}, {"MDOpenXRiteControlPanel"}, {"ReturnFlexMDOpenXRiteControlPanel", "false"}},
        {{"FlexMDGetCorrelationMatrixs", "$B", kBuiltinS, kBuiltinP},
         {"DxCtrlGetPanelRevision 10000001 RK122", "MDEnumCorrelationMatrix h RK122 258 0",
          "MDEnumCorrelationMatrix h RK122 258 1"},
         {"ReturnFlexMDGetCorrelationMatrixs", "$B", values_["M"] + "|SIM000001|RK122|" + kBuiltinS + "|1|"}},
        {{"FlexMDApplyCorrelationMatrix", "$B", "$M"},
         {"MDApplyCorrelationMatrix h " + values_["M"]},
         {"ReturnFlexMDApplyCorrelationMatrix", "$B", "OK"}},
        {{"FlexMDSetTargetMarker", "$S", "1"},
         {"MDHasTargetMarker h", "MDSetTargetMarker h 1"},
         {"ReturnFlexMDSetTargetMarker", "$S", "OK"}},
        {{"FlexMDSetExCorrectionTable", "$B", "1"},
         {"MDSetExCorrectionIndex h 1"},
         {"ReturnFlexMDSetExcorrectiontable", "$B", "OK"}},
        {{"FlexMDClose", "$B"}, {"MDClose h"}, {}},
        {{"FlexMDClose", "$W"}, {"MDClose h"}, {}},
    };
    run(rows);
}

} // namespace
} // namespace sensor_test
