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

// Every byte that is not part of a well-formed UTF-8 sequence written as "\xNN": a server's bytes
// then keep the log a UTF-8 text whatever they were.
std::string EscapeForLog(const std::string& text);

// The text cut to `limit` bytes, never inside a UTF-8 sequence, with a note of how much was left
// out, and escaped as above.
std::string CutForLog(const std::string& text, std::size_t limit = kLoggedTextLimit);

} // namespace api
} // namespace rizazoru
} // namespace tw
