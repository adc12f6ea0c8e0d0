// A self-calibration bench's own simulated world with a counting clock, and the timed post-process run in it.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CountingClock.h"
#include "clock/ClockBackend.h"
#include "data/RemoteCommand.h"
#include "device/MonitorControl.h"
#include "sim/SimClock.h"
#include "sim/World.h"

class SelfCalibrationBenchWorld {
public:
    // The world of xml below /tmp/<prefix>-<pid>; the clock counts the waits instead of sleeping.
    SelfCalibrationBenchWorld(const std::string& prefix, const std::string& xml)
        : folder_("/tmp/" + prefix + "-" + std::to_string(::getpid()))
    {
        ::setenv("TWQZ_SIM_DIR", (folder_ + "/sim").c_str(), 1);
        twqz::sim::World::install(folder_ + "/sim", xml);
        // The bench owns the world: the monitors' stores stay in memory, so a monitor call costs no file
        // write, and are written once at the end.
        twqz::sim::World::current()->holdStores(true);
        tw::netagent::device::MonitorControl::GetMonitors(true);
        twqz::clock::ClockBackend::install(clock_);
    }
    ~SelfCalibrationBenchWorld()
    {
        twqz::clock::ClockBackend::install(nullptr);
        tw::netagent::device::MonitorControl::ReleaseMonitors();
        twqz::sim::World::current()->holdStores(false);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    SelfCalibrationBenchWorld(const SelfCalibrationBenchWorld&) = delete;
    SelfCalibrationBenchWorld& operator=(const SelfCalibrationBenchWorld&) = delete;

    // Times the controller's post-process of command; each run is prepared and calibrated outside the timing,
    // the simulator's clock moved on by advanceMs (when not 0) so that the calibration ends. Counters: the
    // waits, the seconds they stand for, and the milliseconds beside them.
    void timePostProcess(benchmark::State& state, tw::netagent::device::MonitorControl& controller,
                         tw::netagent::data::RemoteCommand::Response& command, double advanceMs)
    {
        long waits = 0;
        double postProcessMs = 0;
        for (auto _ : state) {
            state.PauseTiming();
            unsigned agentError = 0;
            int prepared = controller.executePreProcess(&command, &agentError);
            if (prepared == 0)
                prepared = controller.executeSelfCalibrationImmediately();
            if (advanceMs != 0)
                twqz::sim::World::current()->clock().advance(advanceMs);
            // Reading the state finishes the run.
            bool running = true;
            controller.getSelfCalibrationStatus(&running);
            clock_->waits = 0;
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const int applied = prepared == 0 ? controller.executePostProcess(&command) : prepared;
            postProcessMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (applied != 0) {
                state.SkipWithError(("pre- or post-process failed: " + std::to_string(applied)).c_str());
                break;
            }
            waits = clock_->waits;
        }
        state.counters["waits"] = static_cast<double>(waits);
        state.counters["mandated_wait_s"] = static_cast<double>(waits) * 0.5;
        // The time beside the waits, as a counter too so that it stands next to their count.
        if (state.iterations() > 0)
            state.counters["ms_excluding_waits"] = postProcessMs / static_cast<double>(state.iterations());
    }

private:
    std::string folder_;
    std::shared_ptr<CountingClock> clock_ = std::make_shared<CountingClock>();
};
