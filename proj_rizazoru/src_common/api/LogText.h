// What the agent may write to its log of the texts it exchanges with the server.
#pragma once

#include <cstddef>
#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace api {

// The longest piece of a server's answer or of an error message that goes into the log.
constexpr std::size_t kLoggedTextLimit = 1024;

// The XML with the text of every PCCode and ConnectionCode element replaced by "****": the two
// codes are this PC's credentials with the server.
std::string MaskCodes(const std::string& xml);

// The text cut to `limit` bytes, with a note of how much was left out.
std::string CutForLog(const std::string& text, std::size_t limit = kLoggedTextLimit);

} // namespace api
} // namespace rizazoru
} // namespace tw
