// A second process for the session tests: takes a monitor's long lock through the lock library and holds it until told.
// Usage: calsession_lock_holder serial product. Prints the lock result as one line, then
// holds the lock until its standard input ends, gives it back and prints the unlock result.
#include <cstdio>
#include <string>

#include "dxlock/dxlock.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (DXLInit() != DXL_OK) {
        std::printf("init-failed\n");
        return 1;
    }
    const int32_t r = DXLLongProcLock("holder", argv[1], argv[2]);
    std::printf("%d\n", static_cast<int>(r));
    std::fflush(stdout);
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
    if (r == DXL_OK)
        std::printf("%d\n", static_cast<int>(DXLLongProcUnlock("holder", argv[1], argv[2])));
    DXLRelease();
    return 0;
}
