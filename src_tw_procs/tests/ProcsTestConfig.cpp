/*
 * Writes the plug-in's settings file, has the shared configuration read it, and reads log files
 * back as lines.
 */
#include "tests/ProcsTestConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TWProcsConfig.h"

namespace procs_test {

void ProcsTestConfig::write(const std::string& measureLog, bool useSoftwarePatch)
{
    const std::string folder = TWProcsConfig::configurationDirectory();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A fatal failure leaves write() alone; the calling test carries on.
    ASSERT_FALSE(error) << folder << ": " << error.message();
    // The stream is a temporary that closes at the end of this statement, so load() below finds
    // the whole file on disk.
    std::ofstream(folder + "/config_twcore.xml")
        << "<config><measureLog>" << measureLog << "</measureLog><useSoftwarePatch>"
        << (useSoftwarePatch ? "true" : "false") << "</useSoftwarePatch></config>";
    TWProcsConfig::Inst()->load();
}

std::vector<std::string> ProcsTestConfig::lines(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

} // namespace procs_test
