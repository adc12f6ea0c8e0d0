// Whether a world folder reads back whole, as after a process that wrote it was stopped or killed.
#pragma once

#include <string>
#include <vector>

namespace twqz_test {

class WorldFiles {
public:
    // What does not read back, one line per file: every XML file of the folder must parse, the world
    // file must load, and each display's file and the clock must read. Empty when all is whole.
    static std::vector<std::string> damaged(const std::string& folder);
};

} // namespace twqz_test
