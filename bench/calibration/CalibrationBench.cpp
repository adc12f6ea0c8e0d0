// Runs each calibration of the convergence checks once, with 500 ms per sensor reading, and prints
// the readings it took, the instrument time, the whole simulated time and the final errors.
#include <chrono>
#include <cstdio>

#include "calibrator/tests/CalibratorCases.h"
#include "sim/SimClock.h"

using namespace calibrator_test;

// Each case gets its own world, delegate and engine, so no calibration state carries over from one
// row to the next. A calibration that fails is still verified and printed, and the loop goes on;
// the failure only shows in its row and in the exit status, which is 1 when at least one case
// failed.
int main()
{
    // Used both as the simulated reading time and to work out the "sensor min" column, so the two
    // agree: 120 readings give 120 * 500 / 60000 = 1.0 minute.
    constexpr double kReadingMs = 500;
    std::printf("%-26s %6s %8s %10s %10s %8s %8s %8s %8s %8s\n", "calibration", "result", "readings", "sensor min",
                "total min", "white", "lum", "black", "primary", "gray");
    std::printf("%-26s %6s %8s %10s %10s %8s %8s %8s %8s %8s\n", "", "", "", "", "", "dE2000", "cd/m2", "cd/m2",
                "dE2000", "dE76");
    int failures = 0;
    for (const Case& c : kCases) {
        WorldOptions options;
        options.measurementMs = kReadingMs;
        CalibratorWorld world(c.serial, options);
        TestDelegate delegate(world.sensor(), "1");
        vora::CPCalibrationTarget target = makeTarget(c.spec);
        target.blackType = c.blackType;
        target.blackLevel = c.blackLevel;
        vora::MonitorCalibrator engine;
        // Two clocks run side by side: the world's simulated clock gives the "total min" column,
        // the steady clock the real time printed at the end of the row.
        const double start = world.world().clock().nowMs();
        const auto wallStart = std::chrono::steady_clock::now();
        const int32_t code = engine.calibrate(c.serial, c.product, target, defaultThreshold(), &delegate);
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        const double totalMs = world.world().clock().nowMs() - start;
        const int readings = delegate.readings;
        colour native[4];
        engine.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
        const Verdict v = verify(delegate, target, native, adjustedGrayTones(delegate));
        double primary = 0;
        for (double d : v.primaryDE2000)
            primary = d > primary ? d : primary;
        // With a black level asked for this is a signed difference: 0.25 reached for 0.20 asked
        // prints 0.050, and a darker black prints a negative figure.
        double blackError = c.blackType != 0 ? v.blackY - c.blackLevel : v.blackY;
        std::printf("%-26s %6s %8d %10.1f %10.1f %8.3f %8.2f %8.3f %8.2f %8.2f   (%.0f ms wall)\n", c.name,
                    code == 0 ? "ok" : "FAIL", readings, readings * kReadingMs / 60000.0, totalMs / 60000.0,
                    v.whiteDE2000, v.luminanceError, blackError, primary, v.worstGrayDE, wallMs);
        failures += code == 0 ? 0 : 1;
    }
    std::printf("black: error from the black level asked for, or the black reached when the lowest was asked for\n");
    return failures == 0 ? 0 : 1;
}
