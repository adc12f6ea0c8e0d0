/*
 * Creates the handle for a standard-mode run; callbacks and release come from the base class.
 */
#include "tseqbridge/MCHStandardModeCalibrator.h"

MCHStandardModeCalibrator::MCHStandardModeCalibrator(const char* serial, const char* product, void* sensor,
                                                     unsigned flags)
    : MCHCalibratorBase(MCCreateStandardModeCalibrator(serial, product, sensor, flags))
{
}
