// The HTTP versions the patch server reads and writes, and their texts.
#pragma once

#include <string>

namespace vora::http {

enum class Version { Http09 = 0, Http10 = 1, Http11 = 2 };

// "HTTP/0.9", "HTTP/1.0" or "HTTP/1.1"; empty for a value outside the enumeration.
std::string versionText(Version version);

} // namespace vora::http
