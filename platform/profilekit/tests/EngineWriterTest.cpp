// The one-run serialisation of a profile against the engine's own two-call save: the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lcms2.h>

#include "EngineWriter.h"

namespace {

// The bytes of the engine's own save to memory, asked for the size first.
std::vector<uint8_t> savedToMemory(cmsHPROFILE h)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(h, nullptr, &size))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(h, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

void writeTexts(cmsHPROFILE h)
{
    cmsMLU* m = cmsMLUalloc(nullptr, 2);
    cmsMLUsetWide(m, "en", "US", L"Display");
    cmsMLUsetWide(m, "ja", "JP", L"\u30C7\u30A3\u30B9\u30D7\u30EC\u30A4");
    cmsWriteTag(h, cmsSigProfileDescriptionTag, m);
    cmsWriteTag(h, cmsSigCopyrightTag, m);
    cmsMLUfree(m);
}

// A display profile of that version: matrix and tone curves, or a 33-point grid each way.
cmsHPROFILE displayProfile(double version, bool grid)
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsSetProfileVersion(h, version);
    writeTexts(h);
    if (!grid)
        return h;
    const cmsUInt32Number points[3] = {33, 33, 33};
    std::vector<cmsUInt16Number> table(33 * 33 * 33 * 3);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = cmsUInt16Number((i * 2654435761u) >> 16);
    for (cmsTagSignature sig : {cmsSigAToB0Tag, cmsSigBToA0Tag}) {
        cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bitGranular(nullptr, points, 3, 3, table.data()));
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsWriteTag(h, sig, lut);
        cmsPipelineFree(lut);
    }
    return h;
}

} // namespace

TEST(ProfileKitEngineWriter, WritesTheBytesOfTheEnginesOwnSave)
{
    struct Case {
        const char* name;
        double version;
        bool grid;
        bool reopened; // read back from its bytes first, so that its tags are the file's raw data
    };
    const Case cases[] = {
        {"version 2 matrix", 2.2, false, false},      {"version 4 matrix", 4.2, false, false},
        {"version 2 grid", 2.2, true, false},         {"version 4 grid", 4.2, true, false},
        {"reopened version 4 grid", 4.2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cmsHPROFILE h = displayProfile(c.version, c.grid);
        ASSERT_NE(h, nullptr);
        if (c.reopened) {
            const std::vector<uint8_t> first = savedToMemory(h);
            cmsCloseProfile(h);
            h = cmsOpenProfileFromMem(first.data(), cmsUInt32Number(first.size()));
            ASSERT_NE(h, nullptr);
        }
        const std::vector<uint8_t> plain = savedToMemory(h);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(profilekit::EngineWriter::bytes(h), plain);
        cmsCloseProfile(h);
    }
}
