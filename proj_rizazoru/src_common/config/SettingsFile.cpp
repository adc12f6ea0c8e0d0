/*
 * Reads and writes the XML files of the settings records. read() checks the size before it loads
 * the text and parses it, and each failure comes back as false with a message for the caller to
 * log. Both write calls go through replace() and differ only in mode and group.
 */
#include "config/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tempfile/WholeFile.h"

namespace tw {
namespace rizazoru {
namespace config {

namespace {

// A data folder its group may write is shared by several users: a private file is then the group's too.
bool sharedFolderGroup(const std::string& path, gid_t* group)
{
    struct stat st {};
    const std::string folder = twqz::WholeFile::folderOf(path);
    // The write bit of the folder's group decides: a 0775 folder counts as shared and its group is
    // handed back, a 0755 folder does not. A folder that cannot be examined counts as not shared.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWGRP) == 0)
        return false;
    *group = st.st_gid;
    return true;
}

bool replace(const std::string& path, const tw::XMLDocument& document, mode_t mode, gid_t group, std::string& error)
{
    if (twqz::WholeFile::replace(path, document.toXMLString(true, true), mode, group))
        return true;
    error = "Cannot write file " + path + ": " + std::strerror(errno) + ".";
    return false;
}

} // namespace

bool SettingsFile::read(const std::string& path, tw::XMLDocument& document, const char* parseError, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open file " + path + ".";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg() gives -1 on failure, so the sign is tested before the cast to unsigned. The limit is
    // applied before any of the text is held in memory.
    if (size < 0 || static_cast<unsigned long long>(size) > tw::XMLDocument::maxTextSize) {
        error = "Cannot read file " + path + ".";
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "Cannot read file " + path + ".";
        return false;
    }
    if (!document.parseXMLString(text.str())) {
        // The wording comes from the caller, since the parser's own reason is not passed on.
        error = parseError;
        return false;
    }
    return true;
}

bool SettingsFile::write(const std::string& path, const tw::XMLDocument& document, mode_t mode, std::string& error)
{
    return replace(path, document, mode, twqz::WholeFile::kNoGroup, error);
}

bool SettingsFile::writeOwnerOnly(const std::string& path, const tw::XMLDocument& document, std::string& error)
{
    gid_t group = 0;
    // In a shared folder the file gets 0660 and the folder's group, so the other members can read
    // and replace it; elsewhere it gets 0600. group is used only after sharedFolderGroup() has set
    // it.
    if (sharedFolderGroup(path, &group))
        return replace(path, document, 0660, group, error);
    return replace(path, document, 0600, twqz::WholeFile::kNoGroup, error);
}

} // namespace config
} // namespace rizazoru
} // namespace tw
