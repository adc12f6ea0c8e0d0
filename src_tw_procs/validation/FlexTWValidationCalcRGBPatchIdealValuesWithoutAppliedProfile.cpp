/*
 * Computes ideal values from a profile that the request either names by path or describes in its
 * own bytes. Both forms start with the white and a flag; a described profile is written to a
 * temporary file, opened, and deleted before the patches are read. Malformed requests get no
 * reply.
 */
#include "validation/FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "profile/IccProfHelpers.h"
#include "validation/RGBPatchIdealValues.h"
#include "vora/FlexByteArray.h"

namespace {

// A folder only this process writes to, for a described profile that is read once and removed.
class PrivateProfileFile {
public:
    PrivateProfileFile()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/twqz-ideal-XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // storage. On failure folder_ stays empty, and usable() reports that.
        if (mkdtemp(&pattern[0]))
            folder_ = pattern;
    }
    ~PrivateProfileFile()
    {
        if (folder_.empty())
            return;
        // The file goes first because rmdir removes only an empty folder.
        unlink(path().c_str());
        rmdir(folder_.c_str());
    }
    // A copy would delete the same folder a second time, or while the other object still uses it.
    PrivateProfileFile(const PrivateProfileFile&) = delete;
    PrivateProfileFile& operator=(const PrivateProfileFile&) = delete;

    bool usable() const { return !folder_.empty(); }
    std::string path() const { return folder_ + "/described.icc"; }

private:
    std::string folder_;
};

} // namespace

bool FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile::operator()(void* mediator, const unsigned char* data,
                                                                              unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    colour white{};
    white.X = args.readDouble();
    white.Y = args.readDouble();
    white.Z = args.readDouble();
    const bool given = args.readBool();
    RGBPatchIdealValues values(white);
    std::vector<colour> patches;
    if (given) {
        const std::string path = args.readString();
        if (!RGBPatchIdealValues::readPatches(args, patches) || args.shortRead())
            return false;
        values.open(path);
        values.reply(mediator, patches, true);
        return false;
    }

    {
        // Read once, then removed: the profile never outlives the command nor takes a user's file name.
        PrivateProfileFile file;
        if (!file.usable())
            return false;
        // The description is consumed from args here, so the patches after it can only be read
        // later. If writing fails, values stays unopened and the command still goes on to the
        // patches.
        if (IccProf_WriteTWProfileFromFlexByteArrayTo(args, file.path()) == 0)
            values.open(file.path());
    }
    if (!RGBPatchIdealValues::readPatches(args, patches) || args.shortRead())
        return false;
    values.reply(mediator, patches, false);
    return false;
}
