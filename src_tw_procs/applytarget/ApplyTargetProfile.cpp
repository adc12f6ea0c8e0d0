/*
 * Turns the profile section of a request into a file and, if asked, assigns it to a display. The
 * constructor consumes the section in wire order, refused() judges what was read, and write()
 * repeats that judgement before it touches the disk. Supplied bytes are written as they are, while
 * parameters go through profile creation, an optional HLG table and a save. Both routes then share
 * the same applying step.
 */
#include "applytarget/ApplyTargetProfile.h"

#include <cstring>
#include <vector>

#include "applytarget/HLGProfileTable.h"
#include "profile/IccProfHelpers.h"
#include "profile/ProfileBytes.h"
#include "profile/ProfileFolders.h"
#include "profile/ProfileScreens.h"
#include "profilekit/ProfileKit.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"

namespace {

// Clears the whole record before filling it, and reads each value in its own statement so that the
// order X, Y, Z is fixed.
colour readXYZ(vora::FlexByteArray& request)
{
    colour c;
    std::memset(&c, 0, sizeof c);
    c.X = request.readDouble();
    c.Y = request.readDouble();
    c.Z = request.readDouble();
    return c;
}

// The answer of a profile that was not wholly written.
constexpr ApplyTargetProfile::Result kNotWritten{static_cast<int32_t>(vora::kErrorGeneral),
                                                 static_cast<int32_t>(vora::kErrorInvalidConnection)};

// Closes the profile on each way out of the scope, including an exception from the table step;
// handle 0 means there is none to close.
struct OpenProfile {
    int32_t handle = 0;
    ~OpenProfile()
    {
        if (handle != 0)
            IccProfClose(handle);
    }
};

} // namespace

// Only the low byte of form counts, so 0x101 also selects the bytes form.
ApplyTargetProfile::ApplyTargetProfile(vora::FlexByteArray& request, int32_t form) : bytesForm_((form & 0xFF) == 1)
{
    if (bytesForm_) {
        const int32_t n = request.readInt();
        // The sign is tested before the cast, since a negative count would turn into a huge
        // unsigned one. A count of 0, or one beyond the remaining bytes, reads no profile data and
        // makes refused() reject the section.
        whole_ = n > 0 && static_cast<unsigned long>(n) <= request.bytesAvailable();
        bytes_.resize(whole_ ? static_cast<size_t>(n) : 0);
        if (whole_)
            request.readBytes(bytes_.data(), static_cast<unsigned>(n));
    } else {
        whole_ = true;
        option_ = IccProf_ParseProfCreateOption(request);
        const ProfileTRCType type = request.readInt();
        for (colour* c : {&primaries_.red, &primaries_.green, &primaries_.blue, &primaries_.white, &primaries_.black})
            *c = readXYZ(request);
        // The curves depend on the white and black luminance, so the five colours have to be read
        // before them.
        for (IccProfTRC& curve : curves_)
            curve = getIccProfTRC(request, primaries_.white.Y, primaries_.black.Y, option_.reflectBlackLevels, type);
        description_ = request.readString();
    }
    path_ = ProfileFolders::writablePath(request.readString());
    serial_ = request.readString();
    const std::string screen = request.readString();
    apply_ = (request.readInt() & 0xFF) == 1;
    ProfileScreens::deviceIdOf(screen, deviceId_);
}

bool ApplyTargetProfile::refused(uint32_t hlgValue, Result& answer) const
{
    // The value is unsigned, so a negative gamma arrives as a very large number and is refused
    // too. Supplied bytes skip this test because no table is added to them.
    if (!bytesForm_ && hlgValue > 5) {
        answer = {static_cast<int32_t>(vora::kErrorInvalidArgument), static_cast<int32_t>(vora::kErrorInvalidArgument)};
        return true;
    }
    if (!whole_ || path_.empty() || (bytesForm_ && !ProfileBytes::isProfile(bytes_.data(), bytes_.size()))) {
        answer = kNotWritten;
        return true;
    }
    return false;
}

ApplyTargetProfile::Result ApplyTargetProfile::write(const std::string& product, uint32_t hlgValue,
                                                     bool rewriteCurves) const
{
    Result answer;
    if (refused(hlgValue, answer))
        return answer;
    try {
        bool written = false;
        if (bytesForm_) {
            written = ProfileFolders::writeAtomically(path_, bytes_.data(), bytes_.size());
        } else {
            IccProfTRC curves[3] = {curves_[0], curves_[1], curves_[2]};
            OpenProfile profile;
            profile.handle = IccProf_CreateTWProfile(primaries_.red, primaries_.green, primaries_.blue,
                                                     primaries_.white, primaries_.black, curves[0], curves[1],
                                                     curves[2], description_.c_str(), option_);
            // The table has to be appended before the save, or the file would lack it.
            if (profile.handle != 0 && hlgValue != 0)
                HLGProfileTable::append(profile.handle, primaries_, hlgValue, option_.reflectBlackLevels,
                                        rewriteCurves ? curves : nullptr);
            written = profile.handle != 0 && IccProfSave(profile.handle, path_.c_str()) == IccProfErrNone;
        }
        if (!written)
            return kNotWritten;
        if (!apply_)
            return {0, 0};
        // The profile handle is already closed here. The direct call is tried only when the helper
        // reports no success.
        if (ProfileScreens::applyThroughHelper(serial_, product, path_))
            return {0, 0};
        if (vora::CMMApplyProfile(deviceId_, path_.c_str()) == vora::kErrorSuccess)
            return {0, 0};
        // The file exists by now but was not applied; the second code tells this apart from
        // kNotWritten.
        return {static_cast<int32_t>(vora::kErrorGeneral), static_cast<int32_t>(vora::kErrorGeneral)};
    } catch (IccProfError) {
        return {static_cast<int32_t>(vora::kErrorGeneral),
                static_cast<int32_t>(vora::kErrorInvalidArgument)}; // the step ended by a profile failure
    }
}

ApplyTargetProfile::Result ApplyTargetProfile::write(vora::FlexByteArray& request, int32_t form,
                                                     const std::string& product, uint32_t hlgValue, bool rewriteCurves)
{
    try {
        // The constructor can throw on a bad curve, which lies outside the try block of the other
        // write, so it is caught here.
        return ApplyTargetProfile(request, form).write(product, hlgValue, rewriteCurves);
    } catch (IccProfError) {
        return {static_cast<int32_t>(vora::kErrorGeneral), static_cast<int32_t>(vora::kErrorInvalidArgument)};
    }
}
