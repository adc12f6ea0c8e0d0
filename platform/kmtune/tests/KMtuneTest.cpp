/*
 * Drives the calculator through its exported functions inside a simulated world, so argument
 * checks, back end, journal and arithmetic are exercised together. Synthetic readings are built
 * from a known sensor matrix or a known power curve, which gives each result an expected value in
 * closed form. Further tests spoil one input at a time to reach the refusals, inject a fault and
 * swap the back end. The fixture brings the simulated back end back after each test, since the
 * installed one belongs to the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kmtune/KMtune.h"
#include "kmtune/TuneBackend.h"
#include "kmtune/TuneFit.h"
#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"

using twqz::kmtune::TuneBackend;
using twqz::kmtune::TuneFit;

namespace {

using Matrix = TuneFit::Matrix;

// in and out must be different arrays, as out[0] is written before in[0] is read for the next row.
void apply(const Matrix& m, const double in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m[3 * i] * in[0] + m[3 * i + 1] * in[1] + m[3 * i + 2] * in[2];
}

// The five patches of a display as a reference sees them, and the counts of a sensor whose
// readings are `sensor` times the light.
KMTUNE_MEASDATA_USERPROOF measurements(const Matrix& sensor)
{
    KMTUNE_MEASDATA_USERPROOF m{};
    const double red[3] = {41.2, 21.3, 1.9}, green[3] = {35.8, 71.5, 11.9}, blue[3] = {18.0, 7.2, 95.0};
    const double black[3] = {0.11, 0.12, 0.14};
    double* refs[5] = {m.refRed, m.refGreen, m.refBlue, m.refBlack, m.refWhite};
    // refs and counts point into m and list the patches in the same order, so index k means the
    // same patch in both.
    double* counts[5] = {m.countRed, m.countGreen, m.countBlue, m.countBlack, m.countWhite};
    const double* lights[4] = {red, green, blue, black};
    for (int k = 0; k < 4; ++k)
        std::memcpy(refs[k], lights[k], 3 * sizeof(double));
    // The white is the exact sum of the primaries, without black, and must be filled in before the
    // counts are derived from it below.
    for (int c = 0; c < 3; ++c)
        m.refWhite[c] = red[c] + green[c] + blue[c];
    for (int k = 0; k < 5; ++k)
        apply(sensor, refs[k], counts[k]);
    return m;
}

const Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// The entries off the diagonal mix the channels, so a fit that swapped rows and columns would fail
// here while the identity would hide it.
const Matrix kSkewed = {1.12, 0.06, -0.03, 0.05, 0.90, 0.02, -0.02, 0.08, 1.15};

// Level 255 gives a grey of 100.1 and an emission of 2.0 in each channel. The emission's exponent
// is 0.1 higher than the light's, so relative light divided by relative emission is (level / 255)
// to the power -0.1, whatever gamma is.
KMTUNE_MEASDATA_CORRECT_GRAY ramp(double gamma)
{
    const int levels[9] = {255, 160, 128, 80, 64, 32, 24, 16, 8};
    KMTUNE_MEASDATA_CORRECT_GRAY g{};
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c) {
            const double v = std::pow(levels[i] / 255.0, gamma);
            g.grey[i][c] = 0.1 + 100.0 * v;
            g.emission[i][c] = 2.0 * std::pow(levels[i] / 255.0, gamma + 0.1);
        }
    return g;
}

} // namespace

class KMtune : public ::testing::Test {
protected:
    KMtune() { sim_.install(twqz_test::WorldBuilder().journal()); }
    // Without this, the back end installed by one test would answer the calls of the next.
    ~KMtune() override { TuneBackend::install(nullptr); }

    // Declared before sim_, whose initialiser needs the directory's path; members are destroyed in
    // reverse, so the directory also outlives the world.
    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::uint8_t factory_[192] = {};
};

TEST_F(KMtune, UserProofFindsTheMatrixFromCountsToReference)
{
    for (const Matrix& sensor : {kIdentity, kSkewed}) {
        const KMTUNE_MEASDATA_USERPROOF m = measurements(sensor);
        KMTUNE_CALDATA_USERPROOF cal;
        // The fill pattern makes the check of the reserved fields meaningful: they read zero only
        // if the call cleared them.
        std::memset(&cal, 0x5A, sizeof cal);
        ASSERT_EQ(KMTUNECalculateUserProof(&m, factory_, &cal), KMTUNE_OK);
        Matrix inverse;
        // The counts are sensor times reference, so the matrix leading back to the references is
        // the sensor's inverse, and the fit is exact up to rounding.
        ASSERT_TRUE(TuneFit::invert(sensor, inverse));
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(cal.matrix[i], inverse[i], 1e-9) << i;
        EXPECT_LT(cal.residual, 1e-9);
        for (double r : cal.reserved)
            EXPECT_EQ(r, 0.0);
    }
}

TEST_F(KMtune, UserProofIsALeastSquaresFitOfInconsistentReadings)
{
    KMTUNE_MEASDATA_USERPROOF m = measurements(kSkewed);
    m.countWhite[1] *= 1.02; // the white disagrees with the sum of the primaries
    KMTUNE_CALDATA_USERPROOF cal{};
    ASSERT_EQ(KMTUNECalculateUserProof(&m, factory_, &cal), KMTUNE_OK);
    // The lower bound shows that the disagreement is reported, the upper one that a 2 % change in
    // a single count stays a small relative error.
    EXPECT_GT(cal.residual, 1e-4);
    EXPECT_LT(cal.residual, 0.02);
    // Nudging any entry makes the sum of squares larger.
    auto sumOfSquares = [&](const Matrix& fit) {
        const double* refs[5] = {m.refRed, m.refGreen, m.refBlue, m.refBlack, m.refWhite};
        const double* counts[5] = {m.countRed, m.countGreen, m.countBlue, m.countBlack, m.countWhite};
        double s = 0;
        for (int k = 0; k < 5; ++k) {
            double v[3];
            apply(fit, counts[k], v);
            for (int c = 0; c < 3; ++c)
                s += (v[c] - refs[k][c]) * (v[c] - refs[k][c]);
        }
        return s;
    };
    Matrix fit;
    std::memcpy(fit.data(), cal.matrix, sizeof cal.matrix);
    const double best = sumOfSquares(fit);
    // The sum of squares is a convex quadratic in the nine entries, so a rise on both sides of
    // every entry places the fit at the minimum to within the step size.
    for (int i = 0; i < 9; ++i)
        for (double d : {-1e-4, 1e-4}) {
            Matrix nudged = fit;
            nudged[i] += d;
            EXPECT_GT(sumOfSquares(nudged), best) << i;
        }
}

TEST_F(KMtune, RefusesDataWithoutASolution)
{
    struct Case {
        const char* name;
        void (*spoil)(KMTUNE_MEASDATA_USERPROOF&);
    };
    // The first two cases make the sum of count products singular: equal counts of 1 fill it with
    // fives, cleared counts with zeros. The 120 bytes are five patches of three doubles. The NaN
    // cases stop earlier, at the check for finite values, one in the references and one in the
    // counts.
    const Case cases[] = {
        {"counts of one colour only",
         [](KMTUNE_MEASDATA_USERPROOF& m) {
             for (double* c : {m.countRed, m.countGreen, m.countBlue, m.countBlack, m.countWhite})
                 c[0] = c[1] = c[2] = 1.0;
         }},
        {"no counts", [](KMTUNE_MEASDATA_USERPROOF& m) { std::memset(&m.countRed, 0, 120); }},
        {"a reading not finite",
         [](KMTUNE_MEASDATA_USERPROOF& m) { m.refGreen[1] = std::numeric_limits<double>::quiet_NaN(); }},
        {"a count not finite",
         [](KMTUNE_MEASDATA_USERPROOF& m) { m.countBlue[2] = std::numeric_limits<double>::quiet_NaN(); }},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, so that one spoiled value does not carry over into the next.
        KMTUNE_MEASDATA_USERPROOF m = measurements(kSkewed);
        c.spoil(m);
        KMTUNE_CALDATA_USERPROOF cal{};
        EXPECT_EQ(KMTUNECalculateUserProof(&m, factory_, &cal), KMTUNE_ERR_FAILURE) << c.name;
    }
    const KMTUNE_MEASDATA_USERPROOF m = measurements(kSkewed);
    KMTUNE_CALDATA_USERPROOF cal{};
    // Nulls are answered before any back end is asked, with a code distinct from that of data
    // without a solution.
    EXPECT_EQ(KMTUNECalculateUserProof(nullptr, factory_, &cal), KMTUNE_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KMTUNECalculateUserProof(&m, nullptr, &cal), KMTUNE_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KMTUNECalculateUserProof(&m, factory_, nullptr), KMTUNE_ERR_BAD_ARGUMENT);
}

TEST_F(KMtune, CorrectionRelatesEachEmissionToTheReferenceAboveBlack)
{
    const KMTUNE_MEASDATA_CORRECT_GRAY g = ramp(2.2);
    KMTUNE_MEASDATA_CORRECT_RGBK p{};
    // The same 0.1 that ramp adds to each grey, so subtracting black leaves the pure power curve.
    p.black[0] = p.black[1] = p.black[2] = 0.1;
    KMTUNE_CALDATA_CORRECT out{};
    ASSERT_EQ(KMTUNECalculateCorrect(&p, &g, &out), KMTUNE_OK);
    const int levels[9] = {255, 160, 128, 80, 64, 32, 24, 16, 8};
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c) {
            // At level 8 the expected gain is about 1.41, against exactly 1 at level 255.
            const double v = levels[i] / 255.0;
            EXPECT_NEAR(out.level[i][c], std::pow(v, 2.2), 1e-12) << i;
            // The emission falls a little faster than the light, so its gain grows towards black.
            EXPECT_NEAR(out.level[i][3 + c], std::pow(v, -0.1), 1e-9) << i;
        }
}

TEST_F(KMtune, CorrectionRefusesARampWithoutLightOrEmission)
{
    struct Case {
        const char* name;
        void (*spoil)(KMTUNE_MEASDATA_CORRECT_RGBK&, KMTUNE_MEASDATA_CORRECT_GRAY&);
    };
    // The first two cases bring a divisor of the brightest level to zero, each in a single
    // channel, so checking only the first channel would not be enough. The infinite grey sits at a
    // middle level and is caught by the input check.
    const Case cases[] = {
        {"brightest grey at black",
         [](KMTUNE_MEASDATA_CORRECT_RGBK& p, KMTUNE_MEASDATA_CORRECT_GRAY& g) { p.black[1] = g.grey[0][1]; }},
        {"no emission at the brightest level",
         [](KMTUNE_MEASDATA_CORRECT_RGBK&, KMTUNE_MEASDATA_CORRECT_GRAY& g) { g.emission[0][2] = 0; }},
        {"a grey not finite",
         [](KMTUNE_MEASDATA_CORRECT_RGBK&, KMTUNE_MEASDATA_CORRECT_GRAY& g) { g.grey[4][0] = INFINITY; }},
    };
    for (const Case& c : cases) {
        KMTUNE_MEASDATA_CORRECT_GRAY g = ramp(2.2);
        KMTUNE_MEASDATA_CORRECT_RGBK p{};
        c.spoil(p, g);
        KMTUNE_CALDATA_CORRECT out{};
        EXPECT_EQ(KMTUNECalculateCorrect(&p, &g, &out), KMTUNE_ERR_FAILURE) << c.name;
    }
    KMTUNE_MEASDATA_CORRECT_GRAY g = ramp(2.2);
    KMTUNE_MEASDATA_CORRECT_RGBK p{};
    KMTUNE_CALDATA_CORRECT out{};
    EXPECT_EQ(KMTUNECalculateCorrect(nullptr, &g, &out), KMTUNE_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KMTUNECalculateCorrect(&p, nullptr, &out), KMTUNE_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KMTUNECalculateCorrect(&p, &g, nullptr), KMTUNE_ERR_BAD_ARGUMENT);
}

TEST_F(KMtune, CallsAreJournalledAndAnInjectedFaultAnswersWithoutAFit)
{
    const KMTUNE_MEASDATA_USERPROOF m = measurements(kSkewed);
    // The 2 picks the second call: the first one below still runs the fit and succeeds.
    sim_.world()->addFault({"KMTUNECalculateUserProof", 2, KMTUNE_ERR_FAILURE});
    KMTUNE_CALDATA_USERPROOF cal{};
    ASSERT_EQ(KMTUNECalculateUserProof(&m, factory_, &cal), KMTUNE_OK);
    KMTUNE_CALDATA_USERPROOF untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(KMTUNECalculateUserProof(&m, factory_, &untouched), KMTUNE_ERR_FAILURE);
    std::uint8_t bytes[192];
    std::memset(bytes, 0x5A, sizeof bytes);
    // The pattern survives, which shows that the faulted call returned its code without touching
    // the record.
    EXPECT_EQ(std::memcmp(&untouched, bytes, sizeof bytes), 0);
    // The faulted call is journalled as well as the one that ran.
    EXPECT_EQ(sim_.journal().count("KMTUNECalculateUserProof"), 2);
}

TEST_F(KMtune, AnInstalledBackEndTakesTheCalls)
{
    // Its two codes differ from each other, so each assertion also shows which method was reached.
    class Refusing : public TuneBackend {
    public:
        std::int32_t userProof(const KMTUNE_MEASDATA_USERPROOF&, const std::uint8_t*,
                               KMTUNE_CALDATA_USERPROOF&) override
        {
            return 7;
        }
        std::int32_t correct(const KMTUNE_MEASDATA_CORRECT_RGBK&, const KMTUNE_MEASDATA_CORRECT_GRAY&,
                             KMTUNE_CALDATA_CORRECT&) override
        {
            return 8;
        }
    };
    TuneBackend::install(std::make_shared<Refusing>());
    const KMTUNE_MEASDATA_USERPROOF m = measurements(kIdentity);
    KMTUNE_CALDATA_USERPROOF cal{};
    EXPECT_EQ(KMTUNECalculateUserProof(&m, factory_, &cal), 7);
    const KMTUNE_MEASDATA_CORRECT_GRAY g = ramp(2.2);
    KMTUNE_MEASDATA_CORRECT_RGBK p{};
    KMTUNE_CALDATA_CORRECT out{};
    EXPECT_EQ(KMTUNECalculateCorrect(&p, &g, &out), 8);
    // Journalling happens inside the simulated back end, so a call taken by another one leaves no
    // entry.
    EXPECT_EQ(sim_.journal().count("KMTUNECalculateUserProof"), 0);
}
