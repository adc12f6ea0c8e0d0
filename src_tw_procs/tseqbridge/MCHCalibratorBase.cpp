/*
 * Ties the lifetime of a library handle to a C++ object and routes the library's C callbacks to a
 * delegate. Each registration carries the delegate as its user pointer, so set the delegate before
 * executing a run and keep it alive until the run is over.
 */
#include "tseqbridge/MCHCalibratorBase.h"

#include "tseqbridge/MCHCalibratorDelegate.h"
#include "tseqbridge/MCHCalibratorDelegateCallbacks.h"

MCHCalibratorBase::~MCHCalibratorBase() { MCReleaseCalibrator(handle_); }

void MCHCalibratorBase::setDelegate(MCHCalibratorDelegate* delegate)
{
    delegate_ = delegate;
    if (!delegate) {
        MCSetBaseCallback(handle_, nullptr, nullptr, nullptr, nullptr);
        MCSetSwingSensorCallback(handle_, nullptr, nullptr);
        MCSetCheckPrecisionCallback(handle_, nullptr, nullptr, nullptr);
        return;
    }
    MCSetBaseCallback(handle_, MCHCalibratorDelegateColorPatchCallback, MCHCalibratorDelegateMeasureCallback,
                      MCHCalibratorDelegateProgressCallback, delegate);
    MCSetSwingSensorCallback(handle_, MCHCalibratorDelegateSetCorrelationDataCallback, delegate);
    // Asked just once, at registration: a delegate that changes its answer later has no effect
    // until it is set again.
    if (delegate->customCheckPrecisionEnabled())
        MCSetCheckPrecisionCallback(handle_, MCHCalibratorDelegateCheckDoublePrecisionCallback,
                                    MCHCalibratorDelegateCheckColourPrecisionCallback, delegate);
}
