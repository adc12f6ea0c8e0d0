// The caller's two precision checks; used only when both are registered.
#pragma once

#include "MCCallbackHandler.h"
#include "tseq/MCTypes.h"

class MCCheckPrecisionCallbackHandler : public MCCallbackHandler {
public:
    bool isAvailable() const override { return double_ && colour_; }
    void assign(MCCheckPrecisionDoubleCallback doubleFn, MCCheckPrecisionColourCallback colourFn, void* user);

    // False when the matching function is missing.
    bool checkPrecision(unsigned kind, double target, double measured) const;
    bool checkPrecision(unsigned kind, const colour& target, const colour& measured) const;

private:
    MCCheckPrecisionDoubleCallback double_ = nullptr;
    MCCheckPrecisionColourCallback colour_ = nullptr;
};
