// Exported functions: measuring set-up, calibration, arm, readings and device options.
#include <cmath>

#include "Exported.h"
#include "meterhub/MeterHub.h"

using namespace twqz::meterhub;

namespace {

// Shared by both measuring exports; the name passed in decides which function the journal and the
// injected faults see.
int32_t measureInto(const char* function, void* handle, colour* result)
{
    return withDevice(function, handle, "", [&](OpenDevice& d, SensorBackend& backend) {
        // Checked before measuring, so a call without a record does not spend the time of a
        // reading.
        MeterCall::require(result != nullptr, "no result record");
        auto xyz = d.measure(backend);
        double sum = xyz[0] + xyz[1] + xyz[2];
        // The record is filled only after measure has returned, so a failed reading leaves the
        // caller's values untouched.
        result->X = xyz[0];
        result->Y = xyz[1];
        result->Z = xyz[2];
        // Chromaticity is each component's share of the sum: X 50, Y 100, Z 50 give x 0.25 and y
        // 0.5. A black reading sums to 0 and gets 0 for both instead of a division by zero.
        result->x = std::fabs(sum) > 0 ? xyz[0] / sum : 0;
        result->y = std::fabs(sum) > 0 ? xyz[1] / sum : 0;
        return MD_OK;
    });
}

} // namespace

extern "C" {

int32_t MDSetMode(void* handle, int32_t mode, int32_t observer)
{
    return withDevice("MDSetMode", handle, std::to_string(mode) + " " + std::to_string(observer),
                      [&](OpenDevice& d, SensorBackend&) {
                          // Modes outside 0 to 2 and modes the sensor kind lacks make setMode
                          // throw, so MD_OK is reached only when the new mode and observer are
                          // stored.
                          d.setMode(mode, observer);
                          return MD_OK;
                      });
}

int32_t MDCalibrate(void* handle)
{
    return withDevice("MDCalibrate", handle, "", [&](OpenDevice& d, SensorBackend& backend) {
        d.calibrate(backend);
        return MD_OK;
    });
}

int32_t MDTakeOutArm(void* handle)
{
    return withDevice("MDTakeOutArm", handle, "", [&](OpenDevice& d, SensorBackend&) {
        // From here on MDGetSensorPosition answers 0 and readings are no longer taken as parked. A
        // new handle starts with the arm in, so a sensor with an arm needs this call before it
        // reads the display.
        d.setArm(true);
        return MD_OK;
    });
}

int32_t MDTakeInArm(void* handle)
{
    return withDevice("MDTakeInArm", handle, "", [&](OpenDevice& d, SensorBackend&) {
        // Back to position 1: later readings are taken parked until the arm is out again.
        d.setArm(false);
        return MD_OK;
    });
}

int32_t MDUpdateBlackCancelParam(void* handle)
{
    return withDevice("MDUpdateBlackCancelParam", handle, "", [&](OpenDevice& d, SensorBackend& backend) {
        // Runs the same dark calibration as MDCalibrate, but only for kinds with black-cancel
        // parameters; success also makes MDIsCalibrationNecessary answer 0.
        d.updateBlackCancel(backend);
        return MD_OK;
    });
}

int32_t MDMeasureXYZ(void* handle, colour* result) { return measureInto("MDMeasureXYZ", handle, result); }

int32_t MDMeasureXYZWithPatch(void* handle, colour, colour* result)
{
    // The reading is of what the display shows; the patch only tells the sensor what to expect.
    return measureInto("MDMeasureXYZWithPatch", handle, result);
}

int32_t MDGetSensorPosition(void* handle, MDSensorPosition* position)
{
    return withDevice("MDGetSensorPosition", handle, "", [&](OpenDevice& d, SensorBackend&) {
        // Checked inside the body so that the refused call is still journaled and answered with a
        // code.
        MeterCall::require(position != nullptr, "no position output");
        *position = d.position();
        return MD_OK;
    });
}

int32_t MDSetTargetMarker(void* handle, MDTargetMarkerStatus status)
{
    return withDevice("MDSetTargetMarker", handle, std::to_string(status), [&](OpenDevice& d, SensorBackend&) {
        d.setTargetMarker(status);
        return MD_OK;
    });
}

int32_t MDSetDeviceOptionValue(void* handle, const char* option, int32_t value)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty name,
    // which setOption then rejects as an unknown option.
    std::string name = option ? option : "";
    return withDevice("MDSetDeviceOptionValue", handle, name + " " + std::to_string(value),
                      [&](OpenDevice& d, SensorBackend&) {
                          d.setOption(name, value);
                          return MD_OK;
                      });
}

} // extern "C"
