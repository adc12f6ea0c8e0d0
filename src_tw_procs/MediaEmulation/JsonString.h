// A text as a JSON string literal that is also safe inside an HTML or XHTML script element.
#pragma once

#include <string>

namespace vora::http {

// The text in double quotes with '"', '\\', control characters, '<', '>', '&', '\'' and the
// line and paragraph separators U+2028 and U+2029 escaped, so it can neither end the string nor
// the script element around it. Other bytes pass unchanged.
std::string jsonString(const std::string& text);

} // namespace vora::http
