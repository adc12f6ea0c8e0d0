// What the installer pane asks of the file system: listing, existence, moving and removing items.
#pragma once

#include <string>
#include <vector>

class FileSystemPort {
public:
    virtual ~FileSystemPort() = default;
    virtual bool exists(const std::string& path) = 0;
    virtual bool isFolder(const std::string& path) = 0;
    // The names in a folder, in the order the system lists them; empty when it cannot be read.
    virtual std::vector<std::string> contents(const std::string& folder) = 0;
    // Puts from at to, replacing a file there; false with a reason when it could not.
    virtual bool move(const std::string& from, const std::string& to, std::string* reason) = 0;
    virtual bool remove(const std::string& path, std::string* reason) = 0;
    // The path as a user sees it, one component each ("Trash" for the Trash folder).
    virtual std::vector<std::string> displayComponents(const std::string& path) = 0;
};
