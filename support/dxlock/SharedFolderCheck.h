// Whether a folder that other users may write to is safe to keep lock files in.
#pragma once
#include <sys/stat.h>

#include <string>

namespace dxlock {

// A folder that others may write to must have the sticky bit (nobody removes or replaces
// another's files) and belong to this user or root (its owner could). True when st passes;
// otherwise why says what is wrong.
bool IsSafeSharedFolder(const struct stat& st, std::string& why);
// True when the folder passes; otherwise tells so on standard error, once per folder and reason.
bool CheckSharedFolder(const std::string& path, const struct stat& st);

} // namespace dxlock
