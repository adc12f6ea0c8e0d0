/*
 * Performs one reporting cycle: first the PC information, then each monitor in turn under its own
 * lock. A monitor is reported only if its controller answers, no self-calibration is running and
 * its power is on. Failures of single monitors are logged and collected, and countCycle() turns
 * them into the detail setting of the next cycle. A failed PC exchange cancels the task instead.
 */
#include "task/ClientReportTask.h"

#include <Poco/Exception.h>
#include <Poco/SharedPtr.h>

#include <exception>

#include "config/DetailConfig.h"
#include "device/DeviceResultCodes.h"
#include "device/DxShortProcLocker.h"
#include "device/MonitorControl.h"
#include "task/MonitorInfoTask.h"
#include "task/PCInfoTask.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

// A monitor failure of this code is expected (busy or switched off) and logged as information.
constexpr int kExpectedFailure = 1;
// After this many failing cycles in a row one simple cycle comes between the detail ones.
constexpr unsigned int kDetailCyclesWhileFailing = 3;

std::string monitorText(const std::string& serial, const std::string& product) { return product + "(" + serial + ")"; }

} // namespace

ClientReportTask::ClientReportTask() : TaskBase("ClientReportTask"), detail{true, true}, failedCycles{0u, true} {}

ClientReportTask::~ClientReportTask() = default;

bool ClientReportTask::runTask()
{
    clearCancelled();
    status = {0, true};
    try {
        PCInfoTask pcInfo;
        pcInfo.run();
        // Status 1 is passed up and ends the cycle early: no monitor is visited, the failure count
        // stays as it was and the task is not cancelled.
        if (pcInfo.status.value == 1) {
            status = {1, true};
            return true;
        }
        if (pcInfo.isCancelled())
            throw Poco::Exception("PCInfo Session failed.");
        GetLogStream().information() << "<PCInfo> Session succeed." << std::endl;
        const bool find = config::DetailConfig::Inst().EnableMonitorManagement.value;
        bool someMonitorFailed = false;
        for (const device::monitor_t& monitor : device::MonitorControl::GetMonitors(find)) {
            if (!reportMonitor(monitor.serial, monitor.product))
                someMonitorFailed = true;
        }
        countCycle(someMonitorFailed);
    } catch (const Poco::Exception& e) {
        GetLogStream().error() << "<ClientReport> " << MessageOf(e) << std::endl;
        // The return value is true on this path too, so a caller learns of the failure from
        // isCancelled(). The detail setting and the failure count keep their values.
        cancel();
    }
    GetLogStream().information() << "----------" << std::endl;
    return true;
}

bool ClientReportTask::reportMonitor(const std::string& serial, const std::string& product)
{
    device::DxShortProcLocker locker(serial, product);
    // A monitor whose lock is not obtained is skipped and does not count as failed, so it cannot
    // cause another detail cycle.
    if (!locker.startLock())
        return true;
    // Declared after the locker: the controller goes first, then the lock.
    Poco::SharedPtr<device::MonitorControl> controller;
    const std::string prefix = "<ClientReport> " + monitorText(serial, product) + " ";
    try {
        controller = device::MonitorControl::GetMonitorControl(serial, product);
        // This product is handled as if it had no controller: it takes the null path below, is
        // logged as an error and counts as a failed monitor.
        if (product == "RK119")
            controller = nullptr;
        if (controller.isNull())
            throw Poco::NullPointerException();
        bool running = false;
        if (device::IsDeviceFailure(controller->getSelfCalibrationStatus(&running)))
            throw Poco::Exception("Failed to get status.", 0);
        // The exception code only selects the log level. A calibrating or switched-off monitor is
        // logged as information, yet still returns false and makes the cycle a failed one.
        if (running)
            throw Poco::Exception("SelfCalibration is running.", kExpectedFailure);
        bool on = false;
        if (device::IsDeviceFailure(controller->getPower(&on)))
            throw Poco::Exception("Failed to get status.", 0);
        if (!on)
            throw Poco::Exception("Power is off.", kExpectedFailure);
        if (detail.value)
            controller->setSelfCalibrationClockTimeNow();
        MonitorInfoTask task(serial, product, detail.value);
        task.run();
        if (task.isCancelled())
            throw Poco::Exception("Session failed.", 0);
        GetLogStream().information() << "<MonitorInfo> " << monitorText(serial, product) << " Session succeed."
                                     << std::endl;
        return true;
    } catch (const Poco::Exception& e) {
        // A missing controller has no message: the line is the prefix alone.
        if (e.code() == kExpectedFailure)
            GetLogStream().information() << prefix << e.message() << std::endl;
        else
            GetLogStream().error() << prefix << e.message() << std::endl;
    } catch (const std::exception& e) {
        // One monitor's fault must not end the cycle for the others.
        GetLogStream().error() << prefix << e.what() << std::endl;
    }
    return false;
}

// Sets the detail level for the next cycle, not the current one. If every cycle fails from the
// start, cycles 1 to 4 are detailed; the fourth raises the count to 4, above the limit of 3, so it
// resets to 0 and cycle 5 is simple. Its failure makes the count 1, cycles 6 to 8 are detailed,
// and cycle 9 is simple again. One cycle without failures resets the count and makes the next one
// simple.
void ClientReportTask::countCycle(bool someMonitorFailed)
{
    if (!someMonitorFailed) {
        failedCycles = {0u, true};
        detail = {false, true};
        return;
    }
    const unsigned int failed = failedCycles.value + 1;
    if (failed > kDetailCyclesWhileFailing) {
        failedCycles = {0u, true};
        detail = {false, true};
    } else {
        failedCycles = {failed, true};
        detail = {true, true};
    }
}

} // namespace task
} // namespace rizazoru
} // namespace tw
