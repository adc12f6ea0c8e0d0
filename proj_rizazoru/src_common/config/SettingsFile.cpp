#include "config/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tw {
namespace rizazoru {
namespace config {

bool SettingsFile::read(const std::string& path, tw::XMLDocument& document, const char* parseError, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open file " + path + ".";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > tw::XMLDocument::maxTextSize) {
        error = "Cannot read file " + path + ".";
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "Cannot read file " + path + ".";
        return false;
    }
    if (!document.parseXMLString(text.str())) {
        error = parseError;
        return false;
    }
    return true;
}

bool SettingsFile::write(const std::string& path, const tw::XMLDocument& document, mode_t mode, std::string& error)
{
    const std::string text = document.toXMLString(true, true);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "Cannot open file " + path + " for writing: " + std::strerror(errno) + ".";
        return false;
    }
    // An existing file may be looser than the mode; tighten it before the text is in.
    ::fchmod(fd, mode);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "Cannot write file " + path + ": " + std::strerror(errno) + ".";
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "Cannot write file " + path + ": " + std::strerror(errno) + ".";
        return false;
    }
    return true;
}

} // namespace config
} // namespace rizazoru
} // namespace tw
