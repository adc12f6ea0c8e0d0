#include "PkexecAuthoriser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

extern char** environ;

namespace {
// pkexec's answers when the user was not authorised or dismissed the dialog.
const int kNotAuthorised = 127;
const int kDismissed = 126;

int reap(pid_t pid)
{
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r != pid)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}
} // namespace

const char* const PkexecAuthoriser::kDefaultProgram = "/usr/bin/pkexec";

PkexecAuthoriser::PkexecAuthoriser(std::string pkexec) : pkexec_(pkexec.empty() ? kDefaultProgram : std::move(pkexec))
{
}

int PkexecAuthoriser::executeWithPrivileges(const std::string& program)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<char> tool(pkexec_.begin(), pkexec_.end()), script(program.begin(), program.end());
    tool.push_back('\0');
    script.push_back('\0');
    char* argv[] = {tool.data(), script.data(), nullptr};
    // The uninstaller ignores SIGPIPE for itself; the program gets the usual signals.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, tool.data(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    child_ = pid;
    status_ = -1;
    // Output, or the end of it: at the end, pkexec's status tells a refusal from a script that printed nothing.
    pollfd p = {pipeFds[0], POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    if ((p.revents & POLLHUP) && !(p.revents & POLLIN)) {
        status_ = reap(pid);
        child_ = -1;
        if (status_ == kNotAuthorised || status_ == kDismissed) {
            ::close(pipeFds[0]);
            return -1;
        }
    }
    return pipeFds[0];
}

int PkexecAuthoriser::wait()
{
    if (child_ > 0) {
        status_ = reap(child_);
        child_ = -1;
    }
    return status_;
}

void PkexecAuthoriser::free()
{
    // Never leaves a child behind unreaped.
    if (child_ > 0)
        wait();
}
