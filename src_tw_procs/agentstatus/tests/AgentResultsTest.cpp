// The four result commands: self-calibration results of three generations and self-correction results.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "agentstatus/tests/AgentWorld.h"
#include "dxc/DxCtrl.h"
#include "sim/MonitorState.h"

using twqz::sim::MonitorState;

namespace {

// Shared by the tests that hold for all four commands; a command added here is covered by both of
// them.
const char* const kResultCommands[] = {
    "FlexTWAgentGetSelfCalibrationResult",
    "FlexTWAgentGetSelfCalibrationResultV2",
    "FlexTWAgentGetSelfCalibrationResultV5",
    "FlexTWAgentGetSelfCorrectionResult",
};

} // namespace

class AgentResults : public AgentWorld {
protected:
    // Derives the expected reply name from the command, serial and product, and returns the whole
    // message so that a test can also check for an empty payload.
    FrameRecorder::Message ask(const char* command, const std::string& serial, const std::string& product)
    {
        auto reply = offer(command, monitorArgs(serial, product));
        EXPECT_EQ(reply.name, std::string("Return") + command + serial + product);
        return reply;
    }
    static vora::FlexByteArray bytesOf(const FrameRecorder::Message& reply)
    {
        return vora::FlexByteArray(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
    }
    // Slot of self index `index` under the target preset mode (the current calibration preset mode).
    std::string slot(int index)
    {
        auto m = world_->monitor(kS);
        return MonitorState::slotKeyForPreset(static_cast<long>(m->getNumber("CurrentCalibrationPM")), index);
    }
    // Writes the struct's raw memory as the simulated value. It is zero-initialised first, so
    // fields not set here are stored as zero.
    void enableCorrectionTarget(int index, uint16_t id)
    {
        DxCtrlSelfCorrectionTarget target{};
        target.active = 1;
        target.targetID = id;
        std::vector<uint8_t> bytes(sizeof target);
        std::memcpy(bytes.data(), &target, sizeof target);
        world_->monitor(kS)->setBytes("SelfCorrectionTarget", bytes, 0, slot(index));
    }
    // Works like enableCorrectionTarget but under its own key; despite the V3 in its name, the
    // test of the V2 command depends on it.
    void enableCalibrationTargetV3(int index, uint16_t id)
    {
        DxCtrlSelfCalibrationTargetV3 target{};
        target.active = 1;
        target.targetID = id;
        std::vector<uint8_t> bytes(sizeof target);
        std::memcpy(bytes.data(), &target, sizeof target);
        world_->monitor(kS)->setBytes("SelfCalibrationTargetV3", bytes, 0, slot(index));
    }
};

TEST_F(AgentResults, AMonitorWithoutSelfCalibrationModeGetsTheEmptyPayload)
{
    for (const char* command : kResultCommands) {
        // The payload is wholly empty, without even the serial and product, so a client has to
        // check the size before reading.
        auto reply = ask(command, kPlainS, kPlainP);
        EXPECT_TRUE(reply.bytes.empty()) << command;
    }
}

TEST_F(AgentResults, ResultCommandsLeaveTheMonitorInItsTargetPresetMode)
{
    for (const char* command : kResultCommands) {
        // Set again in each round, because the command before it has already left the monitor in
        // the target mode; without this the later rounds would pass without any switch.
        world_->monitor(kS)->setNumber("PresetMode", 10);
        ask(command, kS, kP);
        EXPECT_EQ(world_->monitor(kS)->getNumber("PresetMode"), world_->monitor(kS)->getNumber("CurrentCalibrationPM"))
            << command;
    }
}

TEST_F(AgentResults, FirstGenerationResultCarriesStatusTimeAndTarget)
{
    auto reply = ask("FlexTWAgentGetSelfCalibrationResult", kS, kP);
    auto bytes = bytesOf(reply);
    EXPECT_EQ(bytes.readString(), kS);
    EXPECT_EQ(bytes.readString(), kP);
    // The cast makes a signed -1 and 0xFFFF compare equal. After this status come five time fields
    // and the target ID, seven shorts in all, and this generation sends no count in front.
    EXPECT_EQ(static_cast<uint16_t>(bytes.readShort()), 0xFFFFu) << "no result yet";
    for (int field = 0; field < 5; ++field)
        bytes.readShort();
    bytes.readShort(); // target ID
    EXPECT_EQ(bytes.bytesAvailable(), 0u);
}

TEST_F(AgentResults, SecondGenerationReportsTheEnabledIndices)
{
    // Indices 1 and 3 leave gaps on purpose of the check: the count is 2, and the blocks follow in
    // index order without placeholders for 0 and 2.
    enableCalibrationTargetV3(1, 0x0123);
    enableCalibrationTargetV3(3, 0x0456);
    auto bytes = bytesOf(ask("FlexTWAgentGetSelfCalibrationResultV2", kS, kP));
    EXPECT_EQ(bytes.readString(), kS);
    EXPECT_EQ(bytes.readString(), kP);
    ASSERT_EQ(bytes.readInt(), 2);
    for (uint16_t id : {0x0123, 0x0456}) {
        EXPECT_EQ(static_cast<uint16_t>(bytes.readShort()), 0xFFFFu);
        for (int field = 0; field < 5; ++field)
            bytes.readShort();
        EXPECT_EQ(bytes.readShort(), static_cast<short>(id));
    }
    EXPECT_EQ(bytes.bytesAvailable(), 0u);
}

TEST_F(AgentResults, FifthGenerationCountsTheEnableMask)
{
    // 0x5 is binary 101, so two bits are set and two blocks are expected, though this test enables
    // no target records.
    world_->monitor(kS)->setNumber("SelfTargetEnable", 0x5); // indices 0 and 2
    auto bytes = bytesOf(ask("FlexTWAgentGetSelfCalibrationResultV5", kS, kP));
    EXPECT_EQ(bytes.readString(), kS);
    EXPECT_EQ(bytes.readString(), kP);
    EXPECT_EQ(bytes.readInt(), 2);
    // Each block: an int32 error, five int16 time fields (here: no time yet) and an int16 target ID.
    for (int block = 0; block < 2; ++block) {
        bytes.readInt();
        // Without a time the first field is 0xFFFF, while the other four hold 0xFF, which reads as
        // 255 and not as -1.
        EXPECT_EQ(static_cast<uint16_t>(bytes.readShort()), 0xFFFFu) << block;
        for (int field = 0; field < 4; ++field)
            EXPECT_EQ(bytes.readShort(), 0xFF) << block;
        bytes.readShort();
    }
    EXPECT_EQ(bytes.bytesAvailable(), 0u);
}

TEST_F(AgentResults, FifthGenerationAnswersEmptyWhenTheEnableMaskCannotBeRead)
{
    // A mask that cannot be read gives the same empty payload as a monitor without the feature,
    // not a count of 0.
    world_->addFault({"DxCtrlGetSelfTargetEnable", 1, DXC_E_FAILURE});
    auto reply = ask("FlexTWAgentGetSelfCalibrationResultV5", kS, kP);
    EXPECT_TRUE(reply.bytes.empty());
}

TEST_F(AgentResults, SelfCorrectionBlockLayout)
{
    enableCorrectionTarget(2, 0x0777);
    // The time, the result and the setting must all go under the slot of the enabled index 2.
    // 0x12345 needs 17 bits, so the reply's 16-bit field keeps 0x2345.
    world_->monitor(kS)->setNumber("CalibrationExecutionTime", 0x12345, 0, 0, slot(2));

    DxCtrlSelfCorrectionResult result{};
    result.error = 0;
    // The reply gives these as value / 10000: 12500 becomes 1.25, -2500 becomes -0.25 and 10000
    // becomes 1.0.
    result.P = 12500;
    result.Q = -2500;
    result.R = 10000;
    std::vector<uint8_t> resultBytes(sizeof result);
    std::memcpy(resultBytes.data(), &result, sizeof result);
    world_->monitor(kS)->setBytes("SelfCorrectionResult", resultBytes, 0, slot(2));

    DxCtrlSelfCalibrationResultSetting setting{};
    setting.brightness = 41;
    setting.contrast = 97;
    // Every element differs, so a wrong index shows up: the gains run from 0.90 to 0.98 and the
    // emulation values from 0 to 1.0.
    for (int i = 0; i < 9; ++i) {
        setting.gainMatrix[i] = 0.9 + i * 0.01;
        setting.emulationMatrix[i] = i * 0.125;
    }
    std::vector<uint8_t> settingBytes(sizeof setting);
    std::memcpy(settingBytes.data(), &setting, sizeof setting);
    world_->monitor(kS)->setBytes("SelfCalibrationResultSetting", settingBytes, 0, slot(2));

    auto bytes = bytesOf(ask("FlexTWAgentGetSelfCorrectionResult", kS, kP));
    EXPECT_EQ(bytes.readString(), kS);
    EXPECT_EQ(bytes.readString(), kP);
    ASSERT_EQ(bytes.readInt(), 1);
    EXPECT_EQ(bytes.readShort(), 0x0777);
    EXPECT_EQ(static_cast<uint16_t>(bytes.readShort()), 0x2345u) << "low 16 bits of the execution time";
    EXPECT_EQ(bytes.readInt(), 41);
    EXPECT_EQ(bytes.readInt(), 97);
    // Only the diagonal of the 3x3 gain matrix is sent, 0.90, 0.94 and 0.98, whereas all nine
    // emulation values follow. The reads have to keep this order, as each one moves the position
    // forward.
    for (int g : {0, 4, 8})
        EXPECT_NEAR(bytes.readDouble(), setting.gainMatrix[g], 1e-6);
    for (double e : setting.emulationMatrix)
        EXPECT_NEAR(bytes.readDouble(), e, 1e-6);
    // The error code stands between the matrices and the three scaled values.
    EXPECT_EQ(bytes.readShort(), 0);
    EXPECT_NEAR(bytes.readDouble(), 1.25, 1e-6);
    EXPECT_NEAR(bytes.readDouble(), -0.25, 1e-6);
    EXPECT_NEAR(bytes.readDouble(), 1.0, 1e-6);
    EXPECT_EQ(bytes.bytesAvailable(), 0u);
}
