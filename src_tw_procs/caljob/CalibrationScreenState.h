// The monitor and display state around one calibration run: set up for patches on a linear video-card gamma,
// then put back.
#pragma once

#include <memory>

#include "caljob/CalibrationRequest.h"
#include "caljob/ConnectionHandle.h"

class CommonDoerDelegate;

class CalibrationScreenState {
public:
    // Before the engine: the monitor's colour disable off, the patch delegate in doer (it asks the front end
    // through connection), the video-card gamma saved, the profile for patches, the system UI hidden and a
    // linear gamma where the saved one is not.
    void prepare(const CalibrationRequest& request, const ConnectionHandle& connection,
                 std::unique_ptr<CommonDoerDelegate>& doer);
    // After it: the saved gamma back after a failed run, the system UI and profile restored, the patch hidden,
    // the patch delegate gone.
    void restore(const CalibrationRequest& request, bool failed, std::unique_ptr<CommonDoerDelegate>& doer);

private:
    char deviceName_[256] = {0};
    double savedR_[256] = {}, savedG_[256] = {}, savedB_[256] = {};
};
