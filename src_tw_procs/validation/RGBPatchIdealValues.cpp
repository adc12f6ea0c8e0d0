/*
 * Works out the X, Y, Z and L*a*b* that RGB patches should have according to a display profile,
 * and sends them to the front end. open must succeed first, since it reads the luminance,
 * primaries and tone curves that the calculation uses. ideal then takes one of two routes, the
 * colour transform or the tone curves, and converts the result to Lab against the given white.
 * reply closes the profile when it is done, so another reply needs another open.
 */
#include "validation/RGBPatchIdealValues.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "huecalc/huecalc.h"
#include "ovframe/OVFrame.h"
#include "profile/IccProfHelpers.h"
#include "profile/ProfileFolders.h"
#include "profilekit/ProfileKit.h"
#include "twbase/MatrixTmp.h"
#include "utility/TWTransformRGB2XYZ.h"
#include "validation/IccProfGetCHAD.h"
#include "vora/FlexByteArray.h"

namespace {

// A real on the wire: its digit count and its value.
const unsigned long kRealBytes = 8;
const unsigned long kIccHeaderBytes = 128;

} // namespace

bool RGBPatchIdealValues::readPatches(vora::FlexByteArray& request, std::vector<colour>& patches)
{
    const int32_t count = request.readInt();
    // Checked before the list is allocated, so a false count cannot claim a huge amount of memory.
    // Each patch needs 3 * 8 = 24 bytes: with 100 bytes left, 4 patches pass and 5 are refused.
    if (request.shortRead() || count < 0 ||
        static_cast<unsigned long>(count) > request.bytesAvailable() / (3 * kRealBytes))
        return false;
    patches.assign(static_cast<size_t>(count), colour{});
    for (colour& p : patches) {
        p.red = request.readDouble();
        p.green = request.readDouble();
        p.blue = request.readDouble();
    }
    return !request.shortRead();
}

bool RGBPatchIdealValues::isProfileFile(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long>(info.st_size) < kIccHeaderBytes ||
        static_cast<std::uint64_t>(info.st_size) > ProfileFolders::kMaxProfileBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    // The signature occupies bytes 36 to 39, so 40 bytes are just enough.
    char header[40] = {0};
    if (!in.read(header, sizeof header))
        return false;
    return std::memcmp(header + 36, "acsp", 4) == 0;
}

RGBPatchIdealValues::RGBPatchIdealValues(const colour& white) : white_{}, primaries_{}
{
    white_.X = white.X;
    white_.Y = white.Y;
    white_.Z = white.Z;
}

RGBPatchIdealValues::~RGBPatchIdealValues() { close(); }

void RGBPatchIdealValues::close()
{
    // A handle of 0 means nothing is open, which makes repeated calls harmless, as when the
    // destructor follows reply.
    if (handle_ != 0)
        IccProfClose(handle_);
    handle_ = 0;
}

bool RGBPatchIdealValues::open(const std::string& path)
{
    close();
    // Cleared first, so that after a failed open ideal answers zeros and does not go on with the
    // previous profile's values.
    read_ = false;
    if (!isProfileFile(path) || IccProfOpen(path.c_str(), &handle_) != IccProfErrNone) {
        handle_ = 0;
        return false;
    }
    PrimaryColours colours{};
    double luminance = 0.0;
    // Luminance and primaries are read into locals and reach the members only on success.
    if (IccProf_GetValidationTarget(handle_, &luminance, &colours, &curves_[0], &curves_[1], &curves_[2]) != 0) {
        close();
        return false;
    }
    path_ = path;
    luminance_ = luminance;
    primaries_[0] = colours.red;
    primaries_[1] = colours.green;
    primaries_[2] = colours.blue;
    read_ = true;
    return true;
}

colour RGBPatchIdealValues::throughTransform(const colour& patch)
{
    colour xyz{};
    TW_TransformConvertRGB2XYZ(path_.c_str(), &patch, &xyz, 1);
    matrixtmp<double> chad(3, 3);
    if (IccProf_GetCHAD(handle_, &chad) != 0) {
        // When no adaptation matrix can be read, the identity leaves X, Y, Z as the transform gave
        // them.
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        chad = matrixtmp<double>(identity, 3, 3);
    }
    const double v[3] = {xyz.X, xyz.Y, xyz.Z};
    double adapted[3] = {0, 0, 0};
    (~chad * matrixtmp<double>(v, 3, 1)).copyToArray(adapted, 3);
    // A luminance of 0 counts as none given, and the white's Y takes its place. With a white Y of
    // 120, an adapted Y of 0.5 becomes 60.
    if (luminance_ == 0.0)
        luminance_ = white_.Y;
    colour out{};
    out.X = luminance_ * adapted[0];
    out.Y = luminance_ * adapted[1];
    out.Z = luminance_ * adapted[2];
    return out;
}

colour RGBPatchIdealValues::throughToneCurves(const colour& patch) const
{
    const double t[3] = {GetIccProfTRCOutputTone(curves_[0], patch.red),
                         GetIccProfTRCOutputTone(curves_[1], patch.green),
                         GetIccProfTRCOutputTone(curves_[2], patch.blue)};
    // The primaries are scaled by the white's Y only when the profile gave no luminance. With a
    // white Y of 100, a green tone of 0.5 and a green primary Y of 0.7 add 0.5 * 0.7 * 100 = 35 to
    // Y.
    const double s = luminance_ == 0.0 ? white_.Y : 1.0;
    colour out{};
    for (int c = 0; c < 3; ++c) {
        out.X += t[c] * primaries_[c].X;
        out.Y += t[c] * primaries_[c].Y;
        out.Z += t[c] * primaries_[c].Z;
    }
    out.X *= s;
    out.Y *= s;
    out.Z *= s;
    return out;
}

colour RGBPatchIdealValues::ideal(const colour& patch, bool transform)
{
    if (!read_)
        return colour{};
    colour out = transform ? throughTransform(patch) : throughToneCurves(patch);
    // Both routes return X, Y, Z only, so the patch's own R, G, B are copied in here.
    out.red = patch.red;
    out.green = patch.green;
    out.blue = patch.blue;
    Colour_XYZ2Lab(&out, white_);
    return out;
}

void RGBPatchIdealValues::reply(void* mediator, const std::vector<colour>& patches, bool transform)
{
    vora::FlexByteArray out;
    // The count matches the request even when no profile was read; each patch then carries six
    // zeros.
    out.writeInt(static_cast<int32_t>(patches.size()));
    for (const colour& p : patches) {
        const colour c = ideal(p, transform);
        const double values[6] = {c.X, c.Y, c.Z, c.L, c.a, c.b};
        for (double v : values)
            out.writeDouble(v, 6);
    }
    close();
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWValidationCalcRGBPatchIdealValues", out.data(),
                                      static_cast<unsigned>(out.size()));
}
