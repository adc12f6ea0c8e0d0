#include "twcommon/ProfileNames.h"

#include <string>

#include "TextResult.h"
#include "vora/Folders.h"

namespace tw {
namespace profile {

namespace {

// A text from the server or the monitor as part of one file name: nothing in it may name another
// folder. False for "." and "..".
bool namePart(const char* text, std::string& out)
{
    out = text ? text : "";
    if (out == "." || out == "..")
        return false;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            c = '_';
    }
    return true;
}

} // namespace

bool GetProfileNameString(const char* product, const char* serial, const char* mode, char* buffer,
                          unsigned long* length)
{
    std::string p, s, m;
    if (!namePart(product, p) || !namePart(serial, s) || !namePart(mode, m))
        return false;
    // One file name inside its folder: no separator survives, and the name is never "." or "..".
    const std::string name = p + "(" + s + ")_TW_" + m + ".icc";
    return DeliverText(name, buffer, length) == TextResult::Delivered;
}

bool GetCurrentColorModeProfileNameString(const char* product, const char* serial, char* buffer, unsigned long* length)
{
    return GetProfileNameString(product, serial, "CurrentColorMode", buffer, length);
}

bool GetDefaultProfileFolderPath(char* buffer, unsigned long* length)
{
    const std::string folder = vora::GetUserICCProfilesDirectory();
    if (folder.empty())
        return false;
    return DeliverText(folder, buffer, length) == TextResult::Delivered;
}

} // namespace profile
} // namespace tw
