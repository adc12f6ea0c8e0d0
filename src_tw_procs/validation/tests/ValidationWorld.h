// The validation tests' world: monitors and sensors of every kind in virtual time, the patch display and its record.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "meterhub/SensorBackend.h"
#include "patch/CommonDoerDelegate.h"
#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "validation/MonitorRGBValidator.h"

// The path of the profile applied to the colour-management device.
std::string profileOf(const char* deviceId);

// The job's patch display as the validators see it, noting what the screen was like at each patch.
class RecordingDisplay : public CommonDoerDelegate {
public:
    explicit RecordingDisplay(void* mediator) : CommonDoerDelegate(mediator) {}
    bool showColorPatch(const colour& patch) override;

    struct Shown {
        colour patch;
        bool systemUIHidden;
        std::string profileOfDisplay2;
    };
    std::vector<Shown> shown;
    // Called before each patch is shown.
    std::function<void(const colour&)> onShow;
};

// Gives the queued readings, in order, to the sensor of one serial; everything else is the world's.
class ScriptedSensors : public twqz::meterhub::SensorBackend {
public:
    ScriptedSensors(std::shared_ptr<SensorBackend> world, std::string serial);
    void queue(const std::array<double, 3>& reading);

    std::optional<std::int32_t> fault(const char* function) override { return world_->fault(function); }
    void journal(const char* function, const std::string& args, std::int32_t code) override
    {
        world_->journal(function, args, code);
    }
    std::int32_t errorCode(const std::exception& e) override { return world_->errorCode(e); }
    std::vector<twqz::meterhub::SensorInfo> sensors() override { return world_->sensors(); }
    std::optional<twqz::meterhub::SensorInfo> sensor(const std::string& serial) override
    {
        return world_->sensor(serial);
    }
    void darkCalibrate(const std::string& serial) override { world_->darkCalibrate(serial); }
    std::array<double, 3> read(const std::string& serial, bool parked) override;
    std::array<double, 3> uncalibrated(const std::string& serial, const std::array<double, 3>& reading) override
    {
        return world_->uncalibrated(serial, reading);
    }
    double measurementMs() override { return world_->measurementMs(); }

private:
    std::shared_ptr<SensorBackend> world_;
    std::string serial_;
    std::mutex lock_;
    std::deque<std::array<double, 3>> readings_;
};

// The default world with the reference colorimeter on the RK122 of display 2 (hardware patch), swing sensors of
// kinds 9, 301 and 305 under its sensor rectangle and the synchronised kinds 155 and 158 on the RK111 of display 1.
class ValidationWorld : public ::testing::Test {
protected:
    static constexpr const char* kS = "10000001";
    static constexpr const char* kP = "RK122";
    static constexpr const char* kPlainS = "20000001";
    static constexpr const char* kPlainP = "RK111";
    static void* const kMediator;

    ValidationWorld();
    ~ValidationWorld() override;

    static twqz_test::WorldBuilder world();
    // Installs another world (its sensors reopened on next use).
    void install(const twqz_test::WorldBuilder& b);
    // The sensor of that kind (1 is the reference colorimeter), open until the fixture goes.
    void* sensor(int device);

    // The frame's screens "1" and "2" of the two monitors, the profile path given for screen 2's (none when empty).
    void setAppliedProfile(const std::string& path);

    static MonitorValidator::Setup setupFor(void* sensor, const std::string& serial = kS,
                                            const std::string& product = kP);
    static colour rgb(double r, double g, double b);
    // A patch whose target is what the RK122 shows of it, and its white.
    colour target(double r, double g, double b) const;
    colour white() const { return target(1, 1, 1); }
    // A validator on the recording display; the display uses the monitor's hardware patch when hardware is true.
    std::unique_ptr<MonitorRGBValidator> validator(const MonitorValidator::Setup& setup, const colour& white,
                                                   bool hardware = true);

    void startJournal() { sim_.journal().start(); }
    twqz_test::SimJournal journal() const { return sim_.journal(); }
    std::vector<std::string> logLines() const;
    // "FlexTWProgress" messages as (done, total).
    std::vector<std::pair<int, int>> progress() const;
    // Readings of the reference colorimeter from the queue first, then from the world; in place until the fixture goes.
    std::shared_ptr<ScriptedSensors> scriptReadings();
    // What a sensor that reads the light as it is sees of that signal on the RK122.
    std::array<double, 3> truth(double r, double g, double b) const;

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::unique_ptr<RecordingDisplay> display_;
    std::vector<std::pair<int, void*>> sensors_;
    std::string ownProfile_;
};
