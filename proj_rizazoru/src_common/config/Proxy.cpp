/*
 * Keeps the proxy's host and port in memory and moves them to and from an XML file through
 * SettingsFile. A proxy counts as set only when the host is not empty and the port is not 0;
 * load() and save() both apply this test. A file that cannot be opened or parsed is logged as no
 * proxy and gives false, with the record left reset.
 */
#include "config/Proxy.h"

#include "config/SettingsFile.h"
#include "utils/FileSystem.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace config {

namespace {

void logNoProxy() { GetLogStream().information() << "<Proxy> No proxy setting." << std::endl; }

} // namespace

Proxy& Proxy::Inst()
{
    static Proxy instance;
    return instance;
}

Proxy::Proxy() { reset(); }

void Proxy::reset()
{
    Version = {1u, false};
    Host = {};
    Port = {0u, false};
}

bool Proxy::load(const std::string& path)
{
    reset();
    tw::XMLDocument document;
    std::string error;
    if (!SettingsFile::read(path, document, "Cannot parse xml string.", error)) {
        logNoProxy();
        return false;
    }
    tw::XMLElement root = document.rootElement();
    root.getAttributeUInt("Version", Version);
    root.getStringValue("Host", Host);
    root.getUIntValue("Port", Port);
    // A host with port 0 is logged as no proxy, yet both values stay in the record, so a user of
    // it has to test both.
    if (!Host.value.empty() && Port.value != 0)
        GetLogStream().information() << "<Proxy> " << Host.value << ":" << Port.value << std::endl;
    else
        logNoProxy();
    return true;
}

bool Proxy::save(const std::string& path) const
{
    tw::XMLDocument document;
    tw::XMLElement root = document.appendChild("Proxy");
    root.setAttributeUInt("Version", Version.value);
    if (!Host.value.empty() && Port.value != 0) {
        root.appendChildString("Host", Host, false);
        root.appendChildUInt("Port", Port, false);
    } else {
        // Without a complete pair both elements are written empty, so a host without a port is not
        // carried into the file.
        root.appendChild("Host");
        root.appendChild("Port");
    }
    std::string error;
    // The error text is not logged here; the caller learns of a failed write from the return value
    // alone.
    if (!SettingsFile::write(path, document, 0644, error))
        return false;
    SetReadWriteAttributeToFile(path);
    return true;
}

std::string Proxy::DefaultFilePath(bool create) { return GetDefaultApplicationDataDirectory(create) + "/Proxy.xml"; }

} // namespace config
} // namespace rizazoru
} // namespace tw
