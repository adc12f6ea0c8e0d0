// A sleeping child process run from a private copy of sleep, so tests signal only what they started.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

class ChildProcess {
public:
    // Copies the system's sleep to path and runs it for a minute.
    explicit ChildProcess(const std::string& path) : path_(path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!std::filesystem::exists(path)) // a running copy cannot be overwritten
            std::filesystem::copy_file(sleepPath(), path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        char* argv[] = {const_cast<char*>(path_.c_str()), const_cast<char*>("60"), nullptr};
        if (::posix_spawn(&pid_, path_.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = 0;
    }
    ~ChildProcess()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& path() const { return path_; }

    // Waits for the child to end; whether a signal of that number ended it.
    bool endedBy(int signal)
    {
        if (!reaped_) {
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_)
                status_ = status;
            reaped_ = true;
        }
        return WIFSIGNALED(status_) && WTERMSIG(status_) == signal;
    }
    // Not ended (nor reaped) yet.
    bool running()
    {
        if (reaped_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        reaped_ = true;
        status_ = status;
        return false;
    }

private:
    static std::string sleepPath()
    {
        for (const char* p : {"/bin/sleep", "/usr/bin/sleep"})
            if (std::filesystem::exists(p))
                return p;
        return "/bin/sleep";
    }

    std::string path_;
    pid_t pid_ = 0;
    bool reaped_ = false;
    int status_ = 0;
};
