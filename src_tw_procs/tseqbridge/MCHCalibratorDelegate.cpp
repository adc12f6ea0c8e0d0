/*
 * Turns the library's C callbacks into virtual calls on the delegate that arrives as the user
 * pointer. Calls that return an error code answer a null delegate with the general error, while
 * yes-or-no calls answer it with 0. The two precision callbacks also decode the kind value to
 * choose which check to ask. The optional checks answer false here, so a delegate that turns
 * custom checks on has to override those it wants to pass.
 */
#include "tseqbridge/MCHCalibratorDelegate.h"

#include "tseqbridge/MCHCalibratorDelegateCallbacks.h"
#include "vora/ErrorCode.h"

namespace {

// The cast is valid because setDelegate registers an MCHCalibratorDelegate pointer; registering a
// derived pointer as void* instead could give a wrong address.
MCHCalibratorDelegate* delegateOf(void* user) { return static_cast<MCHCalibratorDelegate*>(user); }

} // namespace

MCHCalibratorDelegate::~MCHCalibratorDelegate() = default;

bool MCHCalibratorDelegate::customCheckPrecisionEnabled() const { return false; }
bool MCHCalibratorDelegate::checkWhitePrecision(colour, colour) { return false; }
bool MCHCalibratorDelegate::checkBlackLevelPrecision(double, double) { return false; }
bool MCHCalibratorDelegate::checkBlackBalancePrecision(colour, colour) { return false; }
bool MCHCalibratorDelegate::checkGamutPrecision(unsigned, colour, colour) { return false; }
bool MCHCalibratorDelegate::checkGrayPrecision(unsigned, colour, colour) { return false; }

extern "C" {

DxError MCHCalibratorDelegateColorPatchCallback(DxBool show, const char* serial, const char* product, void* sensor,
                                                const colour* patch, void* user)
{
    MCHCalibratorDelegate* d = delegateOf(user);
    if (!d)
        return static_cast<DxError>(vora::kErrorGeneral);
    if (show) {
        // A show always comes with its patch; one without is nothing that could be shown.
        if (!patch)
            return static_cast<DxError>(vora::kErrorGeneral);
        return d->showColorPatch(serial, product, sensor, *patch);
    }
    // On a hide the patch pointer is not read, so it may be null.
    return d->hideColorPatch(serial, product, sensor);
}

DxError MCHCalibratorDelegateMeasureCallback(void* sensor, colour patch, colour* result, void* user)
{
    MCHCalibratorDelegate* d = delegateOf(user);
    return d ? d->measure(sensor, patch, result) : static_cast<DxError>(vora::kErrorGeneral);
}

DxBool MCHCalibratorDelegateProgressCallback(MCProgress progress, const colour* first, const colour* second, void* user)
{
    MCHCalibratorDelegate* d = delegateOf(user);
    // A missing delegate gives 0 here, the same answer as a delegate that wants the run stopped.
    return d && d->onProgress(progress, first, second) ? 1 : 0;
}

DxError MCHCalibratorDelegateSetCorrelationDataCallback(void* sensor, DxBool keep9Points, const colour* white,
                                                        void* user)
{
    MCHCalibratorDelegate* d = delegateOf(user);
    return d ? d->setCorrelationData(sensor, keep9Points, white) : static_cast<DxError>(vora::kErrorGeneral);
}

DxBool MCHCalibratorDelegateCheckDoublePrecisionCallback(unsigned kind, double target, double measured, void* user)
{
    MCHCalibratorDelegate* d = delegateOf(user);
    if (!d)
        return 0;
    // Bits 16 to 23 choose the check and the rest is ignored: 0x10005 gives 1, brightness. An
    // unknown kind answers 0 without reaching the delegate.
    switch ((kind >> 16) & 0xFFu) {
    case 1: return d->checkBrightnessPrecision(target, measured) ? 1 : 0;
    case 3: return d->checkBlackLevelPrecision(target, measured) ? 1 : 0;
    default: return 0;
    }
}

DxBool MCHCalibratorDelegateCheckColourPrecisionCallback(unsigned kind, colour target, colour measured, void* user)
{
    MCHCalibratorDelegate* d = delegateOf(user);
    if (!d)
        return 0;
    // The same bits as above, masked in place and not shifted, so the cases are written as 0x20000
    // and not 2.
    switch (kind & 0xFF0000u) {
    case 0x20000u: return d->checkWhitePrecision(target, measured) ? 1 : 0;
    case 0x40000u: return d->checkBlackBalancePrecision(target, measured) ? 1 : 0;
    case 0x50000u:
    case 0x60000u:
    // Three kinds share one check, so it gets the whole kind and can tell them apart.
    case 0x70000u: return d->checkGamutPrecision(kind, target, measured) ? 1 : 0;
    // The low 16 bits are the tone: 0x80005 asks for the check of tone 5.
    case 0x80000u: return d->checkGrayPrecision(kind & 0xFFFFu, target, measured) ? 1 : 0;
    default: return 0;
    }
}

} // extern "C"
