// The display toolkit's exports: display profiles, the active displays, the running program's folders.
#pragma once

#include <stdint.h>

// The toolkit's version word, 0x00010000.
uint32_t ozk_get_version();

#ifdef __cplusplus
extern "C" {
#endif

// One display; the caller owns it and frees it with ozk_dev_screen_release.
typedef struct ozk_screen {
    uint32_t display_id;
} ozk_screen;

// Result codes.
#define OZK_OK 0
#define OZK_FAILURE ((int32_t)0x80000000)
#define OZK_NULL_ARGUMENT ((int32_t)0x80000001)
#define OZK_BUFFER_TOO_SMALL ((int32_t)0x80000003)

ozk_screen* ozk_dev_screen_create(uint32_t display_id);
void ozk_dev_screen_release(ozk_screen* screen);
// The active displays as a new array of new handles (free with ozk_dev_release_screens).
int32_t ozk_dev_find_screens(ozk_screen*** screens, unsigned* count);
void ozk_dev_release_screens(ozk_screen** screens, unsigned count);

// Makes the profile file the display's default profile.
int32_t ozk_cm_set_profile(const ozk_screen* screen, const char* profile_path);
// The path of the display's profile in effect. A null buffer asks for the size (length + 1);
// a buffer of *length bytes must be larger than the text's length.
int32_t ozk_cm_get_profile(const ozk_screen* screen, char* buffer, unsigned long* length);

// The folder that holds the main executable, and the folder that holds the main bundle.
int32_t ozk_fs_get_executable_dir(char* buffer, unsigned long* length);
int32_t ozk_fs_get_app_bundle_dir(char* buffer, unsigned long* length);

#ifdef __cplusplus
} // extern "C"
#endif
