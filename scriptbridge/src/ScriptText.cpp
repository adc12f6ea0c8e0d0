/*
 * Turns plain text into pieces of script source: escaped literals, tell blocks and formatted
 * lines. Both literal functions use the same escaping and differ only in the quote character they
 * protect.
 */
#include "ScriptText.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace ypl {

namespace {

// Reads each character once, so the backslashes it adds are not escaped again. The other kind of
// quote passes through unchanged.
std::string escaped(const std::string& text, char quote)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c == quote)
                out += '\\';
            out += c;
        }
    }
    return out;
}

} // namespace

std::string ScriptText::literal(const std::string& text) { return escaped(text, '"'); }

std::string ScriptText::javaScriptLiteral(const std::string& text) { return escaped(text, '\''); }

// Only the name is escaped; lines is script source and must end with a line feed, because "end
// tell" follows directly.
std::string ScriptText::tell(const std::string& application, const std::string& lines)
{
    return "tell application \"" + literal(application) + "\"\n" + lines + "end tell\n";
}

std::string ScriptText::format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // One extra byte holds the terminator, which is not copied into the result. A formatting
        // error or empty output skips this and gives an empty string.
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, again);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

} // namespace ypl
