// Profile file names of colour modes and the user's profile folder, handed back by size query.
#pragma once

namespace tw {
namespace profile {

// Size query: length (when not null) receives the text's size with its zero; a buffer receives
// the text when *length, its capacity, holds that size, else nothing (and the function fails).

// "product(serial)_TW_mode.icc". Separators and control characters in the three texts become
// "_"; a text that is "." or ".." is refused (false, nothing stored). A null text counts as empty.
bool GetProfileNameString(const char* product, const char* serial, const char* mode, char* buffer,
                          unsigned long* length);
// The same for the monitor's current colour mode: "product(serial)_TW_CurrentColorMode.icc".
bool GetCurrentColorModeProfileNameString(const char* product, const char* serial, char* buffer, unsigned long* length);
// The user's profile folder; false, nothing stored, when it cannot be named.
bool GetDefaultProfileFolderPath(char* buffer, unsigned long* length);

} // namespace profile
} // namespace tw
