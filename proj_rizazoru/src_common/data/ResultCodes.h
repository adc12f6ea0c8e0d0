// Every code the agent reports: command results, agent error codes, information types and profile outcomes.
#pragma once

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// CommandResult of a remote command's result record.
enum ResultCode : unsigned int {
    // Executed; for the status command: the self-calibration has been carried out.
    ResultSucceeded = 0x00000000u,
    // Monitor control failed; with "DxError" (and "TWNetError" 70100 when the power is off).
    ResultMonitorControlFailed = 0x40000001u,
    // The self-calibration has not been carried out yet.
    ResultSelfCalibrationNotExecuted = 0x40000002u,
    // The self-calibration ended with an error; with "SelfCalibrationError".
    ResultSelfCalibrationFailed = 0x40000003u,
    // The self-calibration was canceled.
    ResultSelfCalibrationCanceled = 0x40000004u,
    // The cancel command met agent error 70004.
    ResultCancelNotPossible = 0x40000005u,
    // The monitor holds no CAL data; with "TWNetError" 70030.
    ResultNoMonitorInformation = 0x40000006u,
};

// The Result of a server answer that carries none: it counts as refused.
constexpr unsigned int kAnswerWithoutResult = 0x80000000u;
// The Result of a PC answer when the server no longer knows the PC under its code.
constexpr unsigned int kRegistrationRefused = 0x80000005u;

// Agent error codes, reported as "TWNetError" entries.
enum AgentErrorCode : unsigned int {
    // Pre-process while the stored self-calibration result's first value is 0.
    AgentErrorPreProcessRefused = 70001u,
    // A self-calibration target with identifier 60000 is already in the monitor.
    AgentErrorTargetAlreadyApplied = 70002u,
    // Cancel while the stored self-calibration result's first value is 0.
    AgentErrorCancelRefused = 70004u,
    // The current self-calibration target does not carry identifier 60000.
    AgentErrorTargetNotApplied = 70005u,
    // The monitor holds no CAL data.
    AgentErrorNoCalData = 70030u,
    // The monitor's power is off after a monitor-control call failed.
    AgentErrorPowerOff = 70100u,
};

// The Type attribute of a result record's information entries.
namespace information_type {
// The monitor-control library's return code, unsigned decimal.
constexpr const char* DxError = "DxError";
// An agent error code.
constexpr const char* TWNetError = "TWNetError";
// A self-calibration error code the monitor reported.
constexpr const char* SelfCalibrationError = "SelfCalibrationError";
} // namespace information_type

// Outcome of applying a colour mode's ICC profile, passed with the profile notification.
enum ErrorCode : int {
    ErrorCodeProfileApplied = 0,
    ErrorCodeProfileApplyFailed = 1,
    ErrorCodeProfileFileMissing = 2,
};

} // namespace rizazoru
} // namespace tw
