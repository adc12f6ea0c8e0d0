/*
 * Lets tests judge written profiles by two routes. One reads tags through an open LittleCMS
 * handle; the other runs the iccdump and profcheck programs in a shell and picks the results out
 * of their printed text. The two programs may not be installed, so a test asks the matching
 * presence check before it relies on them.
 */
#include "IccCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <type_traits>

namespace icctest {

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy the bytes unformatted, so whitespace is kept. A file that
    // cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Needs at least four characters, padding spaces included: "RGB " gives 0x52474220.
uint32_t sig(const char* f)
{
    return (uint32_t(uint8_t(f[0])) << 24) | (uint32_t(uint8_t(f[1])) << 16) | (uint32_t(uint8_t(f[2])) << 8) |
           uint8_t(f[3]);
}

uint32_t storedTagType(cmsHPROFILE h, cmsTagSignature tag)
{
    if (!cmsIsTag(h, tag))
        return 0;
    const cmsUInt32Number n = cmsReadRawTag(h, tag, nullptr, 0);
    std::vector<uint8_t> raw(n);
    // A tag of fewer than four bytes has no full type signature and gives 0, just as an absent one
    // does.
    if (n < 4 || cmsReadRawTag(h, tag, raw.data(), n) != n)
        return 0;
    return be32(raw, 0);
}

std::string mluText(cmsHPROFILE h, cmsTagSignature tag, const char* language, const char* country)
{
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(h, tag));
    if (!mlu)
        return "<no tag>";
    wchar_t buf[512] = {0};
    // LittleCMS falls back to another translation when the exact pair is missing, so getting a
    // text back does not prove that this localisation exists. Texts that overflow the buffer are
    // cut.
    cmsMLUgetWide(mlu, language, country, buf, sizeof buf);
    std::string out;
    for (const wchar_t* p = buf; *p; ++p) {
        const uint32_t c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p));
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800) {
            // Two-byte form: U+00E9 becomes C3 A9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            // Three-byte form: U+30C7 becomes E3 83 87.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool haveIccDump() { return std::system("command -v iccdump >/dev/null 2>&1") == 0; }

namespace {

// Runs a shell command line; its exit status, with everything it printed in output.
int run(const std::string& cmd, std::string& output)
{
    // Error output is merged in, so messages a tool prints on failure reach the caller too.
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    output.clear();
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    const int status = ::pclose(p);
    // A command ended by a signal has no exit status and gives -1, the same as a shell that could
    // not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The number after the first occurrence of key in text.
bool numberAfter(const std::string& text, const std::string& key, double& value)
{
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    // Whatever stands between the key and the first digit is skipped, so "avg = 0.42" yields 0.42;
    // a minus sign would be skipped as well. On failure value keeps its old content.
    const size_t digit = text.find_first_of("0123456789", at + key.size());
    if (digit == std::string::npos)
        return false;
    value = std::atof(text.c_str() + digit);
    return true;
}

} // namespace

int iccDump(const std::string& path, std::string& output) { return run("iccdump -v 3 '" + path + "'", output); }

std::vector<std::string> unreadableTags(const std::string& dump)
{
    std::vector<std::string> tags;
    size_t at = 0;
    while ((at = dump.find("\ntag ", at)) != std::string::npos) {
        // Each block runs from one "tag " line to the next. Searching from at + 1 avoids finding
        // the same line again.
        const size_t next = dump.find("\ntag ", at + 1);
        const std::string block = dump.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const size_t sigAt = block.find("sig      '");
        // The searched label is ten characters long, so the four-character signature starts at
        // sigAt + 10.
        if (block.find("Unable to read") != std::string::npos && sigAt != std::string::npos)
            tags.push_back(block.substr(sigAt + 10, 4));
        // After the last block the position moves to the end of the dump, where the next search
        // finds nothing and the loop stops.
        at = next == std::string::npos ? dump.size() : next;
    }
    return tags;
}

bool haveProfCheck() { return std::system("command -v profcheck >/dev/null 2>&1") == 0; }

bool profCheck(const std::string& path, const std::vector<std::array<double, 3>>& rgb,
               const std::vector<std::array<double, 3>>& pcs, double& avg, double& max, std::string& output)
{
    // The readings go into a file beside the profile, which must therefore lie in a writable
    // folder; it is removed after the run.
    const std::string data = path + ".ti3";
    {
        // The inner scope closes the stream, so the data is on disk before the checker reads it.
        std::ofstream out(data);
        out << "CTI3\n\nDESCRIPTOR \"Display profile check\"\nORIGINATOR \"test\"\nKEYWORD \"DEVICE_CLASS\"\n"
               "DEVICE_CLASS \"DISPLAY\"\nKEYWORD \"COLOR_REP\"\nCOLOR_REP \"RGB_XYZ\"\n\nNUMBER_OF_FIELDS 7\n"
               "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\n"
            << "NUMBER_OF_SETS " << rgb.size() << "\nBEGIN_DATA\n";
        // Device values and XYZ are scaled from 0..1 to 0..100, so 0.5 is written as 50. The set
        // count above comes from rgb alone, so pcs must be as long.
        for (size_t i = 0; i < rgb.size() && i < pcs.size(); ++i)
            out << i + 1 << " " << rgb[i][0] * 100 << " " << rgb[i][1] * 100 << " " << rgb[i][2] * 100 << " "
                << pcs[i][0] * 100 << " " << pcs[i][1] * 100 << " " << pcs[i][2] * 100 << "\n";
        out << "END_DATA\n";
    }
    run("profcheck -I r '" + data + "' '" + path + "'", output);
    std::remove(data.c_str());
    // The verdict rests on finding both numbers, not on the exit status. max may already be set
    // when avg is missing and the result is false.
    return numberAfter(output, "max.", max) && numberAfter(output, "avg", avg);
}

} // namespace icctest
