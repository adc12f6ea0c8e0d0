/*
 * Turns file URLs into text and copies text to C callers, who ask for the size with a null buffer
 * and call again with room for it. A folder request passes through conversion, cut and store in
 * turn.
 */
#include "UrlPath.h"

#include <cstring>
#include <vector>

#include "Error.h"
#include "ozk/ozk.h"

namespace ozk::util {

std::optional<std::string> url_to_text(const twqz::colorsync::Url& url)
{
    // The text ends at its first zero byte, as a C conversion would leave it.
    std::string text = url.path.substr(0, url.path.find('\0'));
    // The sizes run from 1024 to 65536, so the longest text accepted is 65535 bytes plus its zero.
    std::size_t size = 1024;
    for (int attempt = 0; attempt < 7; ++attempt, size *= 2)
        if (text.size() + 1 <= size)
            return text.empty() ? std::nullopt : std::optional<std::string>(text);
    return std::nullopt;
}

std::int32_t store_text(const std::string& text, char* buffer, unsigned long* length)
{
    if (!length)
        return OZK_NULL_ARGUMENT;
    if (!buffer) {
        *length = text.size() + 1;
        return OZK_OK;
    }
    if (*length <= text.size())
        return OZK_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return OZK_OK;
}

std::int32_t store_url_as_path(const twqz::colorsync::Url& url, char* buffer, unsigned long* length)
{
    if (!length)
        return OZK_NULL_ARGUMENT;
    auto text = url_to_text(url);
    if (!text)
        return OZK_FAILURE;
    // In "/a\b/c" the backslash wins though a "/" follows, giving "/a".
    std::size_t cut = text->rfind('\\');
    if (cut == std::string::npos)
        cut = text->rfind('/');
    return store_text(cut == std::string::npos ? *text : text->substr(0, cut), buffer, length);
}

} // namespace ozk::util
