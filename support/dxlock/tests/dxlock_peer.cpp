// A second lock user for the tests: runs one DXL call per line read from
// standard input and answers each with its result code in hex.
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "dxlock/dxlock.h"

namespace {

// Adds one to the number in path, the slow way, so that two processes inside
// the lock at once would lose an update.
bool bump(const std::string& path)
{
    long n = 0;
    {
        std::ifstream in(path);
        in >> n;
    }
    std::ofstream out(path, std::ios::trunc);
    out << n + 1;
    return static_cast<bool>(out);
}

// rounds x (init, order lock, bump, order unlock, release): every release of
// the last user removes the semaphore and its file, so openers, lockers and
// closers of several processes meet all the time.
int32_t churn(const std::string& a, const std::string& b, const std::string& path, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        if (DXLInit() != DXL_OK)
            return DXL_ERR_FAILED;
        int32_t r = DXLOrderLock("Tintwise", a.c_str(), b.c_str());
        if (r != DXL_OK)
            return r;
        if (!bump(path))
            return DXL_ERR_FAILED;
        r = DXLOrderUnlock("Tintwise", a.c_str(), b.c_str());
        if (r != DXL_OK)
            return r;
        if (DXLRelease() != DXL_OK)
            return DXL_ERR_FAILED;
    }
    return DXL_OK;
}

int32_t run(const std::string& line)
{
    std::istringstream in(line);
    std::string cmd, a, b;
    int wait = 0;
    in >> cmd >> a >> b;
    if (cmd == "churn") {
        std::string path;
        int rounds = 0;
        in >> path >> rounds;
        return churn(a, b, path, rounds);
    }
    in >> wait;
    const char* app = "Tintwise";
    if (cmd == "nobody") {
        // Become another user of the machine (only possible when started as root).
        if (geteuid() != 0)
            return DXL_OK;
        const uid_t id = 65534;
        return setgroups(0, nullptr) == 0 && setgid(id) == 0 && setuid(id) == 0 ? DXL_OK : DXL_ERR_FAILED;
    }
    if (cmd == "init")
        return DXLInit();
    if (cmd == "release")
        return DXLRelease();
    if (cmd == "long")
        return DXLLongProcLock(app, a.c_str(), b.c_str());
    if (cmd == "unlong")
        return DXLLongProcUnlock(app, a.c_str(), b.c_str());
    if (cmd == "short")
        return DXLShortProcLock(app, a.c_str(), b.c_str(), static_cast<signed char>(wait));
    if (cmd == "unshort")
        return DXLShortProcUnlock(app, a.c_str(), b.c_str());
    if (cmd == "order")
        return DXLOrderLock(app, a.c_str(), b.c_str());
    if (cmd == "unorder")
        return DXLOrderUnlock(app, a.c_str(), b.c_str());
    return DXL_ERR_BAD_NAME;
}

} // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::printf("%08x\n", static_cast<unsigned>(run(line)));
        std::fflush(stdout);
    }
    return 0;
}
