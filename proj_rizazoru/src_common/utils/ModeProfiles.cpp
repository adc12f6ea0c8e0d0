/*
 * Writes one ICC profile per colour mode of a monitor, assigns the current mode's profile to the
 * display and deletes the monitor's other profile files. CreateProfilesWithMonitorInfo runs the
 * whole sequence: it writes files and collects their paths, then applies, then prunes with the
 * collected paths as the keep list. That order matters, since applying needs the file just written
 * and pruning must know what the display still uses. File names come from the tw::profile library
 * and pass through insideFolder before a file is written or applied. The two later steps can also
 * be called alone, and the configured profile folder is read afresh at each use.
 */
#include "utils/ModeProfiles.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/String.h>

#include <algorithm>
#include <vector>

#include "config/DetailConfig.h"
#include "device/CalDataRecords.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "twcommon/DisplayProfiles.h"
#include "twcommon/ProfileCreation.h"
#include "twcommon/ProfileNames.h"
#include "utils/FileSystem.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {

namespace {

constexpr const char* kPrefix = "<Profile> ";
// The display-profile query's buffer and the most it may fill.
constexpr unsigned long kProfilePathBuffer = 1024;

// The configured folder in absolute directory form. insideFolder compares parents as text against
// this form, so both sides have to be built the same way.
Poco::Path profileFolder()
{
    Poco::Path folder(config::DetailConfig::Inst().ProfileDirectory.value);
    folder.makeDirectory();
    folder.makeAbsolute();
    return folder;
}

bool folderUsable()
{
    // An option never set would name the working folder.
    if (config::DetailConfig::Inst().ProfileDirectory.value.empty())
        return false;
    // Poco's file queries throw for paths they cannot examine; such a folder counts as unusable
    // instead of ending the caller.
    try {
        Poco::File folder(profileFolder());
        return folder.exists() && folder.isDirectory();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// Runs the library's two-step string query: a first call without a buffer yields the length, a
// second fills a buffer of that size. A failure in either step or a length of zero gives an empty
// string, which the callers treat as "no name".
template <typename Query>
std::string queried(Query query)
{
    unsigned long length = 0;
    if (!query(nullptr, &length) || length == 0)
        return {};
    std::vector<char> buffer(length, '\0');
    if (!query(buffer.data(), &length))
        return {};
    // Built up to the first null byte, so a terminator counted in the length does not become part
    // of the string.
    return std::string(buffer.data());
}

std::string modeFileName(const std::string& serial, const std::string& product, const std::string& mode)
{
    return queried([&](char* buffer, unsigned long* length) {
        return tw::profile::GetProfileNameString(product.c_str(), serial.c_str(), mode.c_str(), buffer, length);
    });
}

std::string currentFileName(const std::string& serial, const std::string& product)
{
    return queried([&](char* buffer, unsigned long* length) {
        return tw::profile::GetCurrentColorModeProfileNameString(product.c_str(), serial.c_str(), buffer, length);
    });
}

// The file's path in the profile folder; empty unless it names a file right inside that folder.
std::string insideFolder(const std::string& fileName)
{
    // An empty name, the folder itself, its parent and names with a slash are refused before a
    // path is built. "a/b.icc" fails here, for example.
    if (config::DetailConfig::Inst().ProfileDirectory.value.empty() || fileName.empty() || fileName == "." ||
        fileName == ".." || fileName.find('/') != std::string::npos)
        return {};
    const std::string path = config::DetailConfig::Inst().profilePath(fileName);
    // The second check works on the finished path: its last part must still be the given name and
    // its parent must be the profile folder.
    const Poco::Path resolved(path);
    if (resolved.getFileName() != fileName || resolved.parent().toString() != profileFolder().toString())
        return {};
    return path;
}

// The monitor's part of its profile file names: "product(serial)_TW_", made safe as the names are.
std::string monitorPrefix(const std::string& serial, const std::string& product)
{
    // An empty mode name gives "product(serial)_TW_.icc"; cutting the four characters of ".icc"
    // leaves "product(serial)_TW_". Asking the library for the name keeps the prefix equal to that
    // of the real files, whatever characters it replaces.
    const std::string probe = modeFileName(serial, product, "");
    const std::string suffix = ".icc";
    // Without this test the subtraction below would wrap around for a short or empty probe.
    if (probe.size() < suffix.size())
        return {};
    return probe.substr(0, probe.size() - suffix.size());
}

// The system gamma for a mode whose tone curve is HLG, and 0.0 for other curves. A "Standard" mode
// keeps its curve in the parameter setting, where it must be both "Fixed" and "HLG"; other types
// keep it in the target setting, where the red channel decides.
double hlgSystemGamma(const tw::ColorModeSettingsObject& mode)
{
    if (mode.Type.value != "Standard") {
        const auto& gamma = mode.TargetSetting.value.Gamma.value;
        return gamma.Red.Type == "HLG" ? gamma.hlgSystemGamma_x() : 0.0;
    }
    const auto& gamma = mode.ParameterSetting.value.Gamma.value;
    return gamma.Type == "Fixed" && gamma.Fixed == "HLG" ? gamma.hlgSystemGamma_x() : 0.0;
}

// Finds a result by its Index field, not by its place in the list, and passes over entries without
// profile data. The pointer leads into the caller's object and is valid only as long as that
// object is unchanged.
const tw::CalibrationModeResultObject* resultOf(const tw::CalibrationModeResult& results, unsigned index)
{
    for (const auto& entry : results.items.value)
        if (entry.Index.value == index && entry.ProfileData.present)
            return &entry;
    return nullptr;
}

// The first settings entry with this index, or null. As with resultOf, the pointer belongs to the
// caller's list.
const tw::ColorModeSettingsObject* settingsOf(const tw::ColorModeSettings& settings, unsigned index)
{
    for (const auto& entry : settings.items.value)
        if (entry.Index.value == index)
            return &entry;
    return nullptr;
}

} // namespace

ProfileFolderResult CreateProfilesWithMonitorInfo(const std::string& serial, const std::string& product,
                                                  const tw::ColorModeSettings& settings,
                                                  const tw::CalibrationModeResult& results)
{
    if (device::MonitorControl::GetMonitorControl(serial, product).isNull())
        return ProfileFolderDone;
    // Checked before anything is written, so an unusable folder leaves both the files and the
    // display's assignment as they were.
    if (!folderUsable()) {
        GetLogStream().warning() << kPrefix << "Profile folder is not usable: "
                                 << config::DetailConfig::Inst().ProfileDirectory.value << std::endl;
        return ProfileFolderUnusable;
    }

    // Only paths written successfully are added in the loop, so files left from renamed or removed
    // modes fall to the pruning at the end.
    std::vector<std::string> keep;
    const bool tenBitLut = device::Supports10bitLut(product);
    const unsigned count = static_cast<unsigned>(settings.items.value.size());
    for (unsigned i = 0; i < count; ++i) {
        const tw::CalibrationModeResultObject* result = resultOf(results, i);
        const tw::ColorModeSettingsObject* mode = settingsOf(settings, i);
        // A mode lacking its result, settings, availability or policy is passed over without a
        // warning; the remaining modes are still handled.
        if (!result || !mode || mode->Availability.value == 0 || !mode->ProfilePolicy.present)
            continue;
        const std::string name = modeFileName(serial, product, mode->Name.value);
        const std::string path = insideFolder(name);
        if (path.empty())
            continue;
        const int code = tw::profile::CreateICCProfile(result->ProfileData.value.toXMLString(true, true).c_str(),
                                                       mode->ProfilePolicy.value.toXMLString(true, true).c_str(),
                                                       path.c_str(), hlgSystemGamma(*mode), tenBitLut);
        // One failed profile does not stop the others, and the function's return value does not
        // report it; the log does.
        if (code != 0) {
            GetLogStream().warning() << kPrefix << "Failed to create profile. <" << name << ">" << std::endl;
            continue;
        }
        GetLogStream().trace() << kPrefix << "Create file : " << path << std::endl;
        SetReadWriteAttributeToFile(path);
        keep.push_back(path);
    }

    // The copy for the current mode, "product(serial)_TW_CurrentColorMode.icc", begins with the
    // monitor's prefix too, so pruning would delete it if it were not kept.
    const std::string current = insideFolder(currentFileName(serial, product));
    if (!current.empty())
        keep.push_back(current);

    // A failed assignment only lengthens the keep list; the result returned below speaks of the
    // folder alone.
    if (ApplyCurrentColorModeProfile(serial, product) != ErrorCodeProfileApplied) {
        // The profile the display uses stays, whatever its name.
        std::vector<char> buffer(kProfilePathBuffer, '\0');
        // One byte less than the buffer holds, so the last zero byte stays and the path is
        // terminated even when the query fills all it may.
        unsigned long size = kProfilePathBuffer - 1;
        if (tw::profile::GetCurrentICCProfileByMonitorSerialProduct(serial.c_str(), product.c_str(), buffer.data(),
                                                                    &size) &&
            buffer[0] != '\0')
            keep.emplace_back(buffer.data());
    }
    return RemoveExisitingProfiles(serial, product, keep);
}

// The mode name is read from the monitor itself, so a profile is found only if it was created
// under exactly that name. An unreachable monitor gives ErrorCodeProfileApplyFailed, while a name
// without a file in the folder gives ErrorCodeProfileFileMissing.
ErrorCode ApplyCurrentColorModeProfile(const std::string& serial, const std::string& product)
{
    Poco::SharedPtr<device::MonitorControl> controller = device::MonitorControl::GetMonitorControl(serial, product);
    if (controller.isNull())
        return ErrorCodeProfileApplyFailed;
    unsigned index = 0;
    if (device::IsDeviceFailure(controller->getColorModeIndex(&index)))
        return ErrorCodeProfileApplyFailed;
    std::string mode;
    if (device::IsDeviceFailure(controller->getColorModeName(mode)))
        return ErrorCodeProfileApplyFailed;

    const std::string name = modeFileName(serial, product, mode);
    const std::string path = insideFolder(name);
    try {
        if (path.empty() || !Poco::File(path).exists())
            return ErrorCodeProfileFileMissing;
        const bool applied =
            tw::profile::ApplyICCProfileByMonitorSerialProduct(serial.c_str(), product.c_str(), path.c_str());
        // The copy is refreshed whether or not the assignment succeeded; the outcome is kept in
        // "applied" until the end.
        const std::string current = insideFolder(currentFileName(serial, product));
        if (!current.empty()) {
            // An existing copy is made writable first, because a read-only one could stop the
            // overwrite. The mode is set again after copying.
            if (Poco::File(current).exists())
                SetReadWriteAttributeToFile(current);
            // "product(serial)_TW_Native.icc" becomes the description
            // "product(serial)_TW_Native_Current": the extension goes, if there is one, before the
            // ending is added.
            const std::string suffix = ".icc";
            std::string description = name;
            if (description.size() >= suffix.size() &&
                description.compare(description.size() - suffix.size(), suffix.size(), suffix) == 0)
                description.erase(description.size() - suffix.size());
            description += "_Current";
            tw::profile::CopyICCProfile(path.c_str(), current.c_str(), description.c_str());
            SetReadWriteAttributeToFile(current);
        }
        return applied ? ErrorCodeProfileApplied : ErrorCodeProfileApplyFailed;
    } catch (const Poco::Exception&) {
        return ErrorCodeProfileApplyFailed;
    } catch (const std::exception&) {
        return ErrorCodeProfileApplyFailed;
    }
}

// Entries of the keep list must be full paths as the folder listing gives them; a bare file name
// would match nothing, and its file would be deleted.
ProfileFolderResult RemoveExisitingProfiles(const std::string& serial, const std::string& product,
                                            const std::vector<std::string>& keep)
{
    const std::string prefix = monitorPrefix(serial, product);
    // An empty prefix must stop here: every file name begins with the empty string, so the whole
    // folder would be deleted.
    if (prefix.empty() || !folderUsable())
        return ProfileFolderUnusable;
    std::vector<std::string> kept;
    for (const std::string& path : keep)
        kept.push_back(Poco::toLower(path));

    try {
        // The listing first: deleting while the folder is being read may skip entries.
        std::vector<Poco::Path> doomed;
        for (Poco::DirectoryIterator it(profileFolder()), end; it != end; ++it) {
            // rfind from position 0 can match only at the start, which makes this a "begins with"
            // test. Unlike the keep list, it does respect letter case.
            if (it.name().rfind(prefix, 0) != 0)
                continue;
            // Folders and entries that vanished since the listing are passed over, even if their
            // names begin with the prefix.
            Poco::File file(it.path());
            if (!file.exists() || !file.isFile())
                continue;
            const std::string path = it.path().toString();
            if (std::find(kept.begin(), kept.end(), Poco::toLower(path)) == kept.end())
                doomed.push_back(it.path());
        }
        for (const Poco::Path& path : doomed) {
            // The first file that cannot be deleted throws and ends the pruning; files deleted
            // before it stay deleted and those after it remain.
            Poco::File(path).remove(false);
            GetLogStream().trace() << kPrefix << "Remove file : " << path.toString() << std::endl;
        }
    } catch (const Poco::Exception& e) {
        GetLogStream().warning() << kPrefix << "Cannot prune the profile folder: " << e.displayText() << std::endl;
        return ProfileFolderUnusable;
    }
    return ProfileFolderDone;
}

} // namespace rizazoru
} // namespace tw
