/*
 * Measures four patches with a reference and a built-in sensor and fits the 3 x 3 matrix that maps
 * one to the other. execute() drives it: measureAll() shows the patches through readPatch(), fit()
 * solves for the matrix, and the records are filled last. Callbacks must be set before a run,
 * because the reference reading comes from the measure callback. mutex_ guards the callbacks and
 * the kept matrix, while running_ and cancelRequested_ carry the run's state between threads.
 */
#include "qcorr/MatrixRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "meterhub/MeterHub.h"
#include "sim/Mat3.h"

namespace twqz::qcorr {

namespace {

constexpr int kSteps = 4;
// The panel settles before the sensors read a new patch.
constexpr double kSettleMs = 500;

// The same tolerances a verification of a built-in sensor uses.
bool agrees(const colour& reference, const colour& builtin)
{
    // The luminance tolerance is relative and the chromaticity one absolute: against a reference Y
    // of 100, 95 to 105 passes, while x and y may each be off by 0.005.
    return std::fabs(reference.Y - builtin.Y) <= 0.05 * reference.Y && std::fabs(reference.x - builtin.x) <= 0.005 &&
           std::fabs(reference.y - builtin.y) <= 0.005;
}

colour withXYZ(const std::array<double, 3>& v)
{
    colour c{};
    c.X = v[0];
    c.Y = v[1];
    c.Z = v[2];
    Colour_XYZ2xy(&c);
    return c;
}

std::array<double, 3> xyzOf(const colour& c) { return {c.X, c.Y, c.Z}; }

} // namespace

MatrixRun::MatrixRun(std::int32_t handle, std::string serial, std::string product, void* builtinSensor)
    : handle_(handle), serial_(std::move(serial)), product_(std::move(product)), builtin_(builtinSensor)
{
}

void MatrixRun::setCallbacks(SCALProgressCallback progress, SCALMeasureCallback measure,
                             SCALMeasurementValueCallback value, void* user)
{
    // The set is replaced as a whole, so a run never pairs a new function with an old user
    // pointer.
    std::lock_guard<std::mutex> g(mutex_);
    callbacks_ = Callbacks{progress, measure, value, user};
}

std::int32_t MatrixRun::matrix(double* out) const
{
    std::lock_guard<std::mutex> g(mutex_);
    if (!hasMatrix_)
        return SCAL_ERR_NO_DATA;
    std::memcpy(out, matrix_.data(), sizeof(double) * 9);
    return SCAL_OK;
}

bool MatrixRun::stopRequested() const { return cancelRequested_ || twqz::clock::stopping(); }

std::int32_t MatrixRun::readPatch(const Callbacks& cb, int step, double r, double g, double b, Reading& out)
{
    if (stopRequested())
        return SCAL_CANCELLED;
    if (cb.progress)
        cb.progress(static_cast<unsigned>(handle_), step, kSteps, cb.user);
    unsigned width = 0, height = 0;
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    if (DxCtrlGetNativeResolution(s, p, &width, &height) < 0 ||
        DxCtrlShowColorPatch(s, p, r, g, b, 1, 0, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)) < 0)
        return SCAL_ERR_FAILURE;
    twqz::clock::wait(kSettleMs);
    // A stop that came during the progress callback or the settling wait ends the step here,
    // before either sensor reads.
    if (stopRequested())
        return SCAL_CANCELLED;
    out.patch.red = r;
    out.patch.green = g;
    out.patch.blue = b;
    if (!cb.measure(&out.reference, cb.user))
        return SCAL_ERR_FAILURE;
    if (MDMeasureXYZ(builtin_, &out.raw) < 0)
        return SCAL_ERR_FAILURE;
    if (cb.value)
        cb.value(kSCALSensorValueXYZ, out.reference, out.raw, cb.user);
    return SCAL_OK;
}

std::int32_t MatrixRun::measureAll(const Callbacks& cb, std::int32_t level, std::vector<Reading>& readings)
{
    // Patch channels run from 0 to 1: level 255 gives 1.0 and level 51 gives 0.2.
    const double v = level / 255.0;
    const double patches[kSteps][3] = {{v, 0, 0}, {0, v, 0}, {0, 0, v}, {v, v, v}};
    const bool arm = MDHasArm(builtin_) == 1;
    if (arm && MDTakeOutArm(builtin_) < 0)
        return SCAL_ERR_FAILURE;
    std::int32_t code = SCAL_OK;
    for (int i = 0; i < kSteps && code == SCAL_OK; ++i) {
        Reading r;
        code = readPatch(cb, i + 1, patches[i][0], patches[i][1], patches[i][2], r);
        readings.push_back(r);
    }
    // Reached after a cancel or a failed step too, so the patch is taken down and the arm sent
    // back however the loop ended.
    DxCtrlHideColorPatch(serial_.c_str(), product_.c_str());
    if (arm)
        MDTakeInArm(builtin_);
    return code;
}

std::int32_t MatrixRun::execute(std::int32_t level, double targetLuminance, SCALCorrelationResult* results)
{
    // Cleared before any check, so a refused, cancelled or failed run leaves zeroed records, not
    // old ones.
    std::memset(results, 0, sizeof(SCALCorrelationResult) * kSteps);
    if (level < 1 || level > 255 || !(targetLuminance > 0) || !std::isfinite(targetLuminance))
        return SCAL_ERR_BAD_ARGUMENT;
    Callbacks cb;
    {
        // The run works on a copy: callbacks are called without the lock held, and a change made
        // meanwhile counts from the next run.
        std::lock_guard<std::mutex> g(mutex_);
        cb = callbacks_;
    }
    if (!cb.measure)
        return SCAL_ERR_FAILURE;
    // One run at a time: the monitor shows one patch.
    if (running_.exchange(true))
        return SCAL_ERR_FAILURE;
    std::vector<Reading> readings;
    std::int32_t code = measureAll(cb, level, readings);
    Matrix m{};
    if (code == SCAL_OK) {
        std::vector<std::array<double, 3>> builtin, reference;
        for (const Reading& r : readings) {
            builtin.push_back(xyzOf(r.raw));
            reference.push_back(xyzOf(r.reference));
        }
        if (!fit(builtin, reference, m))
            code = SCAL_ERR_FAILURE;
    }
    if (code == SCAL_OK) {
        const sim::Mat3 M = sim::Mat3::fromRows(m);
        for (int i = 0; i < kSteps; ++i) {
            SCALCorrelationResult& out = results[i];
            out.patch = readings[static_cast<std::size_t>(i)].patch;
            out.reference = withXYZ(xyzOf(readings[static_cast<std::size_t>(i)].reference));
            out.builtin = withXYZ(M * xyzOf(readings[static_cast<std::size_t>(i)].raw));
            out.pass = agrees(out.reference, out.builtin) ? 1 : 0;
        }
        std::lock_guard<std::mutex> g(mutex_);
        // Stored only after a successful fit, so a failed or cancelled run leaves the matrix of an
        // earlier one in place.
        matrix_ = m;
        hasMatrix_ = true;
    }
    // The cancel is spent before running_ is released; the other order could wipe a cancel meant
    // for the next run.
    cancelRequested_ = false;
    running_ = false;
    return code;
}

bool MatrixRun::fit(const std::vector<std::array<double, 3>>& builtin,
                    const std::vector<std::array<double, 3>>& reference, Matrix& out)
{
    if (builtin.size() != reference.size() || builtin.size() < 3)
        return false;
    // Normal equations: M = (sum r b^T) (sum b b^T)^-1.
    sim::Mat3 rb, bb;
    rb.m.fill(0);
    bb.m.fill(0);
    for (std::size_t k = 0; k < builtin.size(); ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                rb.m[static_cast<std::size_t>(i * 3 + j)] +=
                    reference[k][static_cast<std::size_t>(i)] * builtin[k][static_cast<std::size_t>(j)];
                bb.m[static_cast<std::size_t>(i * 3 + j)] +=
                    builtin[k][static_cast<std::size_t>(i)] * builtin[k][static_cast<std::size_t>(j)];
            }
    double scale = 0;
    for (double v : bb.m) {
        if (!std::isfinite(v))
            return false;
        scale = std::max(scale, std::fabs(v));
    }
    const double det = bb.determinant();
    // The determinant grows with the cube of the entries, so the limit is scaled by scale cubed
    // and the test does not depend on brightness. Readings that all lie in one plane give a
    // determinant of about 0 and are refused before the inverse.
    if (!(scale > 0) || !std::isfinite(det) || std::fabs(det) <= 1e-12 * scale * scale * scale)
        return false;
    // If each reference reading were twice the built-in one, rb would be 2 * bb and M twice the
    // identity.
    const sim::Mat3 m = rb * bb.inverse();
    for (double v : m.m)
        if (!std::isfinite(v))
            return false;
    out = m.m;
    return true;
}

} // namespace twqz::qcorr
