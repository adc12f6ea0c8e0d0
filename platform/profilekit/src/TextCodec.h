// UTF-8 to and from the engine's wide texts, and copying a text into a caller's fixed buffer.
#pragma once

#include <cstddef>
#include <string>

namespace profilekit {

class TextCodec {
public:
    // Throws IccProfErrBadArgument for text that is not valid UTF-8.
    static std::wstring fromUtf8(const std::string& text);
    static std::string toUtf8(const std::wstring& text);
    // Copies text into buffer of capacity bytes, cut at a character boundary, NUL-terminated.
    static void copyOut(const std::string& text, char* buffer, size_t capacity);
};

} // namespace profilekit
