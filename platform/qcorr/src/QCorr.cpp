// Exported functions of the automatic correlation library.
#include "qcorr/QCorr.h"

#include "qcorr/CorrelatorBackend.h"

using twqz::qcorr::CorrelatorBackend;

extern "C" {

int32_t SCALCreateMatrixCorrelator(const char* serial, const char* product, void* builtinSensor, void* reserved)
{
    // The backend builds strings from serial and product, so null must stop here. 0 is the failure
    // value, as handles start at 1.
    if (!serial || !product || !builtinSensor || reserved)
        return 0;
    return CorrelatorBackend::current()->create(serial, product, builtinSensor);
}

int32_t SCALReleaseCorrelator(int32_t handle) { return CorrelatorBackend::current()->release(handle); }

int32_t SCALSetCallback(int32_t handle, SCALProgressCallback progress, SCALMeasureCallback measure,
                        SCALMeasurementValueCallback value, void* user)
{
    return CorrelatorBackend::current()->setCallback(handle, progress, measure, value, user);
}

int32_t SCALExecuteAutomaticCorrelationForUserMode(int32_t handle, int32_t level, double targetLuminance,
                                                   SCALCorrelationResult results[4])
{
    // The run zeroes all four records before it checks its other arguments, so a null array has to
    // be refused before the call.
    if (!results)
        return SCAL_ERR_BAD_ARGUMENT;
    return CorrelatorBackend::current()->execute(handle, level, targetLuminance, results);
}

int32_t SCALCancelCorrelation(int32_t handle, int32_t reserved)
{
    // Refused before the lookup, so a non-zero reserved value leaves a running correlation
    // untouched.
    if (reserved != 0)
        return SCAL_ERR_BAD_ARGUMENT;
    return CorrelatorBackend::current()->cancel(handle);
}

int32_t SCALGetMatrixCorrelationData(int32_t handle, double matrix[9])
{
    // The run copies nine doubles straight to this pointer without a check of its own.
    if (!matrix)
        return SCAL_ERR_BAD_ARGUMENT;
    return CorrelatorBackend::current()->matrix(handle, matrix);
}

} // extern "C"
