/*
 * Holds the run-time options and fills them from several sources in turn. load() resets everything
 * and reads the option file, so loadFromArguments() and setOption() have to come after it to
 * override what it read. validate() comes last: it fills the paths still empty and applies the log
 * level. Tables of key names and member pointers drive the loops, so an option of a kind already
 * listed is mostly added as a table row. save() writes back the values that are worth keeping.
 */
#include "config/DetailConfig.h"

#include <Poco/Path.h>
#include <Poco/String.h>

#include <limits>
#include <utility>

#include "config/Application.h"
#include "config/Config.h"
#include "config/Connection.h"
#include "config/Proxy.h"
#include "config/SettingsFile.h"
#include "utils/FileSystem.h"
#include "utils/Logger.h"
#include "vora/Folders.h"

namespace tw {
namespace rizazoru {
namespace config {

namespace {

using Text = tw::property<std::string> DetailConfig::*;

// The text options that the file and the arguments name alike and take unchanged.
const std::pair<const char*, Text> kTextKeys[] = {
    {"ConnectionFile", &DetailConfig::ConnectionFile},
    {"ConfigFile", &DetailConfig::ConfigFile},
    {"ProxyFile", &DetailConfig::ProxyFile},
    {"LogFile", &DetailConfig::LogFile},
    {"CertificateFile", &DetailConfig::CertificateFile},
    {"AdjustmentDataPath", &DetailConfig::AdjustmentDataPath},
    {"SpecialConnectionCode", &DetailConfig::SpecialConnectionCode},
};

// The path options with their default, in the order they are filled and written.
struct DefaultPath {
    Text option;
    const char* element;
    // With true the function also makes the folders on the way, with false it only composes the
    // name. validate() passes true and save() passes false, so saving makes no folder just to
    // compare a path.
    std::string (*path)(bool create);
};
const DefaultPath kDefaultPaths[] = {
    {&DetailConfig::ConnectionFile, "ConnectionFile", &Connection::DefaultFilePath},
    {&DetailConfig::ConfigFile, "ConfigFile", &Config::DefaultFilePath},
    {&DetailConfig::ProxyFile, "ProxyFile", &Proxy::DefaultFilePath},
    {&DetailConfig::LogFile, "LogFile", &DetailConfig::DefaultLogFilePath},
};

// A folder below the data folder, made when `create` (with the data folder itself).
std::string below(const char* name, bool create)
{
    // The name is appended as it is and so has to bring its own leading slash.
    std::string path = GetDefaultApplicationDataDirectory(create) + name;
    if (create)
        MakeDirectory(path);
    return path;
}

using Flag = tw::property<bool> DetailConfig::*;
using Number = tw::property<unsigned int> DetailConfig::*;

// Any text other than "true" switches one of these off, so "1" and "yes" both give false.
const std::pair<const char*, Flag> kFlagOptions[] = {
    {"EnableMonitorManagement", &DetailConfig::EnableMonitorManagement},
    {"RunWithoutConnectionFile", &DetailConfig::RunWithoutConnectionFile},
    {"HttpsVerification", &DetailConfig::HttpsVerification},
};

const std::pair<const char*, Number> kNumberOptions[] = {
    {"PollingInterval", &DetailConfig::PollingInterval},
    {"Application", &DetailConfig::Application},
    {"ColorModeCheckInterval", &DetailConfig::ColorModeCheckInterval},
    {"ProfileCheckInterval", &DetailConfig::ProfileCheckInterval},
    {"SignalCheckInterval", &DetailConfig::SignalCheckInterval},
};

// The text options only the host sets, beside those of the file and the arguments.
const std::pair<const char*, Text> kHostTextKeys[] = {
    {"ApplicationVersion", &DetailConfig::ApplicationVersion},
    {"ProfileDirectory", &DetailConfig::ProfileDirectory},
};

// The decimal digits at the text's start; false without any, or past the unsigned range.
bool leadingUnsigned(const std::string& text, unsigned int& out)
{
    unsigned long long value = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        // The range is checked after each digit, so value is at most 4294967295 before the
        // multiplication and cannot overflow 64 bits. "60s" gives 60, "4294967296" is refused at
        // its last digit, and "-5" is refused because it starts with no digit.
        value = value * 10 + static_cast<unsigned>(text[digits] - '0');
        if (value > std::numeric_limits<unsigned int>::max())
            return false;
    }
    if (digits == 0)
        return false;
    out = static_cast<unsigned int>(value);
    return true;
}

} // namespace

DetailConfig& DetailConfig::Inst()
{
    static DetailConfig instance;
    return instance;
}

DetailConfig::DetailConfig() { reset(); }

void DetailConfig::reset()
{
    // Options set to {} start empty; validate() later fills the paths among them that have a
    // default, while CertificateFile and SpecialConnectionCode stay empty until a source names
    // them.
    Version = {1u, false};
    ConnectionFile = {};
    ConfigFile = {};
    ProxyFile = {};
    LogFile = {};
    LogLevel = {"information", true};
    Application = {1u, true};
    // The full qualification is needed because inside this class the plain name Application means
    // the option member, not the facade class.
    ApplicationVersion = {::tw::rizazoru::Application::Version(), true};
    PollingInterval = {180u, true};
    ColorModeCheckInterval = {1u, true};
    ProfileCheckInterval = {60u, true};
    SignalCheckInterval = {60u, true};
    ProfileDirectory = {};
    RunWithoutConnectionFile = {false, true};
    EnableMonitorManagement = {true, true};
    HttpsVerification = {true, true};
    CertificateFile = {};
    AdjustmentDataPath = {};
    SpecialConnectionCode = {};
}

bool DetailConfig::load(const std::string& path)
{
    reset();
    tw::XMLDocument document;
    std::string error;
    // The agent can run without an option file, so the failure is only a debug line and the
    // defaults from reset() stand.
    if (!SettingsFile::read(path, document, "Cannot parse xml string", error)) {
        GetLogStream().debug() << "<DetailConfig> " << error << std::endl;
        return true;
    }
    tw::XMLElement root = document.rootElement();
    root.getAttributeUInt("Version", Version);
    for (const auto& key : kTextKeys)
        root.getStringValue(key.first, this->*key.second);

    // Read into a local first, so an unknown name in the file cannot displace the default. The
    // name is only checked here; validate() puts the level into effect.
    tw::property<std::string> level;
    root.getStringValue("LogLevel", level);
    if (level.present && IsLogLevelName(level.value))
        LogLevel = level;
    else if (level.present)
        GetLogStream().warning() << "<DetailConfig> Unknown LogLevel in " << path << "; it stays \"" << LogLevel.value
                                 << "\"." << std::endl;

    root.getBoolValue("HttpsVerification", HttpsVerification);
    // Turning the certificate check off, or trusting another authority, is taken only from a file
    // that nobody but this account can have written.
    const bool loosens = !HttpsVerification.value || CertificateFile.present;
    if (loosens && !IsFileTrusted(path)) {
        GetLogStream().warning() << "<DetailConfig> " << path
                                 << " is not owned by this account or others can write it; HttpsVerification and "
                                    "CertificateFile keep their defaults."
                                 << std::endl;
        // Both go back together, whichever of them caused the check. The other options read from
        // the file are kept.
        HttpsVerification = {true, true};
        CertificateFile = {};
    }
    return true;
}

bool DetailConfig::loadFromArguments(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& text = arguments[i];
        // Skips what cannot be a key, such as the program path or a lone "-".
        if (text.size() < 2 || text[0] != '-')
            continue;
        if (i + 1 >= arguments.size())
            break;
        const std::string key = text.substr(1);
        // The next argument is taken as the value whatever it looks like, also after an unknown
        // key. In "-ConfigFile -LogFile x" the config file becomes "-LogFile", and x is then
        // skipped because it has no dash.
        const std::string& value = arguments[++i];
        for (const auto& textKey : kTextKeys)
            if (key == textKey.first)
                this->*textKey.second = {value, true};
        // SetLogLevel() applies the level at once, and a name it refuses leaves the stored
        // LogLevel as it was.
        if (key == "LogLevel" && SetLogLevel(value))
            LogLevel = {value, true};
        if (key == "HttpsVerification")
            HttpsVerification = {Poco::toLower(value) == "true", true};
    }
    return true;
}

bool DetailConfig::save(const std::string& path) const
{
    tw::XMLDocument document;
    tw::XMLElement root = document.appendChild("DetailConfig");
    root.setAttributeUInt("Version", Version.value);
    bool worthWriting = false;
    for (const DefaultPath& entry : kDefaultPaths) {
        const tw::property<std::string>& option = this->*entry.option;
        // validate() marks the paths it fills as present, so presence alone does not show that a
        // path was chosen; the value has to differ from the default as well.
        if (option.present && option.value != entry.path(false)) {
            root.appendChildString(entry.element, option.value);
            worthWriting = true;
        }
    }
    if (LogLevel.present)
        root.appendChildString("LogLevel", LogLevel.value);
    if (HttpsVerification.present && !HttpsVerification.value) {
        root.appendChildBool("HttpsVerification", false);
        worthWriting = true;
    }
    if (CertificateFile.present && !CertificateFile.value.empty()) {
        root.appendChildString("CertificateFile", CertificateFile.value);
        worthWriting = true;
    }
    if (AdjustmentDataPath.present && AdjustmentDataPath.value != DefaultAdjustmentDataFileDirectoryPath(false)) {
        root.appendChildString("AdjustmentDataPath", AdjustmentDataPath.value);
        worthWriting = true;
    }
    if (worthWriting) {
        std::string error;
        if (!SettingsFile::write(path, document, 0644, error)) {
            GetLogStream().error() << "<DetailConfig> " << error << std::endl;
            return false;
        }
    }
    SetReadWriteAttributeToFile(path);
    return true;
}

bool DetailConfig::setOption(const std::string& key, const std::string& value)
{
    // The tables are searched in turn and the first match ends the call, so a key belongs in only
    // one of them.
    for (const auto& option : kFlagOptions)
        if (key == option.first) {
            this->*option.second = {Poco::toLower(value) == "true", true};
            return true;
        }
    for (const auto& option : kNumberOptions)
        if (key == option.first) {
            unsigned int number = 0;
            // "90s" for PollingInterval sets 90, while "abc" leaves the value it had, 180 after a
            // reset, and returns false.
            if (!leadingUnsigned(value, number)) {
                GetLogStream().warning() << "<DetailConfig> " << key << " needs an unsigned number; it stays "
                                         << (this->*option.second).value << "." << std::endl;
                return false;
            }
            this->*option.second = {number, true};
            return true;
        }
    // Generic because the two text tables are arrays of different length; taking them by reference
    // keeps the length that the range loop needs.
    const auto setText = [&](const auto& keys) {
        for (const auto& option : keys)
            if (key == option.first) {
                this->*option.second = {value, true};
                return true;
            }
        return false;
    };
    if (setText(kTextKeys) || setText(kHostTextKeys))
        return true;
    if (key == "LogLevel" && SetLogLevel(value)) {
        LogLevel = {value, true};
        return true;
    }
    return false;
}

void DetailConfig::validate()
{
    for (const DefaultPath& entry : kDefaultPaths) {
        // Tests the value and not the flag, so a path given as an empty text also gets its
        // default.
        tw::property<std::string>& option = this->*entry.option;
        if (option.value.empty())
            option = {entry.path(true), true};
    }
    if (LogLevel.present)
        SetLogLevel(LogLevel.value);
    // The folder the profile library names as its default profile folder.
    if (ProfileDirectory.value.empty())
        ProfileDirectory = {vora::GetUserICCProfilesDirectory(), true};
    if (AdjustmentDataPath.value.empty())
        AdjustmentDataPath = {DefaultAdjustmentDataFileDirectoryPath(true), true};
}

std::string DetailConfig::profilePath(const std::string& fileName) const
{
    Poco::Path path(ProfileDirectory.value);
    // Makes the last part of ProfileDirectory a folder; otherwise setFileName() would replace it.
    // "/data/icc" with "a.icc" gives "/data/icc/a.icc", where without this step it would be
    // "/data/a.icc".
    path.makeDirectory();
    path.setFileName(fileName);
    // A relative ProfileDirectory is resolved against the working directory at the time of the
    // call.
    path.makeAbsolute();
    return path.toString(Poco::Path::PATH_NATIVE);
}

std::string DetailConfig::DefaultFilePath(bool create)
{
    return GetDefaultApplicationDataDirectory(create) + "/detail_config.xml";
}

// With create the log folder is made, but not the log file itself.
std::string DetailConfig::DefaultLogFilePath(bool create) { return below("/log", create) + "/tw_rizazoru.log"; }

std::string DetailConfig::DefaultAdjustmentDataFileDirectoryPath(bool create)
{
    return below("/Adjustmentdata", create);
}

} // namespace config
} // namespace rizazoru
} // namespace tw
