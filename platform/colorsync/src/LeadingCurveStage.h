// The run of curve stages at the head of a LittleCMS pipeline as one stage that keeps its values at the table levels.
#pragma once

#include <lcms2_plugin.h>

#include <vector>

namespace twqz::colorsync {

// A 16-bit table is sampled from a pipeline at a few levels per channel, and the curves at its head see only those
// levels: this stage holds the curves themselves (the very stages, moved) and their outputs at the levels, so each
// is worked out once per level instead of once per table node. Any other input goes through the curves as before.
// The values are LittleCMS's own for the same curves, so the sampled table and the transform are unchanged.
class LeadingCurveStage {
public:
    // The optimisation hook of the context: when a 16-bit transform's pipeline starts with curve stages followed
    // by others, they become one such stage. Always false: LittleCMS's own optimisation then runs as it would have.
    static cmsBool prepare(cmsPipeline** lut, cmsUInt32Number intent, cmsUInt32Number* inputFormat,
                           cmsUInt32Number* outputFormat, cmsUInt32Number* flags);

private:
    LeadingCurveStage() = default;

    static void evaluate(const cmsFloat32Number in[], cmsFloat32Number out[], const cmsStage* stage);
    static void* duplicate(cmsStage* stage);
    static void release(cmsStage* stage);

    // The level index whose input is exactly v, or -1.
    int levelOf(cmsFloat32Number v) const;

    cmsPipeline* curves_ = nullptr; // the stages taken from the head, in their order
    unsigned channels_ = 0;
    std::vector<cmsFloat32Number> levels_; // the sampled inputs, as the sampler hands them on
    std::vector<cmsFloat32Number> values_; // per channel, the curves' output at each level
};

} // namespace twqz::colorsync
