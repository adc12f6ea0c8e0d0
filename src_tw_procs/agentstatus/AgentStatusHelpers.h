// Shared steps of the agent front end's status checks: target preset mode, colour-mode EOTF name, gamma tables.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "RequestArgs.h"
#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

class MonitorParameter;

// One monitor of a check's list: its serial and product, then the check's own values.
template <typename Rest>
struct AgentEntry {
    std::string serial;
    std::string product;
    Rest rest;
};

// The list of a check, each entry read by `readRest` after its serial and product. A list that
// does not read whole (a bad count, an entry cut short, stray bytes) gives no entry: no monitor is
// checked and the empty list answers it.
template <typename Rest, typename ReadRest>
std::vector<AgentEntry<Rest>> AgentReadEntries(vora::FlexByteArray& args, ReadRest readRest)
{
    std::vector<AgentEntry<Rest>> entries;
    const auto readEntry = [&args, &readRest] {
        AgentEntry<Rest> e;
        e.serial = args.readString();
        e.product = args.readString();
        e.rest = readRest(args);
        return e;
    };
    if (!readRecords(args, kMaxListedRecords, readEntry, entries))
        entries.clear();
    return entries;
}

// The preset value 10 lets preset mode 10 be the target; a monitor whose current preset mode
// cannot be read does not show its target.
bool AgentShowsTargetPresetMode(const std::string& serial, const std::string& product, int presetValue);

// Switches the monitor to its target preset mode (10 not allowed) unless it already shows it;
// neither the target's nor the switch's result decides anything. Gives the target.
DxCtrlPresetMode AgentSwitchToTargetPresetMode(const std::string& serial, const std::string& product);

// How many of the monitor's self-calibration indices in preset mode `mode` hold an active target,
// read with `get` (one of the monitor's target reads) after selecting each index.
template <typename Target>
int AgentCountActiveTargets(const char* s, const char* p, const DxCtrlPresetMode& mode, int indices,
                            int32_t (*get)(const char*, const char*, Target*))
{
    int active = 0;
    for (int i = 0; i < indices; ++i) {
        Target stored{};
        DxCtrlSetSelfIndex(s, p, mode, i);
        if (get(s, p, &stored) >= 0 && stored.active)
            ++active;
    }
    return active;
}

// The EOTF name of the monitor's current colour mode: false when the check cannot be made.
bool getCurrentColorModeInfoForCheckSignal(const std::string& serial, const std::string& product,
                                           const std::string& requestedName, bool& byGammaIndex, bool& showsTarget,
                                           std::string& name);

// True when the display's three 256-entry video-card gamma tables are straight lines.
bool IsVideoCardGammaLinear(const char* deviceName);

// The same path; or, where the system reports a copy of the profile rather than the file itself
// (`compareDescriptions`), the same description (a profile that cannot be read has the empty one).
bool AgentAppliedProfileIsExpected(const std::string& applied, const std::string& expected, bool compareDescriptions);

// A self-calibration result time as five int16 fields: year, month, day, hour, minute.
void AgentWriteClockTime(vora::FlexByteArray& out, const DxCtrlSelfCalibrationClockTime& time);

// What a self-index result reply holds after serial and product, written by a result command
// for the monitor's self-calibration mode and target preset mode; false: the reply is the empty payload.
using AgentSelfIndexResults = std::function<bool(const std::string& serial, const std::string& product, unsigned mode,
                                                 DxCtrlPresetMode target, vora::FlexByteArray& out)>;

// Answers a self-index result request of serial and product under `name`: a truncated request reads
// nothing from the monitor and answers the empty payload, as does a current input without a
// self-calibration mode; otherwise the monitor goes to its target preset mode and the reply holds
// serial, product and what `results` writes.
void AgentAnswerSelfIndexResults(void* mediator, const unsigned char* data, unsigned long len, const char* name,
                                 const AgentSelfIndexResults& results);

// Sends a reply of a single-monitor command: its name followed by serial and product.
void AgentSendMonitorReply(void* mediator, const char* name, const std::string& serial, const std::string& product,
                           const vora::FlexByteArray& payload);
void AgentSendListReply(void* mediator, const char* name, const vora::FlexByteArray& payload);
