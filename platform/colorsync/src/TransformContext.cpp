#include "TransformContext.h"

#include <lcms2_plugin.h>

#include "LeadingCurveStage.h"

namespace twqz::colorsync {

cmsContext TransformContext::get()
{
    static cmsPluginOptimization hook = {{cmsPluginMagicNumber, 2060, cmsPluginOptimizationSig, nullptr},
                                         LeadingCurveStage::prepare};
    // Never freed: transforms made in it may live until the process ends.
    static const cmsContext context = cmsCreateContext(&hook, nullptr);
    return context;
}

} // namespace twqz::colorsync
