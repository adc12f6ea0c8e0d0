/*
 * Opens a profile, copies its description, class and colour space into the record and closes it
 * again. init drives the read; storeDesc tries three sources for the description in turn and moves
 * on only while the text is still empty.
 */
#include "profile/ICCProfileInfo.h"

#include "profilekit/ProfileKit.h"
#include "vora/StringUtils.h"

namespace {

constexpr uint16_t kEnglish = 0x656E, kUS = 0x5553;

std::string baseNameWithoutExtension(const std::string& path)
{
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: my.v2.icc becomes my.v2.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool ICCProfileInfo::init(const std::string& profilePath)
{
    int32_t handle = 0;
    if (IccProfOpen(profilePath.c_str(), &handle) != IccProfErrNone)
        return false;
    path = profilePath;
    fileName = baseNameWithoutExtension(profilePath);
    storeDesc(handle);
    // A failed class read skips the colour space but still reaches the close below.
    bool ok = IccProfGetProfClass(handle, &deviceClass) == IccProfErrNone;
    ok = ok && IccProfGetColorSpace(handle, &colorSpace) == IccProfErrNone;
    IccProfClose(handle);
    return ok;
}

void ICCProfileInfo::storeDesc(int32_t handle)
{
    desc.clear();
    char buffer[ICCPROF_TEXT_CAPACITY];
    uint16_t language = 0, country = 0;
    // The first entry stands unless an English/US one follows.
    auto take = [&] {
        if (desc.empty() || (language == kEnglish && country == kUS))
            desc = buffer;
    };
    int32_t count = 0;
    if (IccProfGetNumDSCMtag(handle, &count) == IccProfErrNone) {
        for (int32_t i = 0; i < count; ++i) {
            buffer[0] = '\0';
            // A failed entry ends this loop and keeps the text taken so far, whereas the next loop
            // skips a failed entry and goes on.
            if (IccProfGetDSCMtagByIndex(handle, i, &language, &country, buffer) != IccProfErrNone)
                break;
            take();
        }
    }
    if (desc.empty() && IccProfV4GetNumDESCtag(handle, &count) == IccProfErrNone) {
        for (int32_t i = 0; i < count; ++i) {
            buffer[0] = '\0';
            if (IccProfV4GetDESCtagByIndex(handle, i, &language, &country, buffer) != IccProfErrNone)
                continue;
            take();
        }
    }
    if (desc.empty()) {
        buffer[0] = '\0';
        // Only this text is converted to UTF-8; the other two sources are stored as delivered.
        if (IccProfV2GetDESCtag(handle, buffer) == IccProfErrNone)
            desc = vora::system_to_utf8(buffer);
    }
}
