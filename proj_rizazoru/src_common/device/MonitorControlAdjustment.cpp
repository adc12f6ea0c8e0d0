// The adjustment members of MonitorControl: matrices, gains, preset-mode settings, brightness, tone curves and the
// self-calibration result settings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "device/CodeTables.h"
#include "device/DeviceLog.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/MonitorControl.h"
#include "device/ResultCheck.h"
#include "huecalc/huecalc.h"
#include "twbase/MatrixTmp.h"

namespace tw::rizazoru::device {
namespace {

// One entry for each 8-bit level; powerCurve divides by 255, the last index, so its curves end at
// exactly 1.
constexpr int kCurveEntries = 256;
// The library's widest front LUT the V5 result setting carries.
constexpr int kResultLUTEntries = 1024;
constexpr int kFrontLUTBits = 10;
constexpr std::int32_t kGammaIndexStandard = 253;
constexpr std::int32_t kGammaIndexHLG = 273;
constexpr std::int32_t kColorTemperatureStandard = 0x1000FFFE;
constexpr std::int32_t kGamutIndexREC2020 = 9;
// While this preset is current, setParameterSetting writes no gamma index.
constexpr std::int32_t kPresetWithoutGammaIndex = 34;
constexpr int kFrontLUTPrecisionHDR = 24;
// Leaves colours unchanged; setMatrix writes it to each matrix slot but the middle one.
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The warning with the monitor's product and serial in front.
void warn(const std::string& product, const std::string& serial, const std::string& text)
{
    DeviceLogStream().warning() << kMonitorLogPrefix << product << "(" << serial << ") " << text << std::endl;
}

std::string gainsText(double red, double green, double blue)
{
    // A gain with very many digits is cut off by snprintf and cannot run past the buffer.
    char text[96];
    std::snprintf(text, sizeof text, "(%f, %f, %f)", red, green, blue);
    return text;
}

// Refuses zero, negative, infinite and NaN gains. A gain of zero would write a matrix row of
// zeros, which getGainAndEmulationMatrix could not split again.
bool validGain(double gain) { return std::isfinite(gain) && gain > 0; }

// Samples x to the power gamma at 256 even steps from 0 to 1. With gamma 2.2 entry 0 is 0, entry
// 128 is about 0.22 and entry 255 is 1.
std::vector<double> powerCurve(double gamma)
{
    std::vector<double> curve(kCurveEntries);
    for (int i = 0; i < kCurveEntries; ++i)
        curve[i] = std::pow(i / 255.0, gamma);
    return curve;
}

// Used as the left factor of a product, it scales each row of the other matrix by that row's gain.
matrixtmp<double> diagonal(double red, double green, double blue)
{
    const double values[9] = {red, 0, 0, 0, green, 0, 0, 0, blue};
    return matrixtmp<double>(values, 3, 3);
}

// Nothing is read from the monitor: hue, saturation and lightness of the six colours are reported
// as present with the value 0.
void fillNeutralColourAxes(tw::MonitorParameter& parameter)
{
    parameter.RedHue = parameter.GreenHue = parameter.BlueHue = 0;
    parameter.CyanHue = parameter.MagentaHue = parameter.YellowHue = 0;
    parameter.RedSaturation = parameter.GreenSaturation = parameter.BlueSaturation = 0;
    parameter.CyanSaturation = parameter.MagentaSaturation = parameter.YellowSaturation = 0;
    parameter.RedLightness = parameter.GreenLightness = parameter.BlueLightness = 0;
    parameter.CyanLightness = parameter.MagentaLightness = parameter.YellowLightness = 0;
    parameter.huePresent = parameter.saturationPresent = parameter.lightnessPresent = true;
}

// The three channels share one curve, and an empty curve is handed on as empty.
void setCurves(tw::MonitorParameter& parameter, const std::vector<double>& curve)
{
    parameter.redLUT_x(curve);
    parameter.greenLUT_x(curve);
    parameter.blueLUT_x(curve);
}

// Brightness and contrast steps into the record; the contrast step as read.
long readSteps(const char* s, const char* p, tw::MonitorParameter& parameter)
{
    long brightness = 0, contrast = 0;
    TW_DX_CHECK(DxCtrlGetBrightnessForStep(s, p, &brightness));
    parameter.Brightness = {static_cast<unsigned>(brightness), true};
    // A failure here raises to the calling member's catch, and the brightness stored just before
    // stays in the record.
    TW_DX_CHECK(DxCtrlGetContrastForStep(s, p, &contrast));
    parameter.Contrast = {static_cast<unsigned>(contrast), true};
    return contrast;
}

void storeGains(tw::MonitorParameter& parameter, double red, double green, double blue, const double (&emulation)[9])
{
    parameter.redGain_x(red);
    parameter.greenGain_x(green);
    parameter.blueGain_x(blue);
    parameter.emulationMatrix_x(std::vector<double>(emulation, emulation + 9));
}

} // namespace

// Reads only the middle matrix, which is where setMatrix puts the adjustment.
int MonitorControl::getMatrix(double (*matrix)[9])
{
    std::uint16_t count = 0;
    const int code = DxCtrlGetColorMatrixCount(s(), p(), &count);
    if (IsDeviceFailure(code))
        return code;
    // With 3 matrices the middle is index 1, with 4 it is also 1, and with 1 it is 0. A count of 0
    // gives -1 / 2, which truncates to 0. setMatrix uses the same formula, and the two must stay
    // alike or a written matrix would not be read back.
    const std::uint16_t middle = static_cast<std::uint16_t>((static_cast<int>(count) - 1) / 2);
    return DxCtrlGetColorMatrix(s(), p(), middle, *matrix);
}

int MonitorControl::setMatrix(const double (*matrix)[9])
{
    std::uint16_t count = 0;
    int code = DxCtrlGetColorMatrixCount(s(), p(), &count);
    if (IsDeviceFailure(code))
        return code;
    const int middle = (static_cast<int>(count) - 1) / 2;
    // With 3 matrices the order written is identity, the given matrix, identity. The first failure
    // ends the loop, and the slots already written keep their new values.
    for (int index = 0; index < count; ++index) {
        code = DxCtrlSetColorMatrix(s(), p(), static_cast<std::uint16_t>(index), index == middle ? *matrix : kIdentity);
        if (IsDeviceFailure(code))
            break;
    }
    return code;
}

// Splits the middle matrix into one gain per row and an emulation matrix whose rows each sum to 1.
// A row of 0.4, 0.3, 0.1 gives the gain 0.8 and the row 0.5, 0.375, 0.125. Any output pointer may
// be null, and no output is written on failure.
int MonitorControl::getGainAndEmulationMatrix(double* red, double* green, double* blue, double (*emulation)[9])
{
    double m[9] = {};
    const int code = getMatrix(&m);
    if (IsDeviceFailure(code))
        return code;
    const double gains[3] = {m[0] + m[1] + m[2], m[3] + m[4] + m[5], m[6] + m[7] + m[8]};
    // A zero row sum leaves no gain to divide out: the matrix cannot be split.
    if (std::any_of(std::begin(gains), std::end(gains), [](double g) { return g == 0.0 || !std::isfinite(g); })) {
        warn(product_, serial_,
             "Cannot split the colour matrix into gains: a row sums to " + gainsText(gains[0], gains[1], gains[2]) +
                 ".");
        return kDeviceFailure;
    }
    // The inverse of the diagonal, multiplied from the left, divides each row by its own sum; the
    // check above makes sure that this inverse exists.
    const matrixtmp<double> e = ~diagonal(gains[0], gains[1], gains[2]) * matrixtmp<double>(m, 3, 3);
    if (red)
        *red = gains[0];
    if (green)
        *green = gains[1];
    if (blue)
        *blue = gains[2];
    if (emulation)
        e.copyToArray(*emulation, 9);
    return code;
}

// The three gains are checked before anything is written, so a refused call leaves the monitor's
// matrices as they were.
int MonitorControl::setGainAndEmulationMatrix(double red, double green, double blue, const double (*emulation)[9])
{
    if (!validGain(red) || !validGain(green) || !validGain(blue)) {
        warn(product_, serial_, "Try to set gain, but parameter is invalid " + gainsText(red, green, blue) + ".");
        return kDeviceOutOfRange;
    }
    // Each row is scaled by its gain: 0.8 times 0.5, 0.375, 0.125 gives 0.4, 0.3, 0.1.
    // getGainAndEmulationMatrix finds the same gains again only if the rows of the emulation
    // matrix sum to 1, because it takes the row sums as gains.
    const matrixtmp<double> m = diagonal(red, green, blue) * matrixtmp<double>(*emulation, 3, 3);
    double values[9] = {};
    m.copyToArray(values, 9);
    return setMatrix(&values);
}

// Estimates a step from the monitor's largest one, then moves one step at a time until the step
// counts as the wanted whole percentage.
int MonitorControl::setBrightnessWithPercentage(unsigned percentage)
{
    long max = 0, other = 0;
    const int code = DxCtrlGetRangeBrightnessForStep(s(), p(), &max, &other);
    if (IsDeviceFailure(code))
        return code;
    // percentOf and distance divide by this value, so it has to be positive.
    if (max <= 0)
        return kDeviceFailure;
    // Anything above 100 is treated as 100.
    const unsigned wanted = std::min(percentage, 100u);
    auto percentOf = [max](long step) { return static_cast<unsigned>(static_cast<double>(step) / max * 100.0); };
    // The cast rounds down, so the start can be one step short. With a maximum of 255 and 50
    // percent wanted it is 127, which counts as 49; the search moves on to 128, which counts as
    // 50.
    long step = static_cast<long>(wanted / 100.0 * static_cast<double>(max));
    // Steps coarser than one percent may have none that truncates to the wanted value: when the search
    // steps over it, the nearer of the two steps around it is taken (the lower on a tie).
    auto distance = [&](long at) { return std::fabs(static_cast<double>(at) / max * 100.0 - wanted); };
    int direction = 0;
    // The bound allows more rounds than a walk across the whole range takes, so the loop ends
    // whatever the values are.
    for (long tries = 0; tries <= max + 1; ++tries) {
        const unsigned q = percentOf(step);
        if (q == wanted)
            break;
        const int next = q < wanted ? 1 : -1;
        // A change of direction means that no step counts as the wanted value. With a maximum of
        // 40 and 33 percent wanted, step 13 is 32.5 percent and step 14 is 35, so the search turns
        // at 14 and goes back to 13, which is 0.5 away instead of 2.
        if (direction != 0 && next != direction) {
            const long previous = step - direction;
            const double a = distance(previous), b = distance(step);
            step = a < b || (a == b && previous < step) ? previous : step;
            break;
        }
        // Keeps the step within 0 and the maximum.
        if ((next > 0 && step >= max) || (next < 0 && step <= 0))
            break;
        direction = next;
        step += next;
    }
    return DxCtrlSetBrightnessForStep(s(), p(), step);
}

int MonitorControl::setGammaWithLUT(double gamma)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // limits 1.5 and 3.0 themselves are also refused.
    if (!(gamma > 1.5 && gamma < 3.0)) {
        char text[32];
        std::snprintf(text, sizeof text, "%f", gamma);
        warn(product_, serial_, std::string("Try to set gamma, but parameter is invalid (") + text + ").");
        return kDeviceOutOfRange;
    }
    const std::vector<double> curve = powerCurve(gamma);
    try {
        // The same curve goes to each channel. A failure skips the remaining channels and the
        // save, while channels already set are not put back.
        for (DxCtrlLUTKind channel = 1; channel <= 3; ++channel)
            TW_DX_CHECK(DxCtrlSetLUT(s(), p(), channel, curve.data(), nullptr));
        TW_DX_CHECK(DxCtrlSave(s(), p(), 0));
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

int MonitorControl::setGammaWithLUTLstar(double whiteLuminance, double blackLuminance)
{
    double table[kCurveEntries] = {};
    try {
        // The curve is calculated before the monitor is touched, so a failure here changes nothing
        // on it.
        TW_DX_CHECK(Colour_getLSTARLutValue(table, whiteLuminance, blackLuminance));
        for (DxCtrlLUTKind channel = 1; channel <= 3; ++channel)
            TW_DX_CHECK(DxCtrlSetLUT(s(), p(), channel, table, nullptr));
        TW_DX_CHECK(DxCtrlSave(s(), p(), 0));
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

// Writes brightness, white point, gamma, HLG system gamma and gamut in this order. The first
// failing check ends the operation, and the settings written before it stay on the monitor. An
// unknown type, or a fixed name whose index is 0, is passed over without an error.
int MonitorControl::setParameterSetting(tw::ParameterSetting& setting, bool hdr)
{
    const tw::ParameterSetting::brightness_t& brightness = setting.Brightness.value;
    const tw::ParameterSetting::white_point_t& white = setting.WhitePoint.value;
    const tw::ParameterSetting::gamma_t& gamma = setting.Gamma.value;
    const tw::ParameterSetting::gamut_t& gamut = setting.Gamut.value;
    const bool modes = hasModes();
    try {
        if (brightness.Type == "Candela" && DxCtrlSupportedCandela(s(), p())) {
            double upper = 0, lower = 0, third = 0;
            TW_DX_CHECK(DxCtrlGetCandelaParam(s(), p(), &upper, &lower, &third));
            // Limits that are not positive, or not in order, leave the luminance unwritten. With
            // limits of 50 and 400, a wanted 30 is written as 50 and a wanted 500 as 400.
            if (upper > 0 && lower > 0 && upper - lower > 0) {
                const double value = brightness.Value;
                TW_DX_CHECK(DxCtrlSetCandela(s(), p(), value < lower ? lower : std::min(value, upper)));
            }
        } else if (brightness.Type == "Percent") {
            TW_DX_CHECK(setBrightnessWithPercentage(brightness.Value));
        }

        if (white.Type == "Temperature") {
            TW_DX_CHECK(DxCtrlSetColorTemperature(s(), p(), white.Temperature));
        } else if (white.Type == "Fixed") {
            const std::int32_t index = ColorTemperatureIndexFromString(white.Fixed);
            // The standard index is written only on a monitor without modes; with modes it is
            // passed over, and the colour temperature stays as it is.
            if (index != 0 && (index != kColorTemperatureStandard || !modes))
                TW_DX_CHECK(DxCtrlSetColorTemperatureIndex(s(), p(), index));
        }

        if (gamma.Type == "Value") {
            // The setting holds the gamma times 100, so 220 is written as 2.2.
            TW_DX_CHECK(DxCtrlSetGamma(s(), p(), gamma.Value / 100.0));
        } else if (gamma.Type == "Fixed") {
            const std::int32_t index = GammaIndexFromString(gamma.Fixed, gamma.PQHLGClipping);
            if (index != 0 && !modes) {
                // Without modes the preset now shown decides: an unknown one, still at -1, or the
                // one without a gamma index gets no write.
                DxCtrlPresetMode preset{-1};
                TW_DX_CHECK(DxCtrlGetPresetMode(s(), p(), &preset));
                if (preset.number != -1 && preset.number != kPresetWithoutGammaIndex)
                    TW_DX_CHECK(DxCtrlSetGammaIndex(s(), p(), index));
            } else if (index != 0) {
                // With modes the standard index is not written, but the clipping below is still
                // brought in line.
                if (index != kGammaIndexStandard)
                    TW_DX_CHECK(DxCtrlSetGammaIndex(s(), p(), index));
                if (DxCtrlSupportedHLGSystemGammaClipping(s(), p())) {
                    // Worked out for each nonzero index and not just for HLG, so a change to
                    // another gamma switches the clipping off.
                    const bool clip = index == kGammaIndexHLG && gamma.PQHLGClipping == "HLG_On";
                    TW_DX_CHECK(DxCtrlSetHLGSystemGammaClipping(s(), p(), clip));
                }
            }
        }

        if (hdr) {
            const DxCtrlHLGSystemGamma value = GetHLGSystemGammaEnum(gamma.HLGSystemGamma);
            // The failure marker is no system gamma: it must not reach the monitor as one.
            if (value == kDeviceFailure) {
                warn(product_, serial_,
                     "Try to set HLG system gamma, but parameter is invalid (" + std::to_string(gamma.HLGSystemGamma) +
                         ").");
                // Brightness, white point and gamma have been dealt with by now and are not put
                // back.
                return kDeviceOutOfRange;
            }
            TW_DX_CHECK(DxCtrlSetHLGSystemGamma(s(), p(), value));
        }

        // Gamut and its clipping come last, so returning here skips nothing else.
        if (gamut.Type != "Fixed")
            return kDeviceOk;
        const std::int32_t index = GamutIndexFromString(gamut.Fixed);
        if (index != 0 && DxCtrlSupportedGamutIndex(s(), p()))
            TW_DX_CHECK(DxCtrlSetGamutIndex(s(), p(), index));
        // The result of this write is not checked, so a failure here does not change the returned
        // code.
        if (DxCtrlSupportedClipping(s(), p()))
            DxCtrlSetClipping(s(), p(), gamut.Clipping != 0);
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

// Applies a self-calibration result to the monitor: brightness, contrast, then the matrix made
// from gains and emulation. A failure ends it, with the earlier writes kept.
int MonitorControl::setMonitorParameter(DxCtrlSelfCalibrationResultSetting setting)
{
    try {
        TW_DX_CHECK(DxCtrlSetBrightnessForStep(s(), p(), setting.brightness));
        // A contrast of 0 is never sent; the warning is logged and the matrix is still written.
        if (setting.contrast != 0)
            TW_DX_CHECK(DxCtrlSetContrastForStep(s(), p(), setting.contrast));
        else
            warn(product_, serial_, "Try to set contrast, but parameter is invalid (0).");
        // Entries 0, 4 and 8 are the diagonal of the 3 by 3 gain matrix, the gains of red, green
        // and blue; the other entries are not used.
        TW_DX_CHECK(setGainAndEmulationMatrix(setting.gainMatrix[0], setting.gainMatrix[4], setting.gainMatrix[8],
                                              &setting.emulationMatrix));
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

// Reads all values out of the result setting before the first write, so a failed read leaves the
// monitor unchanged. A failed write keeps the writes before it.
int MonitorControl::setMonitorParameterWithResultSettingV5()
{
    DxCtrlSelfCalResultSettingV5 handle = DxCtrlGetCurrentSelfCalResultSettingV5(s(), p());
    // Released once whichever step ends the operation.
    auto release = [&handle]() {
        // A null handle counts as success. Because the handle is cleared after the call, running
        // this again from the catch does nothing.
        const int code = handle ? DxCtrlReleaseSelfCalResultSettingV5(handle) : kDeviceOk;
        handle = nullptr;
        return code;
    };
    try {
        std::int32_t brightness = 0, contrast = 0;
        double gain[9] = {}, emulation[9] = {};
        DxCtrlHLGSystemGamma hlg = -1;
        signed char clip = 0;
        TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetBrightness(handle, &brightness));
        TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetContrast(handle, &contrast));
        TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetGainMatrix(handle, gain));
        TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetEmulationMatrix(handle, emulation));
        TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma(handle, &hlg));
        TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetHLGClipping(handle, &clip));
        // Only the entries the library has are written: a table cut short would end in zeros.
        const int count = std::clamp(DxCtrlGetSelfCalLUTSize(s(), p()), 1, kResultLUTEntries);
        // The count lies between 1 and 1024, so buffers of the full size always hold it: a library
        // size of 0 becomes 1, and 4096 becomes 1024.
        std::vector<double> red(kResultLUTEntries, 0.0), green(kResultLUTEntries, 0.0), blue(kResultLUTEntries, 0.0);
        TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetLUT(handle, red.data(), green.data(), blue.data(), count));
        TW_DX_CHECK(DxCtrlSetBrightnessForStep(s(), p(), brightness));
        if (contrast != 0)
            TW_DX_CHECK(DxCtrlSetContrastForStep(s(), p(), contrast));
        else
            warn(product_, serial_,
                 "Try to set contrast with result setting V5, but parameter is invalid (" + std::to_string(contrast) +
                     ").");
        TW_DX_CHECK(setGainAndEmulationMatrix(gain[0], gain[4], gain[8], &emulation));
        TW_DX_CHECK(DxCtrlSetHLGSystemGamma(s(), p(), hlg));
        TW_DX_CHECK(DxCtrlSetHLGSystemGammaClipping(s(), p(), clip != 0));
        TW_DX_CHECK(DxCtrlSetFrontLUT(s(), p(), kFrontLUTBits, red.data(), green.data(), blue.data(), count));
        // Released inside the try so that a failed release is reported as well; the handle is
        // already cleared by then, and the catch does not release it twice.
        TW_DX_CHECK(release());
    } catch (const tw::netagent::DxErrorException& e) {
        // The code of this release is dropped, so the caller gets the error that ended the
        // operation.
        release();
        return e.code();
    }
    return kDeviceOk;
}

// Builds the record from the monitor's steps and matrix, while the tone curve is calculated from
// gammaEnum and not read back. After a failure the record may be partly filled.
int MonitorControl::getMonitorParameterWithResultGamma(tw::MonitorParameter& parameter, unsigned gammaEnum,
                                                       double whiteLuminance, double blackLuminance)
{
    try {
        const long contrast = readSteps(s(), p(), parameter);
        parameter.isHDRLUT = {0, true};

        // Stays empty when gammaEnum is neither 240 nor within 1 to 17, and the three LUTs are
        // then set from an empty curve.
        std::vector<double> curve;
        if (gammaEnum == 240) {
            curve.assign(kCurveEntries, 0.0);
            TW_DX_CHECK(Colour_getLSTARLutValue(curve.data(), whiteLuminance, blackLuminance));
        } else if (gammaEnum >= 1 && gammaEnum <= 17) {
            curve = powerCurve(GammaFromSelfCalibrationGammaEnum(gammaEnum));
        }
        setCurves(parameter, curve);
        parameter.HLGSystemGamma = {0, true};
        parameter.HLGClipping = {0, true};
        fillNeutralColourAxes(parameter);

        double red = 0, green = 0, blue = 0, emulation[9] = {};
        TW_DX_CHECK(getGainAndEmulationMatrix(&red, &green, &blue, &emulation));
        if (monitorType() == "SelfCalibrationG5") {
            // This controller reports its gains with the largest as 1 and the contrast scaled by it.
            const double largest = std::max({red, green, blue});
            // Gains of 0.8, 0.5 and 0.4 with contrast 100 become 1, 0.625 and 0.5 with contrast
            // 80, so each gain times the contrast is kept apart from rounding. Adding 0.5 before
            // the cast rounds to the nearest step. A largest gain within a millionth of 1 is left
            // alone.
            if (std::fabs(largest - 1.0) >= 1e-6 && largest > 0) {
                parameter.Contrast = {static_cast<unsigned>(static_cast<double>(contrast) * largest + 0.5), true};
                red /= largest;
                green /= largest;
                blue /= largest;
            }
        }
        storeGains(parameter, red, green, blue, emulation);
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

// Here the caller supplies the curves, and each of the three pointers must hold at least count
// entries. Steps and matrix still come from the monitor, and the gains are stored as split,
// without the rescaling of getMonitorParameterWithResultGamma.
int MonitorControl::getMonitorParameterWithResultSettingV5Gamma(tw::MonitorParameter& parameter, const double* red,
                                                                const double* green, const double* blue, unsigned count,
                                                                DxCtrlHLGSystemGamma hlg, signed char clip)
{
    try {
        readSteps(s(), p(), parameter);
        int precision = 16;
        // The code is not checked: if the library leaves the value alone, 16 stands and the LUT is
        // reported as not HDR.
        DxCtrlGetFrontLUTPrecision(s(), p(), &precision);
        parameter.isHDRLUT = {precision == kFrontLUTPrecisionHDR ? 1u : 0u, true};
        parameter.redLUT_x(std::vector<double>(red, red + count));
        parameter.greenLUT_x(std::vector<double>(green, green + count));
        parameter.blueLUT_x(std::vector<double>(blue, blue + count));
        parameter.HLGSystemGamma = {static_cast<unsigned>(GetHLGSystemGammaValue(hlg)), true};
        // Only a clip of exactly 1 is reported as clipping; any other value gives 0.
        parameter.HLGClipping = {clip == 1 ? 1u : 0u, true};
        fillNeutralColourAxes(parameter);

        double gainRed = 0, gainGreen = 0, gainBlue = 0, emulation[9] = {};
        TW_DX_CHECK(getGainAndEmulationMatrix(&gainRed, &gainGreen, &gainBlue, &emulation));
        storeGains(parameter, gainRed, gainGreen, gainBlue, emulation);
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

// A monitor without this warning counts as success, and nothing is read or written on it.
int MonitorControl::switchOffGamutWarning(const std::string& serial, const std::string& product)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupportedREC709GamutWarningForREC2020(s, p))
        return kDeviceOk;
    try {
        std::int32_t first = 0, second = 0;
        TW_DX_CHECK(DxCtrlGetMediaEmuSelection(s, p, &first, &second));
        // Only these two selections are reset; with any other the selection and the gamut stay as
        // they are.
        if (second == 128 || second == 129) {
            // The selection is reset before the gamut is written, so a failed reset leaves the
            // gamut index untouched.
            TW_DX_CHECK(DxCtrlSetMediaEmuSelection(s, p, -1, -1));
            if (DxCtrlSupportedGamutIndex(s, p))
                TW_DX_CHECK(DxCtrlSetGamutIndex(s, p, kGamutIndexREC2020));
        }
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
