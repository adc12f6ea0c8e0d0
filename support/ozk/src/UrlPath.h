// File URLs to path text, and path text into a caller's buffer under the size convention.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "colorsync/Dictionary.h"

namespace ozk::util {

// The URL's POSIX path as UTF-8 text, converted into a buffer that starts at 1024 bytes and is
// doubled after each failed try, seven tries in all; nothing when it never fits or is empty.
std::optional<std::string> url_to_text(const twqz::colorsync::Url& url);

// Folder of the URL's path (cut at its last backslash, else its last "/") into the buffer:
// a null buffer stores length + 1; a null length gives OZK_NULL_ARGUMENT; too small gives OZK_BUFFER_TOO_SMALL.
std::int32_t store_url_as_path(const twqz::colorsync::Url& url, char* buffer, unsigned long* length);

// The size convention alone: text into the buffer or its size into *length.
std::int32_t store_text(const std::string& text, char* buffer, unsigned long* length);

} // namespace ozk::util
