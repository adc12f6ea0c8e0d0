// A private folder for one test inside the build tree, where, when the tests run as root, every folder up to "/"
// belongs to root and only root can change it: the one kind of place an uninstall script is trusted in.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class TrustedDir {
public:
    TrustedDir()
    {
        std::string tmpl = std::string(TRUSTED_BASE) + "/trusted-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data()))
            throw std::runtime_error("mkdtemp failed for " + tmpl);
        path_ = buf.data();
        ::chmod(path_.c_str(), 0755);
    }
    ~TrustedDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TrustedDir(const TrustedDir&) = delete;
    TrustedDir& operator=(const TrustedDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Empty when scripts can be trusted here; else why not (not root, or a folder of the build tree's path
    // others can change).
    static std::string unusable()
    {
        if (::getuid() != 0)
            return "the tests do not run as root, whom an uninstall script must belong to";
        for (std::filesystem::path p = TRUSTED_BASE;; p = p.parent_path()) {
            struct stat st {};
            if (::stat(p.c_str(), &st) != 0 || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
                return "the build tree lies below " + p.string() + ", which is not root's alone";
            if (p == p.parent_path())
                return std::string();
        }
    }

private:
    std::string path_;
};
