// Runs a helper program with an argument vector, never through a shell, and waits for it.
#pragma once

#include <string>
#include <vector>

namespace tw {
namespace profile {

class HelperProcess {
public:
    // A helper that has not exited by then is killed and counts as failed.
    static constexpr int kTimeLimitMs = 60000;

    // The exit status of program started with args (argv[0] is program) and this process's
    // environment; -1 when it could not start, did not exit normally or ran out of time.
    static int run(const std::string& program, const std::vector<std::string>& args);
    // The same, with its standard output collected while it runs. output is the whole text when
    // it is valid UTF-8, else empty.
    static int run(const std::string& program, const std::vector<std::string>& args, std::string& output);
};

} // namespace profile
} // namespace tw
