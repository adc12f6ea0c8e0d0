#include "IccCheck.h"

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <type_traits>

namespace icctest {

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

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
    cmsMLUgetWide(mlu, language, country, buf, sizeof buf);
    std::string out;
    for (const wchar_t* p = buf; *p; ++p) {
        const uint32_t c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p));
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool haveIccDump() { return std::system("command -v iccdump >/dev/null 2>&1") == 0; }

int iccDump(const std::string& path, std::string& output)
{
    const std::string cmd = "iccdump -v 3 '" + path + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    output.clear();
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace icctest
