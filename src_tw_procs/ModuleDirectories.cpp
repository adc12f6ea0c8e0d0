#include "ModuleDirectories.h"

#include <unistd.h>

#include <vector>

namespace {

// What the kernel names as this process's executable; empty when that fails.
std::string executablePath()
{
    // Doubling from 512 bytes, five attempts in all, as a path longer than
    // 8 KiB is not one we can load from anyway.
    std::size_t size = 512;
    for (int attempt = 0; attempt < 5; ++attempt, size *= 2) {
        std::vector<char> buffer(size, '\0');
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    return std::string();
}

std::string parentOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string besideExecutableFolder(const char* name)
{
    std::string executableFolder = GetExecutableDirectory();
    if (executableFolder.empty())
        return std::string();
    return parentOf(executableFolder) + name;
}

} // namespace

std::string GetExecutableDirectory() { return parentOf(executablePath()); }

std::string GetStandardLibsDirectory() { return besideExecutableFolder("/libs"); }

std::string GetStandardFrameworksDirectory() { return besideExecutableFolder("/Frameworks"); }
