/*
 * Keeps the registration in memory and moves it to and from its XML file through SettingsFile. A
 * load starts from an empty record, needs both codes to be present, and then compares the
 * connection code with the one held by Connection::Inst(). A failure is logged and returned as
 * false, but the fields read up to that point are kept.
 */
#include "config/Config.h"

#include <cstdio>

#include "config/Connection.h"
#include "config/SettingsFile.h"
#include "utils/FileSystem.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace config {

namespace {

bool failWith(Poco::LogStream& stream, const std::string& message)
{
    stream << "<Config> " << message << std::endl;
    return false;
}

} // namespace

Config& Config::Inst()
{
    static Config instance;
    return instance;
}

Config::Config() { reset(); }

void Config::reset()
{
    // The version is 1 but not marked present. save() writes the value regardless of the flag, so
    // a record that was never read goes out as version 1.
    Version = {1u, false};
    PCCode = {};
    ConnectionCode = {};
}

bool Config::load(const std::string& path)
{
    reset();
    tw::XMLDocument document;
    std::string error;
    if (!SettingsFile::read(path, document, "Cannot parse xml string.", error))
        return failWith(GetLogStream().error(), error);
    tw::XMLElement root = document.rootElement();
    root.getAttributeUInt("Version", Version);
    for (auto field : {std::make_pair("PCCode", &PCCode), std::make_pair("ConnectionCode", &ConnectionCode)}) {
        root.getStringValue(field.first, *field.second);
        if (!field.second->present)
            return failWith(GetLogStream().warning(), std::string(field.first) + " tag is not found.");
    }
    // An unloaded Connection has an empty code, so any record with a code would count as foreign
    // here and its file would be removed. That is why the connection file has to be loaded first.
    if (ConnectionCode.value != Connection::Inst().ConnectionCode.value) {
        std::remove(path.c_str());
        return failWith(GetLogStream().warning(), "Connection code is different from Connection file.");
    }
    return true;
}

bool Config::save(const std::string& path) const
{
    tw::XMLDocument document;
    tw::XMLElement root = document.appendChild("Config");
    root.setAttributeUInt("Version", Version.value);
    root.appendChildString("PCCode", PCCode, false);
    root.appendChildString("ConnectionCode", ConnectionCode, false);
    // Never readable by others; a failed save leaves the last registration whole.
    std::string error;
    if (!SettingsFile::writeOwnerOnly(path, document, error))
        return failWith(GetLogStream().error(), error);
    return true;
}

std::string Config::DefaultFilePath(bool create) { return GetDefaultApplicationDataDirectory(create) + "/config.xml"; }

} // namespace config
} // namespace rizazoru
} // namespace tw
