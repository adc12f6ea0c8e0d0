/*
 * Gives each settings test its own folders and log file, and clears the process-wide records
 * around it. Construction points the common data folder into the test's root, resets the records
 * and starts the logger at debug level, so that debug lines are captured too. Tests then put files
 * in place, call the records and compare contents, permission bits and log lines through the
 * helpers.
 */
#include "config/tests/ConfigFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/Proxy.h"
#include "utils/Logger.h"

namespace {

void resetRecords()
{
    tw::netagent::config::Connection::Inst().reset();
    tw::netagent::config::Config::Inst().reset();
    tw::netagent::config::Proxy::Inst().reset();
    tw::netagent::config::DetailConfig::Inst().reset();
}

} // namespace

// world_ is declared first and so is built first; both other members take their paths from it.
ConfigFixture::ConfigFixture()
    : common_(world_.setFolder("TWQZ_COMMON_DATA_DIR", "common")), log_(world_.root() + "/agent.log")
{
    resetRecords();
    tw::netagent::SetupLogger(log_, false, false);
    tw::netagent::SetLogLevel("debug");
}

ConfigFixture::~ConfigFixture()
{
    tw::netagent::ReleaseLogger();
    resetRecords();
}

std::string ConfigFixture::dataFolder() const { return common_ + "/VORA/Tintwise RizAzoru"; }

std::string ConfigFixture::file(const std::string& name) const { return world_.root() + "/" + name; }

void ConfigFixture::write(const std::string& path, const std::string& text) const
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ConfigFixture::read(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ConfigFixture::exists(const std::string& path) const
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

unsigned ConfigFixture::modeOf(const std::string& path) const
{
    struct stat info;
    // The mask keeps the set-id and sticky bits besides the nine access bits, so a setgid folder
    // reads as 02770, not 0770.
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
}

std::vector<std::string> ConfigFixture::logLines() const
{
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
        // Cuts whatever stands before the level tag: "x\t[Debug]\ty" becomes "[Debug]\ty". A line
        // without a tag is kept whole.
        const std::size_t tag = line.find("\t[");
        lines.push_back(tag == std::string::npos ? line : line.substr(tag + 1));
    }
    return lines;
}
