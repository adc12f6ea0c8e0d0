// The self-correction writer: per self index the white the built-in sensor holds, the result setting and the execution
// time.
#include <cmath>
#include <cstdint>

#include "RequestArgs.h"
#include "TWResultCodes.h"
#include "calsession/CalibrationTargetWriters.h"
#include "dxc/DxCtrl.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {
// The threshold applies to values in the units the monitor stores. P, Q and R are compared after
// scaling by 10000, so 0.001 there is a step of 0.0000001 in the request.
const double kTolerance = 0.001;

bool differs(double a, double b) { return std::fabs(a - b) >= kTolerance; }

// One entry: id, flag, P, Q, R, brightness, contrast, three gains, nine emulation values, execution time.
const std::size_t kEntryBytes = 4 * 5 + 8 * 15;

} // namespace

// Entry i of the request goes to self index i. For each entry the stored values are read back
// first and a setter runs when the comparison finds a difference. Nothing is rolled back: when a
// later entry fails, the earlier ones stay written.
int32_t SetSelfCorrectionTarget(const char* serial, const char* product, vora::FlexByteArray& request)
{
    const int32_t count = request.readInt();
    // The peer's count: no more entries than the monitor has self indices (a monitor that gives no
    // count has the one) or the request has bytes for.
    const int indices = DxCtrlGetSelfIndexCount(serial, product);
    // This must pass before the loop touches the monitor. An entry takes 140 bytes: five 4-byte
    // integers and fifteen 8-byte doubles, in the order of the reads below. A count of 0 that
    // passes returns 0 with no write.
    if (!countFits(request, count, kEntryBytes, static_cast<std::size_t>(indices > 1 ? indices : 1)))
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    try {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = request.readInt();
            // Exactly 1 enables the entry; any other number counts as disabled.
            const bool enabled = request.readInt() == 1;
            double pqr[3];
            for (double& v : pqr)
                v = request.readDouble() * 10000.0;
            const int32_t brightness = request.readInt();
            const int32_t contrast = request.readInt();
            double gains[3];
            for (double& g : gains)
                g = request.readDouble();
            double emulation[9];
            for (double& e : emulation)
                e = request.readDouble();
            const int32_t executionTime = request.readInt();
            // One check after the last read covers the whole entry, and it stands before the first
            // monitor call so that a truncated entry writes nothing.
            if (request.shortRead())
                return static_cast<int32_t>(vora::kErrorInvalidArgument);

            DxCtrlPresetMode mode = {28};
            dxCheckRead(DxCtrlGetCurrentCalibrationPM(serial, product, &mode));
            // The target, result and time calls below take no index, so the slot has to be
            // selected before them.
            DxCtrlSetSelfIndex(serial, product, mode, i);

            DxCtrlSelfCorrectionTarget current = {};
            DxCtrlGetSelfCorrectionTarget(serial, product, &current);
            // A disabled entry is passed over when the slot holds no active target.
            if (enabled || current.active == 1) {
                DxCtrlSelfCorrectionTarget target = {};
                target.active = enabled ? 1 : 0;
                target.targetID = static_cast<uint16_t>(id);
                target.P = pqr[0];
                target.Q = pqr[1];
                target.R = pqr[2];
                if (current.targetID != target.targetID || differs(current.P, target.P) ||
                    differs(current.Q, target.Q) || differs(current.R, target.R))
                    dxCheck(DxCtrlSetSelfCorrectionTarget(serial, product, target));
            }
            if (enabled) {
                DxCtrlSelfCalibrationResultSetting setting = {};
                setting.brightness = brightness;
                setting.contrast = contrast;
                // The gains form the diagonal of a 3x3 matrix (elements 0, 4 and 8); the zero
                // initialisation supplies the other six.
                setting.gainMatrix[0] = gains[0];
                setting.gainMatrix[4] = gains[1];
                setting.gainMatrix[8] = gains[2];
                for (int k = 0; k < 9; ++k)
                    setting.emulationMatrix[k] = emulation[k];
                DxCtrlSelfCalibrationResultSetting now = {};
                DxCtrlGetSelfCalibrationResultSetting(serial, product, &now);
                if (now.brightness != setting.brightness || now.contrast != setting.contrast ||
                    differs(now.gainMatrix[0], setting.gainMatrix[0]) ||
                    differs(now.gainMatrix[4], setting.gainMatrix[4]) ||
                    differs(now.gainMatrix[8], setting.gainMatrix[8]) ||
                    differs(now.emulationMatrix[0], setting.emulationMatrix[0]))
                    dxCheck(DxCtrlSetSelfCalibrationResultSetting(serial, product, setting));
            }
            // The time is handled for disabled entries too. It starts at 0 because the result of
            // the read is not checked.
            unsigned t = 0;
            DxCtrlGetCalibrationExecutionTime(serial, product, &t);
            if (t != static_cast<unsigned>(executionTime))
                dxCheck(DxCtrlSetCalibrationExecutionTime(serial, product, static_cast<uint32_t>(executionTime)));
        }
    } catch (const dxerror_exception&) {
        return static_cast<int32_t>(TWCode::kMonitorFailure);
    }
    return 0;
}
