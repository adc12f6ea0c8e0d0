// A benchmark's private folder under /tmp for the one profile file it writes, removed at the end.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = ::mkdtemp(name.data()) ? name.data() : "/tmp";
    }
    ~ScratchFolder()
    {
        ::unlink(file().c_str());
        ::rmdir(path_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string file() const { return path_ + "/p.icc"; }

private:
    std::string path_;
};
