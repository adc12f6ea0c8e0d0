// The caller's patch, measure and progress callbacks and the patch shown last.
#pragma once

#include "MCCallbackHandler.h"
#include "tseq/MCTypes.h"

class MCBaseCallbackHandler : public MCCallbackHandler {
public:
    // The progress callback is optional and so does not count here.
    bool isAvailable() const override { return patch_ && measure_; }
    void assign(MCPatchCallback patch, MCMeasureCallback measure, MCProgressCallback progress, void* user);

    // Showing and hiding need the patch callback, measuring the measure callback; without it they
    // return MCCode::Missing.
    DxError showColorPatch(const char* serial, const char* product, void* sensor, const colour& patch);
    DxError hideColorPatch(const char* serial, const char* product);
    DxError measure(void* sensor, colour* result);
    // True without a progress callback.
    bool progress(MCProgress code, const colour* patch, const colour* measured);

    // The reference follows the handler: the next showColorPatch() changes what it shows.
    const colour& currentPatch() const { return currentPatch_; }

private:
    MCPatchCallback patch_ = nullptr;
    MCMeasureCallback measure_ = nullptr;
    MCProgressCallback progress_ = nullptr;
    // Changed by showColorPatch() alone; assign() does not clear it.
    colour currentPatch_{};
};
