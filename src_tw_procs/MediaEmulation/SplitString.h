// Splits a text at every occurrence of a separator, resuming behind the whole separator.
#pragma once

#include <string>
#include <vector>

namespace vora::http {

// The pieces between occurrences of separator, the last running to the end; a text without the
// separator (or an empty separator) gives the whole text as the one piece. Unlike the framework's
// splitter, "\r\n" leaves no "\n" at the start of later pieces.
std::vector<std::string> split_string(const std::string& text, const std::string& separator);

} // namespace vora::http
