// The pane's file system on Linux: every path below a root folder ("/" when installed), the Trash shown by its name.
#pragma once

#include "FileSystemPort.h"

class LinuxFileSystem : public FileSystemPort {
public:
    // home: the user's home folder as the pane names it, ending in "/".
    LinuxFileSystem(std::string root, std::string home);

    bool exists(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    std::vector<std::string> contents(const std::string& folder) override;
    bool move(const std::string& from, const std::string& to, std::string* reason) override;
    bool remove(const std::string& path, std::string* reason) override;
    std::vector<std::string> displayComponents(const std::string& path) override;

private:
    std::string real(const std::string& path) const;

    std::string root_;
    std::string home_;
};
