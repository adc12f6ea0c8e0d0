/*
 * Writes a monitor's results behind their kind and count, and releases their V5 objects. Writing
 * has to come before Release, since the results ask those objects for their values.
 */
#include "TintwiseDI/SelfResult.h"

#include "vora/FlexByteArray.h"

void SelfResult::writeToBytes(vora::FlexByteArray* bytes) const
{
    bytes->writeInt(kind);
    bytes->writeInt(static_cast<int>(results.size()));
    for (const SelfCalibrationResult& result : results)
        result.writeToBytes(bytes);
}

void SelfResult::Release()
{
    for (SelfCalibrationResult& result : results)
        result.Release();
}
