// Exported functions of the built-in sensor library.
#include "sensorio/SensorIo.h"

#include <cstdio>
#include <cstring>

#include "BuiltinSensor.h"
#include "meterfix/MeterCall.h"
#include "sim/World.h"

using twqz::meterfix::MeterCall;
using twqz::sensorio::BuiltinSensor;

namespace {

// Formats the pointer's value, not the serial behind it, so describing a call does not read
// through the handle. Longer text would be cut to 31 characters.
std::string hidText(const void* hid)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", hid);
    return buf;
}

// Common path of the exported functions. The sensor object is built inside the guarded body, so a
// handle its constructor rejects ends in a result code like an error of the body itself. It is
// built anew for each call, hence nothing a caller must open or close. The handle is resolved
// before the body checks its arguments: with a bad handle and a null output, the handle's error is
// the one reported.
template <typename Body>
int32_t withSensor(const char* function, void* hid, Body&& body)
{
    return MeterCall::run(function, hidText(hid), [&] {
        BuiltinSensor s(*twqz::sim::World::current(), hid);
        body(s);
    });
}

} // namespace

extern "C" {

int32_t OPTK2H_SetColorSensorDataIndex(void* hid, int32_t set, int32_t sub)
{
    return withSensor("OPTK2H_SetColorSensorDataIndex", hid, [&](BuiltinSensor& s) {
        // Checked on its own because the sum can hide it: set 3 with sub -1 would give a valid 2.
        // The sum itself is checked by selectSet.
        MeterCall::require(sub >= 0 && sub <= 7, "sub-index 0 to 7");
        s.selectSet(set + sub);
    });
}

int32_t OPTK2H_SetColorSensorDataIndex2(void* hid, int32_t set, bool second)
{
    // Set 1 with `second` selects 2; set 7 with `second` gives 8 and is refused.
    return withSensor("OPTK2H_SetColorSensorDataIndex2", hid,
                      [&](BuiltinSensor& s) { s.selectSet(set + (second ? 1 : 0)); });
}

int32_t OPTK2H_GetCriterionSensorDescription(void* hid, MDSensorDate* date, int32_t* kind, char description[32])
{
    return withSensor("OPTK2H_GetCriterionSensorDescription", hid, [&](BuiltinSensor& s) {
        MeterCall::require(date && kind && description, "no outputs");
        auto c = s.criterion();
        *date = c.date;
        *kind = c.kind;
        // The caller's buffer must hold all 32 bytes. It ends up terminated only if the stored
        // text contains a zero byte.
        std::memcpy(description, c.description.data(), 32);
    });
}

int32_t OPTK2H_GetColorSensorCalibData(void* hid, double* whiteY, double* cct, int32_t* flag, uint8_t calib[192],
                                       uint8_t measurements[240])
{
    return withSensor("OPTK2H_GetColorSensorCalibData", hid, [&](BuiltinSensor& s) {
        MeterCall::require(whiteY && cct && flag && calib && measurements, "no outputs");
        // The whole set is read before the first output is assigned, so a failing read leaves the
        // caller's variables as they were.
        auto c = s.calibration();
        *whiteY = c.whiteY;
        *cct = c.cct;
        *flag = c.flag;
        std::memcpy(calib, c.calib.data(), 192);
        std::memcpy(measurements, c.measurements.data(), 240);
    });
}

int32_t OPTK2H_SetColorSensorCalibData(void* hid, double whiteY, double cct, int32_t flag, const uint8_t calib[192],
                                       const uint8_t measurements[240])
{
    return withSensor("OPTK2H_SetColorSensorCalibData", hid, [&](BuiltinSensor& s) {
        MeterCall::require(calib && measurements, "no data");
        BuiltinSensor::Calibration c;
        c.whiteY = whiteY;
        c.cct = cct;
        c.flag = flag;
        // Both blocks are copied, so the caller may reuse its buffers as soon as the call returns.
        c.calib.assign(calib, calib + 192);
        c.measurements.assign(measurements, measurements + 240);
        s.writeCalibration(c);
    });
}

int32_t OPTK2H_SendColorSensorCalibData(void* hid)
{
    // Finds the data by the monitor's serial, so any handle naming the same monitor sends what was
    // written through another. The target set must be selected before this call.
    return withSensor("OPTK2H_SendColorSensorCalibData", hid, [&](BuiltinSensor& s) { s.sendCalibration(); });
}

int32_t OPTK2H_GetColorSensorCorrectionData(void* hid, uint8_t correction[432], double levels[9], uint8_t greyData[432],
                                            double* gamma, uint8_t value[8])
{
    return withSensor("OPTK2H_GetColorSensorCorrectionData", hid, [&](BuiltinSensor& s) {
        MeterCall::require(correction && levels && greyData && gamma && value, "no outputs");
        auto c = s.correction();
        std::memcpy(correction, c.correction.data(), 432);
        std::memcpy(levels, c.levels.data(), sizeof c.levels);
        std::memcpy(greyData, c.greyData.data(), 432);
        *gamma = c.gamma;
        // The stored correction has no counterpart for these eight bytes, so they come back as
        // zeros, yet the pointer is still required.
        std::memset(value, 0, 8);
    });
}

// The last parameter is not read, so null is accepted there; the Get function answers zeros for it
// whatever was passed.
int32_t OPTK2H_SetColorSensorCorrectionData(void* hid, const uint8_t correction[432], const double levels[9],
                                            const uint8_t greyData[432], double gamma, const uint8_t[8])
{
    return withSensor("OPTK2H_SetColorSensorCorrectionData", hid, [&](BuiltinSensor& s) {
        MeterCall::require(correction && levels && greyData, "no data");
        BuiltinSensor::Correction c;
        c.correction.assign(correction, correction + 432);
        c.greyData.assign(greyData, greyData + 432);
        std::copy(levels, levels + 9, c.levels.begin());
        c.gamma = gamma;
        s.writeCorrection(c);
    });
}

int32_t OPTK2H_SendColorSensorCorrectionData(void* hid)
{
    // Fails when no correction was written for this monitor since the last successful send.
    return withSensor("OPTK2H_SendColorSensorCorrectionData", hid, [&](BuiltinSensor& s) { s.sendCorrection(); });
}

int32_t OPTK2H_GetColorSensorMakerCalibData(void* hid, uint8_t buffer[192])
{
    return withSensor("OPTK2H_GetColorSensorMakerCalibData", hid, [&](BuiltinSensor& s) {
        MeterCall::require(buffer != nullptr, "no buffer");
        auto b = s.makerCalibration();
        // Copies a fixed 192 bytes, so the stored block must be at least that long. It is the same
        // block whichever set is selected.
        std::memcpy(buffer, b.data(), 192);
    });
}

int32_t OPTK2H_MeasureXYZCount(void* hid, double* a, double* b, double* c)
{
    return withSensor("OPTK2H_MeasureXYZCount", hid, [&](BuiltinSensor& s) {
        MeterCall::require(a && b && c, "no outputs");
        // Held in a local first: a measurement that fails leaves a, b and c untouched.
        auto r = s.measureCounts();
        *a = r[0];
        *b = r[1];
        *c = r[2];
    });
}

int32_t OPTK2H_MeasureRGB(void* hid, double* r, double* g, double* b)
{
    return withSensor("OPTK2H_MeasureRGB", hid, [&](BuiltinSensor& s) {
        MeterCall::require(r && g && b, "no outputs");
        // One count reading supplies all three channels, so they belong to the same moment. Values
        // can be negative.
        auto v = s.measureRGB();
        *r = v[0];
        *g = v[1];
        *b = v[2];
    });
}

int32_t OPTK2H_SupportedLuminanceLevelCorrectionParams(void* hid)
{
    // The result code of withSensor is dropped and `yes` stays false on any error, so a bad handle
    // answers 0, the same as a model without the feature, and not a negative code.
    bool yes = false;
    withSensor("OPTK2H_SupportedLuminanceLevelCorrectionParams", hid,
               [&](BuiltinSensor& s) { yes = s.luminanceLevelSupported(); });
    return yes ? 1 : 0;
}

int32_t OPTK2H_GetLuminanceLevelCorrectionParams(void* hid, int32_t, int32_t priority, double* level, int32_t* count)
{
    return withSensor("OPTK2H_GetLuminanceLevelCorrectionParams", hid, [&](BuiltinSensor& s) {
        MeterCall::require(level && count, "no outputs");
        // The priority is only range-checked and does not alter the answer. Since this comes
        // before the feature check, priority 3 is a bad argument even on a model without the
        // feature.
        MeterCall::require(priority >= 0 && priority <= 2, "uniformity priority 0 to 2");
        if (!s.luminanceLevelSupported())
            throw twqz::meterfix::MeterError(MD_ERR_FAILURE, "no luminance-level parameters");
        // The level is the white luminance the user-proof calibration was made at.
        auto c = s.calibration();
        *level = c.whiteY;
        *count = c.whiteY > 0 ? 1 : 0;
    });
}

int32_t OPTK2H_GetXYZCorrectionMatrix(void* hid, double matrix[9])
{
    return withSensor("OPTK2H_GetXYZCorrectionMatrix", hid, [&](BuiltinSensor& s) {
        MeterCall::require(matrix != nullptr, "no output");
        auto m = s.correctionMatrix();
        // Nine doubles, row by row; the identity once an empty calibration has been sent.
        std::copy(m.begin(), m.end(), matrix);
    });
}

} // extern "C"
