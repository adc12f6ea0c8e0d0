/*
 * Passes patch, measure and progress requests on to the caller's functions, along with the
 * caller's user pointer. The patch shown last is kept here and handed to the measure callback, so
 * a patch has to be shown before it is measured.
 */
#include "MCBaseCallbackHandler.h"

#include "tseq/MCResultCodes.h"

void MCBaseCallbackHandler::assign(MCPatchCallback patch, MCMeasureCallback measure, MCProgressCallback progress,
                                   void* user)
{
    patch_ = patch;
    measure_ = measure;
    progress_ = progress;
    user_ = user;
}

DxError MCBaseCallbackHandler::showColorPatch(const char* serial, const char* product, void* sensor,
                                              const colour& patch)
{
    if (!patch_)
        return MCCode::Missing;
    // Stored before the call, so it stays current even when the callback returns an error.
    currentPatch_ = patch;
    return patch_(1, serial, product, sensor, &currentPatch_, user_);
}

DxError MCBaseCallbackHandler::hideColorPatch(const char* serial, const char* product)
{
    if (!patch_)
        return MCCode::Missing;
    // Hiding passes no sensor or patch and leaves the stored patch unchanged.
    return patch_(0, serial, product, nullptr, nullptr, user_);
}

DxError MCBaseCallbackHandler::measure(void* sensor, colour* result)
{
    if (!measure_)
        return MCCode::Missing;
    return measure_(sensor, currentPatch_, result, user_);
}

bool MCBaseCallbackHandler::progress(MCProgress code, const colour* patch, const colour* measured)
{
    if (!progress_)
        return true;
    return progress_(code, patch, measured, user_) != 0;
}
