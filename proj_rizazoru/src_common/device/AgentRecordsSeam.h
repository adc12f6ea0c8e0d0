// Until the agent's server data objects and options land: the parts of them monitor control uses.
#pragma once

#include <string>
#include <vector>

#include "tw/property.h"

namespace tw::netagent {

// Command results of the server exchange.
enum ResultCode : unsigned {
    ResultCodeSuccess = 0,
    ResultCodeMonitorControlFailed = 0x40000001,
    ResultCodeNotExecutedYet = 0x40000002,
    ResultCodeSelfCalibrationError = 0x40000003,
    ResultCodeCanceled = 0x40000004,
    ResultCodeCancelRefused = 0x40000005,
    ResultCodeNoMonitorInformation = 0x40000006,
};

namespace Application {
// The agent's version text.
inline std::string Version() { return "1.0.13.0"; }
} // namespace Application

namespace data {

// The monitor report: the values monitor control fills.
class Monitor {
public:
    tw::property<std::string> System;
    tw::property<std::string> Controller;
    tw::property<std::string> DP;
    tw::property<unsigned> FlatfieldPriority;
    tw::property<unsigned> RangeExtension;
    tw::property<unsigned> SuperWhite;
    std::vector<unsigned> InputPort;
};

// The self-calibration results a controller adds to a report.
class SelfCalibrationResult {
public:
    virtual ~SelfCalibrationResult() = default;
};

// The server's remote-command block.
class RemoteCommand {
public:
    // One server record.
    class Response {
    public:
        virtual ~Response() = default;
    };
};

} // namespace data
} // namespace tw::netagent
