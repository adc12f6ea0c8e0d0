#include "applytarget/ApplyTargetProfile.h"

#include <cstring>
#include <vector>

#include "applytarget/HLGProfileTable.h"
#include "profile/IccProfHelpers.h"
#include "profile/ProfileFolders.h"
#include "profile/ProfileScreens.h"
#include "profilekit/ProfileKit.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"

namespace {

colour readXYZ(vora::FlexByteArray& request)
{
    colour c;
    std::memset(&c, 0, sizeof c);
    c.X = request.readDouble();
    c.Y = request.readDouble();
    c.Z = request.readDouble();
    return c;
}

struct Destination {
    std::string path; // empty when the client's name is refused
    std::string serial;
    std::string deviceId;
    bool apply = false;
};

Destination readDestination(vora::FlexByteArray& request)
{
    Destination d;
    d.path = ProfileFolders::writablePath(request.readString());
    d.serial = request.readString();
    const std::string screen = request.readString();
    d.apply = (request.readInt() & 0xFF) == 1;
    ProfileScreens::deviceIdOf(screen, d.deviceId);
    return d;
}

ApplyTargetProfile::Result finish(const Destination& d, bool written, const std::string& product)
{
    if (!written)
        return {static_cast<int32_t>(vora::kErrorGeneral), static_cast<int32_t>(vora::kErrorInvalidConnection)};
    if (!d.apply)
        return {0, 0};
    if (ProfileScreens::applyThroughHelper(d.serial, product, d.path))
        return {0, 0};
    if (vora::CMMApplyProfile(d.deviceId, d.path.c_str()) == vora::kErrorSuccess)
        return {0, 0};
    return {static_cast<int32_t>(vora::kErrorGeneral), static_cast<int32_t>(vora::kErrorGeneral)};
}

struct OpenProfile {
    int32_t handle = 0;
    ~OpenProfile()
    {
        if (handle != 0)
            IccProfClose(handle);
    }
};

} // namespace

ApplyTargetProfile::Result ApplyTargetProfile::write(vora::FlexByteArray& request, int32_t form,
                                                     const std::string& product, uint32_t hlgValue, bool rewriteCurves)
{
    try {
        if ((form & 0xFF) == 1) {
            const int32_t n = request.readInt();
            const bool whole = n > 0 && static_cast<unsigned long>(n) <= request.bytesAvailable();
            std::vector<unsigned char> bytes(whole ? static_cast<size_t>(n) : 0);
            if (whole)
                request.readBytes(bytes.data(), static_cast<unsigned>(n));
            const Destination d = readDestination(request);
            const bool written =
                whole && !d.path.empty() && ProfileFolders::writeAtomically(d.path, bytes.data(), bytes.size());
            return finish(d, written, product);
        }

        const IccProfCreateOptionType option = IccProf_ParseProfCreateOption(request);
        const ProfileTRCType type = request.readInt();
        PrimaryColours primaries;
        for (colour* c : {&primaries.red, &primaries.green, &primaries.blue, &primaries.white, &primaries.black})
            *c = readXYZ(request);
        IccProfTRC curves[3];
        for (IccProfTRC& curve : curves)
            curve = getIccProfTRC(request, primaries.white.Y, primaries.black.Y, option.reflectBlackLevels, type);
        const std::string description = request.readString();
        const Destination d = readDestination(request);
        // Refused before anything is built or written.
        if (hlgValue != 0 && (hlgValue < 1 || hlgValue > 5))
            return {static_cast<int32_t>(vora::kErrorInvalidArgument),
                    static_cast<int32_t>(vora::kErrorInvalidArgument)};

        OpenProfile profile;
        profile.handle =
            IccProf_CreateTWProfile(primaries.red, primaries.green, primaries.blue, primaries.white, primaries.black,
                                    curves[0], curves[1], curves[2], description.c_str(), option);
        if (profile.handle != 0 && hlgValue != 0)
            HLGProfileTable::append(profile.handle, primaries, hlgValue, option.reflectBlackLevels,
                                    rewriteCurves ? curves : nullptr);
        const bool saved =
            profile.handle != 0 && !d.path.empty() && IccProfSave(profile.handle, d.path.c_str()) == IccProfErrNone;
        return finish(d, saved, product);
    } catch (IccProfError) {
        return {static_cast<int32_t>(vora::kErrorGeneral),
                static_cast<int32_t>(vora::kErrorInvalidArgument)}; // the step ended by a profile failure
    }
}
