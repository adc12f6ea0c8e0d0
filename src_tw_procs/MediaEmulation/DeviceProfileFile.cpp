#include "MediaEmulation/DeviceProfileFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "profilekit/ProfileKit.h"

bool DeviceProfileFile::save(int32_t profile, const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return false;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // A profile is for everybody to read, as a plainly created file would be.
    const bool ready = ::fchmod(fd, 0644) == 0;
    ::close(fd);
    const std::string tempPath(temp.data());
    if (ready && IccProfSave(profile, tempPath.c_str()) == IccProfErrNone &&
        std::rename(tempPath.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(tempPath.c_str());
    return false;
}
