/*
 * Runs a helper program to its end and returns its exit status, on request with its standard
 * output. start spawns the child, and waitCollecting then alternates between asking for its exit
 * and reading the pipe, all on the calling thread, which is blocked meanwhile. The result is -1
 * when the child could not start, was ended by a signal or passed the time limit. Output that is
 * not valid UTF-8 is dropped as a whole while the status stays.
 */
#include "twcommon/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace tw {
namespace profile {

namespace {

using Clock = std::chrono::steady_clock;

// Output that a helper's own children may still hold open is waited for this long after it exits.
constexpr int kAfterExitMs = 2000;

// Starts program with args and this process's environment; stdoutFd >= 0 becomes its standard
// output. 0 when it could not start.
pid_t start(const std::string& program, const std::vector<std::string>& args, int stdoutFd)
{
    // argv points into these strings, so all must be complete before the pointers are taken and
    // must live until the spawn returns.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    // The duplicate on standard output does not inherit close-on-exec, so it survives in the child
    // while the pipe's own descriptors close.
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? child : 0;
}

bool validUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        // min is the smallest code point that needs this many bytes; it refuses overlong forms. C0
        // AF, for example, decodes to 0x2F, below 0x80.
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // i + more is the index of the last byte: with E2 82 at the end of a 3-byte text, i = 1
        // and 1 + 2 >= 3 refuses the cut sequence.
        if (i + more >= s.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

int statusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

// Reads fd (when >= 0) into output until its end while waiting for child; the child's status.
int waitCollecting(pid_t child, int fd, std::string* output)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HelperProcess::kTimeLimitMs);
    Clock::time_point drainUntil{};
    bool exited = false;
    int status = -1;
    for (;;) {
        if (!exited) {
            int ws = 0;
            // Asked without blocking: a child with a full pipe only exits once its output is read
            // below.
            const pid_t r = ::waitpid(child, &ws, WNOHANG);
            if (r == child) {
                exited = true;
                status = statusOf(ws);
                drainUntil = Clock::now() + std::chrono::milliseconds(kAfterExitMs);
            } else if (r < 0 && errno != EINTR) {
                return -1;
            }
        }
        if (exited && (fd < 0 || Clock::now() >= drainUntil))
            return status;
        if (!exited && Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            int ws = 0;
            while (::waitpid(child, &ws, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        if (fd < 0) {
            ::poll(nullptr, 0, 5);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        // The short limit brings the loop back to the exit and deadline checks when the child
        // writes nothing.
        const int ready = ::poll(&p, 1, 20);
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            output->append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            fd = -1; // the end of the output
        }
    }
}

} // namespace

int HelperProcess::run(const std::string& program, const std::vector<std::string>& args)
{
    const pid_t child = start(program, args, -1);
    return child != 0 ? waitCollecting(child, -1, nullptr) : -1;
}

int HelperProcess::run(const std::string& program, const std::vector<std::string>& args, std::string& output)
{
    output.clear();
    int fds[2];
    // Close-on-exec keeps the pipe out of programs that other threads start meanwhile; a write end
    // held there would delay the end of the output.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = start(program, args, fds[1]);
    // Only the child keeps the write end now: its exit ends the output.
    ::close(fds[1]);
    const int status = child != 0 ? waitCollecting(child, fds[0], &output) : -1;
    ::close(fds[0]);
    if (!validUtf8(output))
        output.clear();
    return status;
}

} // namespace profile
} // namespace tw
