// The frame's screen functions: names, device ids, gamma tables, profiles, bounds and sizes by screen id or serial.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FrameWait.h"
#include "ScreenQueries.h"
#include "ovframe/OVFrame.h"
#include "vora/ColorManagement.h"
#include "vora/Exception.h"
#include "vora/ScreenManager.h"

namespace {

// The manager reports an unknown id by an exception; here it becomes an empty optional, so that
// the exports can simply return 0.
std::optional<vora::Screen> screenByID(const char* screenId)
{
    if (!screenId)
        return std::nullopt;
    try {
        return vora::ScreenManager::Inst().getScreenFromScreenID(screenId);
    } catch (const vora::exception&) {
        return std::nullopt;
    }
}

std::optional<vora::Screen> screenByName(const char* serial, const char* product)
{
    try {
        // A std::string cannot be built from a null pointer, so a missing serial or product is
        // looked up as the empty text.
        return vora::ScreenManager::Inst().getScreen(serial ? serial : "", product ? product : "");
    } catch (const vora::exception&) {
        return std::nullopt;
    }
}

// Fills up to 8 characters from the left: "1234" becomes "00001234" and an empty serial eight
// zeros. Serials of 8 or more characters stay as they are.
std::string padded(const std::string& serial)
{
    return serial.size() < 8 ? std::string(8 - serial.size(), '0') + serial : serial;
}

int copyText(const std::string& text, char out[256])
{
    // 255 characters and the terminator just fill the buffer. Longer text is refused, not cut, and
    // out is left unwritten.
    if (!out || text.size() > 255)
        return 0;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

// Works in two calls: with a null buffer it stores the reported size in *length, then with a
// buffer it fetches the path.
int getProfile(const vora::Screen& screen, char* buffer, unsigned* length)
{
    if (!length)
        return 0;
    // The colour-management call takes an unsigned long, so the size goes through a local instead
    // of the caller's unsigned.
    unsigned long size = buffer ? *length : 0;
    if (vora::CMMGetCurrentAppliedProfilePath(screen.getDeviceID(), buffer, &size) != 0)
        return 0;
    // With a buffer, *length is only read and keeps the caller's value.
    if (!buffer)
        *length = static_cast<unsigned>(size);
    return 1;
}

// Covers every device id of the screen and gives 1 only when each of them took the profile; a
// screen without ids gives 0.
int setProfileAll(const vora::Screen& screen, const char* profilePath)
{
    std::vector<std::string> ids = screen.getDeviceIDs();
    if (ids.empty() || !profilePath)
        return 0;
    bool all = true;
    // The call stands before "&& all", so one failure does not skip the ids after it: with the
    // second of three failing, all three are tried and the result is 0.
    for (const auto& id : ids)
        all = vora::CMMApplyProfile(id, profilePath) == 0 && all;
    return all ? 1 : 0;
}

// Either target may be null when the caller wants just the other value, or neither.
void storeSize(unsigned long w, unsigned long h, int* width, int* height)
{
    if (width)
        *width = static_cast<int>(w);
    if (height)
        *height = static_cast<int>(h);
}

} // namespace

namespace frame_screens {

// Both sides padded, so that "1234" and "00001234" name the same screen either way round.
std::vector<vora::Screen> withSerial(const std::vector<vora::Screen>& screens, const char* serial)
{
    // A null serial becomes eight zeros, so it matches screens whose own serial is empty or all
    // zeros.
    std::string wanted = padded(serial ? serial : "");
    std::vector<vora::Screen> found;
    for (const auto& screen : screens)
        if (padded(screen.getSerial()) == wanted)
            found.push_back(screen);
    return found;
}

int boundsWithSerial(const std::vector<vora::Screen>& screens, const char* serial, int rects[][4], int* count)
{
    // With rects, *count says how many the caller has room for.
    if (rects && (!count || *count < 0))
        return 0;
    // Without rects the capacity is 0 and the loop only counts.
    int capacity = rects ? *count : 0;
    int matches = 0;
    for (const auto& screen : withSerial(screens, serial)) {
        // Matches beyond the room are counted but not written. With two matches and *count 1, one
        // rectangle is filled and *count comes back as 2, which tells the caller to retry with
        // more room.
        if (matches < capacity) {
            rects[matches][0] = screen.getX();
            rects[matches][1] = screen.getY();
            rects[matches][2] = screen.getWidth();
            rects[matches][3] = screen.getHeight();
        }
        ++matches;
    }
    // On entry *count is the room, on return the number of matches. No match is a success with 0.
    if (count)
        *count = matches;
    return 1;
}

int setProfileAllWithSerial(const std::vector<vora::Screen>& screens, const char* serial, const char* profilePath)
{
    // Stays 0 when no screen has the serial.
    int result = 0;
    bool first = true;
    for (const auto& screen : withSerial(screens, serial)) {
        // The colour-management system takes a moment per display.
        if (!first)
            frame_wait::wait(1000);
        first = false;
        result = setProfileAll(screen, profilePath);
    }
    return result;
}

} // namespace frame_screens

// An unknown id, a null out and a name that does not fit all give 0.
int OVFrameScreenGetDeviceName(const char* screenId, char out[256])
{
    auto screen = screenByID(screenId);
    return screen ? copyText(screen->getDeviceName(), out) : 0;
}

int OVFrameScreenGetDeviceID(const char* screenId, char out[256])
{
    auto screen = screenByID(screenId);
    return screen ? copyText(screen->getDeviceID(), out) : 0;
}

int OVFrameScreenSetVideoCardGamma(const char* screenId, const double red[256], const double green[256],
                                   const double blue[256])
{
    auto screen = screenByID(screenId);
    if (!screen || !red || !green || !blue)
        return 0;
    // Gamma tables go by the device name, while the profile calls go by the device id.
    return vora::CMMSetVideoCardGamma(screen->getDeviceName(), red, green, blue) == 0 ? 1 : 0;
}

int OVFrameScreenGetVideoCardGamma(const char* screenId, double red[256], double green[256], double blue[256])
{
    auto screen = screenByID(screenId);
    if (!screen || !red || !green || !blue)
        return 0;
    return vora::CMMGetVideoCardGamma(screen->getDeviceName(), red, green, blue) == 0 ? 1 : 0;
}

int OVFrameScreenGetProfile(const char* screenId, char* buffer, unsigned* length)
{
    auto screen = screenByID(screenId);
    return screen ? getProfile(*screen, buffer, length) : 0;
}

int OVFrameScreenGetProfileWithSerial(const char* serial, char* buffer, unsigned* length)
{
    // When several screens share the serial, the first in list order answers.
    auto screens = frame_screens::withSerial(vora::ScreenManager::Inst().getScreens(), serial);
    return screens.empty() ? 0 : getProfile(screens.front(), buffer, length);
}

int OVFrameScreenSetProfile(const char* screenId, const char* profilePath)
{
    auto screen = screenByID(screenId);
    if (!screen || !profilePath)
        return 0;
    // Sets the profile for the screen's single device id; OVFrameScreenSetProfileAll goes through
    // the whole id list.
    return vora::CMMApplyProfile(screen->getDeviceID(), profilePath) == 0 ? 1 : 0;
}

int OVFrameScreenSetProfileAll(const char* screenId, const char* profilePath)
{
    auto screen = screenByID(screenId);
    return screen ? setProfileAll(*screen, profilePath) : 0;
}

int OVFrameScreenSetProfileAllWithPosition(int x, int y, const char* profilePath)
{
    // Both coordinates must match the screen's position exactly. The first such screen decides the
    // result, even when setting its profile fails.
    for (const auto& screen : vora::ScreenManager::Inst().getScreens())
        if (screen.getX() == x && screen.getY() == y)
            return setProfileAll(screen, profilePath);
    return 0;
}

// Blocks the caller for a second for each matching display after the first.
int OVFrameScreenSetProfileAllWithSerial(const char* serial, const char* profilePath)
{
    return frame_screens::setProfileAllWithSerial(vora::ScreenManager::Inst().getScreens(), serial, profilePath);
}

int OVFrameScreenRemoveProfile(const char* screenId, const char* profilePath)
{
    auto screen = screenByID(screenId);
    if (!screen || !profilePath)
        return 0;
    // Takes the same device id as OVFrameScreenSetProfile, so it is the counterpart of that call
    // and not of the one for all ids.
    return vora::CMMRemoveProfile(screen->getDeviceID(), profilePath) == 0 ? 1 : 0;
}

int OVFrameScreenGetScreenBoundsWithSerial(const char* serial, int rects[][4], int* count)
{
    return frame_screens::boundsWithSerial(vora::ScreenManager::Inst().getScreens(), serial, rects, count);
}

int OVFrameScreenGetRenderingSize(const char* screenId, int* width, int* height)
{
    auto screen = screenByID(screenId);
    if (!screen)
        return 0;
    storeSize(screen->getRenderingWidth(), screen->getRenderingHeight(), width, height);
    return 1;
}

// The serial goes to the manager as given, without the zero padding of the WithSerial functions.
int OVFrameScreenGetRenderingSizeFromName(const char* serial, const char* product, int* width, int* height)
{
    auto screen = screenByName(serial, product);
    if (!screen)
        return 0;
    storeSize(screen->getRenderingWidth(), screen->getRenderingHeight(), width, height);
    return 1;
}

int OVFrameScreenGetNativeResolution(const char* screenId, int* width, int* height)
{
    auto screen = screenByID(screenId);
    if (!screen)
        return 0;
    storeSize(screen->getNativeWidth(), screen->getNativeHeight(), width, height);
    return 1;
}

int OVFrameScreenGetNativeResolutionFromName(const char* serial, const char* product, int* width, int* height)
{
    auto screen = screenByName(serial, product);
    if (!screen)
        return 0;
    storeSize(screen->getNativeWidth(), screen->getNativeHeight(), width, height);
    return 1;
}

int OVFrameScreenIsMirroringSet(const char* screenId)
{
    auto screen = screenByID(screenId);
    // && binds tighter than ?:, so an unknown id gives 0 just like a screen that is not mirrored.
    return screen && screen->isMirroringSet() ? 1 : 0;
}

int OVFrameScreenGetGamutFromSerialProduct(const char* serial, const char* product, PrimaryColours* out)
{
    auto screen = screenByName(serial, product);
    // A screen without an EDID is refused, and *out is then left unwritten.
    if (!screen || !screen->hasEDID() || !out)
        return 0;
    *out = screen->getGamut();
    return 1;
}
