/*
 * Lists the serial ports that may lead to a light box and reads facts from their paths. The list
 * comes from an override or from the nodes in /dev, and its order gives the port index, which is
 * why the nodes are sorted. The override is shared by the whole process under a mutex; the scan
 * keeps no state.
 */
#include "JUSTBoothLink2/SerialPortList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace jbl {

namespace {

// Longer paths do not fit the 256-byte buffer the ports are read into.
constexpr std::size_t kMaxPath = 255;
// Leaves room for the NUL in the box's 16-byte serial number field.
constexpr std::size_t kMaxSerial = 15;

std::mutex& overrideMutex()
{
    static std::mutex m;
    return m;
}

std::optional<std::vector<std::string>>& overrideList()
{
    static std::optional<std::vector<std::string>> list;
    return list;
}

// "ttyUSB10" -> ("ttyUSB", 10): device nodes sort by kind, then by number.
std::pair<std::string, long> nodeKey(const std::string& name)
{
    std::size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])))
        --i;
    // A name without digits gets -1 and sorts before number 0. Comparing numbers puts ttyUSB2
    // ahead of ttyUSB10, which plain text order would reverse.
    long n = i < name.size() ? std::strtol(name.c_str() + i, nullptr, 10) : -1;
    return {name.substr(0, i), n};
}

bool isRfcomm(const std::string& path)
{
    return std::filesystem::path(path).filename().string().rfind("rfcomm", 0) == 0;
}

std::vector<std::string> deviceNodes()
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a /dev that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = e.path().filename().string();
        for (const char* kind : {"ttyUSB", "ttyACM", "rfcomm"})
            if (name.rfind(kind, 0) == 0 && name.size() > std::char_traits<char>::length(kind))
                names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return nodeKey(a) < nodeKey(b); });
    for (auto& name : names)
        name = "/dev/" + name;
    return names;
}

} // namespace

std::vector<std::string> SerialPortList::paths()
{
    std::optional<std::vector<std::string>> set;
    {
        std::lock_guard<std::mutex> g(overrideMutex());
        // Copied under the lock so that the scan runs outside it. An override with an empty list
        // means no ports; only a missing override leads to the scan.
        set = overrideList();
    }
    std::vector<std::string> found = set ? std::move(*set) : deviceNodes();
    found.erase(std::remove_if(found.begin(), found.end(), [](const std::string& p) { return p.size() > kMaxPath; }),
                found.end());
    return found;
}

void SerialPortList::setOverride(std::optional<std::vector<std::string>> paths)
{
    std::lock_guard<std::mutex> g(overrideMutex());
    overrideList() = std::move(paths);
}

bool SerialPortList::isBluetooth(const std::string& path)
{
    if (path.find("cu.Bluetooth") != std::string::npos || isRfcomm(path))
        return true;
    std::error_code ec;
    // Resolves links, so a plain name that leads to rfcomm7 is caught too. A path that cannot be
    // resolved is judged by its name alone.
    const auto target = std::filesystem::canonical(path, ec);
    return !ec && isRfcomm(target.string());
}

std::string SerialPortList::serialOf(const std::string& path)
{
    const std::size_t dash = path.rfind('-');
    if (dash == std::string::npos)
        return path.substr(0, kMaxSerial);
    return path.substr(dash + 1, kMaxSerial);
}

} // namespace jbl
