/*
 * Sets up colour management for patches on one screen while the object lives, and restores it on
 * destruction.
 */
#include "validation/PatchProfile.h"

#include "ovframe/OVFrame.h"
#include "vora/ColorManagement.h"

PatchProfile::PatchProfile(const std::string& screenId)
{
    char deviceId[256] = {0};
    OVFrameScreenGetDeviceID(screenId.c_str(), deviceId);
    deviceId[255] = 0;
    vora::CMMInitProfileForColorPatch(deviceId);
}

PatchProfile::~PatchProfile() { vora::CMMRestoreProfile(); }
