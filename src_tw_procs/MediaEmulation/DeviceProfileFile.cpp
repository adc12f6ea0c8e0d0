#include "MediaEmulation/DeviceProfileFile.h"

#include <sys/stat.h>

#include "profilekit/ProfileKit.h"

bool DeviceProfileFile::save(int32_t profile, const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return false;
    // The profile kit replaces the file whole. A profile is for everybody to read, as a plainly created file
    // would be, whatever mode an older one had.
    return IccProfSave(profile, path.c_str()) == IccProfErrNone && ::chmod(path.c_str(), 0644) == 0;
}
