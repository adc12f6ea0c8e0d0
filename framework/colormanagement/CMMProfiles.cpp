/*
 * Lists the installed colour profiles and colour management modules, names modules by their
 * four-character signature, and deletes a profile file. The lists are fetched from the ColorSync
 * service anew on each call, so a count and a later fill can differ. The fill functions write into
 * the caller's array and stop at max. Deletion resolves the folder first and accepts a file only
 * inside the user or system profile folder.
 */
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformCall.h"
#include "colorsync/ColorSyncError.h"
#include "colorsync/ColorSyncService.h"
#include "vora/ColorManagement.h"

namespace fs = std::filesystem;
namespace cs = twqz::colorsync;

namespace vora {

namespace {

// An empty result means the location has no usable path.
std::string pathOf(const cs::ProfileLocation& l)
{
    switch (l.kind) {
    case cs::ProfileLocation::Kind::FileSpec: return l.path.size() <= 1023 ? l.path : std::string();
    case cs::ProfileLocation::Kind::Path: return l.path;
    default: return {};
    }
}

// The folder resolved, or empty when it does not exist.
std::string resolved(const std::string& folder)
{
    std::error_code ec;
    fs::path p = fs::canonical(folder, ec);
    return ec ? std::string() : p.string();
}

// The slash after the prefix matters: "/p/icc" contains "/p/icc/a.icc" but not "/p/icc2/a.icc".
// Files in subfolders count as inside, and an empty folder contains nothing.
bool inside(const std::string& folder, const std::string& path)
{
    return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace

// Counts the whole list, including profiles whose path is too long for an entry, so it can be
// higher than what CMMGetProfilePaths fills. A failed listing counts as 0.
unsigned CMMGetProfileCount()
{
    try {
        return static_cast<unsigned>(cs::ColorSyncService::current()->profiles().size());
    } catch (const cs::ColorSyncError&) {
        return 0;
    }
}

// The result is the number of entries written, and entries past it are untouched. A profile
// without a usable path still takes an entry, holding an empty string.
unsigned CMMGetProfilePaths(CMMProfilePath* out, unsigned max)
{
    if (!out)
        return 0;
    std::vector<cs::ProfileLocation> list;
    try {
        list = cs::ColorSyncService::current()->profiles();
    } catch (const cs::ColorSyncError&) {
        return 0;
    }
    unsigned filled = 0;
    for (const auto& l : list) {
        if (filled >= max)
            break;
        std::string path = pathOf(l);
        if (path.size() + 1 > sizeof out[filled].path)
            continue; // too long for an entry: skipped, the entry stays free
        std::memcpy(out[filled].path, path.c_str(), path.size() + 1);
        ++filled;
    }
    return filled;
}

unsigned CMMGetCMMCount() { return static_cast<unsigned>(cs::ColorSyncService::current()->modules().size()); }

ErrorCode CMMGetCMMs(CMMCMMInfo* out, unsigned max)
{
    if (!out)
        return kErrorSuccess;
    auto modules = cs::ColorSyncService::current()->modules();
    for (unsigned i = 0; i < max && i < modules.size(); ++i) {
        CMMCMMInfo& info = out[i];
        // Cleared first because the name is copied without its terminator; a name over 32
        // characters leaves the field empty.
        std::memset(&info, 0, sizeof info);
        info.signature = modules[i];
        std::string name = GetCMMName(modules[i]);
        if (name.size() <= 32)
            std::memcpy(info.name, name.c_str(), name.size());
    }
    return kErrorSuccess;
}

std::string GetCMMName(unsigned signature)
{
    static const struct {
        const char* sig;
        const char* name;
    } names[] = {
        {"32BT", "the imaging factory CMM"},
        {"ACMS", "Agfa CMM"},
        {"ADBE", "Adobe CMM"},
        {"CCMS", "ColorGear CMM"},
        {"EFI ", "EFI CMM"},
        {"FF  ", "Fuji Film CMM"},
        {"HCMM", "Harlequin RIP CMM"},
        {"HDM ", "Heidelberg CMM"},
        {"KCMS", "Kodak CMM"},
        {"LgoS", "LogoSync CMM"},
        {"MCML", "Konica Minolta CMM"},
        {"RGMS", "DeviceLink CMM"},
        {"SICC", "SampleICC CMM"},
        {"SIGN", "Mutoh CMM"},
        {"UCCM", "ColorGear CMM Lite"},
        {"Win ", "Microsoft ICM"},
        {"appl", "Apple CMM"},
        {"argl", "Argyll CMS CMM"},
        {"lcms", "Little CMS CMM"},
        {"zc00", "Zoran CMM"},
    };
    std::string text;
    // Reads the signature from the highest byte down: 0x6C636D73 gives "lcms", found below as
    // "Little CMS CMM". A zero byte ends the text early.
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((signature >> shift) & 0xFF);
        if (c == '\0')
            break;
        text += c;
    }
    // The comparison includes trailing blanks, so "EFI " needs its space. An unknown signature is
    // returned as its own text.
    for (const auto& n : names)
        if (text == n.sig)
            return n.name;
    return text;
}

ErrorCode CMMRemoveProfile(const std::string&, const char* profilePath)
{
    if (!profilePath || !*profilePath)
        return kErrorGeneral;
    return cmm::platformCall([&] {
        // Only a regular file directly named inside a profile folder, judged after resolving the
        // folders it sits in, so no caller's path reaches other files.
        fs::path given(profilePath);
        std::error_code ec;
        // Only the parent is resolved. The last name stays as given, so that a symbolic link there
        // is seen as a link by lstat and refused, not followed.
        fs::path parent = fs::canonical(given.has_parent_path() ? given.parent_path() : fs::path("."), ec);
        if (ec || given.filename().empty() || given.filename() == "." || given.filename() == "..")
            return kErrorGeneral;
        std::string target = (parent / given.filename()).string();
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return kErrorGeneral;
        auto service = cs::ColorSyncService::current();
        // The profile folders are resolved as well, because target is already free of links and a
        // linked folder's plain name would not match it. A folder that does not exist resolves to
        // empty and matches nothing.
        if (!inside(resolved(service->userProfileFolder()), target) &&
            !inside(resolved(service->systemProfileFolder()), target))
            return kErrorGeneral;
        return ::unlink(target.c_str()) == 0 ? kErrorSuccess : kErrorGeneral;
    });
}

} // namespace vora
