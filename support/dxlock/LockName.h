// Which names may become part of a lock file's name.
#pragma once
#include <string>

// False for names that could lead the lock file out of the lock folder:
// a "/", a "..", or an embedded NUL.
bool IsSafeLockName(const std::string& name);
