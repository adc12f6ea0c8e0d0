/*
 * Leaves the measuring to the shared sensor helper, which gets the calibrator's native record to
 * fill.
 */
#include "logic/MCMeasurePrimaryColors.h"

#include "MCCalibrator.h"
#include "logic/MCSensorUtil.h"

namespace Logic {

void MCMeasurePrimaryColors::doExec(MCCalibrator* c) { MCSensorMeasurePrimaryColors(c, &c->nativeXYZ(), false); }

} // namespace Logic
