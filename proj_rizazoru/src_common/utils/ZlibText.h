// zlib streams of the CAL data, through Poco's deflating and inflating streams.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru {

// Far above any monitor's CAL data; an inflated stream longer than this is refused as damaged.
constexpr std::size_t kMaxInflatedText = 64u * 1024u * 1024u;

// The text as one zlib stream at the default level.
std::vector<unsigned char> DeflateText(const std::string& text);
// The text of the zlib stream that starts at data; bytes after the stream's end are ignored.
// Throws Poco::IOException for a damaged or truncated stream and one that inflates past kMaxInflatedText.
std::string InflateText(const unsigned char* data, std::size_t length);

} // namespace tw::rizazoru
