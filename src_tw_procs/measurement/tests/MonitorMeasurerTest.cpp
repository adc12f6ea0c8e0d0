/*
 * Runs vora::MonitorMeasurer against an in-memory monitor and checks its result codes, readings
 * and delegate calls. The fake remembers each patch it is told to show, and the next measurement
 * computes XYZ from the latest patch and the current tables, so table writes by the measurer
 * change later readings. Tests set the fake's public fields before calling measure() and
 * afterwards inspect the patches, calls, phases and tables it recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TWResultCodes.h"
#include "measurement/MonitorMeasurer.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

// A monitor and sensor in one: light = matrix * drive^2.2 through the current tables, a red cast
// in the grays so the gray re-adjustment has something to correct.
class FakeMonitor : public vora::MonitorMeasurementDelegateInterface {
public:
    // Holds a reference to the measurer so that a shown patch can cancel the run; the measurer
    // must outlive the fake, which is why the tests declare it first.
    explicit FakeMonitor(vora::MonitorMeasurer& measurer) : measurer_(measurer)
    {
        // Straight-line tables: entry i is i/255, so entry 0 is 0 and entry 255 is exactly 1.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                luts[c][i] = i / 255.0;
        // The baseline for two checks: whether a table was ever altered, and whether a cancelled
        // run put everything back.
        std::memcpy(original, luts, sizeof(luts));
    }

    void resetSixColors() override { calls.push_back("resetSixColors"); }
    void storeSixColors() override { calls.push_back("storeSixColors"); }
    void restoreSixColors() override { calls.push_back("restoreSixColors"); }
    void storeBlackInsertion() override { calls.push_back("storeBlackInsertion"); }
    void stopBlackInsertion() override { calls.push_back("stopBlackInsertion"); }
    void restoreBlackInsertion() override { calls.push_back("restoreBlackInsertion"); }
    int preparebuiltinSensor() override { return 0; }
    int storebuiltinSensor() override
    {
        calls.push_back("storebuiltinSensor");
        return 0;
    }
    int setInitialCorrelationData() override
    {
        calls.push_back("setInitialCorrelationData");
        return 0;
    }
    int showColorPatch(const colour* patch) override
    {
        shown.push_back(*patch);
        // The patch is counted before the comparison, so cancelAtShow = 9 cancels during the ninth
        // show. The show itself still reports success, so the run can end only through the cancel
        // request.
        if (static_cast<int>(shown.size()) == cancelAtShow)
            measurer_.cancel();
        return 0;
    }
    int applySensorCorrection() override { return 0; }
    int measureXYZ(colour, colour* result) override
    {
        // Reads the latest patch, so at least one must have been shown since the list was last
        // cleared.
        const colour& p = shown.back();
        auto drive = [&](int c, double v) {
            double x = v * 255.0;
            int i = static_cast<int>(x);
            // Interpolates linearly between neighbouring table entries; at 255 the last entry is
            // taken directly, since i + 1 would lie past the table. With the initial tables, v =
            // 0.5 gives x = 127.5, i = 127, t = 0.5 and a light of about 0.218.
            double t = i >= 255 ? luts[c][255] : luts[c][i] + (luts[c][i + 1] - luts[c][i]) * (x - i);
            return std::pow(t, 2.2);
        };
        // The cast raises red by 10 % where red equals green and lies strictly between 0 and 1. A
        // gray of 0.5 therefore reads about 0.239 in red instead of 0.218, while full white and
        // black stay neutral.
        const double r = drive(0, p.red) * (p.red > 0 && p.red < 1 && p.red == p.green ? 1.1 : 1.0);
        const double g = drive(1, p.green), b = drive(2, p.blue);
        *result = colour{};
        result->X = black + range * (0.4124 * r + 0.3576 * g + 0.1805 * b);
        result->Y = black + range * (0.2126 * r + 0.7152 * g + 0.0722 * b);
        result->Z = black + range * (0.0193 * r + 0.1192 * g + 0.9505 * b);
        return 0;
    }
    int measureWhiteWithIFS(colour*) override { return 0; }
    int recalcSensorCalibData() override { return 0; }
    bool isReadjustGrayBalance() override { return gray; }
    void getIsRecalcLStarLUT(bool* r, bool* g, bool* b) override { *r = *g = *b = false; }
    int getLut(int channel, double (*lut)[256]) override
    {
        // lut points to a whole array, so sizeof(*lut) covers all 256 doubles and not just a
        // pointer.
        std::memcpy(*lut, luts[channel], sizeof(*lut));
        return 0;
    }
    // The fake keeps 256-entry tables only; the 1024-entry overloads report success without
    // touching any data.
    int getLut(double (*)[1024], double (*)[1024], double (*)[1024]) override { return 0; }
    int setLut(int channel, double (*lut)[256]) override
    {
        std::memcpy(luts[channel], *lut, sizeof(*lut));
        // Compares all three channels and is never reset, so the flag still tells of a change
        // after the original tables are written back.
        if (std::memcmp(luts, original, sizeof(luts)) != 0)
            changed = true;
        return 0;
    }
    int setLut(int, double (*)[1024]) override { return 0; }
    int getEmulationMatrix(double (*m)[9]) override
    {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(*m, identity, sizeof(identity));
        return 0;
    }
    bool getMeasurePQRFlag() override { return false; }
    void progress(vora::MeasurementProgressPhase phase) override { phases.push_back(phase); }
    bool isJETISensor() override { return false; }
    int SetSync() override { return 0; }
    bool support10bitColorPatch() override { return false; }

    vora::MonitorMeasurer& measurer_;
    double luts[3][256];
    double original[3][256];
    bool changed = false;
    bool gray = false;
    double black = 0.2, range = 100.0;
    // 0 means no cancellation, because the list already holds at least one patch when it is
    // compared.
    int cancelAtShow = 0;
    std::vector<colour> shown;
    std::vector<std::string> calls;
    std::vector<int> phases;
};

// The closing calls expected of a run that ends before the six colours are stored; the longer runs
// expect restoreSixColors just ahead of them.
const std::vector<std::string> kFinish = {"setInitialCorrelationData", "restoreBlackInsertion", "storebuiltinSensor"};

std::vector<std::string> tail(const std::vector<std::string>& v, size_t n)
{
    // Clamping n to the size keeps the start iterator from moving before begin() when fewer calls
    // were recorded.
    return std::vector<std::string>(v.end() - static_cast<long>(std::min(n, v.size())), v.end());
}

} // namespace

TEST(MonitorMeasurer, GrayReadjustmentRunsBeforeThePrimaries)
{
    vora::MonitorMeasurer measurer;
    FakeMonitor monitor(measurer);
    monitor.gray = true;
    ASSERT_EQ(measurer.measure(&monitor), 0);
    EXPECT_EQ(monitor.phases, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(monitor.changed) << "the red cast was corrected";
    // 2 position patches, 5 colours, 12 grays, 5 colours again.
    EXPECT_EQ(monitor.shown.size(), 24u);
    // The Y weights 0.2126, 0.7152 and 0.0722 add up to 1, so full white reads 0.2 + 100 = 100.2
    // and black reads the 0.2 offset alone.
    EXPECT_NEAR(measurer.white().Y, 100.2, 1e-9);
    EXPECT_NEAR(measurer.black().Y, 0.2, 1e-9);
    EXPECT_EQ(tail(monitor.calls, 4), (std::vector<std::string>{"restoreSixColors", "setInitialCorrelationData",
                                                                "restoreBlackInsertion", "storebuiltinSensor"}));
}

TEST(MonitorMeasurer, CancelDuringGrayReadjustmentPutsTheTablesBack)
{
    vora::MonitorMeasurer measurer;
    FakeMonitor monitor(measurer);
    monitor.gray = true;
    // The 2 position patches and 5 colours make 7 shows, so the grays start at show 8 and show 9
    // is the second one.
    monitor.cancelAtShow = 9; // the second gray, after the first one changed the tables
    EXPECT_CODE(TWCode::kCancelled, measurer.measure(&monitor));
    EXPECT_TRUE(monitor.changed);
    // Together with the changed flag this shows that the tables were altered and then returned bit
    // for bit.
    EXPECT_EQ(std::memcmp(monitor.luts, monitor.original, sizeof(monitor.luts)), 0);
    EXPECT_EQ(tail(monitor.calls, 4), (std::vector<std::string>{"restoreSixColors", "setInitialCorrelationData",
                                                                "restoreBlackInsertion", "storebuiltinSensor"}));
    // The flag is cleared with the return: the next run goes through.
    monitor.cancelAtShow = 0;
    monitor.shown.clear();
    EXPECT_EQ(measurer.measure(&monitor), 0);
}

TEST(MonitorMeasurer, WhiteTooCloseToBlackFailsBeforeAnyColour)
{
    vora::MonitorMeasurer measurer;
    FakeMonitor monitor(measurer);
    // The offset is added to white and black alike, so their difference in Y is the range itself,
    // 9.9 here.
    monitor.range = 9.9;
    EXPECT_CODE(TWCode::kWhiteBlackTooClose, measurer.measure(&monitor));
    EXPECT_EQ(monitor.shown.size(), 2u);
    EXPECT_EQ(monitor.phases, (std::vector<int>{2}));
    EXPECT_EQ(tail(monitor.calls, 3), kFinish) << "the six colours were never stored";

    monitor.range = 10.0;
    monitor.shown.clear();
    EXPECT_EQ(measurer.measure(&monitor), 0) << "exactly 10 cd/m2 is enough";
}

TEST(MonitorMeasurer, NoDelegate)
{
    vora::MonitorMeasurer measurer;
    EXPECT_CODE(TWCode::kNotAccepted, measurer.measure(nullptr));
}
