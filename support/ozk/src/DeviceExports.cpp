/*
 * Hands out displays to C callers as heap handles that hold just a display id. The finder asks the
 * display service for the active ids, makes one handle per id and passes back an array. The caller
 * gives that array and its count to the matching release, which frees handles and array together.
 */
#include <new>
#include <vector>

#include "displays/DisplayService.h"
#include "ozk/ozk.h"

uint32_t ozk_get_version() { return 0x00010000u; }

extern "C" ozk_screen* ozk_dev_screen_create(uint32_t display_id) { return new (std::nothrow) ozk_screen{display_id}; }

extern "C" void ozk_dev_screen_release(ozk_screen* screen) { delete screen; }

extern "C" int32_t ozk_dev_find_screens(ozk_screen*** screens, unsigned* count)
{
    if (!screens || !count)
        return OZK_NULL_ARGUMENT;
    std::vector<uint32_t> ids;
    try {
        ids = twqz::displays::DisplayService::current()->activeDisplays(100);
    } catch (const twqz::displays::DisplayError&) {
        return OZK_FAILURE;
    }
    ozk_screen** list = new (std::nothrow) ozk_screen*[ids.empty() ? 1 : ids.size()];
    if (!list)
        return OZK_FAILURE;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        list[i] = ozk_dev_screen_create(ids[i]);
        if (!list[i]) {
            // With i = 2 the handles at 0 and 1 exist, so passing i frees those and the array.
            ozk_dev_release_screens(list, static_cast<unsigned>(i));
            return OZK_FAILURE;
        }
    }
    *screens = list;
    *count = static_cast<unsigned>(ids.size());
    return OZK_OK;
}

extern "C" void ozk_dev_release_screens(ozk_screen** screens, unsigned count)
{
    if (!screens)
        return;
    for (unsigned i = 0; i < count; ++i)
        ozk_dev_screen_release(screens[i]);
    delete[] screens;
}
