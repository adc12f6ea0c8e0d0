// One answer of the patch server: status line, headers in name order, an empty line and the body.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "MediaEmulation/HttpVersion.h"

namespace vora::http {

class response {
public:
    std::uint16_t status = 0;
    Version version = Version::Http11;
    // Sorted by name, which fixes the order of the header lines.
    std::map<std::string, std::string> headers;
    std::string body;

    // The whole answer: build_status(), build_header(), "\n", body. Every line ends in one line feed.
    std::string str() const;
    // "<version> <code> <reason>\n"; empty for an unknown version or status code.
    std::string build_status() const;
    // "Name:value\n" for each header, no blank after the colon.
    std::string build_header() const;
};

} // namespace vora::http
