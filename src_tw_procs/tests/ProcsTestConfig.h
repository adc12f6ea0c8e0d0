// The plug-in's configuration file as a test writes it: where the measure log goes and whether patches are drawn by
// software.
#pragma once

#include <string>
#include <vector>

namespace procs_test {

class ProcsTestConfig {
public:
    // Writes the configuration with this measure log and loads it.
    static void write(const std::string& measureLog, bool useSoftwarePatch);
    // The lines of a log file (none when it is missing).
    static std::vector<std::string> lines(const std::string& path);
};

} // namespace procs_test
