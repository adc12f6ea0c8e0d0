// Whether a name from outside may stand as one file name inside a folder of ours.
#pragma once

#include <string>

namespace twbase {

// One path component: not empty, at most 255 bytes, not "." or "..", no separator and no NUL.
inline bool IsSingleFileName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace twbase
