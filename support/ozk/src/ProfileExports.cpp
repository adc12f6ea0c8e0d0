/*
 * C entry points for a screen's profile: they reject null arguments, pass on the handle's display
 * id and reduce the result to its code. Reading checks ok() first, because value() throws on a
 * failed result.
 */
#include "DisplayProfile.h"
#include "UrlPath.h"
#include "ozk/ozk.h"

extern "C" int32_t ozk_cm_set_profile(const ozk_screen* screen, const char* profile_path)
{
    if (!screen || !profile_path)
        return OZK_NULL_ARGUMENT;
    return ozk::cm::detail::set_profile(screen->display_id, profile_path).code();
}

extern "C" int32_t ozk_cm_get_profile(const ozk_screen* screen, char* buffer, unsigned long* length)
{
    if (!screen || !length)
        return OZK_NULL_ARGUMENT;
    auto path = ozk::cm::detail::get_profile(screen->display_id);
    if (!path.ok())
        return path.code();
    return ozk::util::store_text(path.value(), buffer, length);
}
