/*
 * Converts between a profile's localised text tags and lists of UTF-8 entries, going through
 * LittleCMS's multi-localised text objects. Language and country are held as 16-bit numbers, first
 * letter in the high byte, and turn into two-letter strings only around the library calls.
 * Changing one localisation is a round trip: the whole tag is read, one entry is edited or added,
 * and the whole list is written back. The letter check stands apart from that path, since neither
 * writing method calls it.
 */
#include "TextTags.h"

#include <cctype>
#include <cwchar>

#include "TextCodec.h"
#include "profilekit/ProfileKitException.h"

namespace profilekit {

namespace {

// 0x656E becomes "en"; code 0 becomes null characters, which LittleCMS takes as no language or no
// country.
void codeText(uint16_t code, char out[3])
{
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    out[2] = '\0';
}

uint16_t codeValue(const char c[3])
{
    // Without the unsigned casts a byte of 0x80 or above would sign-extend and overwrite the other
    // half.
    return static_cast<uint16_t>((static_cast<unsigned char>(c[0]) << 8) | static_cast<unsigned char>(c[1]));
}

bool isLetterPair(uint16_t code)
{
    // The 0x80 limits keep out letters that isalpha may accept in some locales.
    return std::isalpha(code >> 8) && std::isalpha(code & 0xFF) && (code >> 8) < 0x80 && (code & 0xFF) < 0x80;
}

} // namespace

void TextTags::checkCodes(uint16_t language, uint16_t country)
{
    if (!isLetterPair(language) || !isLetterPair(country))
        throw ProfileKitException(IccProfErrBadArgument, "language and country must be two letters each");
}

std::vector<TextTags::Entry> TextTags::read(cmsHPROFILE h, cmsTagSignature sig)
{
    std::vector<Entry> entries;
    if (!cmsIsTag(h, sig))
        return entries;
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(h, sig));
    if (!mlu)
        throw ProfileKitException(IccProfErrWrongTagType, "tag holds no readable text");
    const cmsUInt32Number n = cmsMLUtranslationsCount(mlu);
    for (cmsUInt32Number i = 0; i < n; ++i) {
        char lang[3] = {0}, country[3] = {0};
        if (!cmsMLUtranslationsCodes(mlu, i, lang, country))
            continue;
        // With no buffer the call returns the size in bytes; the extra character below keeps the
        // string terminated even when that size is 0.
        const cmsUInt32Number bytes = cmsMLUgetWide(mlu, lang, country, nullptr, 0);
        std::wstring wide(bytes / sizeof(wchar_t) + 1, L'\0');
        if (bytes > 0)
            cmsMLUgetWide(mlu, lang, country, wide.data(), static_cast<cmsUInt32Number>(wide.size() * sizeof(wchar_t)));
        // Cuts off the terminator and the spare character, which would otherwise end up inside the
        // UTF-8 text.
        wide.resize(std::wcslen(wide.c_str()));
        entries.push_back({codeValue(lang), codeValue(country), TextCodec::toUtf8(wide)});
    }
    return entries;
}

void TextTags::write(cmsHPROFILE h, cmsTagSignature sig, const std::vector<Entry>& entries)
{
    std::vector<std::wstring> wide;
    for (const Entry& e : entries)
        wide.push_back(TextCodec::fromUtf8(e.text)); // may throw: before any allocation
    cmsMLU* mlu = cmsMLUalloc(cmsGetProfileContextID(h), static_cast<cmsUInt32Number>(entries.size()));
    if (!mlu)
        throw ProfileKitException(IccProfErrEngine, "out of memory for a text tag");
    bool ok = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        char lang[3], country[3];
        codeText(entries[i].language, lang);
        codeText(entries[i].country, country);
        // After the first failure the rest is skipped and the tag is not written, yet the free
        // below still runs before the throw.
        ok = ok && cmsMLUsetWide(mlu, lang, country, wide[i].c_str());
    }
    ok = ok && cmsWriteTag(h, sig, mlu);
    cmsMLUfree(mlu);
    if (!ok)
        throw ProfileKitException(IccProfErrEngine, "the text tag cannot be stored");
}

void TextTags::put(cmsHPROFILE h, cmsTagSignature sig, uint16_t language, uint16_t country, const std::string& text)
{
    TextCodec::fromUtf8(text); // refuse bad text before touching the tag
    std::vector<Entry> entries;
    try {
        entries = read(h, sig);
    } catch (const ProfileKitException& e) {
        if (e.code() != IccProfErrWrongTagType)
            throw;
        entries.clear(); // an unreadable old tag is replaced
    }
    bool replaced = false;
    // No early exit, so if the pair occurs twice both entries get the new text.
    for (Entry& e : entries)
        if (e.language == language && e.country == country) {
            e.text = text;
            replaced = true;
        }
    if (!replaced)
        entries.push_back({language, country, text});
    write(h, sig, entries);
}

} // namespace profilekit
