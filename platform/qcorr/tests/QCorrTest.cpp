// The automatic correlation library over the simulated world: the front-sensor monitor with a reference on its screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "meterhub/MeterHub.h"
#include "qcorr/MatrixRun.h"
#include "qcorr/QCorr.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"

namespace {

// The monitor under test: its front sensor is the one correlated, and its screen shows the
// patches.
const char* const kSerial = "10000001";
const char* const kProduct = "RK122";

// What the host side of a run sees and does.
struct Host {
    void* reference = nullptr;
    int32_t handle = 0;
    std::vector<std::pair<int, int>> steps;
    int measures = 0;
    int values = 0;
    // 0 matches no step, as steps count from 1, so by default nothing is cancelled.
    int cancelAtStep = 0;
    bool failMeasure = false;

    static void progress(unsigned handle, int step, int total, void* user)
    {
        Host* h = static_cast<Host*>(user);
        EXPECT_EQ(static_cast<int32_t>(handle), h->handle);
        h->steps.emplace_back(step, total);
        if (step == h->cancelAtStep) {
            // The front end's cancel comes from another thread than the run's.
            std::thread other([h] { EXPECT_EQ(SCALCancelCorrelation(h->handle, 0), SCAL_OK); });
            // Joining here means the cancel is in place before the run goes on, so the step it
            // takes effect at is fixed.
            other.join();
        }
    }
    static bool measure(colour* out, void* user)
    {
        Host* h = static_cast<Host*>(user);
        // Counted before the outcome is known, so a reading that fails still adds one.
        ++h->measures;
        return !h->failMeasure && MDMeasureXYZ(h->reference, out) >= 0;
    }
    static void value(SCALSensorValueType type, colour reference, colour builtin, void* user)
    {
        EXPECT_EQ(type, kSCALSensorValueXYZ);
        EXPECT_GT(reference.Y, 0.0);
        EXPECT_GT(builtin.Y, 0.0);
        ++static_cast<Host*>(user)->values;
    }
};

} // namespace

// A simulated world with both sensors open and a correlator whose callbacks report to host_. The
// constructor goes from the monitor's HID handle to its built-in sensor, then opens the reference,
// and creates the correlator last because it needs the open built-in sensor. Tests steer a run by
// setting fields of host_ and read the outcome from results_ and the counters in host_.
class QCorr : public ::testing::Test {
protected:
    QCorr()
    {
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        b.journal();
        // The reference hangs in the middle of the front-sensor monitor's screen.
        b.sensorOf("SIM000001").set("display", "2");
        sim_.install(b);
        void* hid = nullptr;
        EXPECT_EQ(DxCtrlGetHIDHandle(kSerial, kProduct, &hid), 0);
        EXPECT_EQ(MDOpenWithHIDHandle(hid, &builtin_), 0);
        void* device = nullptr;
        MDDeviceID id = 0;
        EXPECT_EQ(MDEnumConnectedDevices(0, &id, &device), 0);
        EXPECT_EQ(MDOpenWithIndividualID(device, &host_.reference), 0);
        host_.handle = SCALCreateMatrixCorrelator(kSerial, kProduct, builtin_, nullptr);
        EXPECT_NE(host_.handle, 0);
        // host_ is handed over by address and lives as long as the fixture, which releases the
        // correlator before it goes.
        EXPECT_EQ(SCALSetCallback(host_.handle, &Host::progress, &Host::measure, &Host::value, &host_), SCAL_OK);
    }
    ~QCorr() override
    {
        // The correlator goes first, while the sensor it holds a handle to is still open.
        SCALReleaseCorrelator(host_.handle);
        MDClose(&builtin_);
        MDClose(&host_.reference);
    }

    // Level 255 makes each lit channel exactly 1.0, which lets the tests compare patches without a
    // tolerance.
    int32_t run() { return SCALExecuteAutomaticCorrelationForUserMode(host_.handle, 255, 120.0, results_); }

    // Mean of readings of a full-screen patch.
    static colour read(void* sensor, double r, double g, double b)
    {
        unsigned w = 0, h = 0;
        DxCtrlGetNativeResolution(kSerial, kProduct, &w, &h);
        EXPECT_EQ(DxCtrlShowColorPatch(kSerial, kProduct, r, g, b, 1, 0, 0, 0, static_cast<int32_t>(w),
                                       static_cast<int32_t>(h)),
                  0);
        colour c{};
        for (int i = 0; i < 5; ++i) {
            colour one{};
            EXPECT_EQ(MDMeasureXYZ(sensor, &one), 0);
            c.X += one.X / 5;
            c.Y += one.Y / 5;
            c.Z += one.Z / 5;
        }
        Colour_XYZ2xy(&c);
        return c;
    }

    twqz_test::TempDir dir_;
    // Built from the path of dir_, so dir_ must stay declared above; that order also keeps the
    // directory until the world is gone.
    twqz_test::SimWorld sim_{dir_.path()};
    void* builtin_ = nullptr;
    Host host_;
    SCALCorrelationResult results_[4]{};
};

TEST_F(QCorr, ARunFitsTheMatrixThatTakesTheBuiltinSensorToTheReference)
{
    double before[9] = {};
    EXPECT_EQ(SCALGetMatrixCorrelationData(host_.handle, before), SCAL_ERR_NO_DATA);
    ASSERT_EQ(run(), SCAL_OK);
    EXPECT_EQ(host_.steps, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(host_.measures, 4);
    EXPECT_EQ(host_.values, 4);
    const double shown[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results_[i].patch.red, shown[i][0]) << i;
        EXPECT_EQ(results_[i].patch.green, shown[i][1]) << i;
        EXPECT_EQ(results_[i].patch.blue, shown[i][2]) << i;
        EXPECT_GT(results_[i].reference.Y, 0.0) << i;
        // pass compares the reference with the corrected reading, so this checks the fit on its
        // own four patches.
        EXPECT_EQ(results_[i].pass, 1) << i;
    }

    double m[9] = {};
    ASSERT_EQ(SCALGetMatrixCorrelationData(host_.handle, m), SCAL_OK);
    // A patch the run never showed: the built-in sensor through the matrix reads what the reference reads,
    // and without it visibly not.
    const colour ref = read(host_.reference, 0.2, 0.8, 0.6);
    const colour raw = read(builtin_, 0.2, 0.8, 0.6);
    colour fixed{};
    fixed.X = m[0] * raw.X + m[1] * raw.Y + m[2] * raw.Z;
    fixed.Y = m[3] * raw.X + m[4] * raw.Y + m[5] * raw.Z;
    fixed.Z = m[6] * raw.X + m[7] * raw.Y + m[8] * raw.Z;
    Colour_XYZ2xy(&fixed);
    EXPECT_NEAR(fixed.Y, ref.Y, 0.01 * ref.Y);
    EXPECT_NEAR(fixed.x, ref.x, 0.002);
    EXPECT_NEAR(fixed.y, ref.y, 0.002);
    // Keeps the test meaningful: if the raw sensor already agreed, an identity matrix would pass
    // the checks above.
    EXPECT_GT(std::fabs(raw.x - ref.x) + std::fabs(raw.y - ref.y), 0.005);
}

TEST_F(QCorr, ACancelFromAnotherThreadStopsTheRunAtItsNextStep)
{
    // Step 2's progress call comes before its patch is shown. The run shows and settles that
    // patch, then stops, which leaves two steps but one measurement.
    host_.cancelAtStep = 2;
    EXPECT_EQ(run(), SCAL_CANCELLED);
    EXPECT_EQ(host_.steps.size(), 2u);
    // The patch being settled is not read.
    EXPECT_EQ(host_.measures, 1);
    // The records were cleared at the start and are filled only after all four patches, so step 1
    // leaves no trace.
    for (const SCALCorrelationResult& r : results_)
        EXPECT_EQ(r.reference.Y, 0.0);
    double m[9] = {};
    EXPECT_EQ(SCALGetMatrixCorrelationData(host_.handle, m), SCAL_ERR_NO_DATA);

    // The cancel was spent on that run.
    host_.cancelAtStep = 0;
    host_.steps.clear();
    EXPECT_EQ(run(), SCAL_OK);
    EXPECT_EQ(host_.steps.size(), 4u);
}

TEST_F(QCorr, BadRequestsAreRefusedAndAFailedReadingFailsTheRun)
{
    struct Case {
        const char* what;
        int32_t handle;
        int32_t level;
        double target;
        int32_t code;
    };
    // Levels 0 and 256 lie just outside the range 1 to 255. NaN fails every ordered comparison, so
    // the run tests for not greater than 0 rather than for 0 or less.
    const int32_t h = host_.handle;
    for (const Case& c :
         {Case{"unknown handle", h + 100, 255, 120.0, SCAL_ERR_BAD_ARGUMENT},
          Case{"level 0", h, 0, 120.0, SCAL_ERR_BAD_ARGUMENT}, Case{"level 256", h, 256, 120.0, SCAL_ERR_BAD_ARGUMENT},
          Case{"no luminance", h, 255, 0.0, SCAL_ERR_BAD_ARGUMENT},
          Case{"luminance not a number", h, 255, std::nan(""), SCAL_ERR_BAD_ARGUMENT}})
        EXPECT_EQ(SCALExecuteAutomaticCorrelationForUserMode(c.handle, c.level, c.target, results_), c.code) << c.what;
    EXPECT_EQ(host_.measures, 0);
    EXPECT_EQ(SCALExecuteAutomaticCorrelationForUserMode(h, 255, 120.0, nullptr), SCAL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(SCALCancelCorrelation(h + 100, 0), SCAL_ERR_BAD_ARGUMENT);

    host_.failMeasure = true;
    EXPECT_EQ(run(), SCAL_ERR_FAILURE);
    // The first failed reading ends the run; the other three patches are not tried.
    EXPECT_EQ(host_.measures, 1);

    // Without a measure callback there is no reference to correlate with.
    EXPECT_EQ(SCALSetCallback(h, nullptr, nullptr, nullptr, nullptr), SCAL_OK);
    EXPECT_EQ(run(), SCAL_ERR_FAILURE);

    EXPECT_EQ(SCALCreateMatrixCorrelator(kSerial, kProduct, nullptr, nullptr), 0);
    EXPECT_EQ(SCALCreateMatrixCorrelator(kSerial, kProduct, builtin_, builtin_), 0);
    // A handle that is no open sensor.
    int notOpen = 0;
    // The pointer is not null, so the refusal comes from the backend's open-sensor check.
    EXPECT_EQ(SCALCreateMatrixCorrelator(kSerial, kProduct, &notOpen, nullptr), 0);
    EXPECT_EQ(SCALReleaseCorrelator(h + 100), SCAL_ERR_BAD_ARGUMENT);
}

TEST(QCorrFit, ReadingsThatDoNotSpanThreeDimensionsHaveNoMatrix)
{
    using Reading = std::array<double, 3>;
    twqz::qcorr::MatrixRun::Matrix m{};
    const std::vector<Reading> reference = {{40, 20, 2}, {35, 70, 12}, {18, 7, 95}, {93, 97, 109}};
    // Fitting readings to themselves must give the identity: 1 on the diagonal and 0 beside it.
    EXPECT_TRUE(twqz::qcorr::MatrixRun::fit(reference, reference, m));
    EXPECT_NEAR(m[0], 1.0, 1e-9);
    EXPECT_NEAR(m[1], 0.0, 1e-9);
    struct Case {
        const char* what;
        std::vector<Reading> builtin;
    };
    // The first set repeats (1, 2, 3) at four scales and the second has Z at 0 throughout, so both
    // give a determinant of 0. The reference list is cut to the same length, so the short case is
    // refused for having two readings, not for a size mismatch.
    for (const Case& c : {Case{"one direction", {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}, {4, 8, 12}}},
                          Case{"a plane", {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}},
                          Case{"not finite", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {std::nan(""), 1, 1}}},
                          Case{"too few", {{1, 0, 0}, {0, 1, 0}}}})
        EXPECT_FALSE(twqz::qcorr::MatrixRun::fit(
            c.builtin, std::vector<Reading>(reference.begin(), reference.begin() + static_cast<long>(c.builtin.size())),
            m))
            << c.what;
}
