// Prints the running module's folders and name, one per line, for the folder tests.
#include <cstdio>

#include "vora/Folders.h"

int main()
{
    std::printf("%s\n%s\n%s\n", vora::GetExecutableDirectory().c_str(), vora::GetModuleDirectory().c_str(),
                vora::GetModuleName().c_str());
    return 0;
}
