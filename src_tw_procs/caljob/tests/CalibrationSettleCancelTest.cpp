// A cancel, or a front end that drops, while a calibration rests in one of its sensor settles.
#include "caljob/tests/CalJobFixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PluginEntryPoints.h"
#include "TWResultCodes.h"
#include "clock/ClockBackend.h"
#include "dxc/DxCtrl.h"
#include "dxc/MonitorBackend.h"
#include "testworld/SimJournal.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ThreadGuard.h"

namespace {

// The simulated monitors, with a look at every monitor-control call as it is journalled.
class WatchedMonitors : public twqz::dxc::MonitorBackend {
public:
    explicit WatchedMonitors(std::shared_ptr<twqz::dxc::MonitorBackend> world) : world_(std::move(world)) {}

    std::optional<std::int32_t> fault(const char* function) override { return world_->fault(function); }
    void journal(const char* function, const std::string& args, std::int32_t code) override
    {
        world_->journal(function, args, code);
        if (onCall)
            onCall(function, args);
    }
    std::int32_t errorCode(const std::exception& e) override { return world_->errorCode(e); }
    std::vector<std::pair<std::string, std::string>> connected() override { return world_->connected(); }
    std::shared_ptr<twqz::dxc::Monitor> open(const std::string& serial, const std::string& product) override
    {
        return world_->open(serial, product);
    }
    bool sensorExists(const std::string& serial) override { return world_->sensorExists(serial); }
    std::vector<std::string> familiesUnder(const std::string& prefix) override { return world_->familiesUnder(prefix); }
    std::optional<twqz::dxc::ValueShape> catalogFamily(const std::string& name) override
    {
        return world_->catalogFamily(name);
    }

    // Set while no run is under way; called on the run's thread.
    std::function<void(const std::string& function, const std::string& args)> onCall;

private:
    std::shared_ptr<twqz::dxc::MonitorBackend> world_;
};

// The world's clock (every wait journalled, virtual time) with a hand on the settle that follows arming: either a
// cancel once `atMs` of it went by, or the worker held in it in real time until the test lets it go.
class SettleClock : public twqz::clock::ClockBackend {
public:
    explicit SettleClock(std::shared_ptr<twqz::clock::ClockBackend> world) : world_(std::move(world)) {}

    void cancelAt(double atMs, std::function<void()> cancel)
    {
        std::lock_guard<std::mutex> lock(m_);
        mode_ = Mode::Cancel;
        left_ = atMs;
        cancel_ = std::move(cancel);
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_);
        mode_ = Mode::Hold;
    }
    // True once the worker waits in the held settle.
    bool waitHeld()
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; });
    }
    // Waits go by in virtual time again; one held now ends.
    void release()
    {
        std::lock_guard<std::mutex> lock(m_);
        mode_ = Mode::None;
        held_ = false;
        cv_.notify_all();
    }

    void wait(double ms) override
    {
        world_->wait(ms);
        std::function<void()> cancel;
        {
            std::unique_lock<std::mutex> lock(m_);
            if (mode_ == Mode::Cancel) {
                if (ms >= left_) {
                    mode_ = Mode::None;
                    cancel = std::move(cancel_);
                } else {
                    left_ -= ms;
                }
            } else if (mode_ == Mode::Hold) {
                held_ = true;
                cv_.notify_all();
                cv_.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [&] { return mode_ != Mode::Hold; });
            }
        }
        // As a front end's cancel from its receive thread, in the middle of this wait.
        if (cancel)
            cancel();
    }
    double nowMs() override { return world_->nowMs(); }
    double monotonicMs() override { return world_->monotonicMs(); }

private:
    enum class Mode { None, Cancel, Hold };

    std::shared_ptr<twqz::clock::ClockBackend> world_;
    std::mutex m_;
    std::condition_variable cv_;
    Mode mode_ = Mode::None;
    double left_ = 0;
    std::function<void()> cancel_;
    bool held_ = false;
};

// Which settle of a sensor's preparation: the one with the backlight off before the dark calibration, or the one
// after the backlight came back on.
enum class Settle { BacklightOff, BacklightOn };

// Whether this call is the backlight switch that opens the settle: the first switch off, or the first switch on
// after it.
class SettleStart {
public:
    explicit SettleStart(Settle settle) : settle_(settle) {}
    bool operator()(const std::string& function, const std::string& args)
    {
        if (function != "DxCtrlSetBackLightState" || args.size() < 2)
            return false;
        const bool on = args.compare(args.size() - 2, 2, " 1") == 0;
        if (!on)
            off_ = true;
        return settle_ == Settle::BacklightOff ? !on : off_ && on;
    }

private:
    Settle settle_;
    bool off_ = false;
};

// The first settle (consecutive waits, however sliced) after the call that opened it, as asked for.
double settleAfter(const std::vector<twqz_test::SimJournal::Call>& calls, Settle settle)
{
    SettleStart start(settle);
    std::size_t i = 0;
    while (i < calls.size() && !start(calls[i].function, calls[i].args))
        ++i;
    while (i < calls.size() && calls[i].function != "wait")
        ++i;
    double ms = 0;
    for (; i < calls.size() && calls[i].function == "wait"; ++i)
        ms += std::stod(calls[i].args);
    return ms;
}

} // namespace

class CalSettles : public CalJob {
protected:
    CalSettles()
        : monitors_(std::make_shared<WatchedMonitors>(twqz::dxc::MonitorBackend::current())),
          clock_(std::make_shared<SettleClock>(twqz::clock::ClockBackend::current()))
    {
        useWorld(swingWorld());
        twqz::dxc::MonitorBackend::install(monitors_);
        twqz::clock::ClockBackend::install(clock_);
    }
    ~CalSettles() override
    {
        clock_->release();
        endCalibration();
        twqz::clock::ClockBackend::install(nullptr);
        twqz::dxc::MonitorBackend::install(nullptr);
    }

    // A calibration of that monitor with its built-in sensor, as its front end asks for it.
    static CalRequest builtInSensorRequest(const char* sensor, const char* serial, const char* product,
                                           const char* display)
    {
        CalRequest r;
        r.sensor = sensor;
        r.serial = serial;
        r.product = product;
        r.display = display;
        r.withLightness = DxCtrlSupported6ColorsLightness(serial, product) != 0;
        return r;
    }
    // A run whose sensor preparation is caught in one of its settles, which asks for askedMs.
    struct SettleCase {
        const char* name;
        CalRequest request;
        Settle settle;
        double askedMs;
    };
    // The swing sensor's monitor, and the sequence library's with its built-in sensor.
    static CalRequest swingRequest() { return builtInSensorRequest("9", kSwingS, kSwingP, "6"); }
    static CalRequest libraryRequest() { return builtInSensorRequest("305", kSwingLibS, kSwingLibP, "5"); }

    std::shared_ptr<WatchedMonitors> monitors_;
    std::shared_ptr<SettleClock> clock_;
    twqz_test::SimJournal journal_;
};

TEST_F(CalSettles, ACancelInASensorSettleEndsItWithinASliceAndTheRunAsCancelled)
{
    const SettleCase cases[] = {
        {"swing sensor, dark before its calibration", swingRequest(), Settle::BacklightOff, 1000},
        {"swing sensor, after its dark calibration", swingRequest(), Settle::BacklightOn, 10000},
        {"sequence library, built-in sensor dark", libraryRequest(), Settle::BacklightOff, 1000},
        {"sequence library, after the dark", libraryRequest(), Settle::BacklightOn, 10000},
    };
    const double kCancelAtMs = 50, kSliceMs = 100;
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder::clear();
        journal_.start();
        SettleStart start(c.settle);
        bool armed = false;
        monitors_->onCall = [&](const std::string& function, const std::string& args) {
            if (!armed && start(function, args)) {
                armed = true;
                clock_->cancelAt(kCancelAtMs, [this] { cancelCalibration(); });
            }
        };
        doCalibration(c.request);
        endCalibration();
        monitors_->onCall = nullptr;
        ASSERT_TRUE(armed) << "the run never reached the settle";

        EXPECT_EQ(completionResults(), std::vector<int32_t>{static_cast<int32_t>(TWCode::kCancelled)});
        const double settled = settleAfter(journal_.calls(), c.settle);
        EXPECT_GE(settled, kCancelAtMs);
        EXPECT_LE(settled, kCancelAtMs + kSliceMs)
            << "the settle went on after the cancel (asked " << c.askedMs << " ms)";
        bool on = false;
        EXPECT_GE(DxCtrlGetBackLightState(c.request.serial.c_str(), c.request.product.c_str(), &on), 0);
        EXPECT_TRUE(on) << "the backlight stays off";
        if (c.request.sensor == "9") {
            // The sensor goes back in; a preparation cut short in the dark calibrates nothing.
            EXPECT_EQ(journal_.count("MDCalibrate"), c.settle == Settle::BacklightOff ? 0 : 1);
            EXPECT_EQ(journal_.count("MDTakeInArm"), 1);
        }
    }
}

TEST_F(CalSettles, ACalibrationRightAfterAFrontEndDropsInASensorSettleIsNotRefusedAsBusy)
{
    // The library's run ends with its restore steps' own 3.5 s of waits (the backlight switched back on among
    // them) after the settle.
    const SettleCase cases[] = {
        {"swing sensor, after its dark calibration", swingRequest(), Settle::BacklightOn, 10000},
        {"sequence library, built-in sensor dark", libraryRequest(), Settle::BacklightOff, 1000},
    };
    uintptr_t address = 0x8100;
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        void* const dropped = reinterpret_cast<void*>(address++);
        void* const next = reinterpret_cast<void*>(address++);
        journal_.start();
        // It keeps its own state: a run that outlives a failed check may still call it.
        monitors_->onCall = [this, start = SettleStart(c.settle), armed = false](const std::string& function,
                                                                                 const std::string& args) mutable {
            if (!armed && start(function, args)) {
                armed = true;
                clock_->hold();
            }
        };
        const std::size_t threads = twqz_test::threadCount();
        doCalibration(c.request, dropped);
        // The front end drops while its run rests in the settle, from here on in real time: the frame ends its
        // connection on that connection's thread while another front end starts a calibration on its own.
        ASSERT_TRUE(clock_->waitHeld()) << "the run never reached the settle";
        FrameRecorder::clear();
        std::thread frame([dropped] { OVFramePluginDeleteProcs(dropped, nullptr); });
        doCalibration(CalRequest(), next);
        const std::vector<int32_t> replies = startReplies();
        frame.join();
        clock_->release();
        EXPECT_EQ(replies, std::vector<int32_t>{0}) << "refused while the dropped front end's run settled";
        if (replies == std::vector<int32_t>{0}) {
            // Served: its own front end cancels and ends it.
            cancelCalibration(next);
            endCalibration(next);
            EXPECT_EQ(completionResults(), std::vector<int32_t>{static_cast<int32_t>(TWCode::kCancelled)});
        }
        ASSERT_EQ(twqz_test::waitForThreadCount(threads, 60000), threads) << "the dropped run never finished";
        monitors_->onCall = nullptr; // no run is left to call it
        EXPECT_LT(settleAfter(journal_.calls(), c.settle), c.askedMs) << "the settle went on after the drop";
        if (c.request.sensor == "9") {
            EXPECT_EQ(journal_.count("MDTakeInArm"), 1) << "the dropped run's sensor stays out";
        }
    }
}
