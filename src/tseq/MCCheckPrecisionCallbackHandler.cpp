/*
 * Keeps the caller's two check functions and forwards comparisons to them with the user pointer; a
 * nonzero answer means the precision is met.
 */
#include "MCCheckPrecisionCallbackHandler.h"

// Replaces both functions and the user pointer together. If either function is null, isAvailable()
// turns false and the calibrator uses its built-in limits.
void MCCheckPrecisionCallbackHandler::assign(MCCheckPrecisionDoubleCallback doubleFn,
                                             MCCheckPrecisionColourCallback colourFn, void* user)
{
    double_ = doubleFn;
    colour_ = colourFn;
    user_ = user;
}

bool MCCheckPrecisionCallbackHandler::checkPrecision(unsigned kind, double target, double measured) const
{
    return double_ && double_(kind, target, measured, user_) != 0;
}

bool MCCheckPrecisionCallbackHandler::checkPrecision(unsigned kind, const colour& target, const colour& measured) const
{
    return colour_ && colour_(kind, target, measured, user_) != 0;
}
