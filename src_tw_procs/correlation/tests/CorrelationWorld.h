// The correlator tests' world: monitors whose built-in swing sensor reads clearly wrong, a reference on each screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "correlation/ColorSensorCorrelatorDelegateInterface.h"
#include "huecalc/ColourRecords.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"

namespace correlation_test {

// One monitor with its built-in sensor and the reference on its screen.
struct Screen {
    const char* serial;
    const char* product;
    int display;
    const char* reference;
};

inline const Screen kMain{"30000001", "RK130", 1, "REF00001"};
// A model that pauses after the first stage with a reference spectrophotometer of a 7-character serial.
inline const Screen kPausing{"31300001", "RK113", 2, "SP12345"};

// The built-in sensor's optics: percent-sized errors that a correlation must take out.
inline constexpr const char* kBuiltinMismatch = "1.12 0.06 -0.03  0.05 0.90 0.02  -0.02 0.08 1.15";

// Both screens, each monitor with its swing sensor and its reference; journal on, virtual time.
twqz_test::WorldBuilder twoScreens();

// The correlation job's side: records every progress step and can stop or act at one.
class RecordingDelegate : public vora::ColorSensorCorrelatorDelegateInterface {
public:
    virtual ~RecordingDelegate() = default;

    bool progress(unsigned step, unsigned total) override;
    int32_t SetSync() override;

    std::vector<std::pair<unsigned, unsigned>> steps;
    int syncs = 0;
    // Answer false at this step (0: never).
    unsigned stopAt = 0;
    std::function<void(unsigned step)> onStep;
};

} // namespace correlation_test

class CorrelationWorld : public ::testing::Test {
protected:
    using Screen = correlation_test::Screen;

    CorrelationWorld();
    ~CorrelationWorld() override;

    // The world of both screens, journal on, virtual time.
    static twqz_test::WorldBuilder world();
    // Installs a changed world (models, sensors) in place of the standard one.
    void install(const twqz_test::WorldBuilder& b);

    // The sensors of a screen, opened (closed by the fixture).
    void* openBuiltin(const Screen& s);
    void* openReference(const std::string& serial);

    // What each sensor reads of a full-screen patch now: the reference the mean of five readings,
    // the built-in sensor with its arm out.
    colour referenceReading(const Screen& s, const colour& rgb);
    colour builtinReading(const Screen& s, const colour& rgb);

    // The monitor's preset, brightness step and colour processing as its store holds them.
    struct MonitorState {
        int32_t preset = 0;
        long step = 0;
        double colourDisabled = 0;
        bool operator==(const MonitorState& o) const
        {
            return preset == o.preset && step == o.step && colourDisabled == o.colourDisabled;
        }
    };
    MonitorState monitorState(const Screen& s);

    static colour rgb(double r, double g, double b);

    twqz_test::SimJournal journal() const { return sim_.journal(); }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::vector<void*> opened_;
};
