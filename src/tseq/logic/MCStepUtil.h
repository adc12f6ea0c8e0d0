// Small services every step shares: the callback failure rule, patches that throw, settle waits.
#pragma once

#include "tseq/MCTypes.h"

class MCCalibrator;

// A callback or device result that failed (negative, neither MCCode::TimedOut nor MCCode::NotConnected) is thrown with
// its code.
void MCCheckResult(DxError result);
// Shows the patch through the caller's patch callback; a failure throws the callback's code.
void MCShowPatch(MCCalibrator* c, double r, double g, double b, void* sensor = nullptr);
// One settle wait through the system's wait function.
void MCWait(unsigned ms);
// seconds times: wait 1 s (cut short by a cancel), then check for cancellation.
void MCWaitSeconds(MCCalibrator* c, unsigned seconds);
