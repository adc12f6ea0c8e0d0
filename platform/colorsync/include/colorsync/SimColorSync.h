// Colour management over a per-user assignment file and LittleCMS, for the simulated displays.
#pragma once

#include "colorsync/ColorSyncService.h"

namespace twqz::colorsync {

// Folders, read at each call:
//   assignments  $TWQZ_COLORSYNC_DIR/displays.txt, else ~/.local/state/twqz/colorsync/displays.txt
//   user         $TWQZ_USER_ICC_DIR, else ~/.local/share/icc
//   system       $TWQZ_COMMON_ICC_DIR, else /usr/share/color/icc
// A display's UUID is made from its identifier; only active displays have one.
class SimColorSync : public ColorSyncService {
public:
    static std::string assignmentFolder();

    std::optional<std::string> displayUUID(std::uint32_t display) override;
    std::optional<Dictionary> copyDeviceInfo(const std::string& uuid) override;
    bool setCustomProfiles(const std::string& uuid, const Dictionary& profiles) override;
    std::unique_ptr<ProfileRef> displayProfile(std::uint32_t display) override;
    bool setDisplayProfile(std::uint32_t display, const ProfileRef& profile) override;
    std::string userProfileFolder() override;
    std::string systemProfileFolder() override;
    std::vector<ProfileLocation> profiles() override;
    std::vector<std::uint32_t> modules() override;
    std::unique_ptr<ColorWorld> concatenate(std::uint32_t preferredModule,
                                            const std::vector<ProfileSetEntry>& set) override;

    // The display's factory profile (what the display came with); an empty path removes it.
    void setFactoryProfile(std::uint32_t display, const std::string& path);

    // The profile in effect by the device information: the custom default when custom profiles
    // exist (none when that entry is missing), else the factory default.
    static std::optional<std::string> profileInEffect(const Dictionary& info);
};

} // namespace twqz::colorsync
