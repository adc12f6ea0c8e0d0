/*
 * Saves LittleCMS's built-in sRGB profile to memory twice, first without a buffer to learn the
 * size.
 */
#include "profile/tests/RealProfile.h"

#include <lcms2.h>

std::vector<unsigned char> realProfileBytes()
{
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(h, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    return bytes;
}
