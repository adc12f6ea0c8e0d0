/*
 * Passes each call straight to the TWUTIL functions, turning their unsigned char results into bool
 * and the colour components into float. It holds no state of its own.
 */
#include "patch/TWPatchWindows.h"

#include "patch/libtwutilPatch.h"

bool TW_ShouldUseNativeColorPatch() { return TWUTIL_ShouldUseNativeColorPatch() != 0; }

bool TW_CreateNativeColorPatch(unsigned int screenId) { return TWUTIL_CreateColorPatchWindow(screenId) != 0; }

bool TW_ShowNativeColorPatch(const colour& patch)
{
    return TWUTIL_ShowColorPatchWindow(static_cast<float>(patch.red), static_cast<float>(patch.green),
                                       static_cast<float>(patch.blue)) != 0;
}

bool TW_ReleaseNativeColorPatch() { return TWUTIL_ReleaseColorPatchWindow() != 0; }

bool TW_CreateTestPattern(unsigned int screenId, bool topmost)
{
    return TWUTIL_CreateTestPatternWindow(screenId, topmost) != 0;
}

// The bounds go down unchanged, still measured from the top-left corner; the flip to window
// coordinates happens in TWUTIL_CreateTestPatternWindowPbyP.
bool TW_CreateTestPatternPbyP(OVFrameScreenBounds bounds, bool topmost)
{
    return TWUTIL_CreateTestPatternWindowPbyP(bounds.x, bounds.y, bounds.width, bounds.height, topmost) != 0;
}

bool TW_ReleaseTestPattern() { return TWUTIL_ReleaseTestPatternWindow() != 0; }
