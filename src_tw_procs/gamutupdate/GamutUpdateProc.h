// One gamut-update job of a connection: its worker thread, the run on it and the commit of what it measured.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ConnectionJob.h"
#include "caljob/ConnectionHandle.h"
#include "gamutupdate/GamutUpdateArgs.h"
#include "huecalc/ColourRecords.h"
#include "tseqbridge/MCHDefaultCalibratorDelegate.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class CommonDoerDelegate;
class GamutUpdater;
class MCHStandardModeCalibrator;

class GamutUpdateProc : public ConnectionJob,
                        public vora::ThreadDelegateInterface,
                        public MCHDefaultCalibratorDelegate {
public:
    explicit GamutUpdateProc(void* mediator);
    ~GamutUpdateProc() override;

    void* mediator() const { return mediator_; }

    // Prepares a run and starts the worker; false, with nothing changed, while a run has not been ended.
    bool begin(const GamutUpdateArgs& args);
    // Joins the worker; nothing to do without a run.
    void end();
    void cancelUpdate();
    // Whether a run was begun and not yet ended.
    bool running() const { return active_; }
    // Whether the plug-in's own update was asked to stop and has not yet seen it.
    bool cancelRequested() const;
    // Whether the worker has finished its run (or none was begun).
    bool finished() const { return finished_; }
    // Writes what the last run measured into the monitor; true when everything was written.
    bool completeGamutUpdate();

    int proc() override;

    DxError showColorPatch(const char* serial, const char* product, void* sensor, colour patch) override;
    DxError hideColorPatch(const char* serial, const char* product, void* sensor) override;
    bool onProgress(MCProgress step, const colour* first, const colour* second) override;
    bool checkBrightnessPrecision(double target, double measured) override;

private:
    bool libraryRun() const;
    void init();
    void sendComplete(int32_t result, const PrimaryColours& primaries, const colour& maxWhite,
                      const colour& builtInWhite);

    void* mediator_;
    // The connection of the run's begin; it drops what is sent after that ended.
    ConnectionHandle connection_;
    GamutUpdateArgs args_;
    bool qz_ = false;
    std::unique_ptr<CommonDoerDelegate> doer_;
    std::unique_ptr<GamutUpdater> updater_;
    std::unique_ptr<MCHStandardModeCalibrator> calibrator_;
    bool active_ = false;
    std::atomic<bool> finished_{true};
    vora::Thread thread_;
};
