// The agent's option record: every run-time option with its presence flag, its file and its arguments.
#pragma once

#include <string>
#include <vector>

#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace config {

class DetailConfig {
public:
    static DetailConfig& Inst();

    DetailConfig();

    // Every option back to its default.
    void reset();
    // Resets, then takes what the option file says; true also when the file is missing or
    // broken. The file may turn the certificate check off or name another certificate only when
    // it belongs to this account and nobody else can write it.
    bool load(const std::string& path);
    // "-Key value" pairs in order; a key in last place is ignored. Always true.
    bool loadFromArguments(const std::vector<std::string>& arguments);
    // Writes only what differs from the defaults, and no file when nothing does. True unless the
    // file could not be written.
    bool save(const std::string& path) const;
    // One option by its key, as the host gives it: boolean keys are true for "true" in any case,
    // unsigned keys take the decimal number at the value's start, texts and paths are kept as
    // given. Unknown keys, and values that name no number or log level, change nothing. False
    // when nothing changed.
    bool setOption(const std::string& key, const std::string& value);
    // Fills the empty paths with their defaults (making the folders) and applies the log level.
    void validate();
    // fileName in ProfileDirectory, as an absolute native path.
    std::string profilePath(const std::string& fileName) const;

    static std::string DefaultFilePath(bool create);
    static std::string DefaultLogFilePath(bool create);
    static std::string DefaultAdjustmentDataFileDirectoryPath(bool create);

    tw::property<unsigned int> Version;
    tw::property<std::string> ConnectionFile;
    tw::property<std::string> ConfigFile;
    tw::property<std::string> ProxyFile;
    tw::property<std::string> LogFile;
    tw::property<std::string> LogLevel;
    tw::property<unsigned int> Application;
    tw::property<std::string> ApplicationVersion;
    tw::property<unsigned int> PollingInterval;
    tw::property<unsigned int> ColorModeCheckInterval;
    tw::property<unsigned int> ProfileCheckInterval;
    tw::property<unsigned int> SignalCheckInterval;
    tw::property<std::string> ProfileDirectory;
    tw::property<bool> RunWithoutConnectionFile;
    tw::property<bool> EnableMonitorManagement;
    tw::property<bool> HttpsVerification;
    tw::property<std::string> CertificateFile;
    tw::property<std::string> AdjustmentDataPath;
    // The connection code under which a refused PC report deletes the registration; none by default.
    tw::property<std::string> SpecialConnectionCode;
};

} // namespace config
} // namespace rizazoru
} // namespace tw
