/*
 * Answers a profile name with a list of strings: twelve in a fixed order on success, or a single
 * failure code. The name is resolved to a readable path, ICCProfileInfo reads the summary, and the
 * profile is then opened a second time for its calibration target. Numbers travel as text, and
 * values with several parts are joined with bars.
 */
#include "profile/FlexTWGetICCProfileData.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "ovframe/OVFrame.h"
#include "profile/ICCProfileInfo.h"
#include "profile/IccProfHelpers.h"
#include "profile/ProfileFolders.h"

namespace {

const char* const kFailureText = "2147483648";

std::string text(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// A value stored in fixed point with `steps` parts to the unit: the shortest
// decimal that reads back as the same stored value, so 563/256 shows as 2.2.
std::string fixedText(double v, double steps)
{
    // For 563/256 = 2.19921875 the stored value is 563. "2" gives 512 and is rejected; "2.2" gives
    // 563.2, which rounds to 563 and is taken.
    const double stored = std::round(v * steps);
    for (int decimals = 0; decimals < 10; ++decimals) {
        std::ostringstream s;
        s << std::fixed << std::setprecision(decimals) << v;
        if (std::round(std::stod(s.str()) * steps) == stored)
            return text(std::stod(s.str()));
    }
    return text(v);
}

std::string signedText(uint32_t signature) { return std::to_string(static_cast<int32_t>(signature)); }

std::string GetChromaArg(const colour& c) { return text(c.x) + "|" + text(c.y); }

std::string GetTRCArg(const IccProfTRC& curve)
{
    std::string out = std::to_string(curve.kind);
    if (curve.kind == IccProfTRCGamma)
        return out + "|" + fixedText(curve.gamma, 256.0); // u8Fixed8
    if (curve.kind == IccProfTRCTable) {
        for (double v : curve.table)
            out += "|" + text(v);
        return out;
    }
    if (curve.kind != IccProfTRCParametric)
        return std::string();
    // Number of parameters that follow the exponent, by function type: type 3, for example, adds
    // a, b, c and d. A type above 4 sends the exponent alone.
    static const int kFurther[5] = {0, 2, 3, 4, 6};
    out += "|" + std::to_string(static_cast<unsigned>(curve.parametricType)) + "|" +
           fixedText(curve.parameters[0], 65536.0);
    const int further = curve.parametricType < 5 ? kFurther[curve.parametricType] : 0;
    for (int i = 1; i <= further; ++i)
        out += "|" + fixedText(curve.parameters[i], 65536.0); // s15Fixed16
    return out;
}

std::vector<std::string> profileData(const char* name)
{
    const std::vector<std::string> failure{kFailureText};
    if (!name)
        return failure;
    const std::string path = ProfileFolders::findReadable(name);
    ICCProfileInfo info;
    if (path.empty() || !info.init(path))
        return failure;
    int32_t handle = 0;
    if (IccProfOpen(path.c_str(), &handle) != IccProfErrNone) {
        IccProfClose(handle);
        return failure;
    }
    double luminance = 0.0;
    PrimaryColours colours;
    std::memset(&colours, 0, sizeof colours);
    IccProfTRC curves[3];
    const int32_t r = IccProf_GetCalibrationTarget(handle, &luminance, &colours, &curves[0], &curves[1], &curves[2]);
    // Closed before the result is looked at, so a failed read does not leave the profile open.
    IccProfClose(handle);
    if (r != 0)
        return failure;
    return {"0",
            info.desc,
            signedText(info.deviceClass),
            signedText(info.colorSpace),
            text(luminance),
            GetChromaArg(colours.white),
            GetChromaArg(colours.red),
            GetChromaArg(colours.green),
            GetChromaArg(colours.blue),
            GetTRCArg(curves[0]),
            GetTRCArg(curves[1]),
            GetTRCArg(curves[2])};
}

} // namespace

bool FlexTWGetICCProfileData::operator()(void* mediator, const char** argv, unsigned long argc)
{
    // A missing argument becomes a null name, which profileData answers with the failure code.
    const std::vector<std::string> reply = profileData(argv && argc > 0 ? argv[0] : nullptr);
    // These pointers borrow the buffers of reply, so reply must not change once they are
    // collected.
    std::vector<const char*> strings;
    for (const std::string& s : reply)
        strings.push_back(s.c_str());
    OVFrameFlexMediatorSendAsync(mediator, "ReturnFlexTWGetICCProfileData", strings.data(),
                                 static_cast<unsigned>(strings.size()));
    return false;
}
