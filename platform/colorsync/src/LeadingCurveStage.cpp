#include "LeadingCurveStage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace twqz::colorsync {

namespace {

// A private stage type: no optimisation of LittleCMS takes it for one of its own.
constexpr cmsStageSignature kStageType = static_cast<cmsStageSignature>(0x6C637276u);

// The grid LittleCMS samples a table of `channels` inputs on for these flags.
unsigned gridPoints(unsigned channels, cmsUInt32Number flags)
{
    if (flags & 0x00FF0000u)
        return (flags >> 16) & 0xFFu;
    if (flags & cmsFLAGS_HIGHRESPRECALC)
        return channels > 4 ? 7 : channels == 4 ? 23 : 49;
    if (flags & cmsFLAGS_LOWRESPRECALC)
        return channels > 4 ? 6 : channels == 1 ? 33 : 17;
    return channels > 4 ? 7 : channels == 4 ? 17 : 33;
}

// Node i of n as a 16-bit level, then as the float the 16-bit evaluation hands its first stage. Should this ever
// differ from the sampler's own, a node only misses the kept values and goes through the curves.
cmsFloat32Number level(unsigned i, unsigned n)
{
    const double x = static_cast<double>(i) * 65535.0 / static_cast<double>(n - 1) + 0.5;
    const cmsUInt16Number q = x <= 0 ? 0 : x >= 65535.0 ? 0xFFFF : static_cast<cmsUInt16Number>(std::floor(x));
    return static_cast<cmsFloat32Number>(q) / 65535.0F;
}

bool sameBits(cmsFloat32Number a, cmsFloat32Number b)
{
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

bool is16BitInteger(cmsUInt32Number format) { return T_BYTES(format) == 2 && !T_FLOAT(format); }

} // namespace

cmsBool LeadingCurveStage::prepare(cmsPipeline** lut, cmsUInt32Number, cmsUInt32Number* inputFormat,
                                   cmsUInt32Number* outputFormat, cmsUInt32Number* flags)
{
    // Only where the table sampled next is the one LittleCMS samples anyway: 16 bits on both sides, and none of
    // the flags that make it treat a leading curve stage apart.
    if (!lut || !*lut || !is16BitInteger(*inputFormat) || !is16BitInteger(*outputFormat) ||
        (*flags & (cmsFLAGS_CLUT_PRE_LINEARIZATION | cmsFLAGS_CLUT_POST_LINEARIZATION)))
        return FALSE;
    const unsigned channels = cmsPipelineInputChannels(*lut);
    unsigned run = 0;
    cmsStage* stage = cmsPipelineGetPtrToFirstStage(*lut);
    for (; stage && cmsStageType(stage) == cmsSigCurveSetElemType; stage = cmsStageNext(stage))
        ++run;
    // A pipeline of curves alone is joined into one curve set by LittleCMS, not sampled.
    const unsigned n = gridPoints(channels, *flags);
    if (run == 0 || !stage || channels == 0 || channels > cmsMAXCHANNELS || n < 2)
        return FALSE;

    const cmsContext context = cmsGetPipelineContextID(*lut);
    auto* kept = new (std::nothrow) LeadingCurveStage;
    if (!kept)
        return FALSE;
    kept->channels_ = channels;
    kept->curves_ = cmsPipelineAlloc(context, channels, channels);
    bool sized = true;
    try {
        kept->levels_.resize(n);
        kept->values_.resize(static_cast<std::size_t>(channels) * n);
    } catch (const std::bad_alloc&) {
        sized = false;
    }
    // From here the stage owns what was kept, freed with it.
    cmsStage* joined = kept->curves_ && sized ? _cmsStageAllocPlaceholder(context, kStageType, channels, channels,
                                                                          evaluate, duplicate, release, kept)
                                              : nullptr;
    if (!joined) {
        cmsPipelineFree(kept->curves_);
        delete kept;
        return FALSE;
    }
    for (unsigned i = 0; i < run; ++i) {
        cmsStage* moved = nullptr;
        cmsPipelineUnlinkStage(*lut, cmsAT_BEGIN, &moved);
        cmsPipelineInsertStage(kept->curves_, cmsAT_END, moved);
    }
    for (unsigned i = 0; i < n; ++i) {
        kept->levels_[i] = level(i, n);
        cmsFloat32Number in[cmsMAXCHANNELS], out[cmsMAXCHANNELS];
        for (unsigned c = 0; c < channels; ++c)
            in[c] = kept->levels_[i];
        // A curve stage works channel by channel, so one evaluation gives every channel's value at the level.
        cmsPipelineEvalFloat(in, out, kept->curves_);
        for (unsigned c = 0; c < channels; ++c)
            kept->values_[static_cast<std::size_t>(c) * n + i] = out[c];
    }
    if (!cmsPipelineInsertStage(*lut, cmsAT_BEGIN, joined)) {
        // Put the curves back as they were.
        for (unsigned i = 0; i < run; ++i) {
            cmsStage* moved = nullptr;
            cmsPipelineUnlinkStage(kept->curves_, cmsAT_END, &moved);
            cmsPipelineInsertStage(*lut, cmsAT_BEGIN, moved);
        }
        cmsStageFree(joined);
    }
    return FALSE;
}

inline int LeadingCurveStage::levelOf(cmsFloat32Number v) const
{
    if (!(v >= 0.0F && v <= 1.0F))
        return -1;
    const unsigned last = static_cast<unsigned>(levels_.size() - 1);
    const unsigned i = static_cast<unsigned>(v * static_cast<cmsFloat32Number>(last) + 0.5F);
    return i <= last && sameBits(levels_[i], v) ? static_cast<int>(i) : -1;
}

void LeadingCurveStage::evaluate(const cmsFloat32Number in[], cmsFloat32Number out[], const cmsStage* stage)
{
    const auto* self = static_cast<const LeadingCurveStage*>(cmsStageData(stage));
    int at[cmsMAXCHANNELS];
    for (unsigned c = 0; c < self->channels_; ++c) {
        at[c] = self->levelOf(in[c]);
        if (at[c] < 0) {
            cmsPipelineEvalFloat(in, out, self->curves_);
            return;
        }
    }
    const std::size_t n = self->levels_.size();
    for (unsigned c = 0; c < self->channels_; ++c)
        out[c] = self->values_[c * n + static_cast<std::size_t>(at[c])];
}

void* LeadingCurveStage::duplicate(cmsStage* stage)
{
    const auto* self = static_cast<const LeadingCurveStage*>(cmsStageData(stage));
    std::unique_ptr<LeadingCurveStage> copy(new (std::nothrow) LeadingCurveStage);
    if (!copy)
        return nullptr;
    try {
        copy->levels_ = self->levels_;
        copy->values_ = self->values_;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    copy->channels_ = self->channels_;
    copy->curves_ = cmsPipelineDup(self->curves_);
    return copy->curves_ ? copy.release() : nullptr;
}

void LeadingCurveStage::release(cmsStage* stage)
{
    auto* self = static_cast<LeadingCurveStage*>(cmsStageData(stage));
    if (!self)
        return;
    cmsPipelineFree(self->curves_);
    delete self;
}

} // namespace twqz::colorsync
