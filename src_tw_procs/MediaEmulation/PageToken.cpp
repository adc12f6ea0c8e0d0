/*
 * Draws random page tokens and matches request paths against them. The bytes come from the
 * kernel's random call, with the random device as fallback, and are spelled out in hex. A draw
 * that cannot be completed ends as an empty token, which the matcher refuses.
 */
#include "MediaEmulation/PageToken.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace vora::http {

namespace {

constexpr std::size_t kTokenBytes = 16;

bool fill(unsigned char* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (done == size)
        return true;
    // A kernel without the call: the device gives the same bytes.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Carries on at done, so bytes the first loop already delivered are kept and just the
    // remainder is read.
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    ::close(fd);
    return done == size;
}

} // namespace

std::string newPageToken()
{
    unsigned char bytes[kTokenBytes];
    if (!fill(bytes, sizeof bytes))
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(2 * sizeof bytes);
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 0x0F];
    }
    return token;
}

bool stripPageToken(const std::string& url, const std::string& token, std::string* rest)
{
    const std::size_t length = token.size() + 1;
    if (token.empty() || url.size() < length || url[0] != '/')
        return false;
    // Differences are collected over the whole token with no early exit; zero at the end means
    // equal characters throughout.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(url[i + 1] ^ token[i]);
    if (difference != 0)
        return false;
    if (url.size() == length) {
        *rest = "/";
        return true;
    }
    // With token "ab", "/abc" passes the comparison but is refused here, since "c" continues the
    // segment.
    if (url[length] != '/')
        return false;
    *rest = url.substr(length);
    return true;
}

} // namespace vora::http
