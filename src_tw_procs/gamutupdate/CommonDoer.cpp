/*
 * Counts the steps of a measuring job: startSteps sets the total, stepDone advances and reports
 * the count, and a pending cancel then leaves as an exception.
 */
#include "gamutupdate/CommonDoer.h"

#include "TWResultCodes.h"
#include "patch/CommonDoerDelegate.h"
#include "twbase/twerror_exception.h"

void CommonDoer::checkCancel() const
{
    if (cancel_)
        throw twerror_exception(TWCode::kCancelRequested);
}

void CommonDoer::startSteps(uint32_t total)
{
    total_ = total;
    completed_ = 0;
    doer_.progress(0, total_);
}

void CommonDoer::stepDone()
{
    ++completed_;
    doer_.progress(completed_, total_);
    checkCancel();
}
