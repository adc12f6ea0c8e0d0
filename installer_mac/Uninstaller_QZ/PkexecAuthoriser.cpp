#include "PkexecAuthoriser.h"

#include <fcntl.h>
#include <poll.h>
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
} // namespace

PkexecAuthoriser::PkexecAuthoriser(std::string pkexec) : pkexec_(pkexec.empty() ? "pkexec" : std::move(pkexec)) {}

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
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, tool.data(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    child_ = pid;
    // Output, or the end of it: at the end, pkexec's status tells a refusal from a script that printed nothing.
    pollfd p = {pipeFds[0], POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    if ((p.revents & POLLHUP) && !(p.revents & POLLIN)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        if (WIFEXITED(status) && (WEXITSTATUS(status) == kNotAuthorised || WEXITSTATUS(status) == kDismissed)) {
            ::close(pipeFds[0]);
            return -1;
        }
    }
    return pipeFds[0];
}

void PkexecAuthoriser::free()
{
    // The script goes on after its first line; a finished one is reaped here.
    if (child_ > 0 && ::waitpid(child_, nullptr, WNOHANG) == child_)
        child_ = -1;
}
