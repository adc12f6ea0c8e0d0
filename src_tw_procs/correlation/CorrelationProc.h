// One correlation job of a connection: its worker, the two correlators it chooses between, and saving the result.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConnectionJob.h"
#include "caljob/ConnectionHandle.h"
#include "correlation/ColorSensorCorrelatorDelegateInterface.h"
#include "correlation/MatrixSensorCorrelator.h"
#include "correlation/OPTK2CorrelationResult.h"
#include "correlation/OPTK2Correlator.h"
#include "correlation/SensorCorrelatorDelegate.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class CorrelationProc : public ConnectionJob,
                        public vora::ThreadDelegateInterface,
                        public vora::ColorSensorCorrelatorDelegateInterface,
                        public vora::scal::SensorCorrelatorDelegate {
public:
    // What a Begin hands over; a resume runs again with the last one.
    struct Arguments {
        void* builtin = nullptr;
        void* reference = nullptr;
        std::string serial, product;
        int32_t correctionType = 0;
        int32_t exCorrectionIndex = 0;
        bool userProofOnly = false;
    };

    explicit CorrelationProc(void* mediator);
    // Cancels and joins a worker still running, and gives up a run paused after its first stage.
    ~CorrelationProc() override;

    // The handle the job's completion names.
    void setHandle(int32_t handle) { handle_ = handle; }

    // Starts the worker with these arguments, its messages going to that connection; false, with
    // nothing changed, while a worker still runs.
    bool begin(void* mediator, const Arguments& args);
    // Joins the worker and starts it again with the last arguments; false while it cannot be joined.
    bool resume();
    // Joins the worker; at once without one.
    void end();
    // Asks the running correlation to stop; a paused one stops at its next resume.
    void cancel();
    // Saves the last finished result into the sensor-correction store; a result code.
    int32_t saveCorrelationData(bool matrix);

    // Whether the built-in sensor is one the outside library correlates.
    static bool matrixSensor(void* builtin);
    // The code the front end is told for a correlator's code.
    static int32_t reported(int32_t code);

    int proc() override;

    bool progress(unsigned step, unsigned total) override;
    int32_t SetSync() override;
    void onProgress(unsigned correlator, int step, int total) override;
    bool onMeasure(colour* out) override;

private:
    // Starts the worker with the stored arguments, once a worker that has reported is joined.
    bool start();
    int32_t runMatrix(std::vector<vora::OPTK2CorrelationResult>& results);
    int32_t runInHouse(std::vector<vora::OPTK2CorrelationResult>& results);
    int32_t saveMatrix();
    void sendProgress(int32_t step, int32_t total);
    void sendComplete(int32_t code, const std::vector<vora::OPTK2CorrelationResult>& results);
    bool referenceIsSpectroradiometer() const;

    int32_t handle_ = 0;
    // The connection of the last Begin.
    ConnectionHandle connection_;
    Arguments args_;
    std::atomic<int32_t> currentStep_{0};
    vora::OPTK2Correlator correlator_;

    // Guards the matrix correlator, which a Cancel reaches while the worker makes and frees it.
    std::mutex lock_;
    std::unique_ptr<vora::scal::MatrixSensorCorrelator> matrixCorrelator_;
    // A Cancel that came before the run's matrix correlator was made.
    bool matrixCancelPending_ = false;

    bool started_ = false;
    std::atomic<bool> finished_{true};
    // Last: it is joined before anything the worker uses goes.
    vora::Thread thread_;
};
