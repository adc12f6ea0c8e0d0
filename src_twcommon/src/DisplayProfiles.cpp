/*
 * Reads, applies and copies the ICC profiles of monitors, reporting success as a bool. Calls that
 * name a monitor by serial and product go to the twsubprocess tool through the helper runner.
 * Calls that name a screen or a serial alone stay in this process and use the frame's weak
 * functions, each tested for null first because an unresolved one has no address; applying by
 * screen turns the screen into a device ID for the colour management. Copying works on a
 * ProfileKit handle and needs no monitor.
 */
#include "twcommon/DisplayProfiles.h"

#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "LanguageCodes.h"
#include "ovframe/OVFrame.h"
#include "profilekit/ProfileKit.h"
#include "twcommon/ProfileHelperRunner.h"
#include "twcommon/ProfileTags.h"
#include "vora/ColorManagement.h"
#include "vora/Folders.h"

// The frame of the hosting process provides these; a process without a frame gets false.
#pragma weak OVFrameScreenGetDeviceID
#pragma weak OVFrameScreenGetProfile
#pragma weak OVFrameScreenGetProfileWithSerial
#pragma weak OVFrameScreenSetProfileAllWithSerial

namespace tw {
namespace profile {

namespace {

std::string toolPath() { return vora::GetExecutableDirectory() + "/twsubprocess"; }

// The frame's size query over its 32-bit length; a copy that fails is told the size it needs.
template <typename Query>
bool frameQuery(Query query, const char* key, char* buffer, unsigned long* length)
{
    if (!length)
        return false;
    // Clamped, not just cast: a capacity of 4294967296 would otherwise become 0.
    unsigned size = *length > UINT_MAX ? UINT_MAX : static_cast<unsigned>(*length);
    if (query(key, buffer, &size) == 1) {
        // Only a pure size query stores the size; a copy that succeeds leaves *length at the
        // capacity given.
        if (!buffer)
            *length = size;
        return true;
    }
    unsigned needed = 0;
    // After a failed copy a second query without a buffer finds the size; when that fails too,
    // *length keeps its value.
    if (buffer && query(key, nullptr, &needed) == 1)
        *length = needed;
    return false;
}

void replaceDescription(int32_t handle, const char* description)
{
    double version = 0.0;
    throw_proferror(IccProfGetVersion(handle, &version));
    // Rounded to whole hundredths so that inexact doubles compare reliably: 2.2 gives 220 and
    // takes the V2 text, 4.2 gives 420 and takes the localised ones.
    const long v = static_cast<long>(std::floor(version * 100.0 + 0.5));
    throw_proferror(IccProfDeleteTag(handle, IccProfStrToSig("desc")));
    if (v > 220) {
        throw_proferror(IccProfV4SetDESCtag(handle, kEnglish, kUS, description));
        throw_proferror(IccProfV4SetDESCtag(handle, kJapanese, kJapan, description));
    } else {
        throw_proferror(IccProfV2SetDESCtag(handle, description));
    }
    IccProfDeleteTag(handle, IccProfStrToSig("dscm")); // a profile without one is fine
    throw_proferror(IccProfSetDSCMtag(handle, kEnglish, kUS, description));
    throw_proferror(IccProfSetDSCMtag(handle, kJapanese, kJapan, description));
}

} // namespace

bool GetCurrentICCProfileByMonitorSerialProduct(const char* serial, const char* product, char* buffer,
                                                unsigned long* length)
{
    if (!length)
        return false;
    try {
        const std::string tool = toolPath();
        // The helper's capacity is an int; a larger length becomes INT_MAX, not a negative number.
        const int capacity = *length > INT_MAX ? INT_MAX : static_cast<int>(*length);
        return TWCOMMONUTI_GetAppiledProfileWithSerialWithSubProcess(tool.c_str(), serial, product, buffer, capacity);
    } catch (const std::exception&) {
        return false;
    }
}

bool ApplyICCProfileByMonitorSerialProduct(const char* serial, const char* product, const char* profilePath)
{
    try {
        const std::string tool = toolPath();
        return TWCOMMONUTI_ApplyProfileWithSerialWithSubProcess(tool.c_str(), serial, product, profilePath);
    } catch (const std::exception&) {
        return false;
    }
}

bool GetCurrentICCProfileByScreenID(const char* screenId, char* buffer, unsigned long* length)
{
    return OVFrameScreenGetProfile && frameQuery(OVFrameScreenGetProfile, screenId, buffer, length);
}

bool GetCurrentICCProfileByMonitorSerial(const char* serial, char* buffer, unsigned long* length)
{
    return OVFrameScreenGetProfileWithSerial && frameQuery(OVFrameScreenGetProfileWithSerial, serial, buffer, length);
}

bool ApplyICCProfileByScreenID(const char* screenId, const char* profilePath)
{
    if (!OVFrameScreenGetDeviceID || !profilePath)
        return false;
    char deviceId[256] = {};
    OVFrameScreenGetDeviceID(screenId, deviceId);
    try {
        // CMMApplyProfile reports success as 0, the opposite of the frame call in
        // ApplyICCProfileByMonitorSerial.
        return vora::CMMApplyProfile(deviceId, profilePath) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool ApplyICCProfileByMonitorSerial(const char* serial, const char* profilePath)
{
    return OVFrameScreenSetProfileAllWithSerial && OVFrameScreenSetProfileAllWithSerial(serial, profilePath) != 0;
}

bool CopyICCProfile(const char* source, const char* destination, const char* description)
{
    if (!source || !destination)
        return false;
    int32_t handle = 0;
    if (IccProfOpen(source, &handle) != IccProfErrNone) {
        IccProfClose(handle);
        return false;
    }
    bool ok = false;
    try {
        // A null description keeps the texts of the source. The save comes last, so a description
        // that could not be replaced writes no destination file.
        if (description)
            replaceDescription(handle, description);
        ok = IccProfSave(handle, destination) == IccProfErrNone;
    } catch (IccProfError) {
        // throw_proferror throws the bare enum, which the std::exception handler does not catch.
        ok = false;
    } catch (const std::exception&) {
        ok = false;
    }
    IccProfClose(handle);
    return ok;
}

} // namespace profile
} // namespace tw
