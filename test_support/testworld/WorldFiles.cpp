/*
 * Lists what is wrong with a world folder as readable lines; an empty list means no problem was
 * found. The XML files are first parsed on their own, then the folder is opened as a real world
 * and its parts are loaded, with an exception becoming one more line.
 */
#include "testworld/WorldFiles.h"

#include <tinyxml2.h>

#include <exception>
#include <filesystem>

#include "sim/SimClock.h"
#include "sim/World.h"

namespace twqz_test {

std::vector<std::string> WorldFiles::damaged(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".xml")
            continue;
        tinyxml2::XMLDocument doc;
        if (doc.LoadFile(entry.path().c_str()) != tinyxml2::XML_SUCCESS)
            out.push_back(entry.path().filename().string() + ": " + doc.ErrorStr());
    }
    // A folder that cannot be opened sets the error code instead of throwing, and the loop body is
    // then skipped.
    if (ec)
        out.push_back(folder + ": " + ec.message());
    // Opening a folder without a world file would make a new one.
    if (!std::filesystem::exists(folder + "/world.xml")) {
        out.push_back("world.xml is missing");
        return out;
    }
    try {
        twqz::sim::World world(folder);
        auto config = world.config();
        for (const auto& monitor : config->monitors)
            if (!std::filesystem::exists(world.monitorPath(monitor.serial)))
                out.push_back("the store of monitor " + monitor.serial + " is missing");
        for (const auto& display : config->displays)
            world.display(display.id)->gammaTable();
        world.clock().nowMs();
    } catch (const std::exception& e) {
        out.push_back(e.what());
    }
    return out;
}

} // namespace twqz_test
