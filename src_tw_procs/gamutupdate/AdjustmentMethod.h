// Brightness steps and the search that brings a monitor's white to a luminance, for a measuring job.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "calibration/ABrightnessCalibration.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "monitor/MonitorLocks.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"

// Base must supply showPatch, measureReadings, checkCancel and stepDone. They are called through
// this-> because they depend on the template parameter.
template <class Base>
class AdjustmentMethod : public Base {
public:
    using Base::Base;

protected:
    // The combined scale: below the lowest brightness step the contrast takes over, over half its range.
    struct BrightnessScale {
        // minStep can be negative: brightness 50 to 500 with contrast 0 to 200 gives a scale from
        // 50 - 200 / 2 = -50 to 500. Without contrast support the scale is the brightness range.
        long minStep = 0, maxStep = 0;           // of the combined scale
        // maxContrast stays 0 without contrast support and is not used then.
        long minBrightness = 0, maxContrast = 0; // of the monitor
        bool contrast = false;
    };

    static BrightnessScale brightnessScale(const std::string& serial, const std::string& product)
    {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        BrightnessScale scale;
        long maxB = 0, minB = 0;
        // The range calls fill in the maximum before the minimum.
        dxCheckRead(DxCtrlGetRangeBrightnessForStep(s, p, &maxB, &minB));
        scale.minBrightness = minB;
        scale.maxStep = maxB;
        scale.minStep = minB;
        scale.contrast = DxCtrlSupportedContrast(s, p) != 0;
        if (scale.contrast) {
            long maxC = 0, minC = 0, third = 0;
            dxCheckRead(DxCtrlGetRangeContrastForStep(s, p, &maxC, &minC, &third));
            scale.maxContrast = maxC;
            scale.minStep = minB - (maxC - minC) / 2;
        }
        return scale;
    }

    // With brightness 50 to 500 and contrast 0 to 200, step 49 sets contrast 49 + 200 - 50 = 199
    // and step -50 sets 100, both at the lowest brightness. From step 50 on, the brightness itself
    // moves.
    static void setBrightnessStep(const std::string& serial, const std::string& product, const BrightnessScale& scale,
                                  long step)
    {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (step < scale.minBrightness && scale.contrast) {
            dxCheck(DxCtrlSetContrastForStep(s, p, step + scale.maxContrast - scale.minBrightness));
            dxCheck(DxCtrlSetBrightnessForPercentage(s, p, 0.0));
            return;
        }
        // An earlier step may have lowered the contrast, so it is put back before the brightness
        // is set.
        if (scale.contrast)
            dxCheck(DxCtrlSetContrastForPercentage(s, p, 1.0));
        dxCheck(DxCtrlSetBrightnessForStep(s, p, step));
    }

    static long brightnessStep(const std::string& serial, const std::string& product, const BrightnessScale& scale)
    {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        long step = 0;
        dxCheckRead(DxCtrlGetBrightnessForStep(s, p, &step));
        // Reverses setBrightnessStep: at the lowest brightness the contrast tells the step, so
        // contrast 199 reads as 199 + 50 - 200 = 49. At maximum contrast the formula gives
        // minBrightness itself.
        if (step == scale.minBrightness && scale.contrast) {
            long contrast = 0;
            dxCheckRead(DxCtrlGetContrastForStep(s, p, &contrast));
            return contrast + scale.minBrightness - scale.maxContrast;
        }
        return step;
    }

    // Ratio 0 gives minStep and 1 gives maxStep; halves round up. On a scale of -50 to 500, ratio
    // 0.25 gives 137.5, rounded to 138, so step 88.
    static long stepOfRatio(const BrightnessScale& scale, double ratio)
    {
        return scale.minStep + static_cast<long>((scale.maxStep - scale.minStep) * ratio + 0.5);
    }

    // The white to the target luminance (cd/m2); then one step.
    void adjustLuminance(const std::string& serial, const std::string& product, void* sensor, double target,
                         double tolerance)
    {
        // The tolerance counts only for the stable search; the other one stops within a fixed 1
        // cd/m2.
        if (TWMonitorIsUnstablePanel(serial, product))
            searchUnstablePanel(serial, product, sensor, target);
        else
            searchStablePanel(serial, product, sensor, target, tolerance);
        this->stepDone();
    }

private:
    static colour whitePatch()
    {
        colour white{};
        white.red = white.green = white.blue = 1.0;
        return white;
    }

    double measureWhiteY(void* sensor) const { return this->measureReadings(sensor, whitePatch(), 1).Y; }

    // Measures both ends of the scale first, full and then lowest, and lets BrightnessCalibration
    // propose the next ratio from there until it returns true.
    void searchStablePanel(const std::string& serial, const std::string& product, void* sensor, double target,
                           double tolerance)
    {
        const BrightnessScale scale = brightnessScale(serial, product);
        this->showPatch(whitePatch());
        setBrightnessStep(serial, product, scale, stepOfRatio(scale, 1.0));
        twqz::clock::wait(500);
        // The reading at full scale seeds the history; the one at ratio 0 is passed in as the
        // current Y.
        std::vector<ABrightnessRecord> history{{1.0, measureWhiteY(sensor)}};
        this->checkCancel();
        double ratio = 0.0;
        setBrightnessStep(serial, product, scale, stepOfRatio(scale, ratio));
        twqz::clock::wait(7000);
        double Y = measureWhiteY(sensor);
        this->checkCancel();
        // At most 20 corrections are made, and the last setting then stays.
        for (int round = 0; round < 20; ++round) {
            const double previous = ratio;
            if (BrightnessCalibration(target, Y, tolerance, history, &ratio))
                break;
            setBrightnessStep(serial, product, scale, stepOfRatio(scale, ratio));
            // The wait grows with the cube root of the jump: a change of 0.125 waits 1 + 6 * 0.5 =
            // 4 s, and a jump over the whole scale 7 s, as after the first drop above.
            twqz::clock::wait(std::trunc((1.0 + 6.0 * std::cbrt(std::fabs(ratio - previous))) * 1000.0));
            this->checkCancel();
            Y = measureWhiteY(sensor);
            this->checkCancel();
        }
    }

    // Steps of ten up or down to the target, then halving the interval to within 1 cd/m2.
    void searchUnstablePanel(const std::string& serial, const std::string& product, void* sensor, double target)
    {
        const BrightnessScale scale = brightnessScale(serial, product);
        auto clamp = [&](long step) { return std::min(std::max(step, scale.minStep), scale.maxStep); };
        auto setAndMeasure = [&](long step) {
            setBrightnessStep(serial, product, scale, step);
            twqz::clock::wait(1000);
            return measureWhiteY(sensor);
        };
        const bool compensate = TWMonitorNeedsFlatfieldTCUpdate(serial, product);
        auto temperatureCompensation = [&]() {
            dxCheck(MonitorLocks::GetInstance()->EnableFlatfieldAndGammaTemperatureCompensation(serial.c_str(),
                                                                                                product.c_str(), 6000));
        };

        this->showPatch(whitePatch());
        // The search starts from the monitor's current step, not from an end of the scale.
        long b = brightnessStep(serial, product, scale);
        double Y = measureWhiteY(sensor);

        long upper = b;
        bool raised = false;
        while (Y < target) {
            raised = true;
            upper = clamp(upper + 10);
            Y = setAndMeasure(upper);
            // At the top, clamp would return the same step again and the loop would not end on a
            // panel that is too dark.
            if (upper == scale.maxStep)
                break;
            this->checkCancel();
        }
        // Kept because the way down overwrites Y, while the check for a stuck search needs the
        // reading at upper.
        const double yAtUpper = Y;
        this->checkCancel();

        long lower = upper - 10;
        bool lowered = false;
        while (Y > target) {
            lowered = true;
            // lower already starts ten below upper, so the first probe is twenty below it: from
            // 100 the probes are 80, 70 and so on. upper stays put, which keeps the target between
            // the two.
            lower = clamp(lower - 10);
            Y = setAndMeasure(lower);
            if (lower == scale.minStep)
                break;
        }
        this->checkCancel();

        // At an end of the scale with the target still beyond it, halving has nothing to find, and
        // the monitor stays at that end.
        const bool stuckHigh = raised && upper == scale.maxStep && yAtUpper < target;
        const bool stuckLow = lowered && lower == scale.minStep && Y > target;
        if (!stuckHigh && !stuckLow) {
            if (!lowered)
                lower = upper - 10;
            long previous = lower;
            for (int round = 0; round < 20; ++round) {
                const long middle = (upper + lower) / 2;
                setBrightnessStep(serial, product, scale, middle);
                // Only a move of 20 steps or more renews the compensation during the search:
                // between 100 and 60 the first middle is 80, 20 away from the last step set.
                if (std::labs(middle - previous) >= 20 && compensate)
                    temperatureCompensation();
                twqz::clock::wait(1000);
                const double d = measureWhiteY(sensor) - target;
                if (d > 1.0)
                    upper = middle;
                else if (d < -1.0)
                    lower = middle;
                else
                    break;
                // Between neighbours the middle would be lower again each round. Opening the
                // interval, for example 105 and 106 to 103 and 109, lets the search follow a
                // luminance that has shifted meanwhile.
                if (upper == lower + 1) {
                    upper = std::min(upper + 3, scale.maxStep);
                    lower = std::max(lower - 2, scale.minStep);
                }
                previous = middle;
            }
        }
        // Runs after a stuck search too, so the final step ends with the compensation renewed on
        // monitors that need it.
        if (compensate)
            temperatureCompensation();
    }
};
