// The outside correlator's wrapper: its handle's life and the callbacks that reach the job.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "correlation/MatrixSensorCorrelator.h"
#include "qcorr/CorrelatorBackend.h"

namespace {

// Records what the wrapper asks of the library.
class RecordingBackend : public twqz::qcorr::CorrelatorBackend {
public:
    // Handed out by every create call; the default 7 is an arbitrary valid handle, and a test sets
    // 0 to make creation fail.
    int32_t nextHandle = 7;
    // Keeps one entry per release call, in order, so a double release would show up as {7, 7}.
    std::vector<int32_t> released;
    SCALProgressCallback progress = nullptr;
    SCALMeasureCallback measure = nullptr;
    SCALMeasurementValueCallback value = nullptr;
    void* user = nullptr;
    // Clearing the callbacks counts too, since that also goes through setCallback.
    int registrations = 0;

    int32_t create(const char*, const char*, void*) override { return nextHandle; }
    int32_t release(int32_t handle) override
    {
        released.push_back(handle);
        return 0;
    }
    int32_t setCallback(int32_t, SCALProgressCallback p, SCALMeasureCallback m, SCALMeasurementValueCallback v,
                        void* u) override
    {
        // Kept so that a test can play the library's part and call the wrapper's callbacks
        // directly.
        progress = p;
        measure = m;
        value = v;
        user = u;
        ++registrations;
        return 0;
    }
    int32_t execute(int32_t, int32_t, double, SCALCorrelationResult*) override { return 0; }
    int32_t cancel(int32_t) override { return 0; }
    int32_t matrix(int32_t, double*) override { return 0; }
};

class Delegate : public vora::scal::SensorCorrelatorDelegate {
public:
    virtual ~Delegate() = default;
    void onProgress(unsigned correlator, int step, int total) override
    {
        // The cast is needed because brace initialisation rejects narrowing unsigned to int.
        progress.push_back({static_cast<int>(correlator), step, total});
    }
    bool onMeasure(colour* out) override
    {
        // Y is written even when the answer is false, so only the return value tells the two cases
        // apart.
        out->Y = 42;
        return answer;
    }
    std::vector<std::vector<int>> progress;
    bool answer = true;
};

} // namespace

class SensorCorrelatorBase : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so backend_ already exists although it is
    // declared further down.
    SensorCorrelatorBase() { twqz::qcorr::CorrelatorBackend::install(backend_); }
    ~SensorCorrelatorBase() override { twqz::qcorr::CorrelatorBackend::install(nullptr); }

    std::shared_ptr<RecordingBackend> backend_ = std::make_shared<RecordingBackend>();
    int sensor_ = 0;
};

TEST_F(SensorCorrelatorBase, TheCallbacksReachTheDelegateAndTheHandleIsReleasedOnce)
{
    // Declared outside the inner scope so that it outlives the correlator, which hands its address
    // to the backend.
    Delegate d;
    {
        vora::scal::MatrixSensorCorrelator c("10000001", "RK122", &sensor_, nullptr);
        EXPECT_EQ(c.handle(), 7);
        c.setDelegate(&d);
        ASSERT_EQ(backend_->user, &d);
        // ASSERT rather than EXPECT: the calls below would go through null function pointers if
        // this failed.
        ASSERT_TRUE(backend_->progress && backend_->measure && backend_->value);
        backend_->progress(7, 2, 4, backend_->user);
        EXPECT_EQ(d.progress, (std::vector<std::vector<int>>{{7, 2, 4}}));
        colour reading{};
        EXPECT_TRUE(backend_->measure(&reading, backend_->user));
        EXPECT_EQ(reading.Y, 42);
        d.answer = false;
        EXPECT_FALSE(backend_->measure(&reading, backend_->user));
        backend_->value(kSCALSensorValueXYZ, colour{}, colour{}, backend_->user); // the empty default

        // Without a user pointer nothing is forwarded and no reading is taken.
        backend_->progress(7, 3, 4, nullptr);
        EXPECT_EQ(d.progress.size(), 1u);
        EXPECT_FALSE(backend_->measure(&reading, nullptr));

        c.setDelegate(nullptr);
        // One registration for setting the delegate and one for clearing it, so construction
        // itself registers nothing.
        EXPECT_EQ(backend_->registrations, 2);
        EXPECT_FALSE(backend_->progress || backend_->measure || backend_->value || backend_->user);
        // Dropping the delegate must leave the handle alone; the release comes when c is destroyed
        // at the closing brace.
        EXPECT_TRUE(backend_->released.empty());
    }
    EXPECT_EQ(backend_->released, std::vector<int32_t>{7});
}

TEST_F(SensorCorrelatorBase, ACorrelatorTheLibraryDoesNotMakeIsAnError)
{
    // The wrapper takes a zero handle as a failed creation and throws from its constructor.
    backend_->nextHandle = 0;
    try {
        vora::scal::MatrixSensorCorrelator c("10000001", "RK122", &sensor_, nullptr);
        FAIL() << "made";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to create a new instance.");
    }
    // Handle 0 was never a live correlator, so it must not be passed to release.
    EXPECT_TRUE(backend_->released.empty());
}
