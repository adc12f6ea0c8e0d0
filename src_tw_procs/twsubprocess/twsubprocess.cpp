// twsubprocess: assigns or reads the display profile of one monitor, in a process of its own.
//
//   twsubprocess ApplyICCProfile <serial> <product> <profile path>
//   twsubprocess GetICCProfile <serial> <product> <text>
//
// Exit status 0 on success; GetICCProfile writes the profile path to standard
// output as it is, with no line end.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "colorsync/ProfileRef.h"
#include "vora/ColorManagement.h"
#include "vora/ScreenManager.h"

namespace {

enum Status { kOk = 0, kFailed = 1, kUsage = 2 };

// The colour-management device id of the monitor's display (matched by serial).
bool deviceIdOf(const std::string& serial, std::string& id)
{
    vora::ScreenManager& screens = vora::ScreenManager::Inst();
    screens.detect();
    try {
        id = screens.getScreen(serial, "").getDeviceID();
    } catch (const std::exception&) {
        return false;
    }
    return !id.empty();
}

int apply(const std::string& serial, const std::string& path)
{
    // Only a file that holds a profile becomes a display's profile.
    if (!twqz::colorsync::ProfileRef::open(path))
        return kFailed;
    std::string id;
    if (!deviceIdOf(serial, id))
        return kFailed;
    return vora::CMMApplyProfile(id, path.c_str()) == vora::kErrorSuccess ? kOk : kFailed;
}

int get(const std::string& serial)
{
    std::string id;
    if (!deviceIdOf(serial, id))
        return kFailed;
    unsigned long size = 0;
    if (vora::CMMGetCurrentAppliedProfilePath(id, nullptr, &size) != vora::kErrorSuccess || size == 0)
        return kFailed;
    std::vector<char> buffer(size, '\0');
    if (vora::CMMGetCurrentAppliedProfilePath(id, buffer.data(), &size) != vora::kErrorSuccess)
        return kFailed;
    const std::size_t length = ::strnlen(buffer.data(), buffer.size());
    if (std::fwrite(buffer.data(), 1, length, stdout) != length || std::fflush(stdout) != 0)
        return kFailed;
    return kOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: twsubprocess ApplyICCProfile|GetICCProfile <serial> <product> <text>\n");
        return kUsage;
    }
    const std::string command = argv[1];
    try {
        if (command == "ApplyICCProfile")
            return apply(argv[2], argv[4]);
        if (command == "GetICCProfile")
            return get(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twsubprocess: %s\n", e.what());
        return kFailed;
    }
    std::fprintf(stderr, "twsubprocess: unknown command %s\n", argv[1]);
    return kUsage;
}
