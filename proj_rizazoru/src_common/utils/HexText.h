// Bytes as lower-case hexadecimal text without line breaks, and back.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru {

std::string ToHex(const std::string& bytes);
// The bytes of the text; false, out untouched, for an odd length or a character that is no hex digit.
bool FromHex(const std::string& hex, std::string& out);

} // namespace tw::rizazoru
