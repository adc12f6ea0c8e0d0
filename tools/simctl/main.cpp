// simctl: lists and changes the simulated world of this user.
#include "SimCtl.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return twqz::simctl::SimCtl::run(args, std::cout, std::cerr);
}
