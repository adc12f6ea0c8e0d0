// Runs one emulation call on a monitor through the monitor-control library's back end: fault, lookup, journal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dxc/Monitor.h"

namespace vemu {

class MonitorCall {
public:
    // The body's failure (a VemuException, or the back end's own) becomes the answer; the journal
    // shows the call with the monitor and `detail`. An injected fault answers without the body.
    static int32_t run(const char* function, const char* serial, const char* product, const std::string& detail,
                       const std::function<void(twqz::dxc::Monitor&)>& body);
    // The same for a call that answers a value: `onFailure` when it cannot be reached or fails.
    static int64_t value(const char* function, const char* serial, const char* product, int64_t onFailure,
                         const std::function<int64_t(twqz::dxc::Monitor&)>& body);
};

} // namespace vemu
