// The LittleCMS context colour worlds are made in.
#pragma once

#include <lcms2.h>

namespace twqz::colorsync {

class TransformContext {
public:
    // Made on first use and kept for the process. Its transforms are the default context's, value for value; only
    // their making is quicker (LeadingCurveStage). Null, the default context, when it could not be made.
    static cmsContext get();
};

} // namespace twqz::colorsync
