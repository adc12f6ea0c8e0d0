// The physics of one monitor at one moment: its colour pipeline and panel, from signal to CIE XYZ.
#pragma once

#include <optional>
#include <vector>

#include "sim/Mat3.h"

namespace twqz::sim {

class MonitorState;
class MonitorModel;

// Order (the monitor's own): the 1D LUT (one table per channel, written as the 8-bit, 10-bit or
// front LUT), every colour matrix in index order, the gains, the 3D LUT when enabled; then contrast scales the
// drive and the panel turns it into light through the native primaries, at the white luminance of
// the brightness step, plus a black level that does not follow the signal.
// The 1D LUTs decode the signal into linear light (a LUT holding (i/n)^2.2 makes a gamma-2.2
// display), so matrices and gains work on light, as a hardware-calibrated monitor does. The panel's
// own response after the monitor's fixed linearisation is left with a residual per channel:
// light = drive^(tone/2.2). A monitor without any 1D LUT, and colour processing switched off
// (ColorDisable, which also skips matrices, gains, 3D LUT and the mode's white point and gamut), decode with a
// fixed 2.2, so the plain signal shows the native tone drive^tone. The mode's white point and gamut
// (ColorTemperatureIndex, GamutIndex) act in the panel on that light, as if its primaries and white were the mode's;
// the values stored by default keep the native panel. A dark backlight or power off gives zero.
class Pipeline {
public:
    // Snapshot of the monitor's present settings (current mode).
    static Pipeline fromMonitor(MonitorState& monitor);
    // The bare panel of a model: no 1D LUT (fixed decode), every other stage identity, full contrast,
    // the given brightness step.
    static Pipeline bare(const MonitorModel& model, double brightnessStep);

    // The nominal decode of a monitor without a 1D LUT, and the tone the linearisation assumes.
    static constexpr double kNominalGamma = 2.2;

    // Drive gains after the matrices, in linear light (1 = register at its maximum).
    void setGains(const Vec3& gains) { gains_ = gains; }

    // XYZ in cd/m2 for a signal (0..1 per channel) arriving at the monitor.
    Vec3 evaluate(const Vec3& signal) const;
    // The drive reaching the panel (after every stage and contrast), 0..1 per channel.
    Vec3 drive(const Vec3& signal) const;
    // Light of a drive (linear, 0..1 per channel), through the panel.
    Vec3 panel(const Vec3& drive) const;

    double whiteLuminance() const { return white_; }
    const Vec3& blackXYZ() const { return black_; }

private:
    struct Lut {
        std::vector<double> t[3]; // empty = not present
        Vec3 apply(const Vec3& v) const;
    };

    bool dark_ = false;
    bool bypass_ = false;
    bool fixedDecode_ = true; // no 1D LUT stage: decode with kNominalGamma
    Lut lut_;                 // the monitor's 1D LUT
    std::vector<Mat3> matrices_;
    Vec3 gains_{1, 1, 1};
    bool lut3dOn_ = false;
    int grid_ = 0;
    std::vector<double> levels_; // node positions 0..1, ascending
    std::vector<double> lut3d_;  // grid^3 * 3, 0..1
    double contrast_ = 1;
    Vec3 tone_{2.2, 2.2, 2.2};
    Mat3 rgbToXYZ_;
    std::optional<Mat3> target_; // the mode's white point and gamut; none = native
    double white_ = 100;
    Vec3 black_{0, 0, 0};
};

} // namespace twqz::sim
