/*
 * Answers model questions from the product name and moves a monitor's picture settings between the
 * device and a MonitorParameter record. Tables travel as 256 or 1024 entries per channel,
 * depending on 10-bit support, and preset mode 10 switches the 256-entry path to other table
 * kinds. The colour matrix is split into three gains and a normalised matrix when a record is
 * read, and multiplied together again when it is written. Reading and writing go through the same
 * member tables and the same matrix index, so a record read from a monitor can be written back to
 * it. Most library calls run inside monitorCall, and the first failure ends the operation.
 */
#include "monitor/TWMonitorUtils.h"

#include <cmath>
#include <cstring>

#include "MonitorParameter.h"
#include "clock/Clock.h"
#include "monitor/MonitorCall.h"
#include "twbase/MatrixTmp.h"
#include "vora/ErrorCode.h"

namespace {

const char* const kStablePanels[] = {"RK101", "RK103", "RK104", "RK102", "RK108", "RK117",
                                     "RK105", "RK109", "RK107", "RK110", "RK106", "RK118"};
const char* const kFlatfieldTCOffAtLaunch[] = {"RK112", "RK115", "RK121", "RK123"};

// An entry of a 10-bit table the monitor reports as clipped.
const double kClippedEntry = 1.000962243;

// N is deduced from the array, so a name can be added to a list without touching a count. The
// match is exact and case-sensitive.
template <std::size_t N>
bool oneOf(const std::string& product, const char* const (&names)[N])
{
    for (const char* name : names)
        if (product == name)
            return true;
    return false;
}

// Sample k of the eight linearity samples: 0, 32, 64, 96, 128, 159, 191, 223.
int sampleIndex(int k) { return static_cast<int>(std::floor(k * 0.125 * 255 + 0.5)); }

// Rise per entry scaled by 255, so a table with t[i] = i / 255 has slope 1 in every segment. For k
// = 5 the samples are 128 and 159: (31 / 255) / 31 * 255 = 1. The division by b - a matters
// because segments are 31 or 32 entries long. k must be at least 1.
double segmentSlope(const std::vector<double>& t, int k)
{
    int a = sampleIndex(k - 1);
    int b = sampleIndex(k);
    return (t[b] - t[a]) / (b - a) * 255;
}

// Preset mode 10 on a preset-mode monitor selects the emulation LUT kinds.
bool inMode10(const std::string& s, const std::string& p)
{
    // Monitors that answer yes here are never asked for a preset mode and use the ordinary table
    // kinds.
    if (DxCtrlSupportedMode(s.c_str(), p.c_str()))
        return false;
    DxCtrlPresetMode preset;
    preset.number = -1;
    dxCheckRead(DxCtrlGetPresetMode(s.c_str(), p.c_str(), &preset));
    return preset.number == DXC_PRESET_EMULATION;
}

// Picks the middle matrix, the lower one for an even count: 1 gives 0, 3 gives 1, 4 gives 1.
// Getter and setter both come here, so they address the same matrix.
uint16_t matrixIndex(const std::string& s, const std::string& p)
{
    uint16_t count = 0;
    dxCheckRead(DxCtrlGetColorMatrixCount(s.c_str(), p.c_str(), &count));
    return count == 0 ? 0 : static_cast<uint16_t>((count - 1) / 2);
}

// Gains are the row sums of the colour matrix; the emulation matrix is each row
// divided by its gain.
int GetGainAndEmulationMatrix(const std::string& s, const std::string& p, double* red, double* green, double* blue,
                              double out[9])
{
    return monitorCall([&] {
        double m[9] = {0};
        // The nested call returns a code, and dxCheck turns a failing one back into an exception,
        // so no gain is computed from an unread matrix.
        dxCheck(TWMonitorGetMatrix(s, p, m));
        double gains[3];
        for (int r = 0; r < 3; ++r)
            gains[r] = m[3 * r] + m[3 * r + 1] + m[3 * r + 2];
        // The inverse of this diagonal stands on the left, which scales rows. A row {1, 0.5, 0.5}
        // has gain 2 and becomes {0.5, 0.25, 0.25}, so each resulting row sums to 1. Outputs are
        // written only after the product has succeeded.
        double d[9] = {gains[0], 0, 0, 0, gains[1], 0, 0, 0, gains[2]};
        // A zero gain makes the diagonal singular: the inverse throws vora::kErrorInvalidArgument.
        matrixtmp<double> e = ~matrixtmp<double>(d, 3, 3) * matrixtmp<double>(m, 3, 3);
        *red = gains[0];
        *green = gains[1];
        *blue = gains[2];
        e.copyToArray(out, 9);
        return 0;
    });
}

} // namespace

// A difference equal to eps still counts as equal; a NaN on either side makes the result false.
bool doubles_equal(double a, double b, double eps) { return eps >= std::fabs(a - b); }

bool IsLiner1(const std::vector<double>& table, double slope, double tolerance)
{
    if (table.size() < 256)
        return false;
    // Checks all seven segments against the given slope. The negated <= also rejects a NaN slope,
    // which a plain > test would let through. Entries above 223 are not looked at.
    for (int k = 1; k <= 7; ++k)
        if (!(std::fabs(segmentSlope(table, k) - slope) <= tolerance))
            return false;
    return true;
}

bool IsLiner2(const std::vector<double>& table)
{
    if (table.size() < 256)
        return false;
    // Compares neighbouring segments, so the slope itself may be anything. Six comparisons of
    // 0.0001 each allow the first and last segment to differ by up to about 0.0006.
    for (int k = 2; k <= 7; ++k)
        if (!(std::fabs(segmentSlope(table, k) - segmentSlope(table, k - 1)) <= 0.0001))
            return false;
    return true;
}

bool IsIdentity(const double m[9])
{
    for (int i = 0; i < 9; ++i) {
        // In row order the diagonal of a 3x3 matrix is at 0, 4 and 8, the multiples of 4.
        double expected = (i % 4 == 0) ? 1.0 : 0.0;
        if (!doubles_equal(m[i], expected, 1e-9))
            return false;
    }
    return true;
}

// A list of exceptions: a product missing from kStablePanels, including a new or empty name,
// counts as unstable.
bool TWMonitorIsUnstablePanel(const std::string&, const std::string& product) { return !oneOf(product, kStablePanels); }

bool TWMonitorNeedsFlatfieldTCOffAtLaunch(const std::string&, const std::string& product)
{
    return oneOf(product, kFlatfieldTCOffAtLaunch);
}

bool TWMonitorNeedsFlatfieldTCUpdate(const std::string& serial, const std::string& product)
{
    // Needs both the monitor's support and a product outside the off-at-launch list, so adding a
    // product there also ends its updates.
    return DxCtrlSupportedFlatfieldTCStatus(serial.c_str(), product.c_str()) &&
           !TWMonitorNeedsFlatfieldTCOffAtLaunch(serial, product);
}

bool TWMonitorSupportedStandardModeCalibrationWithSelfCorrection(const std::string&, const std::string& product)
{
    return product == "RK124" || product == "RK122";
}

namespace {

// Not every monitor with 10-bit tables has a front table: one without keeps its
// 1024 entries in the 10-bit table alone, and a front-table call on it fails. Only
// then is the 10-bit table used, so a monitor with a front table sees no other call.
bool withoutFrontLUT(int32_t frontResult, const char* s, const char* p)
{
    // The size is asked for only after a front-table failure. If a front table exists, the caller
    // keeps the original failure code instead of trying the other table.
    return frontResult < 0 && DxCtrlGetFrontLUTSize(s, p) <= 0;
}

} // namespace

int TWMonitorGetCurrentLUT(const std::string& serial, const std::string& product, std::vector<double>& red,
                           std::vector<double>& green, std::vector<double>& blue)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        bool mode10 = inMode10(serial, product);
        if (DxCtrlSupportedLUT10bit(s, p)) {
            // All three channels are read into locals first, so a failed 10-bit read appends
            // nothing to the caller's vectors.
            std::vector<double> r(1024, 0.0), g(1024, 0.0), b(1024, 0.0);
            const int32_t front = DxCtrlGetFrontLUT(s, p, 10, r.data(), g.data(), b.data(), 1024);
            dxCheckRead(withoutFrontLUT(front, s, p) ? DxCtrlGetLUT10bit(s, p, r.data(), g.data(), b.data()) : front);
            // The library marks a clipped entry with a special value; it is replaced so that
            // callers get an ordinary number.
            auto entry = [](double v) { return v == DXC_LUT_CLIPPED ? kClippedEntry : v; };
            for (int i = 0; i < 1024; ++i) {
                red.push_back(entry(r[i]));
                green.push_back(entry(g[i]));
                blue.push_back(entry(b[i]));
            }
            return 0;
        }
        std::vector<double>* out[] = {&red, &green, &blue};
        for (int c = 0; c < 3; ++c) {
            double t[256] = {0};
            // Kinds 1, 2, 3 are red, green, blue normally, and 5, 6, 7 in mode 10. Each channel is
            // appended as soon as it is read, so a failure on green leaves red already longer.
            dxCheckRead(DxCtrlGetLUT(s, p, (mode10 ? 5 : 1) + c, t, nullptr));
            out[c]->insert(out[c]->end(), t, t + 256);
        }
        return 0;
    });
}

int TWMonitorSetCurrentLUT(const std::string& serial, const std::string& product, std::vector<double> red,
                           std::vector<double> green, std::vector<double> blue)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        bool mode10 = inMode10(serial, product);
        // Tables of unequal sizes would be read past the end of the shorter ones.
        if (green.size() != red.size() || blue.size() != red.size())
            return static_cast<int>(vora::kErrorInvalidArgument);
        // The table size alone picks the path, so a 256-entry table goes to the ordinary kinds
        // even on a monitor with 10-bit tables.
        if (red.size() == 1024) {
            if (!DxCtrlSupportedLUT10bit(s, p))
                return static_cast<int>(vora::kErrorInvalidArgument);
            const int32_t front = DxCtrlSetFrontLUT(s, p, 10, red.data(), green.data(), blue.data(), 1024);
            dxCheck(withoutFrontLUT(front, s, p) ? DxCtrlSetLUT10bit(s, p, red.data(), green.data(), blue.data())
                                                 : front);
            return 0;
        }
        if (red.size() != 256)
            return static_cast<int>(vora::kErrorInvalidArgument);
        const std::vector<double>* in[] = {&red, &green, &blue};
        // Channels are written one at a time: if blue fails, red and green already hold the new
        // tables.
        for (int c = 0; c < 3; ++c)
            dxCheck(DxCtrlSetLUT(s, p, (mode10 ? 5 : 1) + c, in[c]->data(), nullptr));
        return 0;
    });
}

int TWMonitorGetMatrix(const std::string& serial, const std::string& product, double out[9])
{
    return monitorCall([&] {
        uint16_t index = matrixIndex(serial, product);
        dxCheckRead(DxCtrlGetColorMatrix(serial.c_str(), product.c_str(), index, out));
        return 0;
    });
}

int TWMonitorSetMatrix(const std::string& serial, const std::string& product, const double matrix[9])
{
    return monitorCall([&] {
        uint16_t index = matrixIndex(serial, product);
        dxCheck(DxCtrlSetColorMatrix(serial.c_str(), product.c_str(), index, matrix));
        return 0;
    });
}

int TWMonitorGetEmulationMatrix(const std::string& serial, const std::string& product, double out[9])
{
    // The gains are computed along with the matrix and dropped here; a zero gain therefore fails
    // this call too.
    double r, g, b;
    return GetGainAndEmulationMatrix(serial, product, &r, &g, &b, out);
}

namespace {

typedef int32_t (*IntGetter)(const char*, const char*, int32_t*);
typedef int32_t (*IntSetter)(const char*, const char*, int32_t);

// Ties a record field to its library getter and setter, so one row serves both reading and writing
// and the two cannot drift apart. The kLightness rows use it as well.
struct HueSaturation {
    int32_t MonitorParameter::*field;
    IntGetter get;
    IntSetter set;
};

const HueSaturation kHueSaturation[] = {
    {&MonitorParameter::redHue, DxCtrlGetRedHue2, DxCtrlSetRedHue2},
    {&MonitorParameter::redSaturation, DxCtrlGetRedSaturation2, DxCtrlSetRedSaturation2},
    {&MonitorParameter::greenHue, DxCtrlGetGreenHue2, DxCtrlSetGreenHue2},
    {&MonitorParameter::greenSaturation, DxCtrlGetGreenSaturation2, DxCtrlSetGreenSaturation2},
    {&MonitorParameter::blueHue, DxCtrlGetBlueHue2, DxCtrlSetBlueHue2},
    {&MonitorParameter::blueSaturation, DxCtrlGetBlueSaturation2, DxCtrlSetBlueSaturation2},
    {&MonitorParameter::cyanHue, DxCtrlGetCyanHue2, DxCtrlSetCyanHue2},
    {&MonitorParameter::cyanSaturation, DxCtrlGetCyanSaturation2, DxCtrlSetCyanSaturation2},
    {&MonitorParameter::magentaHue, DxCtrlGetMagentaHue2, DxCtrlSetMagentaHue2},
    {&MonitorParameter::magentaSaturation, DxCtrlGetMagentaSaturation2, DxCtrlSetMagentaSaturation2},
    {&MonitorParameter::yellowHue, DxCtrlGetYellowHue2, DxCtrlSetYellowHue2},
    {&MonitorParameter::yellowSaturation, DxCtrlGetYellowSaturation2, DxCtrlSetYellowSaturation2},
};

// Kept apart from kHueSaturation because these calls are made only when the monitor supports
// six-colour lightness.
const HueSaturation kLightness[] = {
    {&MonitorParameter::redLightness, DxCtrlGetRedLightness, DxCtrlSetRedLightness},
    {&MonitorParameter::greenLightness, DxCtrlGetGreenLightness, DxCtrlSetGreenLightness},
    {&MonitorParameter::blueLightness, DxCtrlGetBlueLightness, DxCtrlSetBlueLightness},
    {&MonitorParameter::cyanLightness, DxCtrlGetCyanLightness, DxCtrlSetCyanLightness},
    {&MonitorParameter::magentaLightness, DxCtrlGetMagentaLightness, DxCtrlSetMagentaLightness},
    {&MonitorParameter::yellowLightness, DxCtrlGetYellowLightness, DxCtrlSetYellowLightness},
};

} // namespace

int TWMonitorGetMonitorParameter(const std::string& serial, const std::string& product, MonitorParameter* out)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // The library fills a long while the record holds 32 bits, hence the local and the cast.
        long step = 0;
        dxCheckRead(DxCtrlGetBrightnessForStep(s, p, &step));
        out->brightness = static_cast<int32_t>(step);
        step = 0;
        dxCheckRead(DxCtrlGetContrastForStep(s, p, &step));
        out->contrast = static_cast<int32_t>(step);
        // Tables are appended, so the record should come in with empty ones. A second read into
        // the same record would give 512 entries per channel, a size TWMonitorSetCurrentLUT
        // rejects.
        dxCheck(TWMonitorGetCurrentLUT(serial, product, out->redLUT, out->greenLUT, out->blueLUT));
        if (DxCtrlSupportedHLGSystemGamma(s, p)) {
            bool enable = out->hlgSystemGammaEnable;
            dxCheckRead(DxCtrlGetHLGSystemGammaEnable(s, p, &enable));
            out->hlgSystemGammaEnable = enable;
            // The gamma is read only while it is enabled; otherwise the record keeps its earlier
            // value. Without HLG support none of the HLG fields is touched.
            if (enable) {
                DxCtrlHLGSystemGamma gamma = out->hlgSystemGamma;
                dxCheckRead(DxCtrlGetHLGSystemGamma(s, p, &gamma));
                out->hlgSystemGamma = gamma;
            }
            if (DxCtrlSupportedHLGSystemGammaClipping(s, p)) {
                uint8_t clipping = 0;
                dxCheckRead(DxCtrlGetHLGSystemGammaClipping(s, p, &clipping));
                out->hlgClipping = clipping ? 1 : 0;
            }
        }
        for (const HueSaturation& h : kHueSaturation)
            dxCheck(h.get(s, p, &(out->*h.field)));
        if (DxCtrlSupported6ColorsLightness(s, p))
            for (const HueSaturation& h : kLightness)
                dxCheck(h.get(s, p, &(out->*h.field)));
        dxCheck(GetGainAndEmulationMatrix(serial, product, &out->redGain, &out->greenGain, &out->blueGain,
                                          out->emulationMatrix));
        return 0;
    });
}

// Settings are applied one after another and not rolled back, so a failure leaves the monitor with
// the earlier ones changed.
int TWMonitorSetMonitorParameter(const std::string& serial, const std::string& product, const MonitorParameter& in)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        dxCheck(DxCtrlSetBrightnessForStep(s, p, in.brightness));
        dxCheck(DxCtrlSetContrastForStep(s, p, in.contrast));
        dxCheck(TWMonitorSetCurrentLUT(serial, product, in.redLUT, in.greenLUT, in.blueLUT));
        if (DxCtrlSupportedHLGSystemGamma(s, p)) {
            dxCheck(DxCtrlSetHLGSystemGammaEnable(s, p, in.hlgSystemGammaEnable));
            if (in.hlgSystemGammaEnable)
                dxCheck(DxCtrlSetHLGSystemGamma(s, p, in.hlgSystemGamma));
            if (DxCtrlSupportedHLGSystemGammaClipping(s, p))
                dxCheck(DxCtrlSetHLGSystemGammaClipping(s, p, in.hlgClipping != 0));
        }
        // Undoes the split made by GetGainAndEmulationMatrix: gain 2 times the row {0.5, 0.25,
        // 0.25} gives {1, 0.5, 0.5}. The gains must stay on the left, as on the right they would
        // scale columns.
        double d[9] = {in.redGain, 0, 0, 0, in.greenGain, 0, 0, 0, in.blueGain};
        double m[9];
        (matrixtmp<double>(d, 3, 3) * matrixtmp<double>(in.emulationMatrix, 3, 3)).copyToArray(m, 9);
        dxCheck(TWMonitorSetMatrix(serial, product, m));
        for (const HueSaturation& h : kHueSaturation)
            dxCheck(h.set(s, p, in.*h.field));
        if (DxCtrlSupported6ColorsLightness(s, p))
            for (const HueSaturation& h : kLightness)
                dxCheck(h.set(s, p, in.*h.field));
        return 0;
    });
}

int TWMonitorGenerateFillBlackColorPatch(const std::string& serial, const std::string& product)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    unsigned width = 0, height = 0;
    DxCtrlGetNativeResolution(s, p, &width, &height);
    DxCtrlColorPatch patch = {0.0, 0.0, 0.0, 1, 1, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    int32_t r = DxCtrlShowColorPatch(s, p, patch.R, patch.G, patch.B, patch.mode1, patch.mode2, patch.x, patch.y,
                                     patch.width, patch.height);
    // The wait runs whatever the patch call returned, and that result is handed back as it is,
    // without monitorCall or a failure check.
    twqz::clock::wait(500);
    return r;
}

// True when a monitor with a 3D LUT, table kind 1 and a colour matrix currently has an identity
// matrix. No table content is read, and a failed matrix read also gives false.
bool TWMonitor3DLUTIsChanged(const std::string& serial, const std::string& product)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupported3DLUT(s, p) || !DxCtrlSupportedLUT(s, p, 1) || !DxCtrlSupportedColorMatrix(s, p))
        return false;
    double m[9] = {0};
    if (TWMonitorGetMatrix(serial, product, m) < 0)
        return false;
    return IsIdentity(m);
}

int TWMonitorGetVGDDataString(const std::string& serial, const std::string& product, std::string& out)
{
    return monitorCall([&] {
        unsigned size = 0, other = 0;
        dxCheckRead(DxCtrlFSGetVGDSize(serial.c_str(), product.c_str(), &size, &other));
        std::vector<unsigned char> buffer(size, 0);
        dxCheckRead(DxCtrlFSGetVGDData(serial.c_str(), product.c_str(), 0, buffer.data(), size));
        // The size test must come first, since buffer[0] does not exist in an empty buffer. Both
        // cases return 0 with out unchanged, so a caller should clear it beforehand to recognise
        // them.
        if (size == 0 || buffer[0] == 0xFF)
            return 0;
        std::size_t n = 0;
        // The text ends at the first zero byte or at the end of the buffer, so data without a
        // terminator is not overrun: the bytes 41 42 00 43 (hex) give "AB".
        while (n < buffer.size() && buffer[n] != 0)
            ++n;
        out.assign(reinterpret_cast<const char*>(buffer.data()), n);
        return 0;
    });
}
