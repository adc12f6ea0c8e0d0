// Reads the test plug-ins' journal: one line per entry-point call.
#pragma once
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> readJournal(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
