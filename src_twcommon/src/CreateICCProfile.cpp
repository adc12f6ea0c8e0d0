// A whole display profile file from a profile-data record and a profile policy.
#include <exception>
#include <string>
#include <vector>

#include "profilekit/ProfileKit.h"
#include "tw/ProfileData.h"
#include "tw/ProfilePolicy.h"
#include "twcommon/IccProfHLG3DLUT.h"
#include "twcommon/ProfileCreation.h"
#include "twcommon/ProfileErrors.h"
#include "twcommon/ProfileTags.h"
#include "vemu/LibVemu.h"

namespace tw {
namespace profile {

namespace {

// Levels per channel of the HLG grid; kGridPatches must stay their product, 33 * 33 * 33 = 35937,
// because appendHLGTables compares the library's patch count with it.
const int numGridPoints[3] = {33, 33, 33};
const int gridPoints[3] = {33, 33, 33};
constexpr int kGridPatches = 33 * 33 * 33;

// The version is matched as exact text, so "4.20" is refused like an unknown one; the throw
// reaches CreateICCProfile, which returns its code.
IccProfCreateOptionType optionsOf(const ProfilePolicy& policy)
{
    IccProfCreateOptionType options;
    if (policy.ProfileVersion.value == "2.2")
        options.version = kIccProfVersion22;
    else if (policy.ProfileVersion.value == "4.2")
        options.version = kIccProfVersion42;
    else
        throw kIccProfUnusableInput;
    options.reflectBlackLevels = policy.ReflectBlackLevels.value;
    options.create3DLut = policy.Create3DLut.value;
    options.createLuminanceTag = policy.CreateLuminanceTag.value;
    return options;
}

ProfileTRCType kindOf(const ProfilePolicy& policy)
{
    const std::string& tone = policy.ToneCurve.value;
    if (tone == "Gamma value")
        return ProfileTRCGammaValue;
    if (tone == "LUT")
        return ProfileTRCTable;
    if (tone == "Parametric")
        return ProfileTRCParametric;
    throw kIccProfUnusableInput;
}

// Every colour with its three values, a white brighter than the black and colorants that span
// the colour space: anything else would write a profile of divisions by zero.
PrimaryColours measuredColours(const ProfileData& data, const IccProfCreateOptionType& options)
{
    const ProfileData::measured_xyz& m = data.MeasuredXYZ.value;
    if (!data.MeasuredXYZ.present)
        throw kIccProfUnusableInput;
    // The counts are checked before measuredXYZ_x turns the lists into colours; an empty or short
    // list ends here.
    for (const std::vector<unsigned int>* v : {&m.Red, &m.Green, &m.Blue, &m.White, &m.Black})
        if (v->size() != 3)
            throw kIccProfUnusableInput;
    const PrimaryColours c = data.measuredXYZ_x();
    // Written as a negated comparison so that a luminance that is not a number is refused too.
    // Equal white and black also fail.
    if (!(c.white.Y > c.black.Y))
        throw kIccProfUnusableInput;
    // The matrix itself is dropped: the call is made for its throw. IccProf_CreateTWProfile would
    // only return 0 for colorants without an inverse, which create reports as kIccProfFailure
    // instead of kIccProfUnusableInput. k is the same ratio as there, so both calls judge the same
    // matrix.
    const double k = options.reflectBlackLevels ? c.black.Y / c.white.Y : 0.0;
    double colorants[9];
    IccProf_CalcColorants(c.red, c.green, c.blue, c.white, k, colorants);
    return c;
}

// Asks the library for the patch list of the grid, computes each patch's HLG colour and hands the
// one XYZ list to both the LUT and the matrix tags.
void appendHLGTables(int32_t handle, const PrimaryColours& measured, double systemGamma, bool reflectBlack)
{
    int count = 0;
    LIBVEMU_DevEmu_GetNumPatch(numGridPoints, LIBVEMU_PATCHLIST_GRID, &count);
    // Both append calls below are told kGridPatches, so a list of another length would not match
    // their arrays.
    if (count != kGridPatches)
        throw kIccProfFailure;
    std::vector<RGBColour> patches(static_cast<std::size_t>(count));
    LIBVEMU_DevEmu_GetPatchList(numGridPoints, LIBVEMU_PATCHLIST_GRID, patches.data(), count);
    std::vector<XYZColour> xyz(static_cast<std::size_t>(count));
    GetIccProf3DLUTFromHLGSystemGamma(measured, systemGamma, patches.data(), count, reflectBlack ? 1 : 0, xyz.data());
    LIBVEMU_DevEmu_AppendLUTBaseTag(handle, gridPoints, gridPoints, nullptr, gridPoints, xyz.data(), kGridPatches);
    LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(handle, 0, gridPoints, xyz.data(), kGridPatches, nullptr, 0);
}

// handle is an out parameter, not a result, so that CreateICCProfile can close the profile even
// when a step after its creation throws.
int create(const char* profileDataXml, const char* profilePolicyXml, const char* outputPath, double hlgSystemGamma,
           bool tenBitLut, int32_t& handle)
{
    ProfileData data;
    data.parseXMLString(profileDataXml ? profileDataXml : "");
    ProfilePolicy policy;
    policy.parseXMLString(profilePolicyXml ? profilePolicyXml : "");

    // The policy and the colours are settled before any profile exists, so unusable input leaves
    // nothing to close.
    const IccProfCreateOptionType options = optionsOf(policy);
    const ProfileTRCType kind = kindOf(policy);
    const PrimaryColours c = measuredColours(data, options);
    const signed char reflect = options.reflectBlackLevels ? 1 : 0;
    IccProfTRC curves[3];
    const ProfileData::target_curve* targets[3] = {&data.RedTargetCurve.value, &data.GreenTargetCurve.value,
                                                   &data.BlueTargetCurve.value};
    for (int i = 0; i < 3; ++i)
        GetIccProfTRCFromTargetCurve(*targets[i], c.white.Y, c.black.Y, reflect, kind, tenBitLut, &curves[i]);

    handle = IccProf_CreateTWProfile(c.red, c.green, c.blue, c.white, c.black, curves[0], curves[1], curves[2],
                                     data.Description.value.c_str(), options);
    if (handle == 0)
        return kIccProfFailure;
    if (hlgSystemGamma > 0) {
        appendHLGTables(handle, c, hlgSystemGamma, options.reflectBlackLevels);
        // The matrix tags of the HLG grid bring 256-entry curves: the 10-bit ones go back on top.
        if (tenBitLut)
            IccProf_SetTRC_RGB(handle, curves[0], curves[1], curves[2]);
    }
    return IccProfSave(handle, outputPath);
}

} // namespace

// Runs create and turns whatever it throws into a code: an IccProfError is returned as its own
// value, anything else as kIccProfFailure. A handle still 0 means there was no profile to close.
int CreateICCProfile(const char* profileDataXml, const char* profilePolicyXml, const char* outputPath,
                     double hlgSystemGamma, bool tenBitLut)
{
    int32_t handle = 0;
    int result = kIccProfFailure;
    try {
        result = create(profileDataXml, profilePolicyXml, outputPath, hlgSystemGamma, tenBitLut, handle);
    } catch (IccProfError e) {
        result = e;
    } catch (...) {
        result = kIccProfFailure;
    }
    if (handle != 0)
        IccProfClose(handle);
    return result;
}

} // namespace profile
} // namespace tw
