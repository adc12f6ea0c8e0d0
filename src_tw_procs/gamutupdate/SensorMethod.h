// Sensor preparation, position check, correlation and measuring for a measuring job.
#pragma once

#include <cstdint>
#include <string>

#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "patch/CommonDoerDelegate.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"
#include "vora/ErrorCode.h"

template <class Base>
class SensorMethod : public Base {
public:
    using Base::Base;
    virtual ~SensorMethod() = default;

    // Shows the patch and averages that many readings of it.
    virtual colour measurePatch(void* sensor, const colour& patch, unsigned short readings) const
    {
        showPatch(patch);
        return measureReadings(sensor, patch, readings);
    }

protected:
    static bool isSwingSensor(MDDeviceID id) { return id == 9 || id == 301; }

    void showPatch(const colour& patch) const
    {
        if (!this->doer().showColorPatch(patch))
            throw twerror_exception(vora::kErrorGeneral);
        twqz::clock::wait(this->doer().useHardwarePatch() ? 500 : 750);
    }

    // Averages X, Y, Z of the readings of what is shown now and fills the chromaticity.
    static colour measureReadings(void* sensor, const colour& patch, unsigned short readings)
    {
        const bool front = MDGetDeviceID(sensor) == 304;
        const unsigned n = readings ? readings : 1;
        double X = 0, Y = 0, Z = 0;
        for (unsigned i = 0; i < n; ++i) {
            colour r{};
            dxCheck(front ? MDMeasureXYZWithPatch(sensor, patch, &r) : MDMeasureXYZ(sensor, &r));
            // The front end's fixed point carries no more than this; a larger reading is no reading.
            const double limit = 2147483647.0;
            if (r.X * 1000000.0 > limit || r.Y * 1000000.0 > limit || r.Z * 1000000.0 > limit)
                throw dxerror_exception(static_cast<uint32_t>(MCCode::BadReading));
            X += r.X;
            Y += r.Y;
            Z += r.Z;
        }
        colour out = patch;
        out.X = X / n;
        out.Y = Y / n;
        out.Z = Z / n;
        Colour_XYZ2xy(&out);
        return out;
    }

    // Dark calibration of the sensors that need it, with the arm out where the sensor has one.
    void prepareSensor(const std::string& serial, const std::string& product, void* sensor) const
    {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (MDHasArm(sensor))
            dxCheck(MDTakeOutArm(sensor));
        const MDDeviceID id = MDGetDeviceID(sensor);
        if (id == 304) {
            showPatch(colour{});
            twqz::clock::wait(1000);
            dxCheck(MDUpdateBlackCancelParam(sensor));
            this->checkCancel();
            return;
        }
        if (!isSwingSensor(id) && id != 305)
            return;
        try {
            dxCheck(TWMonitorGenerateFillBlackColorPatch(serial, product));
            dxCheck(DxCtrlSetBackLightState(s, p, 0));
            twqz::clock::wait(1000);
            if (id != 305)
                this->checkCancel();
            dxCheck(MDCalibrate(sensor));
            dxCheck(DxCtrlSetBackLightState(s, p, 1));
            if (id == 305) {
                twqz::clock::wait(1000);
                dxCheck(MDUpdateBlackCancelParam(sensor));
            } else {
                dxCheck(DxCtrlHideColorPatch(s, p));
                this->checkCancel();
                twqz::clock::wait(10000);
            }
            this->checkCancel();
        } catch (...) {
            // Never leave the screen black and the backlight off.
            DxCtrlHideColorPatch(s, p);
            DxCtrlSetBackLightState(s, p, 1);
            throw;
        }
    }

    // White above black by more than the threshold: the sensor sees the screen.
    bool checkSensorPosition(void* sensor, double threshold)
    {
        colour white{};
        white.red = white.green = white.blue = 1.0;
        const colour w = measurePatch(sensor, white, 1);
        this->stepDone();
        const colour b = measurePatch(sensor, colour{}, 1);
        this->stepDone();
        return w.Y - b.Y > threshold;
    }

    void applyCorrelationMatrix(void* sensor, int32_t matrixID)
    {
        dxCheck(MDApplyCorrelationMatrix(sensor, static_cast<uint32_t>(matrixID)));
        this->stepDone();
    }

    // A swing sensor's correlation: with a white, its luminance level; without one, a recalibration
    // against the panel's native white. Other sensors only settle.
    void applyCorrelation(const std::string& serial, const std::string& product, void* sensor, int32_t correlationID,
                          const colour& white)
    {
        const uint32_t id = static_cast<uint32_t>(correlationID);
        if (!isSwingSensor(MDGetDeviceID(sensor))) {
            twqz::clock::wait(1000);
        } else if (white.Y > 0) {
            dxCheck(MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(sensor, id, white));
        } else {
            recalibrateSwingSensor(serial, product, sensor, id);
        }
        this->stepDone();
    }

private:
    // Measures the native white with the identity matrix at full contrast, and puts the user's
    // matrix and contrast back afterwards, whatever happened in between.
    void recalibrateSwingSensor(const std::string& serial, const std::string& product, void* sensor, uint32_t id)
    {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        const bool contrast = DxCtrlSupportedContrast(s, p) != 0;
        double matrix[9];
        long contrastStep = 0;
        dxCheck(TWMonitorGetMatrix(serial, product, matrix));
        if (contrast)
            dxCheckRead(DxCtrlGetContrastForStep(s, p, &contrastStep));
        try {
            const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            dxCheck(TWMonitorSetMatrix(serial, product, identity));
            if (contrast)
                dxCheck(DxCtrlSetContrastForPercentage(s, p, 1.0));
            this->checkCancel();
            dxCheck(MDApplyCorrelationCorrection(sensor, id));
            dxCheck(MDClear9PointsCorrelationCorrection(sensor));
            this->checkCancel();
            colour patch{};
            patch.red = patch.green = patch.blue = 1.0;
            const colour white = measurePatch(sensor, patch, 1);
            this->checkCancel();
            dxCheck(MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(sensor, id, white));
            this->checkCancel();
        } catch (...) {
            TWMonitorSetMatrix(serial, product, matrix);
            if (contrast)
                DxCtrlSetContrastForStep(s, p, contrastStep);
            throw;
        }
        dxCheck(TWMonitorSetMatrix(serial, product, matrix));
        if (contrast)
            dxCheck(DxCtrlSetContrastForStep(s, p, contrastStep));
    }
};
