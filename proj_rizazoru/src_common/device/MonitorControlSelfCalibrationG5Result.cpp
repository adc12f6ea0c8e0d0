// The G5 controller's result read-back: slot results, the XYZ of a result, and the calibration-mode results.
#include <cmath>

#include <huecalc/huecalc.h>

#include "device/DeviceResultCodes.h"
#include "device/G5FamilyResults.h"
#include "device/MonitorControlSelfCalibrationG5.h"
#include "twbase/MatrixTmp.h"

namespace tw::rizazoru::device {
namespace {

// The test y > 0 matters because y is a divisor in the matrix below; a zero would give infinite
// entries.
bool usableChromaticity(const colour& c) { return std::isfinite(c.x) && std::isfinite(c.y) && c.y > 0; }

// Clears X, Y and Z but leaves the chromaticity x and y, so a failed computation still shows what
// was measured.
void clearXYZ(colour& c) { c.X = c.Y = c.Z = 0; }

} // namespace

// Finds the XYZ of white and the three primaries from their chromaticities and the white
// luminance. The primaries' luminances are unknown, so they are solved from the rule that red,
// green and blue at full drive add up to white.
int ComputeG5ResultXYZ(DxCtrlSelfCalibrationResultV4& result)
{
    // Work is done on copies, which are written back at the end on success and on failure alike.
    colour white = result.white, red = result.red, green = result.green, blue = result.blue;
    // The luminance is kept apart from the white chromaticity, and the conversion needs it in Y.
    white.Y = result.whiteLuminance;
    bool usable = std::isfinite(white.Y) && usableChromaticity(white) && usableChromaticity(red) &&
                  usableChromaticity(green) && usableChromaticity(blue);
    // White is converted first because its XYZ is the right-hand side of the equation.
    if (usable && !IsDeviceFailure(Colour_Yxy2XYZ_UsingOneStruct(&white))) {
        // Columns red, green, blue: the primaries' XYZ per unit luminance.
        const double m[9] = {red.x / red.y,
                             green.x / green.y,
                             blue.x / blue.y,
                             1.0,
                             1.0,
                             1.0,
                             (1.0 - red.x - red.y) / red.y,
                             (1.0 - green.x - green.y) / green.y,
                             (1.0 - blue.x - blue.y) / blue.y};
        // Solves primaries * luminances = white. For red at x 0.64, y 0.33 the column is 1.939, 1,
        // 0.091, the last from 0.03 / 0.33. The middle row of ones makes the three luminances add
        // up to the white Y.
        const double w[3] = {white.X, white.Y, white.Z};
        const matrixtmp<double> primaries(m, 3, 3);
        const matrixtmp<double> whiteXYZ(w, 3, 1);
        try {
            double luminances[3] = {};
            (~primaries * whiteXYZ).copyToArray(luminances, 3);
            // The solved luminances go into Y, where the conversion to XYZ expects them.
            red.Y = luminances[0];
            green.Y = luminances[1];
            blue.Y = luminances[2];
            usable = std::isfinite(red.Y) && std::isfinite(green.Y) && std::isfinite(blue.Y);
        } catch (const twerror_exception&) {
            // Primaries on one line span no gamut.
            usable = false;
        }
    } else {
        usable = false;
    }
    // The primaries are converted only once all three luminances are known to be finite.
    if (usable) {
        Colour_Yxy2XYZ_UsingOneStruct(&red);
        Colour_Yxy2XYZ_UsingOneStruct(&green);
        Colour_Yxy2XYZ_UsingOneStruct(&blue);
    } else {
        // White may already have been converted when the solution fails, so all four colours are
        // cleared together and no mixed result remains.
        for (colour* c : {&white, &red, &green, &blue})
            clearXYZ(*c);
    }
    result.white = white;
    result.red = red;
    result.green = green;
    result.blue = blue;
    return usable ? kDeviceOk : kDeviceOutOfRange;
}

int MonitorControlSelfCalibrationG5::calclateSelfCalibrationResultXYZ(DxCtrlSelfCalibrationResultV4& result)
{
    return ComputeG5ResultXYZ(result);
}

int MonitorControlSelfCalibrationG5::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result)
{
    return ReadPresetModeResultData(*this, result, true);
}

int MonitorControlSelfCalibrationG5::getCalibrationModeResult(tw::MonitorConfiguration& configuration,
                                                              tw::CorrelationInfo& correlation,
                                                              tw::CalibrationModeResult& result, unsigned* agentError)
{
    return ReadPresetModeCalibrationResults(*this, configuration, correlation, result, agentError, true);
}

} // namespace tw::rizazoru::device
