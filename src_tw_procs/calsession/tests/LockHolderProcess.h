// Runs the lock-holder helper as a second process and talks to it through pipes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

class LockHolderProcess {
public:
    // Starts the helper, which tries the long lock of (serial, product); lockResult() tells how it went.
    LockHolderProcess(const std::string& serial, const std::string& product)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string exe = CALSESSION_LOCK_HOLDER;
        char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(serial.c_str()),
                        const_cast<char*>(product.c_str()), nullptr};
        if (::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = ::fdopen(out[0], "r");
        lockResult_ = readLine();
    }
    ~LockHolderProcess() { finish(); }
    LockHolderProcess(const LockHolderProcess&) = delete;
    LockHolderProcess& operator=(const LockHolderProcess&) = delete;

    const std::string& lockResult() const { return lockResult_; }
    bool holds() const { return lockResult_ == "0"; }

    // Lets the helper give the lock back and end; its unlock result, empty when it held nothing.
    std::string finish()
    {
        if (toChild_ >= 0) {
            ::close(toChild_);
            toChild_ = -1;
            unlockResult_ = readLine();
        }
        if (fromChild_) {
            std::fclose(fromChild_);
            fromChild_ = nullptr;
        }
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        return unlockResult_;
    }

private:
    std::string readLine()
    {
        char buffer[64] = {};
        if (!fromChild_ || !std::fgets(buffer, sizeof buffer, fromChild_))
            return std::string();
        std::string s(buffer);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }

    pid_t pid_ = 0;
    int toChild_ = -1;
    FILE* fromChild_ = nullptr;
    std::string lockResult_, unlockResult_;
};
