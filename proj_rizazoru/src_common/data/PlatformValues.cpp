/*
 * Supplies the machine's name, system version, address and language as text. For the first three a
 * replacement stored in one shared, mutex-guarded object comes before the system's own source,
 * while the language is read from the environment on each call. Only the system version is cached,
 * and changing its property-list path drops that cache. The setters and getters may be called from
 * different threads.
 */
#include "data/PlatformValues.h"

#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetworkInterface.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "tw/XMLDocument.h"

namespace tw {
namespace rizazoru {
namespace data {

namespace {

const char* const kSystemVersionPlist = "/System/Library/CoreServices/SystemVersion.plist";

// The mutex guards the four optionals below. The first three are replacements, where no value
// means the system is asked; osVersion is the cached result.
struct Sources {
    std::mutex mutex;
    std::optional<std::string> nodeName;
    std::optional<std::vector<std::string>> addresses;
    std::optional<std::string> plist;
    std::optional<std::string> osVersion;
};

// Built on first use, which C++ makes thread-safe, so callers do not depend on the order in which
// static objects are initialised.
Sources& sources()
{
    static Sources instance;
    return instance;
}

// An empty result stands for each kind of failure: unreadable file, bad XML, uneven lists or a
// missing name or version. The caller then falls back to the system's values.
std::string fromPlist(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    tw::XMLDocument document;
    if (!document.parseXMLString(text.str()))
        return std::string();
    tw::XMLElement dict = document.rootElement().getElement("dict");
    std::vector<tw::XMLElement> keys = dict.getElements("key");
    std::vector<tw::XMLElement> strings = dict.getElements("string");
    // Keys and values are siblings in the dict and are paired here by position, which works just
    // when each value is a string. Three keys with two strings mean that one value has another
    // type and later pairs would be shifted, so the file is given up.
    if (keys.size() != strings.size())
        return std::string();
    std::string name, version;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string key;
        keys[i].getStringValue(key);
        if (key == "ProductName")
            strings[i].getStringValue(name);
        else if (key == "ProductVersion")
            strings[i].getStringValue(version);
    }
    return name.empty() || version.empty() ? std::string() : name + " " + version;
}

std::vector<std::string> systemAddresses()
{
    std::vector<std::string> addresses;
    try {
        // Asks for interfaces that have an IP address and are up. An exception ends the listing,
        // but addresses gathered before it are kept.
        for (const Poco::Net::NetworkInterface& entry : Poco::Net::NetworkInterface::list(true, true))
            addresses.push_back(entry.address().toString());
    } catch (const Poco::Exception&) {
    }
    return addresses;
}

} // namespace

std::string PlatformValues::nodeName()
{
    {
        // The inner block releases the lock before the system is asked for the name.
        std::lock_guard<std::mutex> hold(sources().mutex);
        if (sources().nodeName)
            return *sources().nodeName;
    }
    return Poco::Environment::nodeName();
}

std::string PlatformValues::osVersion()
{
    // Held through the file read, so threads arriving together wait and share one result. Nothing
    // called from here may lock this mutex again, as it is not recursive.
    std::lock_guard<std::mutex> hold(sources().mutex);
    Sources& s = sources();
    if (!s.osVersion) {
        std::string version = fromPlist(s.plist.value_or(kSystemVersionPlist));
        if (version.empty())
            version = Poco::Environment::osName() + " " + Poco::Environment::osVersion();
        s.osVersion = version;
    }
    return *s.osVersion;
}

std::string PlatformValues::ipAddress()
{
    std::optional<std::vector<std::string>> injected;
    {
        std::lock_guard<std::mutex> hold(sources().mutex);
        injected = sources().addresses;
    }
    // An injected empty list still counts as a replacement and leads to "Unknown", not to the
    // system's addresses.
    for (const std::string& text : injected ? *injected : systemAddresses()) {
        Poco::Net::IPAddress address;
        if (!Poco::Net::IPAddress::tryParse(text, address))
            continue;
        if (address.isWildcard() || address.isLoopback() || address.family() != Poco::Net::IPAddress::IPv4)
            continue;
        return address.toString();
    }
    return "Unknown";
}

std::string PlatformValues::language()
{
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty is passed over: an empty LC_ALL with LANG "de_DE.UTF-8"
        // gives "de_DE".
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // Measured before the cut, so an overlong suffix alone also empties the result.
    if (locale.size() > 255)
        return std::string();
    // Without either separator the search gives npos and the whole text stays, as with "C".
    return locale.substr(0, locale.find_first_of(".@"));
}

void PlatformValues::setNodeName(std::optional<std::string> name)
{
    std::lock_guard<std::mutex> hold(sources().mutex);
    sources().nodeName = std::move(name);
}

void PlatformValues::setAddresses(std::optional<std::vector<std::string>> addresses)
{
    std::lock_guard<std::mutex> hold(sources().mutex);
    sources().addresses = std::move(addresses);
}

void PlatformValues::setSystemVersionPlist(std::optional<std::string> path)
{
    std::lock_guard<std::mutex> hold(sources().mutex);
    sources().plist = std::move(path);
    // Without this, a version cached from the earlier path would still be returned.
    sources().osVersion.reset();
}

// Each setter takes the lock for itself, so it must not be held here. A reader in between can see
// some sources reset and others not yet.
void PlatformValues::reset()
{
    setNodeName(std::nullopt);
    setAddresses(std::nullopt);
    setSystemVersionPlist(std::nullopt);
}

} // namespace data
} // namespace rizazoru
} // namespace tw
