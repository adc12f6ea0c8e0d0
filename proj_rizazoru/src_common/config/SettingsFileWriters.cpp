/*
 * Copies plain C arguments into a settings record, with a presence flag on each value, and returns
 * what the record's save returns.
 */
#include "config/SettingsFileWriters.h"

#include <string>

#include "config/Connection.h"
#include "config/Proxy.h"

namespace tw {
namespace rizazoru {

namespace {

// Null becomes empty text, since a std::string must not be built from a null pointer.
std::string textOf(const char* text) { return text ? text : ""; }

} // namespace

bool WriteConnectionFile(const char* path, const char* url, const char* connectionCode, const char* groupName,
                         unsigned int groupId)
{
    if (!path)
        return false;
    config::Connection record;
    record.Version = {1u, true};
    record.URL = {textOf(url), true};
    record.ConnectionCode = {textOf(connectionCode), true};
    record.GroupName = {textOf(groupName), true};
    record.GroupID = {groupId, true};
    return record.save(path);
}

bool WriteProxyFile(const char* path, const char* host, unsigned int port)
{
    if (!path)
        return false;
    config::Proxy record;
    record.Version = {1u, true};
    // A null host with port 8080 gives Host absent and Port present; an empty but non-null host
    // still counts as present.
    record.Host = {textOf(host), host != nullptr};
    record.Port = {port, port != 0};
    return record.save(path);
}

} // namespace rizazoru
} // namespace tw
