/*
 * Supplies a complete, valid pair of records that tests then alter one value at a time, and a
 * reader that lists the languages of a text tag from its raw bytes.
 */
#include "ProfileFiles.h"

#include <vector>

namespace twcommon_test {

tw::ProfileData completeData()
{
    tw::ProfileData d;
    d.Description = {"RK122(10000001)_TW_Mode", true};
    PrimaryColours c{};
    // The black below is the white times 0.005 in each component, for example 95.05 * 0.005 =
    // 0.47525, so both have the same chromaticity.
    auto set = [](colour& k, double X, double Y, double Z) { k.X = X, k.Y = Y, k.Z = Z; };
    set(c.red, 41.24, 21.26, 1.93);
    set(c.green, 35.76, 71.52, 11.92);
    set(c.blue, 18.05, 7.22, 95.05);
    set(c.white, 95.05, 100.0, 108.9);
    set(c.black, 0.47525, 0.5, 0.5445);
    d.measuredXYZ_x(c);
    tw::ProfileData::target_curve curve;
    curve.Type = "Formula";
    curve.formula_x(2.2);
    d.RedTargetCurve = {curve, true};
    d.GreenTargetCurve = {curve, true};
    d.BlueTargetCurve = {curve, true};
    return d;
}

tw::ProfilePolicy policy(const std::string& version, const std::string& tone)
{
    tw::ProfilePolicy p;
    p.ProfileVersion = {version, true};
    p.ToneCurve = {tone, true};
    p.ReflectBlackLevels = {false, true};
    p.Create3DLut = {false, true};
    p.CreateLuminanceTag = {true, true};
    return p;
}

std::string mlucLanguages(cmsHPROFILE h, cmsTagSignature tag)
{
    const cmsUInt32Number size = cmsReadRawTag(h, tag, nullptr, 0);
    std::vector<unsigned char> b(size);
    if (size < 16 || cmsReadRawTag(h, tag, b.data(), size) != size)
        return "(none)";
    auto be32 = [&](std::size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    };
    if (std::string(b.begin(), b.begin() + 4) != "mluc")
        return "(not mluc)";
    const uint32_t count = be32(8);
    std::string out;
    // Records of 12 bytes start at byte 16 and open with language and country, so the second is
    // read from byte 28. The size test stops a count larger than the stored data from reading past
    // the end.
    for (uint32_t i = 0; i < count && 16 + 12 * i + 4 <= size; ++i)
        out += std::string(b.begin() + 16 + 12 * i, b.begin() + 16 + 12 * i + 4) + (i + 1 < count ? " " : "");
    return out;
}

} // namespace twcommon_test
