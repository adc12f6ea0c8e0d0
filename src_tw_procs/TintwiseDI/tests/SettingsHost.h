// The monitor-settings commands' tests through the real core host: its world of monitors, requests and their replies.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "sim/Mat3.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

class SettingsHost : public ::testing::Test {
public:
    // The monitor's serial and product as a request's first arguments.
    static vora::FlexByteArray monitor(const std::string& serial, const std::string& product);
    static vora::FlexByteArray body(const CoreMessage& m);

protected:
    // Colour modes with HLG, media emulation and a 3D LUT; its key lock stands at 2.
    static constexpr const char* kColourS = "81000001";
    static constexpr const char* kColourP = "RK301";
    // Preset modes 4 7 10 28 29 30 34, no media emulation, no self-calibration, no preferences.
    static constexpr const char* kPresetS = "82000001";
    static constexpr const char* kPresetP = "RK302";
    static constexpr const char* kFirmware112S = "84000001";
    static constexpr const char* kFirmware112P = "RK112";
    static constexpr const char* kFirmware115S = "85000001";
    static constexpr const char* kFirmware115P = "RK115";
    static constexpr const char* kPlainS = "12345678";
    static constexpr const char* kPlainP = "RK119";
    // A wide-gamut candela monitor alone on display 2, where the exact reference sensor sits; it has
    // white points and gamuts.
    static constexpr const char* kCandelaS = "88000001";
    static constexpr const char* kCandelaP = "RK304";
    // Colour modes with fifth-generation self-calibration on the second schedule interface.
    static constexpr const char* kSelfS = "90000001";
    static constexpr const char* kSelfP = "RK306";
    // Ten colour modes with older self-calibration (third-generation targets) on the first schedule interface.
    static constexpr const char* kTenS = "89000001";
    static constexpr const char* kTenP = "RK305";
    // Preset modes with both preferences (Flatfield priority, key lock).
    static constexpr const char* kPrefS = "92000001";
    static constexpr const char* kPrefP = "RK308";
    // Preset modes with older self-calibration (first schedule interface, results by preset).
    static constexpr const char* kNetS = "91000001";
    static constexpr const char* kNetP = "RK307";

    SettingsHost();
    ~SettingsHost() override;

    static twqz_test::WorldBuilder worldBuilder();
    // Installs the world and starts the core; the journal starts empty.
    void start(const twqz_test::WorldBuilder& world = worldBuilder());

    // Sends a bytes-form command and returns the next message.
    CoreMessage ask(const char* command, const vora::FlexByteArray& args);
    CoreMessage ask(const char* command, const std::string& serial, const std::string& product);
    void send(const char* command, const vora::FlexByteArray& args);
    // The reply's code alone, after checking its name.
    int32_t codeOf(const CoreMessage& m, const std::string& name);

    // The simulated world as the core sees it, read afresh.
    std::shared_ptr<twqz::sim::World> store() const;
    twqz_test::SimJournal journal() const { return twqz_test::SimJournal(store()); }
    int calls(const std::string& function) const { return journal().count(function); }
    void fault(const std::string& function, int32_t code, long call = 1);
    // What the reference sensor on display 2 reads when that display shows a signal.
    twqz::sim::Vec3 measured(const twqz::sim::Vec3& signal);
    // Its luminance of white.
    double measuredWhiteY();

    twqz_test::TempDir dir_;
    // The lock files of this test, shared with the core it starts.
    twqz_test::ScopedEnv locks_{"TWQZ_SHARED_DIR", dir_.path() + "/locks"};
    std::unique_ptr<CoreProcess> core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
};
