// The C callbacks registered with the calibration-sequence library; the user pointer is the delegate.
#pragma once

#include "tseq/MCTypes.h"

extern "C" {
// Show picks between showing and hiding; the patch is needed only for showing.
DxError MCHCalibratorDelegateColorPatchCallback(DxBool show, const char* serial, const char* product, void* sensor,
                                                const colour* patch, void* user);
// The patch is the colour being read, and the reading goes to result.
DxError MCHCalibratorDelegateMeasureCallback(void* sensor, colour patch, colour* result, void* user);
// Returns 1 to go on and 0 to stop.
DxBool MCHCalibratorDelegateProgressCallback(MCProgress progress, const colour* first, const colour* second,
                                             void* user);
// White may be null if the delegate accepts that.
DxError MCHCalibratorDelegateSetCorrelationDataCallback(void* sensor, DxBool keep9Points, const colour* white,
                                                        void* user);
// For kinds whose values are single numbers.
DxBool MCHCalibratorDelegateCheckDoublePrecisionCallback(unsigned kind, double target, double measured, void* user);
// For kinds that compare whole colours.
DxBool MCHCalibratorDelegateCheckColourPrecisionCallback(unsigned kind, colour target, colour measured, void* user);
}
