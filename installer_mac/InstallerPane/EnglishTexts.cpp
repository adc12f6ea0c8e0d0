/*
 * Turns a text's key into the English wording shown to the user, from a table built on the first
 * call and kept for later ones.
 */
#include "EnglishTexts.h"

#include <map>

std::string EnglishTexts::text(const std::string& key)
{
    static const std::map<std::string, std::string> texts = {
        {"InstallOptionPaneTitle", "Update Check"},
        {"CheckUpdateMessage", "Tintwise QZ can check for a newer version when it starts."},
        {"CheckUpdateCheckBoxTitle", "Check for updates"},
        {"OtherVolumeWarningTitle", "Other copies of Tintwise QZ"},
        {"OtherVolumeWarningMessage", "Tintwise QZ is also installed on these volumes:\n"},
        {"LaunchVolumeWarningTitle", "Other copies of Tintwise QZ"},
        {"LaunchVolumeWarningMessage", "Copies of Tintwise QZ were found here; remove them to avoid starting one:\n"},
        {"MessageInitial", "This removes Tintwise QZ and its files from this computer."},
        {"Uninstall", "Uninstall"},
        {"Cancel", "Cancel"},
    };
    auto it = texts.find(key);
    // An unknown key comes back unchanged, "Quit" giving "Quit", so a lookup has no failure for
    // callers to handle.
    return it == texts.end() ? key : it->second;
}
