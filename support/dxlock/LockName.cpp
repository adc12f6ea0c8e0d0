/*
 * Accepts or refuses a lock name by plain substring searches; an empty name passes.
 */
#include "LockName.h"

bool IsSafeLockName(const std::string& name)
{
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}
