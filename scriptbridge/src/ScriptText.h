// Builds script text: literals that stay one string whatever they hold, and printf-style lines.
#pragma once

#include <string>

namespace ypl {

class ScriptText {
public:
    // The text escaped for the inside of a double-quoted script string: backslash, double quote,
    // line feed, return and tab become backslash escapes.
    static std::string literal(const std::string& text);
    // The text escaped for the inside of a single-quoted JavaScript string.
    static std::string javaScriptLiteral(const std::string& text);
    // "tell application \"<name>\"\n" + lines + "end tell\n".
    static std::string tell(const std::string& application, const std::string& lines);
    // printf into a string.
    static std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace ypl
