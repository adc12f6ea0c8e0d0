// Hands a text back by size query, reading the caller's length as the buffer's capacity.
#pragma once

#include <string>

namespace tw {
namespace profile {

enum class TextResult { Delivered, TooSmall };

// length (when not null) receives text size + 1. A buffer gets the text and its zero only when
// *length said it holds that many bytes; a buffer without a length, or a smaller one, gets nothing.
TextResult DeliverText(const std::string& text, char* buffer, unsigned long* length);

} // namespace profile
} // namespace tw
