// String helpers: joining, splitting and file-system text conversion.
#pragma once
#include <string>
#include <vector>

namespace vora {

std::string join_strings(const std::vector<std::string>& items, const std::string& separator);
// The search resumes one character after the start of each occurrence. An empty
// separator gives the whole text as the one piece.
std::vector<std::string> split_string(const std::string& text, const std::string& separator);
// File names here are UTF-8 bytes: both directions check the text and return it
// unchanged, or "" when it is empty or not valid UTF-8.
std::string system_to_utf8(const std::string& path);
std::string utf8_to_system(const std::string& text);

} // namespace vora
