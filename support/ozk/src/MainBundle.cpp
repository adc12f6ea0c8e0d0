/*
 * Finds the program through the /proc/self/exe link and derives the bundle from that path by text
 * alone, without looking at the folders.
 */
#include "MainBundle.h"

#include <climits>
#include <string>
#include <unistd.h>

namespace ozk::util {

std::optional<twqz::colorsync::Url> MainBundle::executableURL()
{
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return std::nullopt;
    // readlink adds no closing zero, so the string is built from the returned count.
    return twqz::colorsync::Url{std::string(buf, static_cast<std::size_t>(n))};
}

std::optional<twqz::colorsync::Url> MainBundle::bundleURL()
{
    auto exe = executableURL();
    if (!exe)
        return std::nullopt;
    const std::string& p = exe->path;
    std::string folder = p.substr(0, p.rfind('/'));
    const std::string tail = "/Contents/MacOS";
    // "/A/T.app/Contents/MacOS" loses its tail and gives "/A/T.app"; "/usr/bin" has no such tail
    // and is returned itself.
    if (folder.size() > tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0) {
        std::string bundle = folder.substr(0, folder.size() - tail.size());
        if (bundle.size() > 4 && bundle.compare(bundle.size() - 4, 4, ".app") == 0)
            return twqz::colorsync::Url{bundle};
    }
    return twqz::colorsync::Url{folder.empty() ? "/" : folder};
}

} // namespace ozk::util
