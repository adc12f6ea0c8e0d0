/*
 * Keeps the server address, the connection code and the optional group in memory and moves them to
 * and from an XML file through SettingsFile. A load either fills the record and sets loaded, or
 * leaves it reset with loaded false. Config::load() compares its own connection code with the one
 * held here, so this record has to be loaded before the registration.
 */
#include "config/Connection.h"

#include "config/SettingsFile.h"
#include "utils/FileSystem.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace config {

namespace {

const char* const kRoot = "Connection";

bool fail(const std::string& message)
{
    GetLogStream().error() << "<Connection> " << message << std::endl;
    return false;
}

// A required text must be there and not empty.
bool readRequired(tw::XMLElement root, const char* name, tw::property<std::string>& out)
{
    root.getStringValue(name, out);
    return out.present && !out.value.empty();
}

} // namespace

Connection& Connection::Inst()
{
    static Connection instance;
    return instance;
}

Connection::Connection() { reset(); }

void Connection::reset()
{
    loaded = false;
    Version = {1u, false};
    URL = {};
    ConnectionCode = {};
    GroupName = {};
    GroupID = {};
}

bool Connection::load(const std::string& path)
{
    reset();
    tw::XMLDocument document;
    std::string error;
    if (!SettingsFile::read(path, document, "Cannot parse xml string.", error))
        return fail(error);
    tw::XMLElement root = document.rootElement();
    root.getAttributeUInt("Version", Version);
    // URL is checked first, and the message names the first field that fails. An empty element is
    // reported like a missing one: an empty URL gives "URL tag is not found."
    for (auto field : {std::make_pair("URL", &URL), std::make_pair("ConnectionCode", &ConnectionCode)}) {
        if (!readRequired(root, field.first, *field.second)) {
            // Clears a URL already read when ConnectionCode is the one missing, so no half-filled
            // record is left behind.
            reset();
            return fail(std::string(field.first) + " tag is not found.");
        }
    }
    root.getStringValue("GroupName", GroupName);
    root.getUIntValue("GroupID", GroupID);
    // Set last, after both required texts have passed; the group fields may be absent without
    // failing the load.
    loaded = true;
    return true;
}

bool Connection::save(const std::string& path) const
{
    tw::XMLDocument document;
    tw::XMLElement root = document.appendChild(kRoot);
    root.setAttributeUInt("Version", Version.value);
    root.appendChildString("URL", URL, false);
    root.appendChildString("ConnectionCode", ConnectionCode, false);
    root.appendChildString("GroupName", GroupName, false);
    root.appendChildUInt("GroupID", GroupID, false);
    std::string error;
    // It holds the connection code: as private as the registration.
    if (!SettingsFile::writeOwnerOnly(path, document, error))
        return fail(error);
    return true;
}

std::string Connection::DefaultFilePath(bool create)
{
    return GetDefaultApplicationDataDirectory(create) + "/Connection.xml";
}

} // namespace config
} // namespace rizazoru
} // namespace tw
