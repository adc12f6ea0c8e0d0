// Prints the executable folder and the bundle folder, one a line.
#include <cstdio>
#include <vector>

#include "ozk/ozk.h"

int main()
{
    for (auto* get : {ozk_fs_get_executable_dir, ozk_fs_get_app_bundle_dir}) {
        unsigned long n = 0;
        if (get(nullptr, &n) != OZK_OK)
            return 1;
        std::vector<char> buf(n);
        if (get(buf.data(), &n) != OZK_OK)
            return 2;
        std::printf("%s\n", buf.data());
    }
    return 0;
}
