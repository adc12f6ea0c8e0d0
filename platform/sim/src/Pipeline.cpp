/*
 * Turns an RGB signal into the XYZ light a monitor would emit. fromMonitor() reads the stored
 * settings once into a Pipeline built on bare(), which knows just the panel's own facts.
 * evaluate() then runs two stages: drive() takes the signal through decoding or LUT, matrices,
 * gains, 3D LUT and contrast, and panel() turns those drive levels into light. Evaluation works on
 * the copied settings, so a later change to the monitor needs a new Pipeline.
 */
#include "sim/Pipeline.h"

#include "PanelTarget.h"
#include "sim/MonitorState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace twqz::sim {

namespace {

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Linear interpolation in a table spaced evenly over 0 to 1. The table must not be empty, which
// Lut::apply checks. With 3 entries, x = 0.75 gives position 1.5, halfway between entries 1 and 2.
double interp(const std::vector<double>& t, double x)
{
    double pos = clamp01(x) * double(t.size() - 1);
    std::size_t a = static_cast<std::size_t>(pos);
    // At x = 1, or with a single entry, there is no next entry to blend with.
    if (a >= t.size() - 1)
        return clamp01(t.back());
    double f = pos - double(a);
    return clamp01(t[a] * (1 - f) + t[a + 1] * f);
}

// Segment of an ascending node list holding x, and the fraction inside it.
std::size_t segment(const std::vector<double>& nodes, double x, double& frac)
{
    // Needs at least two nodes; fromMonitor() turns the 3D LUT on only with two or more strictly
    // ascending levels.
    std::size_t n = nodes.size();
    if (x <= nodes.front()) {
        frac = 0;
        return 0;
    }
    if (x >= nodes.back()) {
        // The last segment at its far end, not a segment past it, so that the caller can still
        // read node lo + 1.
        frac = 1;
        return n - 2;
    }
    // The first node above x closes the segment. For nodes 0, 0.25, 1 and x = 0.5, hi is 2, lo is
    // 1 and the fraction is 0.25 / 0.75, a third.
    std::size_t hi = static_cast<std::size_t>(std::upper_bound(nodes.begin(), nodes.end(), x) - nodes.begin());
    std::size_t lo = hi - 1;
    double span = nodes[hi] - nodes[lo];
    frac = span > 0 ? (x - nodes[lo]) / span : 0;
    return lo;
}

// A stored index as an integer; anything that is not one is no index.
int32_t asIndex(double v) { return std::isfinite(v) && v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : 0; }

// The mode's white point and gamut as a matrix on the panel's light, when either is not native.
std::optional<Mat3> panelTarget(MonitorState& m)
{
    const auto& pr = m.model().primaries();
    std::optional<PanelTarget::Chromaticity> white;
    if (m.has("ColorTemperatureIndex")) {
        const auto& defaults = m.family("ColorTemperatureIndex").defaults;
        // Zero is no valid temperature, so without a stored default white() measures its offset
        // from the factory temperature.
        const int32_t stored = defaults.empty() ? 0 : asIndex(defaults.front());
        white = PanelTarget::white(asIndex(m.getNumber("ColorTemperatureIndex")), stored, {pr[6], pr[7]});
    }
    std::optional<PanelTarget::Primaries> primaries;
    if (m.has("GamutIndex"))
        primaries = PanelTarget::primaries(asIndex(m.getNumber("GamutIndex")));
    return PanelTarget::matrix(pr, m.model().rgbToXYZ(), white, primaries);
}

} // namespace

Vec3 Pipeline::Lut::apply(const Vec3& v) const
{
    Vec3 out = v;
    for (int c = 0; c < 3; ++c)
        if (!t[c].empty())
            out[c] = interp(t[c], v[c]);
    return out;
}

Pipeline Pipeline::bare(const MonitorModel& model, double brightnessStep)
{
    Pipeline p;
    p.tone_ = model.tone();
    p.rgbToXYZ_ = model.rgbToXYZ();
    p.white_ = model.whiteLuminance(brightnessStep);
    // Black follows the backlight: a black of 0.3 at a maximum white of 300 becomes 0.1 when the
    // step gives a white of 100.
    double blackY = model.blackLevel() * p.white_ / model.maxWhiteLuminance();
    const auto& pr = model.primaries();
    p.black_ = xyYToXYZ(pr[6], pr[7], blackY);
    return p;
}

Pipeline Pipeline::fromMonitor(MonitorState& m)
{
    const MonitorModel& model = m.model();
    double step = m.has("BrightnessForStep") ? m.getNumber("BrightnessForStep") : model.luminanceMaxStep();
    Pipeline p = bare(model, step);
    p.dark_ = m.getNumber("Power") == 0 || m.getNumber("BackLightState") == 0;
    p.bypass_ = m.has("ColorDisable") && m.getNumber("ColorDisable") != 0;
    // Disabled colour processing also leaves the panel's native white and gamut in place.
    if (!p.bypass_)
        p.target_ = panelTarget(m);
    // With a LUT the table itself maps signal to drive level; without one, drive() applies the
    // nominal gamma instead.
    p.fixedDecode_ = !(m.has("FrontLUT") || m.has("LUT10bit") || m.has("LUT"));
    if (m.has("ContrastForStep")) {
        const ValueFamily& f = m.family("ContrastForStep");
        p.contrast_ = f.max > 0 ? clamp01(m.getNumber("ContrastForStep") / f.max) : 1;
    }
    // The LUT views hold one table (kept in step on every write): apply the finest the monitor has;
    // the emulation preset of a preset-mode monitor has its own 8-bit table (kinds 5-7).
    bool emulation = m.has("LUT") && !model.colourModes() && m.getNumber("PresetMode") == 10;
    if (emulation) {
        for (int c = 0; c < 3; ++c)
            p.lut_.t[c] = m.get("LUT", 5 + c);
    } else if (m.has("FrontLUT") || m.has("LUT10bit")) {
        // The three channels follow one another in one array: with 12 values n is 4, and green is
        // entries 4 to 7.
        auto v = m.get(m.has("FrontLUT") ? "FrontLUT" : "LUT10bit");
        std::size_t n = v.size() / 3;
        for (int c = 0; c < 3; ++c)
            p.lut_.t[c].assign(v.begin() + long(c * n), v.begin() + long((c + 1) * n));
    } else if (m.has("LUT")) {
        for (int c = 0; c < 3; ++c)
            p.lut_.t[c] = m.get("LUT", 1 + c);
    }
    if (m.has("ColorMatrix")) {
        const ValueFamily& f = m.family("ColorMatrix");
        // Index order is kept, because drive() applies the matrices in the order stored here.
        for (long i = f.indexMin; i <= f.indexMax; ++i) {
            auto v = m.get("ColorMatrix", i);
            Mat3 mx;
            std::copy(v.begin(), v.end(), mx.m.begin());
            p.matrices_.push_back(mx);
        }
    }
    if (m.has("Gain")) {
        const ValueFamily& f = m.family("Gain");
        auto g = m.get("Gain");
        for (int c = 0; c < 3; ++c)
            p.gains_[c] = f.max > 0 ? g[c] / f.max : 1;
    }
    if (m.has("3DLUTEnable") && m.getNumber("3DLUTEnable") != 0) {
        auto lv = m.get("3DLUTGridLevels");
        auto e = m.get("3DLUTDirect");
        p.grid_ = static_cast<int>(lv.size());
        bool ascending = p.grid_ >= 2;
        for (double l : lv) {
            // The low byte is widened to 16 bits by 257, so 255 becomes exactly 1 and 128 becomes
            // about 0.502.
            p.levels_.push_back(double(static_cast<long>(l) & 0xFF) * 257.0 / 65535.0);
            if (p.levels_.size() > 1 && p.levels_.back() <= p.levels_[p.levels_.size() - 2])
                ascending = false;
        }
        // The cube is used only with strictly ascending levels and three values per grid point,
        // for example 17 * 17 * 17 * 3 = 14739. Otherwise the pipeline runs as if the 3D LUT were
        // off.
        if (ascending && e.size() == std::size_t(p.grid_) * p.grid_ * p.grid_ * 3) {
            p.lut3dOn_ = true;
            p.lut3d_.resize(e.size());
            for (std::size_t i = 0; i < e.size(); ++i)
                p.lut3d_[i] = e[i] / 65535.0;
        }
    }
    return p;
}

Vec3 Pipeline::drive(const Vec3& signal) const
{
    Vec3 s{clamp01(signal[0]), clamp01(signal[1]), clamp01(signal[2])};
    if (bypass_ || fixedDecode_)
        for (int c = 0; c < 3; ++c)
            s[c] = std::pow(s[c], kNominalGamma);
    if (!bypass_) {
        if (!fixedDecode_)
            s = lut_.apply(s);
        for (const auto& m : matrices_)
            s = m * s;
        // A matrix can push a channel past 1. Clamping before the gain keeps 1.2 at gain 0.5 from
        // coming out as 0.6 instead of 0.5.
        for (int c = 0; c < 3; ++c)
            s[c] = clamp01(clamp01(s[c]) * gains_[c]);
        if (lut3dOn_) {
            double fr, fg, fb;
            std::size_t r = segment(levels_, s[0], fr), g = segment(levels_, s[1], fg), b = segment(levels_, s[2], fb);
            std::size_t n = static_cast<std::size_t>(grid_);
            Vec3 out{0, 0, 0};
            for (int dr = 0; dr < 2; ++dr)
                for (int dg = 0; dg < 2; ++dg)
                    for (int db = 0; db < 2; ++db) {
                        // Trilinear weight of one of the eight surrounding grid points; the
                        // weights add up to 1. With fractions 0.25, 0.5 and 0, the corner (1, 1,
                        // 0) weighs 0.125.
                        double w = (dr ? fr : 1 - fr) * (dg ? fg : 1 - fg) * (db ? fb : 1 - fb);
                        if (w == 0)
                            continue;
                        // Red varies slowest and blue fastest. On a 3-level grid, point (1, 2, 0)
                        // starts at ((1 * 3 + 2) * 3 + 0) * 3 = 45.
                        std::size_t idx = (((r + dr) * n + (g + dg)) * n + (b + db)) * 3;
                        for (int c = 0; c < 3; ++c)
                            out[c] += w * lut3d_[idx + c];
                    }
            s = {clamp01(out[0]), clamp01(out[1]), clamp01(out[2])};
        }
    }
    // Contrast applies even when colour processing is bypassed.
    for (int c = 0; c < 3; ++c)
        s[c] *= contrast_;
    return s;
}

Vec3 Pipeline::panel(const Vec3& d) const
{
    if (dark_)
        return {0, 0, 0};
    Vec3 lin;
    // Drive levels already carry the nominal gamma, so only the rest of the channel's tone is
    // applied: a signal decoded with the nominal gamma ends up raised to tone_ exactly.
    for (int c = 0; c < 3; ++c)
        lin[c] = std::pow(clamp01(d[c]), tone_[c] / kNominalGamma);
    // The target matrix works on linear light, so it has to come after the tone curve.
    if (target_) {
        lin = *target_ * lin;
        for (double& c : lin)
            c = clamp01(c);
    }
    Vec3 xyz = rgbToXYZ_ * lin;
    // Black is added on top of the scaled light, so a zero drive level still gives black_ unless
    // the panel is dark.
    for (int c = 0; c < 3; ++c)
        xyz[c] = xyz[c] * white_ + black_[c];
    return xyz;
}

Vec3 Pipeline::evaluate(const Vec3& signal) const { return panel(drive(signal)); }

} // namespace twqz::sim
