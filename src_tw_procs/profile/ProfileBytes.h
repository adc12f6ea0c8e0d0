// Whether bytes a client sent are an ICC profile that may be written and assigned to a display.
#pragma once

#include <cstddef>

class ProfileBytes {
public:
    // A whole profile: at least a header and a tag count, the size in the header equal to the
    // length, the file signature "acsp" at byte 36, and LittleCMS opens it.
    static bool isProfile(const unsigned char* bytes, std::size_t length);
};
