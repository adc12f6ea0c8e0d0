// Lower tier of the patch and test-pattern windows: the window work, always on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "appkit/WindowServer.h"

// The colour-patch and test-pattern windows of the process (0: none). Touched on the main thread only.
extern twqz::appkit::WindowId g_PatchWindow;
extern twqz::appkit::WindowId g_TestPatternWindow;

// True from system version 10.8 on.
unsigned char TWUTIL_ShouldUseNativeColorPatch(void);
unsigned char TWUTIL_CreateColorPatchWindow(unsigned int screenId);
unsigned char TWUTIL_ShowColorPatchWindow(float red, float green, float blue);
unsigned char TWUTIL_ReleaseColorPatchWindow(void);
unsigned char TWUTIL_CreateTestPatternWindow(unsigned int screenId, bool topmost);
// The rectangle in top-left-origin global display coordinates.
unsigned char TWUTIL_CreateTestPatternWindowPbyP(int x, int y, int width, int height, bool topmost);
unsigned char TWUTIL_ReleaseTestPatternWindow(void);

// Hands ExecuteCreateTestPatternWindow (rectangle in window coordinates) to the main thread.
bool CreateTestPatternWindow(const twqz::appkit::Rect& rect, bool topmost);
bool ExecuteCreateTestPatternWindow(const twqz::appkit::Rect& rect, bool topmost);
bool ReleaseTestPatternWindow();

// The screen whose "NSScreenNumber" is the id; nothing when none matches.
std::optional<twqz::appkit::Screen> GetNSScreenFromScreenID(unsigned int screenId);
// A number as the user's locale writes it with a format pattern ("#,##0.0").
std::string GetLocalizedStringFromNumber(double number, const std::string& pattern);
// Whether the window is the test-pattern window now.
bool TWUTIL_IsTestPatternWindow(twqz::appkit::WindowId window);
