/*
 * Simulates display profile assignment with a text file of facts per display UUID, and lists the
 * ICC files of two folders. A lookup goes from display number to UUID, loads the file, builds the
 * device dictionaries, lets profileInEffect pick a path and opens it. Changes pass through edit,
 * which holds a lock file while it loads, alters and replaces the text. No state is kept in the
 * object, so each call sees the file and the environment as they are then. File errors surface as
 * ColorSyncError, while an inactive display mostly gives an empty or false result.
 */
#include "colorsync/SimColorSync.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "colorsync/ColorSyncError.h"
#include "displays/DisplayService.h"
#include "sim/AtomicFile.h"
#include "sim/FileLock.h"
#include "sim/SimError.h"

namespace fs = std::filesystem;

namespace twqz::colorsync {

namespace {

// The platform's default profile id of a display.
const char* const kDefaultId = "1";
// These 24 characters plus 12 hex digits of the display number make the 36 characters of a UUID;
// displayUUID and displayOf both depend on that split.
const char* const kUuidStem = "5A4D0000-0000-4000-8000-";

std::string home()
{
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/";
}

// A variable set to an empty string counts as unset and gives the fallback.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// What the assignment file keeps for one display device.
struct Device {
    std::string factory;                       // factory profile path, empty for none
    bool hasCustom = false;                    // a custom-profiles dictionary exists
    std::map<std::string, std::string> custom; // profile id -> path
};
using Devices = std::map<std::string, Device>;

// One line per fact, tab-separated:  uuid factory path | uuid custom | uuid custom id path
Devices parse(const std::string& text)
{
    Devices d;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        // Splits by hand so that empty fields are kept and the field count stays reliable: the
        // line "U, custom, 1, /a.icc" with tabs between gives four fields. Lines of another shape
        // are skipped, and the next edit writes the file without them.
        for (;;) {
            std::size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (f.size() == 3 && f[1] == "factory") {
            d[f[0]].factory = f[2];
        } else if (f.size() == 2 && f[1] == "custom") {
            d[f[0]].hasCustom = true;
        } else if (f.size() == 4 && f[1] == "custom") {
            // An entry implies the dictionary, even if the bare two-field line is absent.
            d[f[0]].hasCustom = true;
            d[f[0]].custom[f[2]] = f[3];
        }
    }
    return d;
}

std::string format(const Devices& devices)
{
    std::string out;
    for (const auto& [uuid, d] : devices) {
        // An empty factory path writes no line, which is how setFactoryProfile removes one.
        if (!d.factory.empty())
            out += uuid + "\tfactory\t" + d.factory + "\n";
        // The bare line preserves a custom dictionary without entries. Losing it would change the
        // result of profileInEffect, which treats an empty dictionary differently from none.
        if (d.hasCustom)
            out += uuid + "\tcustom\n";
        for (const auto& [id, path] : d.custom)
            out += uuid + "\tcustom\t" + id + "\t" + path + "\n";
    }
    return out;
}

std::string filePath() { return SimColorSync::assignmentFolder() + "/displays.txt"; }
std::string lockPath() { return SimColorSync::assignmentFolder() + "/.lock"; }

// Takes no lock itself: edit calls it with the lock held, copyDeviceInfo without. When the read
// yields no text, the result is an empty set of devices.
Devices load()
{
    try {
        auto text = sim::AtomicFile::read(filePath());
        return text ? parse(*text) : Devices{};
    } catch (const sim::SimError& e) {
        throw ColorSyncError(e.what());
    }
}

// Applies f to the loaded devices and writes them back; when f returns false the file is left
// alone. The lock spans load and replace, since otherwise two processes could read the same text
// and the later write would drop the earlier change.
template <typename F>
bool edit(F f)
{
    std::error_code ec;
    fs::create_directories(SimColorSync::assignmentFolder(), ec);
    try {
        sim::FileLock lock(lockPath());
        Devices d = load();
        if (!f(d))
            return false;
        sim::AtomicFile::replace(filePath(), format(d));
        return true;
    } catch (const sim::SimError& e) {
        throw ColorSyncError(e.what());
    }
}

// A path the file can hold on one line.
bool storable(const std::string& path) { return !path.empty() && path.find_first_of("\t\n\r") == std::string::npos; }

// A failed display query counts as inactive, so callers report an unknown display instead of
// passing on a DisplayError.
bool isActive(std::uint32_t display)
{
    try {
        auto ids = displays::DisplayService::current()->activeDisplays(1000);
        return std::find(ids.begin(), ids.end(), display) != ids.end();
    } catch (const displays::DisplayError&) {
        return false;
    }
}

// Inverse of displayUUID. It accepts just the exact form written there, so lower-case hex digits
// are refused, and the display must still be active.
std::optional<std::uint32_t> displayOf(const std::string& uuid)
{
    std::string stem = kUuidStem;
    if (uuid.size() != stem.size() + 12 || uuid.compare(0, stem.size(), stem) != 0)
        return std::nullopt;
    std::string hex = uuid.substr(stem.size());
    if (hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return std::nullopt;
    unsigned long long id = std::strtoull(hex.c_str(), nullptr, 16);
    // Twelve hex digits can hold 48 bits, so the range is checked before narrowing; otherwise
    // 000100000001 would be taken for display 1.
    if (id > 0xFFFFFFFFull || !isActive(static_cast<std::uint32_t>(id)))
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

// An ICC header carries the signature "acsp" at bytes 36 to 39, so 40 bytes are enough to tell; a
// shorter file fails the read and is not listed.
bool hasIccSignature(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    char header[40];
    if (!in.read(header, sizeof header))
        return false;
    return std::string(header + 36, 4) == "acsp";
}

void listFolder(const std::string& folder, std::vector<ProfileLocation>& out)
{
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return;
    std::vector<fs::path> files;
    // The error_code forms keep a folder problem from throwing: the walk ends there and the files
    // found so far are still listed.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->is_regular_file(fe) && hasIccSignature(it->path()))
            files.push_back(it->path());
    }
    // Directory iteration has no defined order, so sorting the full paths makes the listing
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        out.push_back(ProfileLocation{ProfileLocation::Kind::Path, f.string()});
}

} // namespace

std::string SimColorSync::assignmentFolder()
{
    return envOr("TWQZ_COLORSYNC_DIR", home() + "/.local/state/twqz/colorsync");
}

std::optional<std::string> SimColorSync::displayUUID(std::uint32_t display)
{
    if (!isActive(display))
        return std::nullopt;
    char hex[16];
    // Display 26 becomes 00000000001A; twelve digits and the terminator fit the buffer, as a
    // 32-bit number needs at most eight digits.
    std::snprintf(hex, sizeof hex, "%012X", display);
    return std::string(kUuidStem) + hex;
}

std::optional<Dictionary> SimColorSync::copyDeviceInfo(const std::string& uuid)
{
    if (!displayOf(uuid))
        return std::nullopt;
    Devices all = load();
    // An active display with no line in the file is still a valid device, just one with no
    // profiles.
    const Device d = all.count(uuid) ? all[uuid] : Device{};
    Dictionary factory;
    factory[kColorSyncDeviceDefaultProfileID] = DictValue::text(kDefaultId);
    // Without a factory path the default id is still named but has no entry, so profileInEffect
    // finds no factory profile.
    if (!d.factory.empty())
        factory[kDefaultId] = DictValue::dict({{kColorSyncDeviceProfileURL, DictValue::url(d.factory)}});
    Dictionary info;
    info[kColorSyncFactoryProfiles] = DictValue::dict(std::move(factory));
    if (d.hasCustom) {
        Dictionary custom;
        for (const auto& [id, path] : d.custom)
            custom[id] = DictValue::url(path);
        info[kColorSyncCustomProfiles] = DictValue::dict(std::move(custom));
    }
    return info;
}

bool SimColorSync::setCustomProfiles(const std::string& uuid, const Dictionary& profiles)
{
    if (!displayOf(uuid))
        return false;
    // Everything is checked before the edit, so one bad entry refuses the whole request. A tab or
    // line break in an id or path would split into extra fields or lines when parsed again.
    for (const auto& [id, v] : profiles)
        if (id.empty() || !storable(id) || v.kind != DictValue::Kind::Url || !storable(v.textOrPath))
            return false;
    return edit([&](Devices& all) {
        Device& d = all[uuid];
        d.hasCustom = true;
        // The default key is stored under the id "1". If a caller passes both "1" and the default
        // key, the latter wins, because the map visits "1" first.
        for (const auto& [id, v] : profiles)
            d.custom[id == kColorSyncDeviceDefaultProfileID ? kDefaultId : id] = v.textOrPath;
        return true;
    });
}

std::optional<std::string> SimColorSync::profileInEffect(const Dictionary& info)
{
    auto f = info.find(kColorSyncFactoryProfiles);
    if (f == info.end() || f->second.kind != DictValue::Kind::Dict)
        return std::nullopt;
    auto id = f->second.nested->find(kColorSyncDeviceDefaultProfileID);
    if (id == f->second.nested->end() || id->second.kind != DictValue::Kind::Text)
        return std::nullopt;
    auto c = info.find(kColorSyncCustomProfiles);
    // Once a custom dictionary exists there is no way back to the factory entry: with factory
    // profile /a.icc under id "1" and an empty custom dictionary, the result is none, not /a.icc.
    if (c != info.end() && c->second.kind == DictValue::Kind::Dict) {
        auto u = c->second.nested->find(id->second.textOrPath);
        if (u == c->second.nested->end() || u->second.kind != DictValue::Kind::Url)
            return std::nullopt;
        return u->second.textOrPath;
    }
    auto p = f->second.nested->find(id->second.textOrPath);
    if (p == f->second.nested->end() || p->second.kind != DictValue::Kind::Dict)
        return std::nullopt;
    auto u = p->second.nested->find(kColorSyncDeviceProfileURL);
    if (u == p->second.nested->end() || u->second.kind != DictValue::Kind::Url)
        return std::nullopt;
    return u->second.textOrPath;
}

std::unique_ptr<ProfileRef> SimColorSync::displayProfile(std::uint32_t display)
{
    auto uuid = displayUUID(display);
    if (!uuid)
        return nullptr;
    auto info = copyDeviceInfo(*uuid);
    // The display is checked again inside copyDeviceInfo, and may have become inactive since its
    // UUID was made.
    if (!info)
        return nullptr;
    auto path = profileInEffect(*info);
    return path ? ProfileRef::open(*path) : nullptr;
}

bool SimColorSync::setDisplayProfile(std::uint32_t display, const ProfileRef& profile)
{
    auto uuid = displayUUID(display);
    if (!uuid)
        return false;
    // Custom entries under other ids are kept, as the new one is merged in. The profile's path is
    // what gets stored, so changes held in memory have no effect here until update writes them.
    return setCustomProfiles(*uuid, {{kColorSyncDeviceDefaultProfileID, DictValue::url(profile.location().path)}});
}

std::string SimColorSync::userProfileFolder()
{
    std::string f = envOr("TWQZ_USER_ICC_DIR", home() + "/.local/share/icc");
    std::error_code ec;
    // A failure to create the folder is ignored and the path returned anyway; listFolder passes
    // over a folder that does not exist.
    fs::create_directories(f, ec);
    return f;
}

std::string SimColorSync::systemProfileFolder() { return envOr("TWQZ_COMMON_ICC_DIR", "/usr/share/color/icc"); }

std::vector<ProfileLocation> SimColorSync::profiles()
{
    std::vector<ProfileLocation> out;
    listFolder(userProfileFolder(), out);
    listFolder(systemProfileFolder(), out);
    return out;
}

std::vector<std::uint32_t> SimColorSync::modules()
{
    return {0x6C636D73u}; // 'lcms'
}

std::unique_ptr<ColorWorld> SimColorSync::concatenate(std::uint32_t, const std::vector<ProfileSetEntry>& set)
{
    // One module is installed; whichever the caller prefers, it does the work.
    return ColorWorld::concatenate(set);
}

// Bad input throws here, where setCustomProfiles returns false. An empty path skips the storable
// check because it means removal.
void SimColorSync::setFactoryProfile(std::uint32_t display, const std::string& path)
{
    auto uuid = displayUUID(display);
    if (!uuid)
        throw ColorSyncError("no active display " + std::to_string(display));
    if (!path.empty() && !storable(path))
        throw ColorSyncError("a profile path with a tab or line break cannot be assigned");
    edit([&](Devices& all) {
        all[*uuid].factory = path;
        return true;
    });
}

} // namespace twqz::colorsync
