// A profile-emulation job of one connection: computes the table on its own worker and reports progress and the result.
#pragma once

#include <cstdint>
#include <string>

#include "ConnectionJob.h"
#include "profemu/ProfEmu3DDataCreator.h"
#include "profemu/ProfEmu3DDelegateInterface.h"
#include "vora/FlexByteArray.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class ProfEmu3DProc : public ConnectionJob, public vora::ThreadDelegateInterface, public ProfEmu3DDelegateInterface {
public:
    static constexpr const char* kProgress = "FlexTWProfEmu3DProgress";
    static constexpr const char* kComplete = "FlexTWProfEmu3DComplete";

    explicit ProfEmu3DProc(void* mediator);
    // Cancels and joins a worker still running.
    ~ProfEmu3DProc() override;

    // Reads serial, product, source and destination profile paths, intent and flags; false when the
    // request comes up short.
    bool read(vora::FlexByteArray& args);
    // Starts the worker; false when it could not start (a completion with the failure is then sent).
    bool begin();
    // Asks the creation to stop after its present row and joins the worker; at once when none runs.
    void cancel();
    // The failure completion of a job that never runs.
    void sendFailure();

    int proc() override;
    void progress(unsigned step, unsigned total) override;

    const ProfEmu3DDataCreator& creator() const { return creator_; }

private:
    void sendComplete(int32_t result);

    std::string serial_, product_, source_, destination_;
    int32_t intent_ = 0;
    int32_t flags_ = 0;
    ProfEmu3DDataCreator creator_;
    bool started_ = false;
    // Last: it is joined before anything the worker uses goes.
    vora::Thread thread_;
};
