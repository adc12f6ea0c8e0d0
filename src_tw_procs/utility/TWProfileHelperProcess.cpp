#include "utility/TWProfileHelperProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "ModuleDirectories.h"
#include "vora/MainThread.h"

extern char** environ;

namespace {

// Starts program with args (argv[0] = program) and the host's environment;
// stdoutFd >= 0 becomes the child's standard output. 0 when it could not start.
pid_t start(const std::string& program, const std::vector<std::string>& args, int stdoutFd)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? child : 0;
}

// The child's exit status; -1 when it did not exit normally.
int waitFor(pid_t child)
{
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(child, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool validUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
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

} // namespace

std::string ProfileHelperProgramPath() { return GetExecutableDirectory() + "/twsubprocess"; }

bool ApplyProfileWithSerialWith64bitProcess(const std::string& program, const std::string& serial,
                                            const std::string& product, const std::string& profilePath)
{
    const pid_t child = start(program, {"ApplyICCProfile", serial, product, profilePath}, -1);
    return child != 0 && waitFor(child) == 0;
}

bool GetAppliedPProfileWithSerialWith64bitProcess(const std::string& program, const std::string& serial,
                                                  const std::string& product, char* buffer, unsigned int size)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // Read from the start, so a helper that writes more than the pipe holds never blocks.
    std::string output;
    std::thread reader;
    try {
        reader = std::thread([&output, fd = fds[0]] {
            char chunk[4096];
            for (;;) {
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n > 0)
                    output.append(chunk, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EINTR)
                    break;
            }
        });
    } catch (const std::exception&) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    pid_t child = 0;
    try {
        const std::string entry = buffer ? std::string(buffer, ::strnlen(buffer, size)) : std::string();
        child = start(program, {"GetICCProfile", serial, product, entry}, fds[1]);
    } catch (const std::exception&) {
        child = 0; // not started; the reader still ends below
    }
    // Only the child keeps the write end now: its exit ends the reading.
    ::close(fds[1]);
    const int status = child != 0 ? waitFor(child) : -1;
    reader.join();
    ::close(fds[0]);
    if (status != 0)
        return false;
    const std::string path = validUtf8(output) ? output : std::string();
    if (!buffer || path.size() + 1 > size)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

extern "C" {

unsigned char TWUTIL_ApplyProfileWithSerialWith64bitProcess(const char* program, const char* serial,
                                                            const char* product, const char* profilePath)
{
    bool ok = false;
    try {
        vora::RunOnMainThread([&] {
            ok = program && ApplyProfileWithSerialWith64bitProcess(
                                program, serial ? serial : "", product ? product : "", profilePath ? profilePath : "");
        });
    } catch (const std::exception&) {
        ok = false; // no thread or memory for the request: it failed
    }
    return ok ? 1 : 0;
}

unsigned char TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(const char* program, const char* serial,
                                                                  const char* product, char* buffer, unsigned int size)
{
    bool ok = false;
    try {
        vora::RunOnMainThread([&] {
            ok = program && GetAppliedPProfileWithSerialWith64bitProcess(program, serial ? serial : "",
                                                                         product ? product : "", buffer, size);
        });
    } catch (const std::exception&) {
        ok = false; // no thread or memory for the request: it failed
    }
    return ok ? 1 : 0;
}

bool TW_CMMApplyProfileWithSerialWith64bitProcess(const char* serial, const char* product, const char* profilePath)
{
    const std::string program = ProfileHelperProgramPath();
    return TWUTIL_ApplyProfileWithSerialWith64bitProcess(program.c_str(), serial, product, profilePath) != 0;
}

bool TW_CMMGetAppliedProfileWithSerialWith64bitProcess(const char* serial, const char* product, char* buffer,
                                                       unsigned int size)
{
    const std::string program = ProfileHelperProgramPath();
    return TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(program.c_str(), serial, product, buffer, size) != 0;
}

} // extern "C"
