#include "logic/MCLogic.h"

#include "MCCalibrator.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

void MCLogic::report(MCCalibrator* calibrator, MCProgress code)
{
    if (!isReportProgress())
        return;
    // Finishing steps run to the end whatever the caller answers.
    if (!calibrator->reportProgress(code, nullptr, nullptr) && cancellable_)
        MCThrow(MCCode::Cancelled);
}

void MCLogic::exec(MCCalibrator* calibrator)
{
    report(calibrator, start_);
    doExec(calibrator);
    if (cancellable_)
        calibrator->checkCancel();
    report(calibrator, end_);
}

} // namespace Logic
