/*
 * Estimates the luminance of a patch by combining the monitor's tone tables, its direct matrix,
 * the luminance shares of its primaries and a white luminance. The helpers in the unnamed
 * namespace throw dxerror_exception when a checked read fails; the brightness, raw and estimate
 * functions turn that into MCCode::MonitorFailed, while the two direct-matrix functions let it
 * through. The overloads taking serial and product build a DxcLuminanceMonitor and forward to the
 * ones taking a monitor. No state is kept between calls, so every call reads the monitor afresh.
 */
#include "calibration/EstimateLuminance.h"

#include <cmath>
#include <utility>

#include "calibration/CalcChecks.h"
#include "calibration/DxcLuminanceMonitor.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace {

// A monitor read judged by the monitor-failure rule; failures become MCCode::MonitorFailed.
void read(int32_t result)
{
    if (dxIsFailure(result))
        throw dxerror_exception(static_cast<uint32_t>(MCCode::MonitorFailed));
}

// Shares, or vora::kErrorInvalidArgument when the chromaticities span no colour space.
int32_t shares(ALuminanceMonitor& monitor, double (&s)[3])
{
    PrimaryColours pc{};
    monitor.getSystemChromaticity(&pc); // not examined: a failed read leaves zeros
    const colour* p[3] = {&pc.red, &pc.green, &pc.blue};
    // Each column holds x, y and z = 1 - x - y of one primary. Solving m * k = white gives the
    // amount of each primary that mixes to white.
    const double m[9] = {
        p[0]->x,
        p[1]->x,
        p[2]->x,
        p[0]->y,
        p[1]->y,
        p[2]->y,
        1 - p[0]->x - p[0]->y,
        1 - p[1]->x - p[1]->y,
        1 - p[2]->x - p[2]->y,
    };
    const colour& w = pc.white;
    // White as XYZ scaled to Y = 1, which is why the three shares sum to 1. A zero record gives 0
    // / 0 here, so it cannot yield finite shares.
    const double wv[3] = {w.x / w.y, 1.0, (1 - w.x - w.y) / w.y};
    double k[3] = {NAN, NAN, NAN};
    try {
        (~matrixtmp<double>(m, 3, 3) * matrixtmp<double>(wv, 3, 1)).copyToArray(k, 3);
    } catch (const twerror_exception&) {
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    }
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = p[i]->y * k[i];
        if (!std::isfinite(out[i]))
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
    }
    // Copied only after all three values proved finite, so s is untouched on failure.
    for (int i = 0; i < 3; ++i)
        s[i] = out[i];
    return 0;
}

// (1, 1, 1) . D . s, or v . D . s.
double weigh(const double (&v)[3], const matrixtmp<double>& d, const double (&s)[3])
{
    double ds[3] = {NAN, NAN, NAN};
    (d * matrixtmp<double>(s, 3, 1)).copyToArray(ds, 3);
    return v[0] * ds[0] + v[1] * ds[1] + v[2] * ds[2];
}

struct ContrastRange {
    bool supported;
    long max;
    long min;
};

ContrastRange contrastRange(ALuminanceMonitor& monitor)
{
    // Any answer other than 1, an error code included, counts as no contrast control and leaves
    // the range at 0, 0.
    ContrastRange r{monitor.supportedContrast() == 1, 0, 0};
    if (r.supported)
        read(monitor.getRangeContrastForStep(&r.max, &r.min));
    return r;
}

long brightnessStep(ALuminanceMonitor& monitor)
{
    long b = 0;
    read(monitor.getBrightnessForStep(&b));
    if (monitor.supportedContrast() != 1)
        return b;
    long max = 0, min = 0;
    read(monitor.getRangeBrightnessForStep(&max, &min));
    // Contrast counts only once brightness sits at its minimum; above that the brightness step is
    // the answer by itself.
    if (b != min)
        return b;
    long contrast = 0;
    read(monitor.getContrastForStep(&contrast));
    // Full contrast gives exactly min, so the scale has no jump where contrast takes over. With
    // min 0 and contrast 80 of a maximum of 100 the step is 80 + 0 - 100 = -20.
    return contrast + min - contrastRange(monitor).max;
}

long maxBrightnessStep(ALuminanceMonitor& monitor)
{
    long max = 0, min = 0;
    // Stricter than read(): any nonzero result fails, whatever dxIsFailure would say of it.
    if (monitor.getRangeBrightnessForStep(&max, &min) != 0)
        throw dxerror_exception(static_cast<uint32_t>(MCCode::MonitorFailed));
    return max;
}

long minBrightnessStep(ALuminanceMonitor& monitor)
{
    long max = 0, min = 0;
    monitor.getRangeBrightnessForStep(&max, &min); // not examined
    const ContrastRange c = contrastRange(monitor);
    // The scale is extended down by half the contrast range, in integer division: brightness
    // minimum 0 and contrast 0 to 100 give -50.
    if (c.supported)
        min -= (c.max - c.min) / 2;
    return min;
}

// Brightness ratio, or vora::kErrorInvalidArgument for an empty brightness range.
int32_t brightnessRatio(ALuminanceMonitor& monitor, double* ratio)
{
    const long b = brightnessStep(monitor);
    const long min = minBrightnessStep(monitor);
    const long max = maxBrightnessStep(monitor);
    // An empty range would divide by zero below. Otherwise step -20 between -50 and 100 gives 30 /
    // 150 = 0.2.
    if (max == min)
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    *ratio = static_cast<double>(b - min) / static_cast<double>(max - min);
    return 0;
}

DxcLuminanceMonitor monitorOf(const char* serial, const char* product)
{
    // A std::string must not be built from a null pointer, so null becomes an empty name.
    return DxcLuminanceMonitor(serial ? serial : "", product ? product : "");
}

} // namespace

int32_t GetNativeRGBLuminanceRation(ALuminanceMonitor& monitor, double* red, double* green, double* blue)
{
    double s[3];
    // The shares land in a local array first, so the three out-values change together or not at
    // all.
    if (const int32_t r = shares(monitor, s))
        return r;
    *red = s[0];
    *green = s[1];
    *blue = s[2];
    return 0;
}

uint16_t GetDirectMatrixIndex(ALuminanceMonitor& monitor)
{
    uint16_t count = 0;
    read(monitor.getColorMatrixCount(&count));
    // Picks the middle index, the lower one for an even count: 3 and 4 give 1, 5 gives 2. Counts
    // of 0 and 1 give 0.
    return count >= 2 ? static_cast<uint16_t>((count - 1) / 2) : 0;
}

matrixtmp<double> GetDirectMatrix(ALuminanceMonitor& monitor)
{
    const uint16_t index = GetDirectMatrixIndex(monitor);
    double m[9] = {};
    read(monitor.getColorMatrix(index, m));
    return matrixtmp<double>(m, 3, 3);
}

int32_t CalcRawLuminance(ALuminanceMonitor& monitor, double luminance, double* raw)
{
    // Rejected before the monitor is touched.
    if (luminance == 0 || !std::isfinite(luminance))
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    try {
        // Degenerate shares are judged after the reads: an unreadable monitor
        // (which leaves the zero record) is a monitor failure.
        double s[3];
        const int32_t sharesResult = shares(monitor, s);
        const matrixtmp<double> d = GetDirectMatrix(monitor);
        if (sharesResult)
            return sharesResult;
        // k is the summed output of full drive on all channels after the matrix, relative to
        // white. With k = 0.8, a luminance of 100 needs a raw luminance of 125.
        const double k = weigh({1.0, 1.0, 1.0}, d, s);
        if (k == 0 || !std::isfinite(k))
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        *raw = luminance / k;
        return 0;
    } catch (const dxerror_exception&) {
        return MCCode::MonitorFailed;
    }
}

int32_t getBrightness(ALuminanceMonitor& monitor, long* out)
{
    try {
        *out = brightnessStep(monitor);
        return 0;
    } catch (const dxerror_exception&) {
        return MCCode::MonitorFailed;
    }
}

int32_t getMaxBrightness(ALuminanceMonitor& monitor, long* out)
{
    try {
        *out = maxBrightnessStep(monitor);
        return 0;
    } catch (const dxerror_exception&) {
        return MCCode::MonitorFailed;
    }
}

int32_t getMinBrightness(ALuminanceMonitor& monitor, long* out)
{
    try {
        *out = minBrightnessStep(monitor);
        return 0;
    } catch (const dxerror_exception&) {
        return MCCode::MonitorFailed;
    }
}

int32_t GetBrightnessRatio(ALuminanceMonitor& monitor, double* ratio)
{
    try {
        return brightnessRatio(monitor, ratio);
    } catch (const dxerror_exception&) {
        return MCCode::MonitorFailed;
    }
}

int32_t EstimateCurrentLuminance(ALuminanceMonitor& monitor, colour patch,
                                 std::vector<std::pair<double, double>> whiteByRatio, double maxLuminance,
                                 double* estimate)
{
    // The patch indexes the 256-entry tables.
    for (double c : {patch.red, patch.green, patch.blue})
        if (!(c >= 0.0 && c <= 1.0))
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
    try {
        // As for the raw luminance, degenerate shares are judged after every read.
        double s[3];
        const int32_t sharesResult = shares(monitor, s);
        const matrixtmp<double> d = GetDirectMatrix(monitor);
        double lut[3][256];
        for (int c = 0; c < 3; ++c)
            read(monitor.getLUT(c + 1, lut[c]));
        // The index is truncated, not rounded: 0.5 * 255 = 127.5 reads entry 127, and 1.0 reads
        // the last entry, 255. The range check above keeps it inside the table.
        const double v[3] = {
            lut[0][static_cast<int>(patch.red * 255)],
            lut[1][static_cast<int>(patch.green * 255)],
            lut[2][static_cast<int>(patch.blue * 255)],
        };

        double white;
        // Any other number of pairs, none or three included, falls back to maxLuminance.
        if (whiteByRatio.size() == 2) {
            const auto& [r1, l1] = whiteByRatio[0];
            const auto& [r2, l2] = whiteByRatio[1];
            // Equal ratios would divide by zero, and equal luminances are refused as well, since
            // they show no dependence on brightness.
            if (l1 == l2 || r1 == r2)
                return static_cast<int32_t>(vora::kErrorGeneral);
            // Line through both points: (0, 50) and (1, 250) give slope 200 and intercept 50, so a
            // ratio of 0.4 means a white of 130.
            const double slope = (l2 - l1) / (r2 - r1);
            const double intercept = l2 - r2 * slope;
            double ratio = 0;
            // An empty brightness range comes back as a code, while a failed read throws to the
            // handler below.
            if (const int32_t r = brightnessRatio(monitor, &ratio))
                return r;
            white = slope * ratio + intercept;
        } else {
            if (maxLuminance == 0)
                return static_cast<int32_t>(vora::kErrorGeneral);
            white = maxLuminance;
        }
        if (sharesResult)
            return sharesResult;
        // The weight is relative to a white of 1, so multiplying by white turns it into a
        // luminance.
        const double e = white * weigh(v, d, s);
        if (!std::isfinite(e))
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        *estimate = e;
        return 0;
    } catch (const dxerror_exception&) {
        return MCCode::MonitorFailed;
    }
}

int32_t GetNativeRGBLuminanceRation(const char* serial, const char* product, double* red, double* green, double* blue)
{
    // The monitor needs a name because the overload takes a non-const reference, which a temporary
    // cannot bind to. It lives for this one call.
    DxcLuminanceMonitor m = monitorOf(serial, product);
    return GetNativeRGBLuminanceRation(m, red, green, blue);
}

uint16_t GetDirectMatrixIndex(const char* serial, const char* product)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    return GetDirectMatrixIndex(m);
}

matrixtmp<double> GetDirectMatrix(const char* serial, const char* product)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    // There is no handler here, so callers must expect dxerror_exception.
    return GetDirectMatrix(m);
}

int32_t CalcRawLuminance(const char* serial, const char* product, double luminance, double* raw)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    return CalcRawLuminance(m, luminance, raw);
}

int32_t getBrightness(const char* serial, const char* product, long* out)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    return getBrightness(m, out);
}

int32_t getMaxBrightness(const char* serial, const char* product, long* out)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    return getMaxBrightness(m, out);
}

int32_t getMinBrightness(const char* serial, const char* product, long* out)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    return getMinBrightness(m, out);
}

int32_t GetBrightnessRatio(const char* serial, const char* product, double* ratio)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    return GetBrightnessRatio(m, ratio);
}

int32_t EstimateCurrentLuminance(const char* serial, const char* product, colour patch,
                                 std::vector<std::pair<double, double>> whiteByRatio, double maxLuminance,
                                 double* estimate)
{
    DxcLuminanceMonitor m = monitorOf(serial, product);
    // The vector is already this function's own copy, so moving it on avoids a second one.
    return EstimateCurrentLuminance(m, patch, std::move(whiteByRatio), maxLuminance, estimate);
}
