#include "TintwiseDI/FlexTWDIOpenMainWindow.h"

#include <cstddef>
#include <vector>

#include "RequestArgs.h"
#include "TintwiseDI/CalibrationModeResult.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/MonitorConfiguration.h"
#include "TintwiseDI/MonitorKind.h"
#include "TintwiseDI/SelfResult.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "dxc/DxCtrl.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace {

// Valid flag, index, empty name, two flags: the fewest bytes of one calibration-mode result.
constexpr std::size_t kResultMinBytes = 1 + 4 + 4 + 1 + 1;
// More calibration modes than any monitor has.
constexpr std::size_t kMaxResults = 256;
// The schedule an old monitor reports before it was ever set, and the one it gets instead.
constexpr int32_t kUnsetScheduleType = 17;
constexpr int32_t kIntervalScheduleType = 31;
constexpr int32_t kIntervalHours = 200;

// The results the front end holds; false when the list is not whole.
bool readResults(vora::FlexByteArray& args, std::vector<CalibrationModeResult>& results)
{
    const int32_t count = args.readInt();
    if (!countFits(args, count, kResultMinBytes, kMaxResults))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        CalibrationModeResult result;
        if (!result.readFromBytes(args))
            return false;
        results.push_back(result);
    }
    return true;
}

} // namespace

bool FlexTWDIOpenMainWindow::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIOpenMainWindow", data, len);
    const std::string& serial = request.serial();
    const std::string& product = request.product();
    const char* s = request.s();
    const char* p = request.p();
    MonitorConfiguration configuration;
    std::vector<CalibrationModeResult> results;
    const bool whole = configuration.readFromBytes(request.args(), s, p) && readResults(request.args(), results);
    configuration.product = product;
    configuration.serial = serial;
    unsigned index = 0;
    SelfResult selfResult;
    int32_t nameLength = 0;
    const int32_t code = request.run([&] {
        if (!whole)
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        if (DxCtrlSupportedBrightRegulator(s, p))
            dxCheck(DxCtrlSetBrightRegulator(s, p, 0));
        dxCheck(TintwiseDIUtil::GetColorModeIndex(serial, product, &index));
        // The front end's configuration is the monitor's when it has an entry for every preset mode.
        if (DxCtrlGetPresetModeCount(s, p) == static_cast<int>(configuration.colorModeSettings.size())) {
            dxCheck(TintwiseDIUtil::SetMonitorConfiguration(serial, product, configuration, results));
        } else {
            dxCheck(TintwiseDIUtil::GetMonitorConfiguration(serial, product, &configuration));
            if (TintwiseDIUtil::hasSelfCalibration(s, p) && configuration.schedule.type == kUnsetScheduleType) {
                configuration.schedule.type = kIntervalScheduleType;
                configuration.schedule.intervalHour = kIntervalHours;
                dxCheck(TintwiseDIUtil::SetSelfCalibrationSchedule(serial, product, configuration.schedule));
            }
        }
        if (TintwiseDIUtil::hasSelfCalibration(s, p)) {
            dxCheck(TintwiseDIUtil::GetSelfResult(serial, product, &selfResult));
            if (TintwiseDIUtil::isColourModeMonitor(s, p))
                dxCheck(TintwiseDIUtil::UpdateSelfTargetPairing(serial, product, configuration.colorModeSettings));
        }
        // Reading these results walked the preset modes: back to the mode the monitor was in.
        if (selfResult.kind == 1)
            dxCheck(TintwiseDIUtil::SetColorModeIndex(serial, product, index, false));
        const int size = DxCtrlGetPresetModeNameSize(s, p);
        if (size == 1)
            throw dxerror_exception(vora::kErrorGeneral);
        nameLength = size - 1;
        return 0;
    });
    if (code != 0)
        nameLength = 0;
    vora::FlexByteArray& reply = request.reply();
    reply.writeInt(code);
    reply.writeInt(static_cast<int32_t>(index));
    configuration.writeToBytes(&reply, s, p);
    selfResult.writeToBytes(&reply);
    try {
        selfResult.Release();
    } catch (const dxerror_exception&) {
        // The reply's code stands: the results went out already.
    }
    reply.writeInt(nameLength);
    request.send(mediator);
    return false;
}
