// The agent's folders and file modes: the data folder under the common application data and its permissions.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// Makes one folder with mode 0755; true when it was made.
bool MakeDirectory(const std::string& path);
// Mode 0644: the owner writes, everyone reads. True on success.
bool SetReadWriteAttributeToFile(const std::string& path);
// Mode 0600, for files that hold what identifies this PC to the server. True on success.
bool SetOwnerOnlyAttributeToFile(const std::string& path);
// True when the file belongs to the account running this process and neither its group nor
// others can write it, so that what it says may loosen the server checks.
bool IsFileTrusted(const std::string& path);

// The local-domain application data folder, made when missing; empty when it cannot be had.
std::string GetCommonApplicationDataDirectory();
// That folder + "/VORA/Tintwise RizAzoru", each level made when `create`; empty when the
// common folder is empty.
std::string GetDefaultApplicationDataDirectory(bool create);

} // namespace rizazoru
} // namespace tw
