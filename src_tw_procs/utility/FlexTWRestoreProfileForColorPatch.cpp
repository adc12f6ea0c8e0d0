/*
 * Restores the profile unconditionally: the request is not read and no reply is sent.
 */
#include "utility/FlexTWRestoreProfileForColorPatch.h"

#include "vora/ColorManagement.h"

bool FlexTWRestoreProfileForColorPatch::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)mediator;
    (void)data;
    (void)len;
    vora::CMMRestoreProfile();
    return false;
}
