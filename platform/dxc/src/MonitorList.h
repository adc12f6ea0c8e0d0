// The monitors the last search found, in index order, until the next search or release.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dxc/MonitorBackend.h"

namespace twqz::dxc {

class MonitorList {
public:
    static MonitorList& instance();

    // Every connected monitor of the back end, in its order; the count.
    int find(MonitorBackend& backend);
    void release();
    int count();
    // False past the last monitor.
    bool at(int index, std::string& serial, std::string& product);

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> found_;
};

} // namespace twqz::dxc
