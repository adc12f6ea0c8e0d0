/*
 * Reads and sets a display's profile through the colour service, which knows displays by UUID, so
 * both paths first turn the display number into one. Reading walks the device dictionaries to a
 * file URL and then to text, and a step that finds nothing ends in OZK_FAILURE. A ColorSyncError
 * thrown on the way ends in the same code, so callers check the result instead of catching it.
 */
#include "DisplayProfile.h"

#include <unistd.h>

#include "DictValue.h"
#include "UrlPath.h"
#include "colorsync/ColorSyncError.h"
#include "colorsync/ColorSyncService.h"

namespace ozk::cm::detail {

namespace cs = twqz::colorsync;
using util::cfdict_get_value;

namespace {

const Error kFailed(OZK_FAILURE);

Result<std::string, Error> lookUp(std::uint32_t display)
{
    auto service = cs::ColorSyncService::current();
    auto uuid = service->displayUUID(display);
    if (!uuid)
        return kFailed;
    auto info = service->copyDeviceInfo(*uuid);
    if (!info)
        return kFailed;
    auto factory = cfdict_get_value<cs::Dictionary>(*info, cs::kColorSyncFactoryProfiles);
    if (!factory)
        return kFailed;
    // The id comes from the factory set even when a custom set exists, as it is the key into both.
    // With id "1" and a custom set holding just "5", url stays empty and the look-up fails.
    auto defaultId = cfdict_get_value<std::string>(*factory, cs::kColorSyncDeviceDefaultProfileID);
    auto custom = cfdict_get_value<cs::Dictionary>(*info, cs::kColorSyncCustomProfiles);
    if (!defaultId)
        return kFailed;
    std::optional<cs::Url> url;
    if (custom) {
        // No fall-back to the factory profile: a custom set without the default is what is in effect.
        url = cfdict_get_value<cs::Url>(*custom, *defaultId);
    } else {
        auto entry = cfdict_get_value<cs::Dictionary>(*factory, *defaultId);
        if (entry)
            url = cfdict_get_value<cs::Url>(*entry, cs::kColorSyncDeviceProfileURL);
    }
    if (!url)
        return kFailed;
    auto text = util::url_to_text(*url);
    if (!text)
        return kFailed;
    return *text;
}

} // namespace

Result<std::string, Error> get_profile(std::uint32_t display)
{
    try {
        return lookUp(display);
    } catch (const cs::ColorSyncError&) {
        return kFailed;
    }
}

Result<Void, Error> set_profile(std::uint32_t display, const std::string& path)
{
    try {
        auto service = cs::ColorSyncService::current();
        auto uuid = service->displayUUID(display);
        if (!uuid || path.empty())
            return kFailed;
        // A file URL from a relative path names the file under the current folder.
        std::string absolute = path;
        // With the current folder /home/u, "a.icc" becomes "/home/u/a.icc". The check above has
        // ruled out an empty path, so there is a first character to read.
        if (absolute[0] != '/') {
            char cwd[4096];
            if (!::getcwd(cwd, sizeof cwd))
                return kFailed;
            absolute = std::string(cwd) + "/" + path;
        }
        cs::Dictionary profiles{{cs::kColorSyncDeviceDefaultProfileID, cs::DictValue::url(absolute)}};
        if (!service->setCustomProfiles(*uuid, profiles))
            return kFailed;
        return Void{};
    } catch (const cs::ColorSyncError&) {
        return kFailed;
    }
}

} // namespace ozk::cm::detail
