// CMYK validation: the reference white, the Bradford adaptation, the viewer's starts and ends, and its failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "CmykWorld.h"
#include "TWProcsConfig.h"
#include "clock/Clock.h"
#include "huecalc/huecalc.h"
#include "tests/FrameRecorder.h"
#include "vora/ErrorCode.h"
#include "ypl/YPL.h"

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

Vec times(const Mat& m, const Vec& v)
{
    Vec out{};
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return out;
}

// Divides the adjugate by the determinant, so the matrix must not be singular. The Bradford matrix
// passed here is not.
Mat inverse(const Mat& m)
{
    // Expansion along the first row. The middle term is subtracted because its cofactor sign is
    // negative.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Rows come from j and columns from i, which transposes the cofactors as the adjugate
            // needs. Cycling modulo 3 also supplies their signs: for i = 0, j = 1 the indices are
            // a = 2, b = 0, c = 1, d = 2, giving m[2][1] * m[0][2] - m[2][2] * m[0][1], the
            // already negated minor.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

// Von Kries in the Bradford cone space, from the source white to the destination white, written out on its own.
Vec bradford(const Vec& xyz, const Vec& source, const Vec& destination)
{
    const Mat M = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    // Both whites go through the same matrix as the reading, so that the ratios below are taken
    // between cone responses and not between X, Y, Z values.
    const Vec s = times(M, source), d = times(M, destination);
    Vec cone = times(M, xyz);
    // Scaling each cone by d / s carries the source white exactly onto the destination: for xyz
    // equal to source the cones are s, become d, and the inverse matrix returns destination.
    for (int k = 0; k < 3; ++k)
        cone[k] *= d[k] / s[k];
    return times(inverse(M), cone);
}

// Adds nothing to CmykWorld; it only gives these tests a suite name of their own.
class MonitorCMYKValidatorTest : public CmykWorld {};

} // namespace

// Runs the same white and readings through three correction types. Type 1 has to adapt the
// readings from the measured white to the reference, checked against the separate bradford()
// above; types 0 and 7 have to leave them as read.
TEST_F(MonitorCMYKValidatorTest, TheReferenceIsD50AtTheWhitesLuminanceAndReadingsAreAdaptedToIt)
{
    const Vec white = {95.0, 100.0, 108.9};
    const std::vector<Vec> readings = {{40.0, 30.0, 20.0}, {10.0, 12.0, 30.0}};
    // D50 scaled to the luminance of the white. The white's Y is 100 here, so the factor is 1 and
    // the usual D50 values appear unchanged.
    const Vec reference = {96.42, 100.0, 82.49};
    for (ValidationChadType type : {1, 0, 7}) {
        // The second patch's target is what the adapted reading is: no difference there.
        colour target{};
        const Vec adapted = type == 1 ? bradford(readings[1], white, reference) : readings[1];
        target.X = adapted[0];
        target.Y = adapted[1];
        target.Z = adapted[2];
        colour referenceColour{};
        referenceColour.X = reference[0];
        referenceColour.Y = reference[1];
        referenceColour.Z = reference[2];
        // The patch target is passed as L*, a*, b*, so the expected X, Y, Z is converted first,
        // against the same reference the validator should use.
        ASSERT_EQ(Colour_XYZ2Lab(&target, referenceColour), 0);
        auto v = validator({cmyk(20, 40, 60, 10), cmyk(0, 0, 0, 0, target.L, target.a, target.b)}, photoshop(type));
        auto scripted = scriptReadings();
        // Readings are handed out in queue order, and the white is measured before the patches, so
        // it has to be queued first.
        scripted->queue(white);
        for (const Vec& r : readings)
            scripted->queue(r);
        ASSERT_TRUE(v->setupViewer(nullptr)) << type;
        ASSERT_TRUE(v->preparePatch()) << type;
        ASSERT_TRUE(v->measurePatches()) << type;

        const colour ref = v->getReferenceWhite();
        EXPECT_NEAR(ref.X, 96.42, 1e-12);
        EXPECT_NEAR(ref.Y, 100.0, 1e-12);
        EXPECT_NEAR(ref.Z, 82.49, 1e-12);
        ASSERT_EQ(v->getMeasuredValues().size(), 2u);
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const Vec expected = type == 1 ? bradford(readings[i], white, reference) : readings[i];
            const colour& m = v->getMeasuredValues()[i];
            EXPECT_NEAR(m.X, expected[0], 1e-9) << type << " patch " << i;
            EXPECT_NEAR(m.Y, expected[1], 1e-9) << type << " patch " << i;
            EXPECT_NEAR(m.Z, expected[2], 1e-9) << type << " patch " << i;
        }
        // The first patch keeps the helper's default target, far from its reading. This shows that
        // the zero difference of the second patch is not just what every patch gets.
        EXPECT_GT(v->getDeltaE2000()[0], 1.0) << type;
        EXPECT_NEAR(v->getDeltaE2000()[1], 0.0, 1e-6) << type;
        EXPECT_NEAR(v->getDeltaE76()[1], 0.0, 1e-6) << type;
        EXPECT_TRUE(v->cleanupViewer(true));
        // Takes the sensor backend out again, so that the next correction type begins with its own
        // script.
        twqz::meterhub::SensorBackend::install(nullptr);
    }
}

// Follows a whole run through the scripts sent to the editor, the progress frames, the measured
// values and the log.
TEST_F(MonitorCMYKValidatorTest, AnEditorValidationFillsEachPatchAfterTheWhiteAndReportsProgress)
{
    FrameRecorder::clear();
    auto v = validator({cmyk(0, 0, 0, 0), cmyk(100, 0, 0, 0), cmyk(0, 0, 0, 100)}, photoshop());
    unsigned id = 0;
    ASSERT_TRUE(v->setupViewer(&id));
    EXPECT_EQ(id, 113u);
    ASSERT_TRUE(v->preparePatch());
    ASSERT_TRUE(v->measurePatches());

    // The editor started, the validation document made, then one fill a patch, in that order.
    const std::vector<std::string> scripts = stage_.takeScripts();
    std::vector<std::size_t> made, fills;
    // The list size stands for "not found". If no script activates the editor, started stays past
    // every index and the order check below fails.
    std::size_t started = scripts.size();
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        // Only the first activation counts, since later scripts may activate the editor again.
        if (started == scripts.size() && scripts[i].find("activate") != std::string::npos)
            started = i;
        if (scripts[i].find("make new document") != std::string::npos)
            made.push_back(i);
        if (scripts[i].find("fill selection") != std::string::npos)
            fills.push_back(i);
    }
    // Asserted, not merely expected, because the order checks below index into both lists.
    ASSERT_EQ(made.size(), 1u) << ::testing::PrintToString(scripts);
    ASSERT_EQ(fills.size(), 3u) << ::testing::PrintToString(scripts);
    EXPECT_LT(started, made[0]);
    EXPECT_LT(made[0], fills[0]);
    // The second fill belongs to the second patch, which is 100 percent cyan and no magenta.
    EXPECT_NE(scripts[fills[1]].find("cyan:100.000000, magenta:0.000000"), std::string::npos) << scripts[fills[1]];
    EXPECT_EQ(progress(), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    // The white came from the hardware patch; paper white reads near it, full black far below.
    const colour white = v->getReferenceWhite();
    EXPECT_GT(white.Y, 50.0);
    const auto& m = v->getMeasuredValues();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[0].Y, white.Y, 0.05 * white.Y);
    EXPECT_LT(m[2].Y, 0.05 * white.Y);
    bool logged = false;
    // A result of 0 from rfind with start 0 means the line begins with the label; the tab keeps
    // longer labels from matching.
    for (const std::string& line : logLines())
        logged = logged || line.rfind("Measure Reference White\t", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(v->cleanupViewer(true));
    EXPECT_FALSE(v->viewer().isRunning());
}

TEST_F(MonitorCMYKValidatorTest, AChartValidationCropsTheChartToEachCell)
{
    std::vector<colour> patches(5, cmyk(0, 0, 0, 0));
    // A chart of 3 rows and 4 columns, so five patches fill the first row and reach one cell into
    // the second.
    auto v = validator(patches, acrobat(3, 4));
    ASSERT_TRUE(v->setupViewer(nullptr));
    ASSERT_TRUE(v->preparePatch());
    // Drops the scripts of the start and the preparation, so that those left come from the
    // measuring.
    stage_.takeScripts();
    ASSERT_TRUE(v->measurePatches());
    const std::vector<std::string> crops = scriptsWith("set bounds of page");
    ASSERT_EQ(crops.size(), 5u);
    // Patch 4: column 0, second row: top (3 - 1) x 0.75 inch.
    EXPECT_NE(crops[4].find("{0.000000, 108.000000, 108.000000, 54.000000}"), std::string::npos) << crops[4];
    EXPECT_EQ(v->getMeasuredValues().size(), 5u);
}

TEST_F(MonitorCMYKValidatorTest, ASecondSetupWhileTheViewerRunsLaunchesNothing)
{
    auto v = validator({cmyk(0, 0, 0, 0)}, photoshop());
    unsigned first = 0, second = 0;
    ASSERT_TRUE(v->setupViewer(&first));
    stage_.takeScripts();
    ASSERT_TRUE(v->setupViewer(&second));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(scriptsWith("activate").empty());
}

// With two failures the third attempt succeeds; with three no attempt is left and the setup fails.
// Either way there are two gaps between attempts, which together must last at least 4000 ms.
TEST_F(MonitorCMYKValidatorTest, AViewerThatDoesNotStartIsTriedThreeTimes)
{
    for (int failures : {2, 3}) {
        auto v = validator({cmyk(0, 0, 0, 0)}, photoshop());
        stage_.failScripts("activate", failures);
        const double before = twqz::clock::nowMs();
        EXPECT_EQ(v->setupViewer(nullptr), failures < 3) << failures;
        EXPECT_GE(twqz::clock::nowMs() - before, 4000.0) << failures;
        v->cleanupViewer(true);
    }
}

// A cleanup that waits gives up after 60 seconds, returns false and still reports the viewer as
// running. Once quitting works again, a second cleanup succeeds, so a failed one can be repeated.
TEST_F(MonitorCMYKValidatorTest, WaitingForAViewerThatNeverQuitsEndsAfterSixtySeconds)
{
    auto v = validator({cmyk(0, 0, 0, 0)}, photoshop());
    ASSERT_TRUE(v->setupViewer(nullptr));
    stage_.failScripts("quit", 100000);
    const double before = twqz::clock::nowMs();
    EXPECT_FALSE(v->cleanupViewer(true));
    const double waited = twqz::clock::nowMs() - before;
    EXPECT_GE(waited, 60000.0);
    EXPECT_LT(waited, 61000.0);
    EXPECT_TRUE(v->viewer().isRunning());
    stage_.failScripts("quit", 0);
    EXPECT_TRUE(v->cleanupViewer(true));
}

TEST_F(MonitorCMYKValidatorTest, ACancelBeforeThePatchesEndsTheWaitAndFailsTheFirstPatch)
{
    auto v = validator({cmyk(0, 0, 0, 0), cmyk(50, 0, 0, 0)}, photoshop());
    ASSERT_TRUE(v->setupViewer(nullptr));
    ASSERT_TRUE(v->preparePatch());
    MonitorCMYKValidator* raw = v.get();
    // The cancel comes from inside the display callback, while the hardware patch for the white is
    // shown and before any fill is sent to the editor.
    display_->onShow = [raw](const colour&) { raw->cancelMeasurement(); };
    stage_.takeScripts();
    EXPECT_FALSE(v->measurePatches());
    EXPECT_TRUE(v->isCancelled());
    EXPECT_TRUE(scriptsWith("fill selection").empty());
    EXPECT_TRUE(v->getMeasuredValues().empty());
    // A cancel is not a failed start, so it must not switch the next launch to the safe one.
    EXPECT_FALSE(MonitorCMYKValidator::usesSafeLaunch());
}

TEST_F(MonitorCMYKValidatorTest, AFailedSyncPutsTheScreenProfileBackAndMakesTheNextStartSafe)
{
    const std::string before = profileOf("1");
    auto v = validator({cmyk(0, 0, 0, 0)}, photoshop(), 155);
    ASSERT_TRUE(v->setupViewer(nullptr));
    ASSERT_TRUE(v->preparePatch());
    // Makes the first call of this sensor function fail, which breaks the measuring after the
    // viewer has started properly.
    world_->addFault({"MDSetDeviceOptionValue", 1, static_cast<int32_t>(vora::kErrorGeneral)});
    EXPECT_FALSE(v->measurePatches());
    world_->clearFaults();
    EXPECT_EQ(profileOf("1"), before);
    // The flag is read through the class, not through v, so it outlives a validator and affects
    // the next start.
    EXPECT_TRUE(MonitorCMYKValidator::usesSafeLaunch());

    // The safe start opens the validation document itself when the editor has none.
    v->cleanupViewer(true);
    stage_.takeScripts();
    ASSERT_TRUE(v->setupViewer(nullptr));
    EXPECT_EQ(scriptsWith("make new document").size(), 1u);
    // One successful safe start clears the flag again. This also keeps it from reaching into the
    // tests that run afterwards.
    EXPECT_FALSE(MonitorCMYKValidator::usesSafeLaunch());
}

TEST_F(MonitorCMYKValidatorTest, MeasuringWithoutARunningViewerFails)
{
    auto v = validator({cmyk(0, 0, 0, 0)}, photoshop());
    EXPECT_FALSE(v->measurePatches());
    EXPECT_FALSE(v->preparePatch());
}
