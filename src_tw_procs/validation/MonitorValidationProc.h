// One validation job of a connection: its validator, the worker that measures, and the completion message.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ConnectionJob.h"
#include "patch/CommonDoerDelegate.h"
#include "validation/MonitorValidator.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class MonitorValidationProc : public ConnectionJob, public vora::ThreadDelegateInterface, public CommonDoerDelegate {
public:
    explicit MonitorValidationProc(void* mediator);
    // Cancels and joins a measurement still running, and puts back a system UI it still hides.
    ~MonitorValidationProc() override;

    // Loads the job record: a whole, sound record replaces the validator (the previous one's viewer
    // quit and waited for); a refused one leaves the job as it was. True when a validator was made.
    bool init(const unsigned char* data, unsigned length);
    bool setupViewer(unsigned* applicationId);
    bool cleanupViewer();
    bool preparePatch();
    // False while a measurement still runs.
    bool beginMeasurement();
    bool endMeasurement();
    // Asks a measurement under way to stop; nothing otherwise.
    void cancelMeasurement();
    // The result record of the last measurement.
    std::vector<unsigned char> getResult() const;

    // The system UI stays hidden from the job's set-up to its clean-up.
    void hideSystemUI();
    void restoreSystemUI();

    MonitorValidator* validator() const { return validator_.get(); }

    void willBegin() override {}
    int proc() override;
    void willEnd() override {}

private:
    // Cancels a running measurement and joins it.
    void stopWorker();

    std::unique_ptr<MonitorValidator> validator_;
    bool started_ = false;
    std::atomic<bool> finished_{true};
    bool uiHidden_ = false;
    // Last: the worker is joined before anything it uses goes.
    vora::Thread thread_;
};
