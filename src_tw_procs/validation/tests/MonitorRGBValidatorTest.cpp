// RGB validation: the luminance check, the patch loop, its differences, log lines, progress and the screen around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TWProcsConfig.h"
#include "TestProfiles.h"
#include "ValidationWorld.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "tests/FrameRecorder.h"
#include "validation/FlexTWValidationCalcRGBPatchIdealValues.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

namespace {

// Picks the log lines whose first field is exactly the label: the match must begin at position 0
// and end in the tab that separates the fields.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& label)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(label + "\t", 0) == 0)
            out.push_back(l);
    return out;
}

// Derives from the validator so that a test can call its fixed-point check directly with values
// that no scripted sensor reading could deliver.
class LimitProbe : public MonitorRGBValidator {
public:
    static bool beyond(const colour& c) { return beyondFixedPoint(c); }
};

} // namespace

// Each test builds a Setup with plain(), runs measurePatches() on a validator made from it, then
// compares the results with the frames shown, the log and the progress messages. Runs that
// succeed, fail or are cancelled must all leave the screen as they found it.
class MonitorRGBValidatorTest : public ValidationWorld {
protected:
    MonitorValidator::Setup plain(std::vector<colour> patches)
    {
        MonitorValidator::Setup s = setupFor(sensor(1));
        s.correctionType = 2; // the plain correction: readings as the sensor gives them
        s.patches = std::move(patches);
        return s;
    }
    // Holds after any outcome: the system UI is visible again and display 2 has the profile it had
    // before the patch profile replaced it.
    void expectScreenPutBack() const
    {
        EXPECT_FALSE(vora::IsSystemUIHidden());
        EXPECT_EQ(profileOf("2"), ownProfile_);
    }
};

TEST_F(MonitorRGBValidatorTest, EveryPatchIsMeasuredWithItsFourDifferencesAndProgress)
{
    const std::vector<colour> patches = {target(0.5, 0.5, 0.5), target(1, 0, 0), target(0.2, 0.6, 0.9)};
    auto v = validator(plain(patches), white());

    ASSERT_TRUE(v->measurePatches());

    ASSERT_EQ(v->getMeasuredValues().size(), 3u);
    ASSERT_EQ(v->getDeltaE76().size(), 3u);
    ASSERT_EQ(v->getDeltaH76().size(), 3u);
    ASSERT_EQ(v->getDeltaE94().size(), 3u);
    ASSERT_EQ(v->getDeltaE2000().size(), 3u);
    // Taken from the validator and not from white(), because the differences below must be
    // computed against the very reference it used.
    const colour reference = v->getReferenceWhite();
    for (size_t i = 0; i < patches.size(); ++i) {
        SCOPED_TRACE(i);
        const colour& m = v->getMeasuredValues()[i];
        // The tolerance is relative to the target, with a small fixed part so that it does not
        // shrink to nothing for dark patches.
        EXPECT_NEAR(m.Y, patches[i].Y, 1e-6 + 1e-6 * patches[i].Y);
        double dE = 0, dL = 0, dC = 0, dH = 0, dE94 = 0, dE00 = 0;
        // The expected differences come from the same library calls with the target first and the
        // reading second, so they can be compared as equal doubles. E94 and H76 depend on that
        // order.
        ASSERT_EQ(Colour_cieDeltaE(patches[i], m, reference, &dE, &dL, &dC, &dH), 0);
        ASSERT_EQ(Colour_cieDeltaE94(patches[i], m, reference, 1, 1, 1, &dE94), 0);
        ASSERT_EQ(Colour_cieDeltaE2000(patches[i], m, reference, &dE00), 0);
        EXPECT_DOUBLE_EQ(v->getDeltaE76()[i], dE);
        EXPECT_DOUBLE_EQ(v->getDeltaH76()[i], dH);
        EXPECT_DOUBLE_EQ(v->getDeltaE94()[i], dE94);
        EXPECT_DOUBLE_EQ(v->getDeltaE2000()[i], dE00);
        EXPECT_LT(dE00, 0.01);
    }
    // One message after each patch, counted from 1, with the full number of patches as the second
    // value.
    EXPECT_EQ(progress(), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    const auto lines = logLines();
    EXPECT_EQ(linesWith(lines, "Reference White").size(), 1u);
    EXPECT_EQ(linesWith(lines, "Measure RGB").size(), 3u);
    // Black and white first, then the patches in order.
    ASSERT_EQ(display_->shown.size(), 5u);
    EXPECT_EQ(display_->shown[0].patch.red, 0.0);
    EXPECT_EQ(display_->shown[1].patch.red, 1.0);
    EXPECT_EQ(display_->shown[4].patch.blue, 0.9);
    expectScreenPutBack();
}

// An empty list is a success, not an error: black and white are still checked and the reference
// white is logged, but there are no values and no progress.
TEST_F(MonitorRGBValidatorTest, AnEmptyListSucceedsAfterTheReferenceWhiteLineWithoutChromaticity)
{
    colour reference{};
    reference.X = 95.5;
    reference.Y = 100.25;
    reference.Z = 108.75;
    reference.x = 0.3127; // given as X, Y, Z only
    reference.y = 0.329;
    auto v = validator(plain({}), reference);

    ASSERT_TRUE(v->measurePatches());

    EXPECT_TRUE(v->getMeasuredValues().empty());
    EXPECT_TRUE(v->getDeltaE2000().empty());
    EXPECT_TRUE(progress().empty());
    // The x and y set above do not survive: the validator works with X, Y, Z alone, so both are
    // logged as 0 and read back as 0.
    EXPECT_EQ(linesWith(logLines(), "Reference White"),
              std::vector<std::string>{"Reference White\t95.5\t100.25\t108.75\t0\t0"});
    EXPECT_EQ(v->getReferenceWhite().x, 0.0);
    expectScreenPutBack();
}

// The white must be clearly brighter than the black. A rise of 0.05 or 0.1 fails, and so does a
// white darker than the black; a rise from 0.5 to 120 passes.
TEST_F(MonitorRGBValidatorTest, WhiteBarelyAboveBlackFailsBeforeAnyPatch)
{
    struct Case {
        double blackY, whiteY;
        bool passes;
    } cases[] = {{120.0, 120.05, false}, {120.0, 120.1, false}, {120.05, 120.0, false}, {0.5, 120.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blackY) + " " + std::to_string(c.whiteY));
        auto scripted = scriptReadings();
        scripted->queue({c.blackY, c.blackY, c.blackY});
        scripted->queue({c.whiteY, c.whiteY, c.whiteY});
        FrameRecorder::clear();
        // The log of the previous case would otherwise add its lines to the counts below.
        std::remove((dir_.path() + "/measure.log").c_str());
        TWProcsConfig::Inst()->load();
        auto v = validator(plain({target(0.5, 0.5, 0.5)}), white());

        EXPECT_EQ(v->measurePatches(), c.passes);

        // Black and white are two frames. The third, the patch itself, may appear only when the
        // check has passed.
        EXPECT_EQ(display_->shown.size(), c.passes ? 3u : 2u);
        EXPECT_EQ(linesWith(logLines(), "Reference White").size(), c.passes ? 1u : 0u);
        // The system UI is still visible while black and white are shown and is hidden only for
        // the patch, which is the last frame of the passing case.
        for (const auto& s : display_->shown)
            EXPECT_EQ(s.systemUIHidden, c.passes && &s == &display_->shown.back());
        EXPECT_EQ(progress().size(), c.passes ? 1u : 0u);
        expectScreenPutBack();
    }
}

// With six decimals a value is held as a 32-bit integer of millionths, so 2147.483647 is the
// largest that fits and 2147.483648 is one too many. Each of X, Y and Z can exceed the limit on
// its own.
TEST_F(MonitorRGBValidatorTest, AReadingTheFixedPointCannotCarryFailsTheValidation)
{
    // The sensor library holds its readings to 2147.48, so the limit itself is checked as the loop applies it.
    struct Case {
        double X, Y, Z;
        bool refused;
    } cases[] = {{2147.49, 1, 1, true}, {2147.48, 1, 1, false},     {1, 2147.49, 1, true},
                 {1, 1, 2147.49, true}, {2147.483647, 0, 0, false}, {2147.483648, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + " " + std::to_string(c.Y) + " " + std::to_string(c.Z));
        colour reading{};
        reading.X = c.X;
        reading.Y = c.Y;
        reading.Z = c.Z;
        EXPECT_EQ(LimitProbe::beyond(reading), c.refused);
    }

    // A reading at the largest value passes the whole validation and is kept as it came.
    auto scripted = scriptReadings();
    // Queue order is the order of measuring: black, white, then the two patches, the last with X
    // at the highest value the sensor library lets through.
    scripted->queue({0.1, 0.1, 0.1});
    scripted->queue({95, 100, 108});
    scripted->queue({50, 52, 54});
    scripted->queue({2147.48, 100, 100});
    auto v = validator(plain({target(0.5, 0.5, 0.5), target(1, 1, 1)}), white());

    EXPECT_TRUE(v->measurePatches());

    ASSERT_EQ(v->getMeasuredValues().size(), 2u);
    EXPECT_NEAR(v->getMeasuredValues()[1].X, 2147.48, 1e-9);
    EXPECT_EQ(progress().size(), 2u);
    expectScreenPutBack();
}

TEST_F(MonitorRGBValidatorTest, AFailedReadingEndsTheLoopWithTheScreenPutBack)
{
    // Black, white and the first patch read; the second patch's reading fails.
    world_->addFault({"MDMeasureXYZ", 4, static_cast<int32_t>(vora::kErrorGeneral)});
    auto v = validator(plain({target(0.5, 0.5, 0.5), target(1, 0, 0), target(0, 1, 0)}), white());

    EXPECT_FALSE(v->measurePatches());

    // The reading made before the failure is kept, and progress stops at 1 of 3.
    EXPECT_EQ(v->getMeasuredValues().size(), 1u);
    EXPECT_EQ(progress(), (std::vector<std::pair<int, int>>{{1, 3}}));
    // The second patch was already on the screen when its reading failed, so there are four
    // frames: black, white and two patches.
    ASSERT_EQ(display_->shown.size(), 4u);
    // Starts at 2 to skip the black and white frames, which are shown before the UI is hidden.
    for (size_t i = 2; i < display_->shown.size(); ++i) {
        EXPECT_TRUE(display_->shown[i].systemUIHidden);
        EXPECT_NE(display_->shown[i].profileOfDisplay2, ownProfile_) << "the patch profile is on the screen";
    }
    expectScreenPutBack();
}

TEST_F(MonitorRGBValidatorTest, ACancelEndsTheLoopBeforeTheNextPatch)
{
    auto v = validator(plain({target(0.5, 0.5, 0.5), target(1, 0, 0), target(0, 1, 0)}), white());
    int patches = 0;
    // Counts every frame, so black is 1, white is 2 and the first validation patch is 3.
    display_->onShow = [&](const colour&) {
        if (++patches == 3) // the first validation patch
            v->cancelMeasurement();
    };

    EXPECT_FALSE(v->measurePatches());

    // The patch on the screen at the moment of the cancel is still read and kept; the cancel takes
    // effect before the next one is shown, which is why there are only three frames.
    EXPECT_EQ(v->getMeasuredValues().size(), 1u);
    EXPECT_EQ(display_->shown.size(), 3u);
    expectScreenPutBack();
}

// Turns each pair into a patch target and a scripted reading, so the published values test the
// whole path from reading to difference. The other three differences are worked out here from the
// L*a*b* values, without the library.
TEST_F(MonitorRGBValidatorTest, DifferencesAgreeWithThePublishedCIEDE2000Pairs)
{
    // Sharma, Wu and Dalal (2005), Table 1: target L*a*b*, sample L*a*b*, CIEDE2000.
    struct Pair {
        double L1, a1, b1, L2, a2, b2, dE00;
    } pairs[] = {
        {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
        {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
        {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
        {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
        {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
    };
    colour reference{};
    reference.X = 95.047;
    reference.Y = 100.0;
    reference.Z = 108.883;
    // Uses the reference that the validator gets, so its conversion back to L*a*b* returns the
    // values of the table.
    auto xyzOf = [&](double L, double a, double b) {
        colour c{};
        c.L = L;
        c.a = a;
        c.b = b;
        EXPECT_EQ(Colour_Lab2XYZ(&c, reference), 0);
        return c;
    };
    auto scripted = scriptReadings();
    // Black and white come first, as in each run; the samples must then be queued in the same
    // order as the targets.
    scripted->queue({0.1, 0.1, 0.1});
    scripted->queue({reference.X, reference.Y, reference.Z});
    std::vector<colour> targets;
    for (const Pair& p : pairs) {
        targets.push_back(xyzOf(p.L1, p.a1, p.b1));
        const colour m = xyzOf(p.L2, p.a2, p.b2);
        scripted->queue({m.X, m.Y, m.Z});
    }
    auto v = validator(plain(targets), reference);

    ASSERT_TRUE(v->measurePatches());

    ASSERT_EQ(v->getDeltaE2000().size(), std::size(pairs));
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const Pair& p = pairs[i];
        SCOPED_TRACE(i);
        const double dL = p.L2 - p.L1, da = p.a2 - p.a1, db = p.b2 - p.b1;
        const double C1 = std::hypot(p.a1, p.b1), C2 = std::hypot(p.a2, p.b2);
        double dh = std::atan2(p.b2, p.a2) - std::atan2(p.b1, p.a1);
        // Brings the hue difference into the range above -pi up to pi, the short way round. From
        // 170 to -170 degrees the plain difference is -340, which becomes 20.
        if (dh > pi)
            dh -= 2 * pi;
        if (dh <= -pi)
            dh += 2 * pi;
        const double dE = std::sqrt(dL * dL + da * da + db * db);
        // The chord between the two hues at their mean geometric chroma. It keeps the sign of the
        // hue difference and is 0 when either colour is neutral, as in the third pair.
        const double dH = 2 * std::sqrt(C1 * C2) * std::sin(dh / 2);
        const double dC = C2 - C1;
        // Both weights use the chroma of the target alone, so exchanging target and sample would
        // change the result. For a target chroma of 2.5 they are 1.1125 and 1.0375.
        const double sc = 1 + 0.045 * C1, sh = 1 + 0.015 * C1;
        const double dE94 = std::sqrt(dL * dL + (dC / sc) * (dC / sc) + (dH / sh) * (dH / sh));
        // The table gives four decimals, so nothing closer than 1e-4 can be asked.
        EXPECT_NEAR(v->getDeltaE2000()[i], p.dE00, 1e-4);
        EXPECT_NEAR(v->getDeltaE76()[i], dE, 1e-4);
        // Hues exactly opposite have no sign to their difference.
        if (std::fabs(std::fabs(dh) - pi) < 1e-6)
            EXPECT_NEAR(std::fabs(v->getDeltaH76()[i]), std::fabs(dH), 1e-4);
        else
            EXPECT_NEAR(v->getDeltaH76()[i], dH, 1e-4);
        EXPECT_NEAR(v->getDeltaE94()[i], dE94, 1e-4);
    }
}

// Profiles a simulated monitor from its own output, asks the ideal-value calculation for the patch
// targets and validates against them. The match must be close; after the gains are changed, the
// same targets must show clear differences.
TEST_F(MonitorRGBValidatorTest, ACalibratedMonitorMatchesTheIdealValuesOfItsProfileAndADetunedOneDoesNot)
{
    // A monitor with one power curve per channel and no black, profiled from what it shows.
    twqz_test::WorldBuilder b = world();
    // Without black light each channel follows a pure power curve, which the gamma calculation
    // below relies on; an offset would distort the ratio of half to full drive.
    b.modelOf(kP).black("0");
    install(b);
    const auto W = truth(1, 1, 1);
    validation_test::ProfileSpec spec;
    const std::array<double, 3> channels[3] = {truth(1, 0, 0), truth(0, 1, 0), truth(0, 0, 1)};
    validation_test::XYZ* primaries[3] = {&spec.red, &spec.green, &spec.blue};
    // The primaries are stored relative to the luminance of the white, so that white has Y = 1.
    // The absolute level goes into the profile separately as spec.luminance.
    for (size_t c = 0; c < 3; ++c)
        for (size_t k = 0; k < 3; ++k)
            (*primaries[c])[k] = channels[c][k] / W[1];
    const std::array<double, 3> halves[3] = {truth(0.5, 0, 0), truth(0, 0.5, 0), truth(0, 0, 0.5)};
    // Solves 0.5 ^ gamma = half / full for gamma. If half drive gives a quarter of the full
    // luminance, log(0.25) / log(0.5) gives 2.
    for (size_t c = 0; c < 3; ++c)
        spec.gamma[c] = std::log(halves[c][1] / channels[c][1]) / std::log(0.5);
    spec.white = {W[0] / W[1], 1.0, W[2] / W[1]};
    spec.luminance = W[1];
    const std::string path = dir_.path() + "/icc/rk122.icc";
    ASSERT_TRUE(validation_test::writeProfile(path, spec));
    setAppliedProfile(path);

    const std::vector<colour> rgbs = {rgb(1, 1, 1), rgb(0.5, 0.5, 0.5), rgb(1, 0, 0),         rgb(0, 1, 0),
                                      rgb(0, 0, 1), rgb(0.8, 0.4, 0.2), rgb(0.25, 0.25, 0.25)};
    // The fields have no names, so their order is the format: white, two strings, a flag, the
    // count, then red, green and blue for each patch.
    vora::FlexByteArray request;
    for (double v : W)
        request.writeDouble(v, 6);
    request.writeString(kS);
    request.writeString("2");
    request.writeBool(false);
    request.writeInt(static_cast<int32_t>(rgbs.size()));
    for (const colour& c : rgbs) {
        request.writeDouble(c.red, 6);
        request.writeDouble(c.green, 6);
        request.writeDouble(c.blue, 6);
    }
    FrameRecorder::clear();
    FlexTWValidationCalcRGBPatchIdealValues ideal;
    ideal(kMediator, request.data(), request.size());
    const auto messages = FrameRecorder::messages();
    ASSERT_EQ(messages.size(), 1u);
    vora::FlexByteArray answer(messages[0].bytes.data(), static_cast<unsigned>(messages[0].bytes.size()));
    // The answer starts with the number of patches, which must match the request before the loop
    // below reads that many entries.
    ASSERT_EQ(answer.readInt(), static_cast<int32_t>(rgbs.size()));
    std::vector<colour> patches = rgbs;
    // The patches are copies of the requested colours, so they keep their red, green and blue and
    // gain X, Y, Z as targets.
    for (colour& p : patches) {
        p.X = answer.readDouble();
        p.Y = answer.readDouble();
        p.Z = answer.readDouble();
        // Each entry carries three more values that are not needed here. They must still be read,
        // or the next patch would start in the middle of this one.
        for (int i = 0; i < 3; ++i)
            answer.readDouble();
    }
    colour reference{};
    reference.X = W[0];
    reference.Y = W[1];
    reference.Z = W[2];

    auto meanOf = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    // Removes the answer of the calculation, so that the progress checked below comes from the
    // tuned run alone.
    FrameRecorder::clear();
    auto tuned = validator(plain(patches), reference);
    ASSERT_TRUE(tuned->measurePatches());
    ASSERT_EQ(tuned->getDeltaE2000().size(), patches.size());
    for (double dE : tuned->getDeltaE2000())
        EXPECT_LT(dE, 0.5);
    EXPECT_EQ(progress().front(), std::make_pair(1, 7));
    EXPECT_EQ(progress().back(), std::make_pair(7, 7));

    // The same monitor with its red and blue gains detuned in the world file.
    b.modelOf(kP).value("Gain", R"(default="1023 870 950")");
    // Only the monitor changes. The targets, the reference and the profile stay those of the tuned
    // state, so any added difference comes from the gains.
    install(b);
    auto detuned = validator(plain(patches), reference);
    ASSERT_TRUE(detuned->measurePatches());
    ASSERT_EQ(detuned->getDeltaE2000().size(), patches.size());
    // The mean is used because the patches do not suffer equally: pure green depends little on the
    // red and blue gains. The second check also demands ten times the tuned mean, so a generally
    // poor match cannot pass as detection.
    EXPECT_GT(meanOf(detuned->getDeltaE2000()), 2.0);
    EXPECT_GT(meanOf(detuned->getDeltaE2000()), 10 * meanOf(tuned->getDeltaE2000()));
}
