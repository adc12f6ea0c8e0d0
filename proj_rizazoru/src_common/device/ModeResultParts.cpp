/*
 * Builds the number, name and profile parts of a colour mode's result. Both profile functions ask
 * the library twice, first without a buffer for the length and then with one of that size, and
 * answer a failure with an empty or absent value.
 */
#include "device/ModeResultParts.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "twcommon/ProfileNames.h"
#include "twcommon/StandardModeProfileData.h"

namespace tw::rizazoru::device {

// The first character is tested because strtoul would also accept leading blanks and a sign.
// "120abc" gives 120, " 120" and "-5" give 0.
unsigned LeadingNumber(const tw::property<std::string>& text)
{
    if (!text.present || text.value.empty() || text.value[0] < '0' || text.value[0] > '9')
        return 0;
    return static_cast<unsigned>(std::strtoul(text.value.c_str(), nullptr, 10));
}

std::string ProfileDescription(const std::string& product, const std::string& serial, const std::string& name)
{
    unsigned long length = 0;
    if (!tw::profile::GetProfileNameString(product.c_str(), serial.c_str(), name.c_str(), nullptr, &length) ||
        length == 0)
        return {};
    std::vector<char> buffer(length, '\0');
    if (!tw::profile::GetProfileNameString(product.c_str(), serial.c_str(), name.c_str(), buffer.data(), &length))
        return {};
    // Stops at the terminator, or at the buffer's end if there is none.
    std::string text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    const std::size_t slash = text.rfind('/');
    if (slash != std::string::npos)
        text.erase(0, slash + 1);
    // Searched after the folders are gone, so a dot in a folder name does not count:
    // "a.b/mode.x.icc" gives "mode.x".
    const std::size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

tw::property<tw::ProfileData> StandardModeProfileData(const std::string& serial, const std::string& product,
                                                      const std::string& settings, unsigned index, bool tenBit)
{
    tw::property<tw::ProfileData> data;
    unsigned long length = 0;
    // Success is 0 here, the reverse of GetProfileNameString.
    if (tw::profile::CreateProfileDataForStandardMode(serial.c_str(), product.c_str(), settings.c_str(), index, nullptr,
                                                      &length, tenBit) != 0 ||
        length == 0)
        return data;
    std::vector<char> buffer(length, '\0');
    if (tw::profile::CreateProfileDataForStandardMode(serial.c_str(), product.c_str(), settings.c_str(), index,
                                                      buffer.data(), &length, tenBit) != 0)
        return data;
    const std::string text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    data.present = !text.empty() && data.value.parseXMLString(text);
    return data;
}

} // namespace tw::rizazoru::device
