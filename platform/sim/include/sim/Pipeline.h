// The physics of one monitor at one moment: its colour pipeline and panel, from signal to CIE XYZ.
#pragma once

#include <vector>

#include "sim/Mat3.h"

namespace twqz::sim {

class MonitorState;
class MonitorModel;

// Order (the monitor's own): 1D LUTs (front LUT, 10-bit LUT, 8-bit LUT of the preset's kinds),
// every colour matrix in index order, the gains, the 3D LUT when enabled; then contrast scales the
// drive and the panel turns it into light: per channel drive^tone, through the native primaries,
// at the white luminance of the brightness step, plus a black level that does not follow the signal.
// Colour processing switched off (ColorDisable) skips the LUTs, matrices, gains and 3D LUT; a dark
// backlight or power off gives zero.
class Pipeline {
public:
    // Snapshot of the monitor's present settings (current mode).
    static Pipeline fromMonitor(MonitorState& monitor);
    // The bare panel of a model: every stage identity, full contrast, the given brightness step.
    static Pipeline bare(const MonitorModel& model, double brightnessStep);

    // Drive gains after the matrices (1 = register at its maximum).
    void setGains(const Vec3& gains) { gains_ = gains; }

    // XYZ in cd/m2 for a signal (0..1 per channel) arriving at the monitor.
    Vec3 evaluate(const Vec3& signal) const;
    // The drive reaching the panel (after every stage and contrast), 0..1 per channel.
    Vec3 drive(const Vec3& signal) const;
    // Light of a drive, through the panel.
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
    Lut front_, lut10_, lut8_;
    std::vector<Mat3> matrices_;
    Vec3 gains_{1, 1, 1};
    bool lut3dOn_ = false;
    int grid_ = 0;
    std::vector<double> levels_; // node positions 0..1, ascending
    std::vector<double> lut3d_;  // grid^3 * 3, 0..1
    double contrast_ = 1;
    Vec3 tone_{2.2, 2.2, 2.2};
    Mat3 rgbToXYZ_;
    double white_ = 100;
    Vec3 black_{0, 0, 0};
};

} // namespace twqz::sim
