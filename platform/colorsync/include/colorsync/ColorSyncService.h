// The colour-management services of the platform: display profiles, profile folders, modules, transforms.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "colorsync/ColorWorld.h"
#include "colorsync/Dictionary.h"
#include "colorsync/ProfileRef.h"

namespace twqz::colorsync {

class ColorSyncService {
public:
    virtual ~ColorSyncService() = default;

    // Display devices, named by UUID. The device information holds kColorSyncFactoryProfiles
    // (with kColorSyncDeviceDefaultProfileID and, per profile id, a dictionary with
    // kColorSyncDeviceProfileURL) and, once custom profiles were set, kColorSyncCustomProfiles
    // (profile id to URL).
    virtual std::optional<std::string> displayUUID(std::uint32_t display) = 0;
    virtual std::optional<Dictionary> copyDeviceInfo(const std::string& uuid) = 0;
    // Merges profile id -> URL entries into the custom profiles; the key
    // kColorSyncDeviceDefaultProfileID names the device's default profile id. False when refused.
    virtual bool setCustomProfiles(const std::string& uuid, const Dictionary& profiles) = 0;

    // The older interface: the display's profile in effect, opened (null when none), and
    // assigning an opened profile as the display's default.
    virtual std::unique_ptr<ProfileRef> displayProfile(std::uint32_t display) = 0;
    virtual bool setDisplayProfile(std::uint32_t display, const ProfileRef& profile) = 0;

    // Profile folders: the user's (created when missing) and the system's.
    virtual std::string userProfileFolder() = 0;
    virtual std::string systemProfileFolder() = 0;
    // Every profile in the folders, user folder first, each folder in name order.
    virtual std::vector<ProfileLocation> profiles() = 0;

    // Signatures of the installed colour-management modules.
    virtual std::vector<std::uint32_t> modules() = 0;
    // A transform through the set; the preferred module is a hint.
    virtual std::unique_ptr<ColorWorld> concatenate(std::uint32_t preferredModule,
                                                    const std::vector<ProfileSetEntry>& set) = 0;

    // The process's colour management: the simulated one unless a test installed another.
    static std::shared_ptr<ColorSyncService> current();
    static void install(std::shared_ptr<ColorSyncService> service);
};

} // namespace twqz::colorsync
