// Measuring: one measurement at chosen settings, the two auto-ranging variants, dark calibration and the RGB hint.
#include <algorithm>
#include <cmath>

#include "ORBITA/ORBITA.h"
#include "OrbitaInternal.h"
#include "OrbitaState.h"

using namespace orbita;

namespace {

// Full scale of the raw signal; the headroom ratio compares it with the brightest channel.
constexpr float kFullScale = 850000.0f;
// Brightest raw green a covered sensor may show before a dark calibration.
constexpr float kDarkLimit = 25000.0f;
// Bit 0 is red, bit 1 green and bit 2 blue, as the overload messages print them.
constexpr std::uint32_t kOverloadBits = 0x7;

// Last hint and its RGB value, one set for all handles; each ORBITAhint call overwrites both.
float ORBITApreval[3];
std::int32_t ORBITArgbhint[3];

// Values 1, 2 and 3 are the raw channels. The brightest one decides, since it reaches full scale
// first.
float rawLevel(const PR84_INTERNAL_STATE& results)
{
    return std::max({results.values[1], results.values[2], results.values[3]});
}

// Works on the shared results record, so it describes the latest measurement and must be called
// before the next one. A level of 212500 gives 850000 / 212500 = 4, room for two doublings; below
// 1 the signal is past full scale.
float headroom() { return kFullScale / rawLevel(state().results); }

bool overloaded() { return (state().results.status & kOverloadBits) != 0; }

// Stores the setting and measures into the shared results record, which is where headroom() and
// overloaded() look afterwards. Passing another record would leave them judging an older
// measurement.
int measure(ORBITAdevhdl handle, int sensitivity, int gain, int averaging, ORBITAresult* result)
{
    intORBITAsetparam(handle, sensitivity, gain, averaging);
    return intORBITAmeasext(handle, &state().results, result);
}

// ORBITAautocal takes its averaging from here too, so dark calibration and final measurement agree
// as long as avgPrecision is the same for both. Without it, gain 11 gives 4 and gain 10 gives 6.
int finalAveraging(int gain)
{
    if (state().avgPrecision == 1)
        return 10;
    return gain > 10 ? 4 : 6;
}

void printResult(CColorMouse* mouse, const ORBITAresult* result)
{
    const PR84_MEASURE_PARAMS& p = state().params;
    log1("ORBITAautomeas: Device %s, X: %f, Y: %f, Z: %f\t", mouse->iPR84GetIntSerialNumber(), result->X, result->Y,
         result->Z);
    // The level is printed in units of 10000, so full scale shows as 85.
    log2("Sens: %d, Gain: %d, Avg: %d, Level: %.0f ", p.sensitivity, p.gain, p.averaging,
         rawLevel(state().results) / 10000.0f);
    log1("Temp: %.1fC", state().results.values[0]);
}

// The format needs exactly three %d. The bits are masked but not shifted, so an overloaded channel
// prints as 1 for red, 2 for green and 4 for blue.
void printOverload(const char* format)
{
    std::uint32_t status = state().results.status;
    log1(format, static_cast<int>(status & 1), static_cast<int>(status & 2), static_cast<int>(status & 4));
}

// The final measurement at the chosen setting and, after an overload, one retry a gain step lower; when the
// lowered gain reaches switchGain at sensitivity 1 the retry moves to sensitivity 0 at lowGain instead.
int finish(ORBITAdevhdl handle, CColorMouse* mouse, int sensitivity, int gain, int switchGain, int lowGain,
           ORBITAresult* result)
{
    int rc = measure(handle, sensitivity, gain, finalAveraging(gain), result);
    printResult(mouse, result);
    if (!overloaded()) {
        log1("\n");
        return rc;
    }
    printOverload("\tsensor overload: red: %d, green: %d, blue: %d, retying.\n");
    gain -= 1;
    // With the values intORBITAautomeas passes, an overload at sensitivity 1, gain 7 lowers the
    // gain to 6 and so retries at sensitivity 0, gain 9. For intORBITAautomeas_high, sensitivity
    // 1, gain 9 leads to sensitivity 0, gain 11.
    if (sensitivity == 1 && gain == switchGain) {
        sensitivity = 0;
        gain = lowGain;
    }
    // The averaging is worked out again because the lower gain can change it: going from 11 to 10
    // raises it from 4 to 6.
    rc = measure(handle, sensitivity, gain, finalAveraging(gain), result);
    printResult(mouse, result);
    if (overloaded()) {
        printOverload("\tsensor overload: red: %d, green: %d, blue: %d.\n");
        // The result keeps the values of the overloaded retry; the code tells the caller not to
        // rely on them.
        return ORBITA_ERR_OVERLOAD;
    }
    log1("\n");
    return rc;
}

// Gain from a headroom ratio: base below 2, one more per doubling, at most top.
int gainFor(float r, int base, int top)
{
    // With base 7, top 12 and a ratio of 5, the limits 2 and 4 are passed and 8 is not, so the
    // gain is 9. A ratio of 100 passes 2 to 32 and stops at 12.
    int gain = base;
    for (float limit = 2; r >= limit && gain < top; limit *= 2)
        ++gain;
    return gain;
}

// Gain at sensitivity 0 for light that overloads the first probe: probes at gain 7 and, when that overloads
// too, at gain 5.
int lowSensitivityGain(ORBITAdevhdl handle, ORBITAresult* result, int top, int* gain)
{
    int rc = measure(handle, 0, 7, 2, result);
    if (rc != 0)
        return rc;
    float r2 = headroom();
    // The probe at gain 7 fits, so the gain can only stay or rise: a ratio of 3 passes the limit 2
    // and gives 8.
    if (r2 >= 1) {
        *gain = gainFor(r2, 7, top);
        return 0;
    }
    // Gain 7 has overloaded, which leaves 5 and 6 to choose from. One doubling of room at gain 5
    // is enough for 6.
    rc = measure(handle, 0, 5, 2, result);
    if (rc != 0)
        return rc;
    *gain = headroom() < 2 ? 5 : 6;
    return 0;
}

} // namespace

extern "C" {

// Sends nothing to the device; the setting takes effect with the next measurement that uses the
// shared parameters. Values are cut to 8 bits.
void intORBITAsetparam(ORBITAdevhdl handle, int sensitivity, int gain, int averaging)
{
    if (device(handle) == nullptr)
        return;
    PR84_MEASURE_PARAMS& p = state().params;
    p.sensitivity = static_cast<std::uint8_t>(sensitivity);
    p.gain = static_cast<std::uint8_t>(gain);
    p.averaging = static_cast<std::uint8_t>(averaging);
    log2("intORBITAsetparam: s: %d, g: %d, a: %d.\n", sensitivity, gain, averaging);
}

// Measures with the shared parameters as they stand, so intORBITAsetparam comes first. An overload
// is not an error here: it sets result->level to 1 and the return code stays ORBITA_OK. When the
// measurement fails, result is not written.
int intORBITAmeasext(ORBITAdevhdl handle, PR84_INTERNAL_STATE* results, ORBITAresult* result)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (results == nullptr || result == nullptr)
        return ORBITA_ERR_RANGE;
    int rc = mouse->iMeasure(&state().params, results);
    if (rc != 0) {
        log2("ORBITAmeas: Device %s, measure error %d.\n", mouse->iPR84GetIntSerialNumber(), rc);
        return deviceCode(rc);
    }
    // scl is 1 for a normal calibration and kAmbientScale after the ambient one was selected, so
    // X, Y and Z follow the last ORBITAselectdevicecal.
    float scl = state().scl;
    result->X = scl * results->values[16];
    result->Y = scl * results->values[17];
    result->Z = scl * results->values[18];
    result->level = (results->status & kOverloadBits) != 0 ? 1 : 0;
    return ORBITA_OK;
}

int intORBITAautomeas(ORBITAdevhdl handle, ORBITAresult* result)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (result == nullptr)
        return ORBITA_ERR_RANGE;
    Sleep(100);
    // A quick probe at sensitivity 1 with averaging 2. Its headroom picks the setting, and finish
    // measures again there for the value the caller gets.
    int rc = measure(handle, 1, 7, 2, result);
    if (rc != 0)
        return rc;
    float r = headroom();
    int sensitivity = 1;
    int gain = 7;
    // Too bright for sensitivity 1 at its lowest probed gain, so the choice moves to sensitivity 0
    // with gains 5 to 9. Otherwise sensitivity 1 stays: a ratio of 10 passes 2, 4 and 8 and gives
    // gain 10.
    if (r < 1) {
        sensitivity = 0;
        rc = lowSensitivityGain(handle, result, 9, &gain);
        if (rc != 0)
            return rc;
    } else {
        gain = gainFor(r, 7, 12);
    }
    return finish(handle, mouse, sensitivity, gain, 6, 9, result);
}

int intORBITAautomeas_high(ORBITAdevhdl handle, ORBITAresult* result)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (result == nullptr)
        return ORBITA_ERR_RANGE;
    Sleep(100);
    // Starts from sensitivity 0, unlike intORBITAautomeas, and goes to sensitivity 1 only for dim
    // light.
    int rc = measure(handle, 0, 9, 1, result);
    if (rc != 0)
        return rc;
    float r = headroom();
    int sensitivity = 0;
    int gain = 9;
    if (r < 1) {
        // Gain 9 has just overloaded at this sensitivity, so 8 is the highest gain still worth
        // choosing.
        rc = lowSensitivityGain(handle, result, 8, &gain);
        if (rc != 0)
            return rc;
    } else if (r < 8) {
        // A ratio of 3 gives gain 10, and 4 up to just below 8 gives 11. From 8 on, even gain 11
        // would leave a doubling unused, so the branch below changes the sensitivity instead.
        gain = gainFor(r, 9, 11);
    } else {
        sensitivity = 1;
        // The ratio measured at sensitivity 0 says nothing exact about sensitivity 1, so a new
        // probe there provides the headroom for the gain.
        rc = measure(handle, 1, 9, 1, result);
        if (rc != 0)
            return rc;
        gain = gainFor(headroom(), 9, 12);
    }
    return finish(handle, mouse, sensitivity, gain, 8, 11, result);
}

int ORBITAautomeas(ORBITAdevhdl handle, ORBITAresult* result)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (result == nullptr)
        return ORBITA_ERR_RANGE;
    log1("ORBITAautomeas: Device %s, measure.\n", mouse->iPR84GetIntSerialNumber());
    int rc = state().intPrecision == 1 ? intORBITAautomeas_high(handle, result) : intORBITAautomeas(handle, result);
    if (rc < 0)
        log1("ORBITAautomeas: Device %s, measure error %d.\n", mouse->iPR84GetIntSerialNumber(), rc);
    return rc;
}

// One measurement at the caller's setting, with no ranging and no retry. The setting stays in the
// shared parameters afterwards.
int ORBITAmeas(ORBITAdevhdl handle, ORBITAresult* result, ORBITAparams* params)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (result == nullptr || params == nullptr)
        return ORBITA_ERR_RANGE;
    const char* serial = mouse->iPR84GetIntSerialNumber();
    log1("ORBITAmeas: Device %s, measure.\n", serial);
    PR84_MEASURE_PARAMS& p = state().params;
    p.gain = params->gain;
    p.averaging = params->averaging;
    p.sensitivity = params->sensitivity;
    PR84_INTERNAL_STATE& results = state().results;
    int rc = mouse->iMeasure(&p, &results);
    if (rc != 0) {
        log1("ORBITAmeas: Device %s, measure error %d.\n", serial, rc);
        return deviceCode(rc);
    }
    float scl = state().scl;
    float level = rawLevel(results);
    result->X = scl * results.values[16];
    result->Y = scl * results.values[17];
    result->Z = scl * results.values[18];
    // Here level is a coarse brightness and not the 0 or 1 that intORBITAmeasext writes: a raw
    // level of 123456 gives 1 + 12 = 13.
    result->level = 1 + static_cast<std::int32_t>(level / 10000.0f);
    log1("ORBITAmeas: Device %s, X: %f, Y: %f, Z: %f\t", serial, result->X, result->Y, result->Z);
    log2("Sens: %d, Gain: %d, Avg: %d, Level: %.0f ", p.sensitivity, p.gain, p.averaging, level);
    log1("Temp: %.1fC", results.values[0]);
    if (overloaded()) {
        std::uint32_t status = results.status;
        log1("ORBITAmeas: Device %s, sensor overload: red: %d, green: %d, blue: %d.\n", serial,
             static_cast<int>(status & 1), static_cast<int>(status & 2), static_cast<int>(status & 4));
        // Returned after result has been filled, so the caller does get the overloaded values
        // along with the error.
        return ORBITA_ERR_OVERLOAD;
    }
    return ORBITA_OK;
}

int ORBITAcal(ORBITAdevhdl handle, ORBITAparams* params)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    if (params == nullptr)
        return ORBITA_ERR_RANGE;
    const char* serial = mouse->iPR84GetIntSerialNumber();
    PR84_MEASURE_PARAMS& p = state().params;
    p.gain = params->gain;
    p.averaging = params->averaging;
    p.sensitivity = params->sensitivity;
    log1("ORBITAcal: Device %s, calibrating Sens %d, Gain %d, Avg %d.\n", serial, p.sensitivity, p.gain, p.averaging);
    // Zero adjusts this one setting; ORBITAautocal repeats the same call for its whole table.
    int rc = mouse->iPR84ZeroAdjustSingleSetting(&p);
    if (rc != 0) {
        log1("ORBITAcal: Device %s, calibration error %d.\n", serial, rc);
        return deviceCode(rc);
    }
    return ORBITA_OK;
}

int ORBITAautocal(ORBITAdevhdl handle)
{
    CColorMouse* mouse = device(handle);
    if (mouse == nullptr)
        return ORBITA_ERR_HANDLE;
    const char* serial = mouse->iPR84GetIntSerialNumber();
    log1("ORBITAautocal: Device %s, calibrate device.\n", serial);
    // Sent before the darkness check, so a run that ends in ORBITA_ERR_DARK has already reset the
    // zero adjust and should be repeated with the sensor covered.
    mouse->iPR84ResetZeroAdjust();
    ORBITAresult probe{};
    // Gain 12 at sensitivity 1 is the highest setting in the table below, where stray light shows
    // up most clearly.
    int rc = measure(handle, 1, 12, 1, &probe);
    if (rc != 0)
        return rc;
    if (state().results.values[2] > kDarkLimit)
        return ORBITA_ERR_DARK;

    struct Setting {
        int sensitivity;
        int gain;
    };
    // Every setting the auto-ranging ends on, each with the averaging its final measurement uses.
    static constexpr Setting kSettings[] = {{1, 12}, {1, 11}, {1, 10}, {1, 9}, {1, 8}, {1, 7}, {0, 11},
                                            {0, 10}, {0, 9},  {0, 8},  {0, 7}, {0, 6}, {0, 5}};
    for (const Setting& setting : kSettings) {
        // Gains 12 and 11 get averaging 4 and the rest 6, or all get 10 with avgPrecision set.
        // Choose the precision before calibrating, so that it matches the later measurements.
        int averaging = finalAveraging(setting.gain);
        intORBITAsetparam(handle, setting.sensitivity, setting.gain, averaging);
        log1(setting.sensitivity == 1 ? "ORBITAautocal: Device %s, calibrating High, Gain %d, Avg %d.\n"
                                      : "ORBITAautocal: Device %s, calibrating Low, Gain %d, Avg %d.\n",
             serial, setting.gain, averaging);
        rc = mouse->iPR84ZeroAdjustSingleSetting(&state().params);
        // The first failure ends the run; settings handled before it stay adjusted, the remaining
        // ones do not get their turn.
        if (rc != 0) {
            log1("ORBITAautocal: Device %s, calibration error %d.\n", serial, rc);
            return deviceCode(rc);
        }
    }
    return ORBITA_OK;
}

void ORBITAhint(ORBITAdevhdl handle, ORBITAresult* result)
{
    if (device(handle) == nullptr || result == nullptr)
        return;
    ORBITApreval[0] = result->X;
    ORBITApreval[1] = result->Y;
    ORBITApreval[2] = result->Z;
    log1("ORBITAhint: Device %s, hint.\n", device(handle)->iPR84GetIntSerialNumber());
    log1("X: %4.2f, Y: %4.2f, Z: %4.2f\n", result->X, result->Y, result->Z);
    intORBITAXYZtoRGB(ORBITApreval, ORBITArgbhint);
    log1("R: %d, G: %d, B: %d.\n", ORBITArgbhint[0], ORBITArgbhint[1], ORBITArgbhint[2]);
}

void intORBITAXYZtoRGB(const float* xyz, std::int32_t* rgb)
{
    static constexpr float kM[3][3] = {{0.0324457f, -0.0166895f, -0.00557001f},
                                       {-0.0107997f, 0.0203691f, 0.0000533097f},
                                       {0.000905988f, -0.0024276f, 0.0140066f}};
    for (int row = 0; row < 3; ++row) {
        float v = kM[row][0] * xyz[0] + kM[row][1] * xyz[1] + kM[row][2] * xyz[2];
        // Clamped before the power, because a negative base with a fractional exponent gives NaN,
        // and to keep the result within 0 to 255.
        v = std::min(1.0f, std::max(0.0f, v));
        // Adding 0.5 makes the cast round to nearest. X = Y = Z = 100 gives about 1.019, 0.962 and
        // 1.249 before the clamp, and so 255, 250 and 255.
        rgb[row] = static_cast<std::int32_t>(255.0f * std::pow(v, 0.5028442f) + 0.5f);
    }
}

} // extern "C"
