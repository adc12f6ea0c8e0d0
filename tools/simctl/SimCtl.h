// The control program of the simulated world: its commands, runnable from a test as well as from main.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace twqz::simctl {

class SimCtl {
public:
    // Runs one command line (without the program name); 0 on success, 1 on a failed command,
    // 2 on a usage error. Results go to `out`, errors to `err`.
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void usage(std::ostream& out);
    // Every element and attribute a world file may hold, with its default (`simctl help world`).
    static void worldHelp(std::ostream& out);
};

} // namespace twqz::simctl
