// The measurement tests' world: a private simulated world in virtual time, the request and its messages.
#pragma once

#include "MonitorParameter.h"
#include "TWProcsConfig.h"
#include "appkit/WindowServer.h"
#include "dxc/DxCtrl.h"
#include "measurement/FlexTWCancelMeasurement.h"
#include "measurement/FlexTWDoMeasurement.h"
#include "measurement/FlexTWMeasurementEnd.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "patch/TWPatchWindows.h"
#include "sim/DefaultWorld.h"
#include "sim/DisplayState.h"
#include "sim/Hooks.h"
#include "sim/Pipeline.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "tests/ProcsTestConfig.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace measurement_test {

inline void* const kMediator = reinterpret_cast<void*>(0x4321);

struct Args {
    std::string sensor = "7";
    std::string serial = "20000001", product = "RK111";
    int32_t types[3] = {2, 2, 2};
    int32_t policy = 1;
    int32_t correctionType = 0, correlationID = 0;
    bool useMatrix = false;
    int32_t matrixID = 0, exIndex = 0;
    std::string screen = "1";
    int32_t pqr = 0;

    std::vector<unsigned char> bytes() const
    {
        vora::FlexByteArray b;
        b.writeString(sensor);
        b.writeString(serial);
        b.writeString(product);
        for (int32_t t : types)
            b.writeInt(t);
        b.writeInt(policy);
        b.writeInt(correctionType);
        b.writeInt(correlationID);
        b.writeBool(useMatrix);
        b.writeInt(matrixID);
        b.writeInt(exIndex);
        b.writeString(screen);
        b.writeInt(pqr);
        return std::vector<unsigned char>(b.data(), b.data() + b.size());
    }
};

struct Progress {
    int32_t phase, done, total;
    bool operator==(const Progress& o) const { return phase == o.phase && done == o.done && total == o.total; }
};

inline std::ostream& operator<<(std::ostream& out, const Progress& p)
{
    return out << "{" << p.phase << "," << p.done << "," << p.total << "}";
}

} // namespace measurement_test

using measurement_test::Args;
using measurement_test::kMediator;
using measurement_test::Progress;

// The default world in virtual time: a monitor without hardware patch on display 1 under the
// reference colorimeter.
class Measurement : public ::testing::Test {
protected:
    static constexpr const char* kPlainS = "20000001";
    static constexpr const char* kPlainP = "RK111";

    Measurement()
    {
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        // The plain monitor with 8-bit tables only, as the monitor-state read expects of a colour-mode model.
        b.modelOf("RK111").removeFeatures("LUT10bit");
        // Sensors of each kind the sequence treats apart, where the patches of their monitors show:
        // the swing sensors on display 2 (the HID one in the middle, the others under the monitor's
        // sensor rectangle), the JETI sensors on display 1.
        sensor(b, "SIM000009", 9, 2, -1, -1);
        sensor(b, "SIM000301", 301, 2, 3780, 60);
        sensor(b, "SIM000305", 305, 2, 3780, 60);
        sensor(b, "SIM000155", 155, 1, -1, -1);
        sensor(b, "SIM000158", 158, 1, -1, -1);
        world_ = sim_.install(b);
        sim_.setEnv("TWQZ_COMMON_DATA_DIR", dir_.path() + "/data");
        sim_.setEnv("TWQZ_APPKIT_RESOURCES", TWQZ_PATCH_RESOURCES);
        windows_ = twqz::appkit::WindowServer::current();
        configure(false);
        EXPECT_EQ(MDOpen(1, &sensor_), MD_OK);
        world_->clock().clearWaits();
        FrameRecorder::clear();
        FrameRecorder::setScreenDeviceName("1", "1");
        FrameRecorder::setColorSensorHandle("7", sensor_);
    }
    ~Measurement() override
    {
        end();
        FrameRecorder::setSyncAnswer(nullptr);
        FrameRecorder::setColorSensorHandle("7", nullptr);
        for (const std::string& name : names_)
            FrameRecorder::setColorSensorHandle(name, nullptr);
        for (void*& h : opened_)
            MDClose(&h);
        FrameRecorder::forgetScreens();
        FrameRecorder::clear();
        TW_ReleaseNativeColorPatch();
        MDClose(&sensor_);
        TWProcsConfig::Inst()->release();
    }

    static void sensor(twqz_test::WorldBuilder& b, const char* serial, int device, int display, long x, long y)
    {
        b.sensor(serial, serial, device, display,
                 {{"x", std::to_string(x)},
                  {"y", std::to_string(y)},
                  {"mismatch", "1 0 0 0 1 0 0 0 1"},
                  {"noiseRelative", "0.0005"},
                  {"noiseAbsolute", "0.0005"}});
    }

    // Opens a sensor of that kind and names it to the frame as `name`; closed by the fixture.
    void* openSensor(int32_t device, const std::string& name)
    {
        void* h = nullptr;
        EXPECT_EQ(MDOpen(device, &h), MD_OK) << device;
        opened_.push_back(h);
        FrameRecorder::setColorSensorHandle(name, h);
        names_.push_back(name);
        return h;
    }

    void startJournal() { sim_.journal().start(); }

    using Call = twqz_test::SimJournal::Call;
    // The journal's calls, oldest first.
    std::vector<Call> journal() { return sim_.journal().calls(); }

    // Checks that the journal holds these calls in this order (others may come between); each
    // expectation is a function name, optionally followed by a space and the end of its arguments.
    void expectInOrder(const std::vector<std::string>& expected, size_t from = 0)
    {
        ASSERT_TRUE(sim_.journal().inOrder(expected, from));
    }

    int countOf(const std::string& function, const std::string& args = "")
    {
        return sim_.journal().count(function, args);
    }

    void configure(bool useSoftwarePatch)
    {
        procs_test::ProcsTestConfig::write(dir_.path() + "/measure.log", useSoftwarePatch);
    }

    void start(const Args& args)
    {
        auto bytes = args.bytes();
        FlexTWDoMeasurement()(kMediator, bytes.data(), bytes.size());
    }
    // From the connection that started the run (kMediator unless given).
    void end(void* caller = nullptr)
    {
        FlexTWMeasurementEnd()(caller ? caller : kMediator, static_cast<const unsigned char*>(nullptr), 0ul);
    }
    void run(const Args& args)
    {
        start(args);
        end();
    }

    std::vector<Progress> progress()
    {
        std::vector<Progress> out;
        for (const auto& m : FrameRecorder::messages()) {
            if (m.name != "FlexTWMeasurementProgress")
                continue;
            EXPECT_EQ(m.bytes.size(), 12u);
            vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
            Progress p;
            p.phase = b.readInt();
            p.done = b.readInt();
            p.total = b.readInt();
            out.push_back(p);
        }
        return out;
    }

    // The completion messages' bytes, in order.
    std::vector<std::vector<unsigned char>> completions()
    {
        std::vector<std::vector<unsigned char>> out;
        for (const auto& m : FrameRecorder::messages())
            if (m.name == "FlexTWMeasurementComplete") {
                EXPECT_EQ(m.mediator, kMediator);
                EXPECT_EQ(m.kind, FrameRecorder::BytesAsync);
                out.push_back(m.bytes);
            }
        return out;
    }

    int32_t onlyResult()
    {
        auto all = completions();
        EXPECT_EQ(all.size(), 1u);
        if (all.empty())
            return 0;
        vora::FlexByteArray b(all[0].data(), static_cast<unsigned>(all[0].size()));
        return b.readInt();
    }

    // What the reference sensor reads for a signal on the plain monitor, without noise.
    twqz::sim::Vec3 expected(double r, double g, double b)
    {
        return world_->sensor("SIM000001")->read(world_->pipeline(kPlainS)->evaluate({r, g, b}));
    }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::shared_ptr<twqz::appkit::WindowServer> windows_;
    void* sensor_ = nullptr;
    std::vector<void*> opened_;
    std::vector<std::string> names_;
};
