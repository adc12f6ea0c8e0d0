#include "config/Config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "config/Connection.h"
#include "config/SettingsFile.h"
#include "utils/FileSystem.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace config {

namespace {

// A data folder its group may write is shared by several users: the registration is then the group's too.
bool sharedFolderGroup(const std::string& path, gid_t* group)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWGRP) == 0)
        return false;
    *group = st.st_gid;
    return true;
}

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
    // Written beside the file and moved over it, so a failed save leaves the last registration whole.
    const std::string written = path + ".new";
    std::string error;
    gid_t group = 0;
    // Never readable by others; the group only where the folder is shared and the file can be given its group.
    const bool shared = sharedFolderGroup(path, &group);
    if (!SettingsFile::write(written, document, 0600, error)) {
        std::remove(written.c_str());
        return failWith(GetLogStream().error(), error);
    }
    if (!(shared && ::chown(written.c_str(), static_cast<uid_t>(-1), group) == 0 &&
          ::chmod(written.c_str(), 0660) == 0))
        SetOwnerOnlyAttributeToFile(written);
    if (std::rename(written.c_str(), path.c_str()) != 0) {
        std::remove(written.c_str());
        return failWith(GetLogStream().error(), "Cannot replace " + path + ".");
    }
    return true;
}

std::string Config::DefaultFilePath(bool create) { return GetDefaultApplicationDataDirectory(create) + "/config.xml"; }

} // namespace config
} // namespace rizazoru
} // namespace tw
