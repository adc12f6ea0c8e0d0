// A second lock user for the tests: runs one DXL call per line read from
// standard input and answers each with its result code in hex.
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "dxlock/dxlock.h"

namespace {

int32_t run(const std::string& line) {
    std::istringstream in(line);
    std::string cmd, a, b;
    int wait = 0;
    in >> cmd >> a >> b >> wait;
    const char* app = "Tintwise";
    if (cmd == "nobody") {
        // Become another user of the machine (only possible when started as root).
        if (geteuid() != 0)
            return DXL_OK;
        const uid_t id = 65534;
        return setgroups(0, nullptr) == 0 && setgid(id) == 0 && setuid(id) == 0 ? DXL_OK
                                                                                 : DXL_ERR_FAILED;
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

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::printf("%08x\n", static_cast<unsigned>(run(line)));
        std::fflush(stdout);
    }
    return 0;
}
