// The supported releases of the two applications: codes, install folders and the names they run under.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ypl {

struct Release {
    std::uint32_t code;
    const char* folder;  // in the applications folder when installed
    const char* running; // the running application's name
    const char* launch;  // the name launched
};

class ReleaseTables {
public:
    // Newest first.
    static const std::vector<Release>& acrobat();
    static const std::vector<Release>& photoshop();
    // The code's entry; null for a code not in the table.
    static const Release* find(const std::vector<Release>& table, std::uint32_t code);
    // The first release, newest first, whose folder is among the folder's entries; 0 when none.
    static std::uint32_t newestInstalled(const std::vector<Release>& table, const std::string& folder);
};

} // namespace ypl
