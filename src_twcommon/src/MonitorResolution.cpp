/*
 * Looks a monitor up by serial and product among the screens detected at that moment and reports
 * its width and height.
 */
#include "twcommon/MonitorResolution.h"

#include <exception>

#include "vora/ScreenManager.h"

namespace tw {

bool GetMonitorResolution(const char* serial, const char* product, unsigned int* width, unsigned int* height)
{
    try {
        vora::ScreenManager& screens = vora::ScreenManager::Inst();
        screens.detect();
        const vora::Screen s = screens.getScreen(serial ? serial : "", product ? product : "");
        // Either pointer may be null when the caller wants one value only.
        if (width)
            *width = static_cast<unsigned int>(s.getWidth());
        if (height)
            *height = static_cast<unsigned int>(s.getHeight());
        return true;
    } catch (const std::exception&) {
        return false; // no such screen
    }
}

} // namespace tw
