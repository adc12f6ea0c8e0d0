#include "EnvironmentSystemVersion.h"

#include <cstdlib>

namespace {
// A current system: the warnings of old systems do not run.
const unsigned kDefaultVersion = 0x10D0;
} // namespace

unsigned EnvironmentSystemVersion::version()
{
    const char* v = std::getenv("TWQZ_SYSTEM_VERSION");
    if (!v || !*v)
        return kDefaultVersion;
    return static_cast<unsigned>(std::strtoul(v, nullptr, 0));
}
