/*
 * Refuses bytes in order of cost: length, then the size and signature in the header, then a trial
 * opening by LittleCMS, whose result is dropped once it has answered.
 */
#include "profile/ProfileBytes.h"

#include <lcms2.h>

#include <cstdint>

#include "profile/ProfileFolders.h"

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kSignatureAt = 36;

std::uint32_t be32(const unsigned char* b)
{
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

} // namespace

bool ProfileBytes::isProfile(const unsigned char* bytes, std::size_t length)
{
    // Besides keeping the header reads below inside the buffer, the upper limit makes the cast to
    // LittleCMS's 32-bit length lossless.
    if (!bytes || length < kHeaderBytes + 4 || length > ProfileFolders::kMaxProfileBytes)
        return false;
    if (be32(bytes) != length || be32(bytes + kSignatureAt) != 0x61637370u) // 'acsp'
        return false;
    // A context of its own keeps the silent log handler away from other users of LittleCMS.
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context)
        return false;
    // The engine's complaints about a bad file are the caller's answer, not a log line.
    cmsSetLogErrorHandlerTHR(context, [](cmsContext, cmsUInt32Number, const char*) {});
    cmsHPROFILE h = cmsOpenProfileFromMemTHR(context, bytes, static_cast<cmsUInt32Number>(length));
    const bool opened = h != nullptr;
    if (h)
        cmsCloseProfile(h);
    cmsDeleteContext(context);
    return opened;
}
