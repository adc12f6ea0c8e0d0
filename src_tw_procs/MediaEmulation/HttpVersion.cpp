/*
 * Maps each version to a fixed text; a value matching no case reaches the final return.
 */
#include "MediaEmulation/HttpVersion.h"

namespace vora::http {

std::string versionText(Version version)
{
    switch (version) {
    case Version::Http09: return "HTTP/0.9";
    case Version::Http10: return "HTTP/1.0";
    case Version::Http11: return "HTTP/1.1";
    }
    return "";
}

} // namespace vora::http
