/*
 * Creates the library's handle for a full run and passes it to the base class, which releases it.
 */
#include "tseqbridge/MCHCalibrator.h"

MCHCalibrator::MCHCalibrator(const char* serial, const char* product, void* sensor, unsigned flags)
    : MCHCalibratorBase(MCCreateCalibrator(serial, product, sensor, flags))
{
}
