/*
 * Searches folder trees for items with the application's name and turns the hits into one alert
 * for each kind of place. Both checks collect paths through the same recursive search and return 0
 * without an alert when nothing turns up; otherwise they return the alert's answer. All access
 * goes through the ports, which lets a test swap in its own volumes and alerts.
 */
#include "PaneFileSearch.h"

#include "AlertPort.h"
#include "FileSystemPort.h"
#include "TextsPort.h"
#include "WorkspacePort.h"

namespace {

// "/media/Second Disk/" gives "Second Disk"; a path without a slash is returned whole.
std::string lastComponent(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isApplicationBundle(const std::string& name)
{
    // The name must be longer than the suffix, so a folder called just ".app" is entered like any
    // other.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0;
}

} // namespace

std::vector<std::string> GetContentsOfDirectoryAtPath(PanePorts& ports, const std::string& path)
{
    // One listing call on every system version here.
    return ports.files.contents(path);
}

std::vector<std::string> GetFileExistsPathsUnderPath(PanePorts& ports, const std::string& folder,
                                                     const std::string& name)
{
    // A hit in this folder comes before hits below it, and subfolders follow in listing order. The
    // recursion ends because isFolder refuses links; the slash added to each child keeps the rule
    // that a folder ends in "/".
    std::vector<std::string> found;
    if (ports.files.exists(folder + name))
        found.push_back(folder + name);
    for (const std::string& entry : GetContentsOfDirectoryAtPath(ports, folder)) {
        const std::string child = folder + entry + "/";
        if (!isApplicationBundle(entry) && ports.files.isFolder(child)) {
            const std::vector<std::string> below = GetFileExistsPathsUnderPath(ports, child, name);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

int CheckOtherVolumeApplication(PanePorts& ports, const std::string& name)
{
    std::vector<std::string> volumes;
    for (const std::string& volume : ports.workspace.mountedLocalVolumePaths()) {
        // The startup volume is left to CheckLaunchVolumeApplication.
        if (volume == "/")
            continue;
        // However many copies a volume holds, it is listed once.
        if (!GetFileExistsPathsUnderPath(ports, volume + "/Applications/", name).empty())
            volumes.push_back(volume);
    }
    if (volumes.empty())
        return 0;
    std::string message = ports.texts.text("OtherVolumeWarningMessage");
    // Names are appended, not put through a format, so a "%" in a volume name is shown as it is.
    for (const std::string& volume : volumes)
        message += "* " + lastComponent(volume) + "\n";
    return ports.alert.run(ports.texts.text("OtherVolumeWarningTitle"), message, "OK");
}

int CheckLaunchVolumeApplication(PanePorts& ports, const std::string& name)
{
    // The warning lists copies in this order. The last entry must match the Trash prefix in
    // LinuxFileSystem::displayComponents, or its long path would be shown.
    const std::vector<std::string> folders = {"/Applications/Adobe/",    "/Applications/Utilities/",
                                              ports.home + "Desktop/",   ports.home + "Documents/",
                                              ports.home + "Downloads/", ports.home + ".local/share/Trash/files/"};
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        const std::vector<std::string> here = GetFileExistsPathsUnderPath(ports, folder, name);
        found.insert(found.end(), here.begin(), here.end());
    }
    if (found.empty())
        return 0;
    std::string message = ports.texts.text("LaunchVolumeWarningMessage");
    for (const std::string& path : found) {
        std::string shown;
        // Joining the components again gives "/Trash/A.app" for a copy in the Trash and the full
        // path for others.
        for (const std::string& component : ports.files.displayComponents(path))
            shown += "/" + component;
        message += "* " + shown + "\n";
    }
    return ports.alert.run(ports.texts.text("LaunchVolumeWarningTitle"), message, "OK");
}
