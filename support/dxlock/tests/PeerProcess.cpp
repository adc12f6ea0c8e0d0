/*
 * Runs the peer program as a child whose standard input and output are pipes. A command goes out
 * as one line and comes back as one line of hex; buffer_ keeps bytes that arrived beyond the
 * answer being read. Answers come in the order of the commands, so each send() needs its own
 * result() before a later call() can get the right answer.
 */
#include "PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {
// A safety net only: answers normally come within milliseconds.
constexpr int kReplyTimeoutMs = 60000;
} // namespace

PeerProcess::PeerProcess()
{
    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of peers started later; a copy of the write end
    // there would keep this peer from seeing the end of its input. The dup2 copies on 0 and 1
    // survive the exec.
    if (pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(DXLOCK_PEER_PATH), nullptr};
    const int rc = posix_spawn(&pid_, DXLOCK_PEER_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
    // The destructor does not run when the constructor throws, so the remaining ends are closed
    // here.
    if (rc != 0) {
        ::close(toPeer_);
        ::close(fromPeer_);
        throw std::runtime_error("cannot start " DXLOCK_PEER_PATH);
    }
}

PeerProcess::~PeerProcess()
{
    // Closing the input comes before the wait, because it is what makes the peer finish.
    if (toPeer_ >= 0)
        ::close(toPeer_);
    if (fromPeer_ >= 0)
        ::close(fromPeer_);
    if (pid_ <= 0)
        return;
    // The peer ends at the end of its input; one still blocked in a lock
    // (a failed test) is killed after a generous grace time.
    int status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void PeerProcess::send(const std::string& command)
{
    const std::string line = command + "\n";
    if (::write(toPeer_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("peer is gone");
}

bool PeerProcess::hasResult()
{
    // An earlier read may already have fetched this answer, and poll would not see it.
    if (buffer_.find('\n') != std::string::npos)
        return true;
    pollfd p{fromPeer_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

int32_t PeerProcess::result()
{
    for (;;) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            const std::string line = buffer_.substr(0, nl);
            // Whatever follows the newline stays for the next result().
            buffer_.erase(0, nl + 1);
            // The text "80000001" is read as 2147483649 and becomes -2147483647, the signed code
            // the peer returned.
            return static_cast<int32_t>(std::strtoul(line.c_str(), nullptr, 16));
        }
        pollfd p{fromPeer_, POLLIN, 0};
        const int r = ::poll(&p, 1, kReplyTimeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            throw std::runtime_error("peer did not answer");
        char buf[256];
        const ssize_t n = ::read(fromPeer_, buf, sizeof buf);
        if (n <= 0)
            throw std::runtime_error("peer closed its output");
        // A read may end in the middle of a line, so the loop looks for the newline again.
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
}

int32_t PeerProcess::call(const std::string& command)
{
    send(command);
    return result();
}

void PeerProcess::kill()
{
    ::kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The child is reaped, so the destructor must not wait for or signal this number again.
    pid_ = -1;
}
