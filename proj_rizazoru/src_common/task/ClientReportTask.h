// One client-report cycle: the PC's report, then each monitor under its short lock, with the command sets.
#pragma once

#include <string>

#include "task/TaskBase.h"

namespace tw {
namespace rizazoru {
namespace task {

class ClientReportTask : public TaskBase {
public:
    ClientReportTask();
    ~ClientReportTask() override;

    // Status 1 when the registration was deleted (the PC registers again). Always true.
    bool runTask() override;

    // The next cycle sends detail information and sets each monitor's self-calibration clock.
    tw::property<bool> detail;
    // Consecutive cycles in which some monitor failed.
    tw::property<unsigned int> failedCycles;

private:
    // False when the monitor counts as failed; a monitor whose lock is taken does not.
    bool reportMonitor(const std::string& serial, const std::string& product);
    void countCycle(bool someMonitorFailed);
};

} // namespace task
} // namespace rizazoru
} // namespace tw
