// Upper tier of the patch and test-pattern windows: what the delegate and the utility commands call.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"

#ifndef OVFRAME_SCREEN_BOUNDS_DEFINED
#define OVFRAME_SCREEN_BOUNDS_DEFINED
// A screen rectangle in the global display space, origin at the main display's top-left corner.
struct OVFrameScreenBounds {
    int32_t x, y, width, height;
};
#endif

bool TW_ShouldUseNativeColorPatch();
// Creates or moves the colour-patch window to a centred square of that screen; false for an unknown screen.
bool TW_CreateNativeColorPatch(unsigned int screenId);
// Paints and raises the window; false when there is none.
bool TW_ShowNativeColorPatch(const colour& patch);
bool TW_ReleaseNativeColorPatch();
bool TW_CreateTestPattern(unsigned int screenId, bool topmost);
bool TW_CreateTestPatternPbyP(OVFrameScreenBounds bounds, bool topmost);
bool TW_ReleaseTestPattern();
