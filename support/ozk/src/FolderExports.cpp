/*
 * Gives C callers the folders of the executable and of the bundle. Both functions take a URL from
 * MainBundle and cut its last component, so a bundle at /Apps/T.app yields /Apps.
 */
#include "Error.h"
#include "MainBundle.h"
#include "UrlPath.h"
#include "ozk/ozk.h"

extern "C" int32_t ozk_fs_get_executable_dir(char* buffer, unsigned long* length)
{
    if (!length)
        return OZK_NULL_ARGUMENT;
    auto url = ozk::util::MainBundle::executableURL();
    if (!url)
        return OZK_FAILURE;
    return ozk::util::store_url_as_path(*url, buffer, length);
}

extern "C" int32_t ozk_fs_get_app_bundle_dir(char* buffer, unsigned long* length)
{
    if (!length)
        return OZK_NULL_ARGUMENT;
    auto url = ozk::util::MainBundle::bundleURL();
    if (!url)
        return OZK_FAILURE;
    return ozk::util::store_url_as_path(*url, buffer, length);
}
