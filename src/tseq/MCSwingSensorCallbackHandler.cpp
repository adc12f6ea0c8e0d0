/*
 * Keeps one caller-supplied function with its user pointer and passes correlation data to it,
 * returning its answer unchanged, or Missing when none is assigned.
 */
#include "MCSwingSensorCallbackHandler.h"

#include "tseq/MCResultCodes.h"

void MCSwingSensorCallbackHandler::assign(MCCorrelationDataCallback fn, void* user)
{
    fn_ = fn;
    user_ = user;
}

DxError MCSwingSensorCallbackHandler::setCorrelationData(void* sensor, DxBool flag, const colour* white)
{
    if (!fn_)
        return MCCode::Missing;
    return fn_(sensor, flag, white, user_);
}
