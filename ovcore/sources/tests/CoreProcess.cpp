/*
 * Runs the real core host as a child process in a folder tree of its own, for tests that talk to
 * it from outside. The constructor lays out the executable, the plug-ins and the simulated world;
 * start() then spawns the host and reads its output until it reports a port. stop() signals it,
 * waits and returns its exit status, after which start() may be called again on the same folders.
 * The journal is a file that outlives each run.
 */
#include "CoreProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sim/World.h"
#include "testworld/WorldBuilder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

typedef std::chrono::steady_clock Clock;

} // namespace

unsigned short FreePort()
{
    // The address keeps port 0, so bind() lets the system choose a free port and getsockname()
    // tells which. A failure gives 0.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    unsigned short port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

CoreProcess::CoreProcess(const std::map<std::string, std::string>& plugins)
{
    // The host runs from its own copy, so a port file put beside it affects this instance alone.
    fs::create_directories(binFolder());
    fs::create_directories(dir_.file("plugins"));
    fs::create_directories(dir_.file("home"));
    fs::copy_file(TWQZ_OVCORE_PATH, binFolder() + "/twqz_ovcore");
    for (const auto& plugin : plugins) {
        std::string to = dir_.file("plugins") + "/" + plugin.first;
        fs::copy_file(plugin.second, to);
        // As an installation leaves them, whatever the source's mode.
        fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    }
    twqz::sim::World::install(simFolder(), twqz_test::WorldBuilder::standard().xml());
}

CoreProcess::~CoreProcess()
{
    if (pid_ > 0)
        stop();
}

unsigned short CoreProcess::start(const std::vector<std::string>& arguments)
{
    // A restart reads only what this run prints.
    output_.clear();
    std::vector<std::string> env;
    const std::map<std::string, std::string> mine = {
        {"TWQZ_HOME", dir_.file("home")},
        {"TWQZ_SIM_DIR", simFolder()},
        {"XDG_DATA_HOME", dir_.file("home") + "/data"},
        {"XDG_CONFIG_HOME", dir_.file("home") + "/config"},
        {"TWQZ_COMMON_DATA_DIR", dir_.file("common")},
        {"TWQZ_USER_ICC_DIR", dir_.file("icc")},
        {"TWQZ_TEST_PLUGIN_JOURNAL", journalPath()},
    };
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Inherited entries with the same name are dropped; otherwise the variable would appear
        // twice and the host might read the wrong one.
        if (!mine.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& entry : mine)
        env.push_back(entry.first + "=" + entry.second);
    std::vector<std::string> args = {binFolder() + "/twqz_ovcore"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    // The pointers lead into the strings of args, which must not change until the spawn is done.
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the host; the copy made on descriptor 1 does not
    // inherit the flag. Standard error is not redirected, so output_ holds standard output only.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    if (spawned != 0) {
        pid_ = -1;
        return 0;
    }
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        std::size_t at = output_.find("mediatorPort:");
        std::size_t end = at == std::string::npos ? at : output_.find('\n', at);
        // Waiting for the line's end avoids reading half a number. The label has 13 characters, so
        // for "mediatorPort:5000" at 0 the newline is at 17 and 17 - 0 - 13 leaves the four
        // digits.
        if (end != std::string::npos)
            return static_cast<unsigned short>(std::stoi(output_.substr(at + 13, end - at - 13)));
        pollfd p = {out_, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[512];
            ssize_t n = ::read(out_, buffer, sizeof buffer);
            // End of output usually means the host has exited, so waiting longer is pointless.
            // pid_ stays set, and stop() still collects the process.
            if (n <= 0)
                break;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return 0;
}

int CoreProcess::stop(int signal)
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, signal);
    int status = 0;
    pid_t done = 0;
    // Far longer than the host's own limit of 3 seconds for a stop, so SIGKILL is the last resort.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        status = -1;
    }
    pid_ = -1;
    ::close(out_);
    out_ = -1;
    // A death by signal gives -1 as well, so stop(SIGKILL) does not return an exit status.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> CoreProcess::journal() const
{
    // A journal that does not exist yet reads as empty.
    std::vector<std::string> lines;
    std::ifstream in(journalPath());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool CoreProcess::waitForJournal(const std::string& line) const
{
    // The file is read afresh on each pass, and a line counts only when it matches whole.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    do {
        for (const auto& l : journal())
            if (l == line)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < deadline);
    return false;
}
