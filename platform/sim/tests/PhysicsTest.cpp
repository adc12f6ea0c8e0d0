/*
 * Compares the light at a screen point with a value worked out independently here, then checks
 * what sensors report of that light. Tests write settings to a monitor or a display first and read
 * through the world afterwards, so nothing is passed directly between the two steps. The panel
 * formula below supplies the expected values for the monitor stages; the gamma table test takes
 * them from Pipeline instead. Sensor tests set the noise-free trueXYZ() beside measure(), which
 * adds the sensor's own error and noise.
 */
#include "SimFixture.h"

#include "sim/Sensor.h"
#include "sim/SimError.h"

#include <cmath>
#include <functional>

using namespace twqz::sim;

namespace {

// The plain monitor's panel as the default world gives it, computed here from its numbers.
struct Rk111 {
    // Pairs in the order red, green, blue, white; xyz() picks them by position, so the order
    // matters.
    double xy[8] = {0.64, 0.33, 0.295, 0.615, 0.15, 0.06, 0.3127, 0.329};
    Vec3 tone{2.18, 2.22, 2.25};
    // The brightness as a percentage of its 1000 steps.
    double lumAt(double percent) const { return 25 + (360 - 25) * percent / 100; }
    // Luminance of black at full brightness. It shrinks with the backlight: at 50 percent lumAt
    // gives 192.5, so black is 0.25 * 192.5 / 360, about 0.134.
    double black = 0.25;

    // drive: linear light after the monitor's stages; the panel leaves a residual tone/2.2.
    Vec3 xyz(const Vec3& drive, double percent = 100) const
    {
        // The primaries enter with Y = 1, and s is the amount of each that adds up to the white
        // point at Y = 1. A drive of {1, 1, 1} therefore lands exactly on white, and w alone sets
        // its luminance.
        Mat3 p = Mat3::fromColumns(xyYToXYZ(xy[0], xy[1], 1), xyYToXYZ(xy[2], xy[3], 1), xyYToXYZ(xy[4], xy[5], 1));
        Vec3 s = p.inverse() * xyYToXYZ(xy[6], xy[7], 1);
        Vec3 lin;
        // A red drive of 0.5 becomes 0.5^(2.18 / 2.2), about 0.503, before it is weighted by s.
        for (int c = 0; c < 3; ++c)
            lin[c] = std::pow(drive[c], tone[c] / 2.2) * s[c];
        Vec3 out = p * lin;
        double w = lumAt(percent);
        // Black has the white point's colour and is added whatever the drive, so a zero signal
        // still gives light.
        Vec3 k = xyYToXYZ(xy[6], xy[7], black * w / 360);
        for (int c = 0; c < 3; ++c)
            out[c] = out[c] * w + k[c];
        return out;
    }
};

// A straight ramp from 0 to f. n has to be at least 2: with one entry the division would be 0 / 0.
std::vector<double> scaledRamp(std::size_t n, double f)
{
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = f * double(i) / double(n - 1);
    return t;
}

// The relative part suits bright values; the absolute 1e-9 keeps a wanted 0 from demanding exact
// equality.
void expectNear(const Vec3& got, const Vec3& want, const std::string& what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 1e-9 + 1e-6 * std::fabs(want[c])) << what << " component " << c;
}

} // namespace

TEST_F(SimFixture, ModelChangesMoveTheMeasuredXYZ)
{
    // Three different levels, so that swapped or mixed-up channels change the result.
    const Vec3 sig{0.5, 0.6, 0.7};
    Rk111 panel;
    struct Case {
        const char* what;
        std::function<void(MonitorState&)> apply;
        Vec3 drive;
        double percent; // of the brightness range
    };
    std::vector<Case> cases = {
        {"untouched", [](MonitorState&) {}, sig, 100},
        {"red gain",
         [](MonitorState& m) {
             // 1023 is full gain, so red drops to 0.5 * 512 / 1023, about 0.250.
             m.set("Gain", {512, 1023, 1023});
         },
         {0.5 * 512 / 1023, 0.6, 0.7},
         100},
        {"brightness step", [](MonitorState& m) { m.setNumber("BrightnessForStep", 500); }, sig, 50},
        {"contrast", [](MonitorState& m) { m.setNumber("ContrastForStep", 50); }, {0.25, 0.3, 0.35}, 100},
        {"8-bit LUT of red", [](MonitorState& m) { m.set("LUT", scaledRamp(256, 0.5), 1); }, {0.25, 0.6, 0.7}, 100},
        {"10-bit LUT of green",
         [](MonitorState& m) {
             // The 10-bit table is one vector with 1024 entries per channel, red first, then green
             // and blue. Only the middle block is scaled, which takes green from 0.6 to 0.48.
             auto v = scaledRamp(1024, 1.0);
             auto g = scaledRamp(1024, 0.8);
             std::vector<double> all = v;
             all.insert(all.end(), g.begin(), g.end());
             all.insert(all.end(), v.begin(), v.end());
             m.set("LUT10bit", all);
         },
         {0.5, 0.48, 0.7},
         100},
        {"colour matrix",
         [](MonitorState& m) {
             // The matrix is given row by row: the first row makes red 0.45 + 0.06 = 0.51, the
             // last scales blue to 0.56.
             m.set("ColorMatrix", {0.9, 0.1, 0, 0, 1, 0, 0, 0, 0.8}, 0);
         },
         {0.9 * 0.5 + 0.1 * 0.6, 0.6, 0.56},
         100},
        {"3D LUT at half",
         [](MonitorState& m) {
             auto v = m.get("3DLUTDirect");
             for (auto& x : v)
                 x = std::floor(x / 2);
             m.set("3DLUTDirect", v);
             m.setNumber("3DLUTEnable", 1);
         },
         {0, 0, 0},
         100}, // drive filled below: trilinear over the halved grid
        {"3D LUT written but off",
         [](MonitorState& m) {
             // An all-zero table would turn the screen black if it were used, so an unchanged
             // picture shows that 3DLUTEnable gates it.
             auto v = m.get("3DLUTDirect");
             for (auto& x : v)
                 x = 0;
             m.set("3DLUTDirect", v);
         },
         sig, 100},
        {"LUT before matrix before gain",
         [](MonitorState& m) {
             // Each order of stages gives another result. Here red goes 0.5 to 0.25, the swap
             // makes {0.6, 0.25, 0.7}, and the gain then removes green. With the gain before the
             // swap, red would come out dark instead.
             m.set("LUT", scaledRamp(256, 0.5), 1);                // red in halves
             m.set("ColorMatrix", {0, 1, 0, 1, 0, 0, 0, 0, 1}, 0); // swap red and green
             m.set("Gain", {1023, 0, 1023});                       // green out dark
         },
         {0.6, 0, 0.7},
         100},
        {"colour processing off ignores gains",
         [](MonitorState& m) {
             // Zero gains would leave only black. With ColorDisable set they are skipped and the
             // drive is the signal to the power 2.2, which the panel's residual turns into
             // 0.5^2.18 for red.
             m.set("Gain", {0, 0, 0});
             m.setNumber("ColorDisable", 1);
         },
         {std::pow(0.5, 2.2), std::pow(0.6, 2.2), std::pow(0.7, 2.2)},
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = world_->monitor(kPlain);
        // The cases share one monitor, so the settings of one must be undone before the next: Gain
        // belongs to group 1, 3DLUTEnable to group 3, and ColorDisable is cleared directly.
        m->resetGroup(1);
        m->resetGroup(3);
        m->setNumber("ColorDisable", 0);
        c.apply(*m);
        world_->display(1)->setBackground(sig);
        Vec3 drive = c.drive;
        if (std::string(c.what) == "3D LUT at half") {
            // Nodes sit at level8 / 255 and hold floor(level8 * 257 / 2) / 65535; trilinear between.
            auto level = [](int k) { return std::round(255.0 * k / 8); };
            for (int ch = 0; ch < 3; ++ch) {
                int k = 0;
                // Finds the grid cell holding the signal. For 0.5, node 4 sits at 128 / 255, just
                // above, so k stays 3 and f is (127.5 - 96) / 32 = 0.984; the interpolated drive
                // is 0.25.
                while (level(k + 1) / 255.0 <= sig[ch])
                    ++k;
                double f = (sig[ch] - level(k) / 255.0) / ((level(k + 1) - level(k)) / 255.0);
                auto node = [&](int j) { return std::floor(level(j) * 257.0 / 2) / 65535.0; };
                drive[ch] = node(k) * (1 - f) + node(k + 1) * f;
            }
        }
        expectNear(world_->displayXYZ(1, 100, 100), panel.xyz(drive, c.percent), c.what);
    }
}

TEST_F(SimFixture, VideoCardGammaAppliesToTheScreenNotToTheMonitorsPatch)
{
    // Two entries are enough for a line from 0 to 0.5, so a white background reaches the monitor
    // as 0.5.
    world_->display(2)->setGammaTable({0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f});
    world_->display(2)->setBackground({1, 1, 1});
    auto m = world_->monitor(kBuiltin);
    auto full = Pipeline::fromMonitor(*m).evaluate({1, 1, 1});
    auto half = Pipeline::fromMonitor(*m).evaluate({0.5, 0.5, 0.5});
    expectNear(world_->displayXYZ(2, 10, 10), half, "screen through the gamma table");

    // The monitor generates this patch itself, behind the video card's table, so its white stays
    // full. The rectangle covers (10, 10) but not (500, 500).
    m->edit([&] {
        m->setNumber("ColorPatchShown", 1);
        m->set("ColorPatchColor", {1, 1, 1});
        m->set("ColorPatchRect", {0, 0, 200, 200});
    });
    expectNear(world_->displayXYZ(2, 10, 10), full, "monitor patch");
    expectNear(world_->displayXYZ(2, 500, 500), half, "outside the patch");
}

TEST_F(SimFixture, BlackDoesNotFollowTheSignalAndDarkBacklightReadsZero)
{
    auto m = world_->monitor(kPlain);
    world_->display(1)->setBackground({0, 0, 0});
    Vec3 black = world_->displayXYZ(1, 5, 5);
    EXPECT_NEAR(black[1], 0.25, 1e-12);
    m->setNumber("BrightnessForStep", 0);
    EXPECT_NEAR(world_->displayXYZ(1, 5, 5)[1], 0.25 * 25 / 360, 1e-12);
    m->setNumber("BackLightState", 0);
    // White is put up so that only the backlight can explain an exact zero.
    world_->display(1)->setBackground({1, 1, 1});
    EXPECT_EQ(world_->displayXYZ(1, 5, 5), (Vec3{0, 0, 0}));
}

TEST_F(SimFixture, ShownPatchesStackAndTheSensorReadsItsPlace)
{
    auto d = world_->display(1);
    d->setBackground({0, 0, 0});
    d->showPatch({1, 900, 500, 120, 200, {1, 1, 1}});
    // This patch lies inside the first one; at (955, 555) both apply and the one shown later wins.
    d->showPatch({2, 950, 550, 10, 10, {0, 0, 1}});
    Vec3 white = world_->displayXYZ(1, 910, 510);
    Vec3 blue = world_->displayXYZ(1, 955, 555);
    EXPECT_GT(white[1], 300);
    EXPECT_LT(blue[1], white[1] / 5);
    // The colorimeter hangs in the middle (960, 600): the white patch.
    auto s = world_->sensor("SIM000001");
    expectNear(s->trueXYZ(), world_->displayXYZ(1, 960, 600), "sensor place");
    d->hidePatch(1);
    // With the white patch hidden the sensor sees the black background, about 0.25.
    EXPECT_LT(s->trueXYZ()[1], 1);
}

TEST_F(SimFixture, ReferenceSensorIsCloseAndBuiltInSensorIsOff)
{
    world_->display(1)->setBackground({1, 1, 1});
    world_->display(2)->setBackground({1, 1, 1});
    auto ref = world_->sensor("SIM000001");
    Vec3 t = ref->trueXYZ(), r = ref->measure();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(r[c] / t[c], 1.0, 0.006) << c;
    auto builtin = world_->sensor("B10000001");
    EXPECT_TRUE(builtin->builtin());
    Vec3 bt = builtin->trueXYZ(), br = builtin->measure();
    // Without a correction the built-in sensor's X and Z are more than 3 percent off.
    EXPECT_GT(std::fabs(br[0] / bt[0] - 1), 0.03);
    EXPECT_GT(std::fabs(br[2] / bt[2] - 1), 0.03);
    // A correlation stored in the monitor corrects the built-in readings.
    const auto& mm = world_->config()->sensor("B10000001")->optics.mismatch;
    // measure() applies the stored matrix to its reading, so the inverse of the mismatch cancels
    // it and only a small error remains.
    Mat3 inv = mm.inverse();
    world_->monitor(kBuiltin)->set("SensorCorrectionMatrix", std::vector<double>(inv.m.begin(), inv.m.end()));
    Vec3 fixed = builtin->measure();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(fixed[c] / bt[c], 1.0, 0.01) << c;
}

TEST_F(SimFixture, ReadingsRepeatExactlyWithTheSameSeed)
{
    world_->display(1)->setBackground({0.3, 0.4, 0.5});
    std::vector<Vec3> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(world_->sensor("SIM000001")->measure());
    EXPECT_NE(first[0], first[1]); // there is noise
    // A second world on the same folder starts its noise from the beginning, so reading i has to
    // equal reading i of the first world, bit for bit.
    World again(folder());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(again.sensor("SIM000001")->measure(), first[i]) << i;
}
