/*
 * Gathers what the display and machine reports are built from. Displays come from the screen-query
 * library, walked under a lock from find to release, and the strings are copied into the result on
 * the way. The product name and graphics cards come from small text files under the sysfs root.
 * Failures are not reported: they show up as a shorter list or an empty string.
 */
#include "utility/TWDisplayInfo.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>

#include "utility/DllLibscrquery2.h"

namespace {

// The library's list lives between find and release: one builder at a time.
std::mutex g_displaysLock;

// The device registry of this platform is sysfs; TWQZ_SYSFS_DIR moves it (tests).
std::string sysfsRoot()
{
    // Only an absolute path is taken; an unset, empty or relative value falls back to /sys.
    const char* dir = std::getenv("TWQZ_SYSFS_DIR");
    return dir && dir[0] == '/' ? std::string(dir) : std::string("/sys");
}

// The first line of a registry file, "" when unreadable.
std::string readLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::string();
    // getline has already dropped the newline; trailing spaces and carriage returns go too, so a
    // blank label counts as empty.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Turns "0x1234" into "1234"; an id without the prefix, or a bare "0x", comes back unchanged.
std::string withoutHexPrefix(std::string id)
{
    if (id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X'))
        id.erase(0, 2);
    return id;
}

} // namespace

std::vector<DisplaysInfo> TW_GetDisplaysInfo()
{
    // Held until return, so a second caller cannot start a new find while this one still uses
    // screen references.
    std::lock_guard<std::mutex> guard(g_displaysLock);
    std::vector<DisplaysInfo> list;
    try {
        DllLibscrquery2& lib = DllLibscrquery2::Inst();
        if (!lib.isOpen() || !lib.complete() || !lib.SqSupportsScreen())
            return list;
        // Must come before access by index, as it builds the list the indices refer to.
        const unsigned n = lib.SqFindScreens();
        for (unsigned i = 0; i < n; ++i) {
            SqScreenRef screen = lib.SqGetScreenAtIndex(i);
            // A null screen ends the walk but not the call: the entries so far are kept and the
            // release below still runs.
            if (!screen)
                break;
            const SqRect bounds = lib.SqGetScreenBounds(screen);
            const unsigned depth = lib.SqGetScreenColorDepth(screen);
            DisplaysInfo info;
            std::ostringstream resolution;
            // A 1920 by 1080 screen at depth 32 reads "1920 x 1080 x 32".
            resolution << bounds.width << " x " << bounds.height << " x " << depth;
            info.resolution = resolution.str();
            // A screen without EDID is still listed, with its resolution but no names filled in.
            if (SqEdidRef edid = lib.SqGetScreenEdid(screen)) {
                const char* product = lib.SqGetEdidProductName(edid);
                const char* maker = lib.SqGetEdidManufacturer(edid);
                info.productName = product ? product : "";
                info.manufacturer = maker ? maker : "";
            }
            list.push_back(info);
        }
        // Comes last because the screen and EDID references are used up to the end of the loop.
        lib.SqReleaseScreens();
    } catch (const std::exception&) {
        // No library (load_dll_exception) or a failure on the way: what was gathered.
    }
    return list;
}

std::string TW_GetPCProduct() { return readLine(sysfsRoot() + "/devices/virtual/dmi/id/product_name"); }

std::string TW_GetGraphicsCardInfo()
{
    const std::string bus = sysfsRoot() + "/bus/pci/devices";
    std::vector<std::string> devices;
    if (DIR* dir = ::opendir(bus.c_str())) {
        // Skips "." and "..", which are not devices.
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                devices.push_back(e->d_name);
        ::closedir(dir);
    }
    // Registry order is bus address order.
    std::sort(devices.begin(), devices.end());
    std::string names;
    for (const std::string& d : devices) {
        // An unreadable class file reads as "", fails the match and drops the device.
        const std::string base = bus + "/" + d;
        // PCI base class 0x03: display controller.
        if (readLine(base + "/class").compare(0, 4, "0x03") != 0)
            continue;
        // A label is preferred; without one the ids stand in, and a device lacking either id is
        // left out.
        std::string model = readLine(base + "/label");
        if (model.empty()) {
            const std::string vendor = withoutHexPrefix(readLine(base + "/vendor"));
            const std::string device = withoutHexPrefix(readLine(base + "/device"));
            if (vendor.empty() || device.empty())
                continue;
            // Vendor "0x1234" and device "0x5678" give "PCI 1234:5678".
            model = "PCI " + vendor + ":" + device;
        }
        if (!names.empty())
            names += ", ";
        names += model;
    }
    return names;
}
