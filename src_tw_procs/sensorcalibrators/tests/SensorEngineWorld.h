// The built-in-sensor engine tests' world: monitors with their own sensors, a reference colorimeter on
// each of their screens, the correlation that maps one onto the other, and a job stand-in serving the
// engines' three delegate interfaces over it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calibrator/CalibrationParams.h"
#include "calibrator/MonitorCalibratorDelegateInterface.h"
#include "huecalc/ColourRecords.h"
#include "sensorcalibrators/MonitorCalibratorG2DelegateInterface.h"
#include "sensorcalibrators/MonitorCalibratorIFSV3DelegateInterface.h"
#include "sim/World.h"
#include "sim/WorldConfig.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"

namespace sensor_engine_test {

// One monitor of the world with its built-in sensor and the reference sensor on its screen.
struct Screen {
    const char* serial;
    const char* product;
    int32_t sensorId;
    const char* reference; // serial of the reference colorimeter on the same display
};

inline const Screen kFront{"10000001", "RK122", 304, "REF00002"};       // unstable panel, front sensor
inline const Screen kSwing{"30000001", "RK108", 9, "REF00003"};         // stable panel, swing sensor
inline const Screen kSwing301{"40000001", "RK116", 301, "REF00004"};    // unstable panel, swing sensor
inline const Screen kFrontStable{"50000001", "RK117", 304, "REF00005"}; // stable panel, front sensor

// One event the job stand-in saw, in order: an operation with its arguments, or a phase.
struct Event {
    std::string what; // "phase", "prepareSensor", "BlackCancel", "setCorrelationData", "show", ...
    int32_t phase = 0;
    bool keep9Points = false;
    bool withWhite = false;
    colour value{}; // the white of setCorrelationData, the patch of show
};

// Serves the engines as the calibration job does, over the simulated world: patches through the
// monitor's own full-screen patch, readings through the measurement-device library.
class SimSensorJob : public vora::MonitorCalibratorDelegateInterface,
                     public vora::MonitorCalibratorG2DelegateInterface,
                     public vora::MonitorCalibratorIFSV3DelegateInterface {
public:
    SimSensorJob(const Screen& screen, void* sensor, uint32_t correlationId, uint32_t matrixId);
    virtual ~SimSensorJob() = default;

    bool progress(vora::CalibrationProgressPhase phase, int a, int b, const colour& patch,
                  const colour& measured) override;
    int32_t measureWhiteWithIFS(colour* white) override;
    int32_t showColorPatch(const colour* patch) override;
    int32_t measureXYZ(colour* result) override;
    int32_t measureXYZ(colour patch, colour* result) override;
    int32_t SetMeasurementTime(colour patch, int* time, std::vector<std::pair<double, double>> history,
                               double luminance) override;
    int32_t ResetMeasurementTime(int* time) override;
    int32_t SaveMeasurementResult(double& luminance, std::vector<std::pair<double, double>>& history) override;
    int32_t SetSync() override;
    bool isJETISensor() override;

    int32_t prepareSensor() override;
    int32_t setCorrelationData(bool keep9Points, const colour* white) override;
    int32_t setCorrelationMatrix() override;
    int32_t storeSensor() override;
    int32_t BlackCancel() override;

    std::vector<Event> events;
    // An operation named here answers this code instead of doing its work.
    std::map<std::string, int32_t> failWith;
    // Called at every new phase (a cancel, say).
    std::function<void(int32_t phase)> onPhase;
    int plainReadings = 0; // measureXYZ(colour*)
    int patchReadings = 0; // measureXYZ(patch, colour*)

    // Events named `what`, in order.
    std::vector<Event> only(const std::string& what) const;
    bool saw(const std::string& what) const { return !only(what).empty(); }
    // The names of the events (phases as "phase N").
    std::vector<std::string> names() const;

private:
    bool forced(const std::string& what, int32_t* code);

    Screen screen_;
    void* sensor_;
    uint32_t correlationId_;
    uint32_t matrixId_;
};

} // namespace sensor_engine_test

// A private world in virtual time with three monitors that carry their own sensors.
class SensorEngineWorld : public ::testing::Test {
protected:
    using Screen = sensor_engine_test::Screen;
    using SimSensorJob = sensor_engine_test::SimSensorJob;

    SensorEngineWorld();
    ~SensorEngineWorld() override;

    // The built-in sensor of a screen, opened through its monitor (closed by the fixture).
    void* openBuiltin(const Screen& s);
    // Correlation entries that map the built-in sensor's readings onto the reference's.
    uint32_t addCorrelationData(const Screen& s);
    uint32_t addCorrelationMatrix(const Screen& s);
    // A job stand-in for the screen with its sensor opened and correlated.
    std::unique_ptr<SimSensorJob> job(const Screen& s);

    // What the reference sensor reads of a full-screen patch on the screen's monitor now (mean of five).
    colour reference(const Screen& s, double r, double g, double b);

public:
    // A gamma-2.2 curve target at a luminance, white D65, the given primaries.
    static vora::CPCalibrationTarget target(double brightness, const colour& red, const colour& green,
                                            const colour& blue);
    static vora::CPCalibrationThreshold threshold();
    static colour xy(double x, double y);

    // Answers code to the n-th call of a function from now on.
    void fault(const twqz::sim::FaultSpec& f) { world_->addFault(f); }

protected:
    // Checks after a run, with the reference sensor.
    void expectWhite(const Screen& s, const vora::CPCalibrationTarget& t);
    void expectPrimaries(const Screen& s, const vora::CPCalibrationTarget& t);

    // The journal of the world's calls.
    twqz_test::SimJournal journal() const { return sim_.journal(); }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::vector<void*> opened_;
};
