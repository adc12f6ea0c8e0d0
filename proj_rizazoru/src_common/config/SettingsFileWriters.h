// The two settings files the host writes when a front end saves the network settings.
#pragma once

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// A connection file of Version 1 with all four values; true when it was written.
bool WriteConnectionFile(const char* path, const char* url, const char* connectionCode, const char* groupName,
                         unsigned int groupId);
// A proxy file of Version 1; Host and Port carry values only when the host is given and the port
// is not 0. True when it was written.
bool WriteProxyFile(const char* path, const char* host, unsigned int port);

} // namespace rizazoru
} // namespace tw
