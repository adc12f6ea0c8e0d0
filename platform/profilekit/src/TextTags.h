// The localised text tags ('desc', 'cprt', 'dscm') as lists of (language, country, text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <lcms2.h>

namespace profilekit {

class TextTags {
public:
    struct Entry {
        uint16_t language = 0; // 0 for a plain, unlocalised text
        uint16_t country = 0;
        std::string text; // UTF-8
    };

    // Empty when the tag is absent; throws IccProfErrWrongTagType when it holds no text.
    static std::vector<Entry> read(cmsHPROFILE h, cmsTagSignature sig);
    // Replaces the tag with these entries.
    static void write(cmsHPROFILE h, cmsTagSignature sig, const std::vector<Entry>& entries);
    // Adds or replaces one localisation, keeping the others.
    static void put(cmsHPROFILE h, cmsTagSignature sig, uint16_t language, uint16_t country, const std::string& text);
    // Throws IccProfErrBadArgument unless both codes are two ASCII letters.
    static void checkCodes(uint16_t language, uint16_t country);
};

} // namespace profilekit
