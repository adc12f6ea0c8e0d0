/*
 * Gives a display a linear copy of the main display's profile for colour patches and later puts
 * the display's own profile back. CMMInitProfileForColorPatch saves the current profile in a slot
 * shared by the process, writes the copy to a temporary file and sets it; CMMRestoreProfile reads
 * the slot, sets the saved profile, empties the slot and removes the file. The slot has room for
 * one display, so each replacement is meant to be followed by its restore. Both sides work out the
 * file's path anew, so TMPDIR must not change in between.
 */
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "PlatformCall.h"
#include "colorsync/ColorSyncService.h"
#include "displays/DisplayService.h"
#include "tempfile/WholeFile.h"
#include "vora/ColorManagement.h"

namespace fs = std::filesystem;
namespace cs = twqz::colorsync;

namespace vora {

namespace {

// The display whose profile was replaced and its own profile, from the replacement to the restore.
struct PatchSlots {
    // Held over the whole replacement or restore, not just the field access, so the two cannot
    // interleave.
    std::mutex mutex;
    std::unique_ptr<cs::ProfileRef> saved;
    // 0 means that no display is replaced at the moment.
    std::uint32_t display = 0;
};

PatchSlots& slots()
{
    static PatchSlots s;
    return s;
}

std::string temporaryFolder()
{
    const char* t = std::getenv("TMPDIR");
    std::string folder = t && *t ? t : "/tmp";
    // "/tmp//" becomes "/tmp"; the size check keeps a lone "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The running bundle's name (the program's, without a bundle) without its extension.
std::string moduleName()
{
    char buf[PATH_MAX + 1];
    // readlink writes no terminator, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return "twqz";
    fs::path exe(std::string(buf, static_cast<std::size_t>(n)));
    fs::path location = exe;
    fs::path macos = exe.parent_path();
    // For /Apps/Foo.app/Contents/MacOS/foo the name comes from Foo.app and gives "Foo"; any other
    // layout uses the program's file name.
    if (macos.filename() == "MacOS" && macos.parent_path().filename() == "Contents" &&
        macos.parent_path().parent_path().extension() == ".app")
        location = macos.parent_path().parent_path();
    std::string name = location.filename().string();
    // Only the last extension goes: "tool.1.2" becomes "tool.1".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string patchProfilePath() { return temporaryFolder() + "/" + moduleName() + "_tmp"; }

// The main display's profile with a linear 'vcgt' tag at the patch path; null when that failed.
std::unique_ptr<cs::ProfileRef> linearCopy(const cs::ProfileRef& main, const std::string& path)
{
    // Copied whole, with the main profile's mode, as a file copy gives it.
    const std::string source = main.location().path;
    std::ifstream in(source, std::ios::binary);
    // Reading through these iterators does not change the stream's state, so the test of in below
    // catches a failed open and the empty check a file without content.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || bytes.empty() ||
        !twqz::WholeFile::replace(path, bytes, twqz::WholeFile::modeOr(source, twqz::WholeFile::kCreateMode)))
        return nullptr;
    auto copy = cs::ProfileRef::open(path);
    // Gamma 1 from 0 to 1 leaves values as they are: 0.5 in gives 0.5 out.
    cs::VideoCardGammaFormula linear{1.0, 0.0, 1.0};
    if (!copy || !copy->setVideoCardGammaFormula(linear, linear, linear) || !copy->update())
        return nullptr;
    return copy;
}

} // namespace

// The lambda's result is dropped, so callers get kErrorSuccess even when the display kept its own
// profile.
ErrorCode CMMInitProfileForColorPatch(const std::string& deviceId)
{
    cmm::platformCall([&] {
        auto displays = twqz::displays::DisplayService::current();
        auto colorsync = cs::ColorSyncService::current();
        std::uint32_t target = cmm::displayOf(deviceId);
        std::uint32_t mainDisplay = displays->mainDisplay();
        // The main display, and a display without a UUID, are left alone.
        if (target == mainDisplay || !colorsync->displayUUID(target))
            return kErrorSuccess;
        auto main = colorsync->displayProfile(mainDisplay);
        if (!main)
            return kErrorGeneral; // nothing to give the display; it keeps its own profile
        PatchSlots& s = slots();
        std::lock_guard<std::mutex> g(s.mutex);
        // Must come before setDisplayProfile; afterwards the service would hand back the
        // replacement.
        s.saved = colorsync->displayProfile(target);
        // If the linear copy cannot be made, the main display's profile is used as it is.
        if (auto copy = linearCopy(*main, patchProfilePath()))
            colorsync->setDisplayProfile(target, *copy);
        else
            colorsync->setDisplayProfile(target, *main);
        s.display = target;
        return kErrorSuccess;
    });
    return kErrorSuccess;
}

void CMMRestoreProfile()
{
    cmm::platformCall([&] {
        PatchSlots& s = slots();
        std::lock_guard<std::mutex> g(s.mutex);
        // A call with nothing replaced, such as a second restore, ends here.
        if (s.display == 0 || !s.saved)
            return kErrorSuccess;
        // The display gets its own profile back before the file is removed, so it never refers to
        // a deleted one.
        cs::ColorSyncService::current()->setDisplayProfile(s.display, *s.saved);
        s.saved.reset();
        s.display = 0;
        // With an error code remove does not throw, and a file that was never written is no
        // problem.
        std::error_code ec;
        fs::remove(patchProfilePath(), ec);
        return kErrorSuccess;
    });
}

} // namespace vora
