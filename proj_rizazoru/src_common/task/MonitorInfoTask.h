// One monitor's report of a cycle, followed by the command set its answer carries.
#pragma once

#include <memory>
#include <string>

#include "api/ClientReportResponse.h"
#include "task/TaskBase.h"

namespace tw {
namespace rizazoru {
namespace task {

class MonitorInfoTask : public TaskBase {
public:
    // The caller holds the monitor's short lock for as long as the task runs.
    MonitorInfoTask(const std::string& serial, const std::string& product, bool detail);
    ~MonitorInfoTask() override;

    // Failures cancel the task. Always true.
    bool runTask() override;
    // The set the answer carries (for this monitor only), or none.
    std::unique_ptr<TaskBase> createNextTask(api::ClientReportResponse* response);

    tw::property<std::string> serial;
    tw::property<std::string> product;
    tw::property<bool> detail;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
