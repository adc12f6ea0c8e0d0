/*
 * Defines the frame's screen functions for tests, under the same C names, over a list held in
 * memory. A test sets the list; each query then looks up its screen by id or serial and copies the
 * wanted fields out, with 0 as the answer for an unknown screen. The list, the recorded mirroring
 * queries and the notification answer are shared state, and every entry point that touches them
 * takes one mutex, so queries may come from several threads.
 */
#include "utility/tests/FrameScreens.h"

#include "tests/FrameRecorder.h"

#include <cstring>
#include <mutex>

#include "ovframe/DNHelper.h"
#include "ovframe/OVFrame.h"

namespace {

// The mutex is not recursive and the lookup helpers below do not take it: call them only with it
// held.
std::mutex g_lock;
std::vector<FrameScreens::Screen> g_screens;
std::vector<std::string> g_mirroringQueries;
int g_notificationSupport = 0;

// Serial match as the frame does it: left-padded with "0" to 8 when shorter.
bool serialMatches(const std::string& screen, const char* serial)
{
    if (!serial)
        return false;
    std::string s = screen;
    // Only the listed serial is padded: a screen "1234" answers to "1234" and "00001234", but a
    // screen "00001234" does not answer to "1234".
    if (s.size() < 8)
        s.insert(0, 8 - s.size(), '0');
    return screen == serial || s == serial;
}

// The result points into g_screens, so it may be used only while the lock is held; replacing the
// list invalidates it.
const FrameScreens::Screen* byId(const char* id)
{
    for (const auto& s : g_screens)
        if (id && s.id == id)
            return &s;
    return nullptr;
}

const FrameScreens::Screen* bySerial(const char* serial, const char* product)
{
    // A null or empty product matches any screen with the serial, and the first match in list
    // order wins.
    for (const auto& s : g_screens)
        if (serialMatches(s.serial, serial) && (!product || !product[0] || s.product == product))
            return &s;
    return nullptr;
}

int copyOut(const std::string& text, char out[256])
{
    // 255 characters and the terminator fill the 256 bytes; longer text is refused and out stays
    // as it was.
    if (text.size() > 255)
        return 0;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

// The frame's size query: a null buffer asks for the size, a buffer too small fails.
int copyProfile(const FrameScreens::Screen* s, char* buffer, unsigned* length)
{
    if (!s || s->profile.empty() || !length)
        return 0;
    // The size counts the terminator, so "/p.icc" asks for 7 bytes.
    const unsigned size = static_cast<unsigned>(s->profile.size() + 1);
    if (!buffer) {
        *length = size;
        return 1;
    }
    // The length is written only by the size query; neither this failure nor a successful copy
    // changes it.
    if (*length < size)
        return 0;
    std::memcpy(buffer, s->profile.c_str(), size);
    return 1;
}

} // namespace

void FrameScreens::set(const std::vector<Screen>& screens)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_screens = screens;
    // The notification answer is not reset here and carries over until it is set again.
    g_mirroringQueries.clear();
    // The device names live in the recorder's own table.
    FrameRecorder::forgetScreens();
    // The old names are dropped first, so screens no longer in the list do not keep one.
    for (const Screen& s : screens)
        FrameRecorder::setScreenDeviceName(s.id, s.deviceName);
}

std::vector<std::string> FrameScreens::mirroringQueries()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_mirroringQueries;
}

void FrameScreens::setDeviceNotificationSupport(int supported)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_notificationSupport = supported;
}

extern "C" {

int OVFrameScreenGetDeviceID(const char* screenId, char out[256])
{
    std::lock_guard<std::mutex> guard(g_lock);
    const auto* s = byId(screenId);
    return s ? copyOut(s->deviceId, out) : 0;
}

int OVFrameScreenGetProfile(const char* screenId, char* buffer, unsigned* length)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return copyProfile(byId(screenId), buffer, length);
}

int OVFrameScreenGetProfileWithSerial(const char* serial, char* buffer, unsigned* length)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The product is left out, so the serial alone decides.
    return copyProfile(bySerial(serial, nullptr), buffer, length);
}

int OVFrameScreenIsMirroringSet(const char* screenId)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Recorded before the lookup, so unknown ids are listed too, and a null id appears as an empty
    // string.
    g_mirroringQueries.push_back(screenId ? screenId : "");
    const auto* s = byId(screenId);
    // 0 stands for both an unmirrored screen and an unknown one.
    return s && s->mirrored ? 1 : 0;
}

int OVFrameScreenGetScreenBoundsWithSerial(const char* serial, int rects[][4], int* count)
{
    std::lock_guard<std::mutex> guard(g_lock);
    int n = 0;
    for (const auto& s : g_screens) {
        if (!serialMatches(s.serial, serial))
            continue;
        // Rows are filled by match, not by list position, and the caller must have room for every
        // match. Without rects the loop only counts.
        if (rects) {
            rects[n][0] = s.x;
            rects[n][1] = s.y;
            rects[n][2] = s.width;
            rects[n][3] = s.height;
        }
        ++n;
    }
    // The count is written even when nothing matched, so the caller then reads 0.
    if (count)
        *count = n;
    return n > 0 ? 1 : 0;
}

int OVFrameScreenGetRenderingSizeFromName(const char* serial, const char* product, int* width, int* height)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const auto* s = bySerial(serial, product);
    if (!s)
        return 0;
    // Either size pointer may be null, and both values are left alone when the screen is unknown.
    if (width)
        *width = s->renderingWidth;
    if (height)
        *height = s->renderingHeight;
    return 1;
}

int OVFrameScreenGetNativeResolutionFromName(const char* serial, const char* product, int* width, int* height)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const auto* s = bySerial(serial, product);
    if (!s)
        return 0;
    if (width)
        *width = s->nativeWidth;
    if (height)
        *height = s->nativeHeight;
    return 1;
}

int DNHelperSupportsDeviceNotification(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_notificationSupport;
}

} // extern "C"
