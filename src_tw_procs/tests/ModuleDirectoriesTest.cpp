// Folders found beside the running executable.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "ModuleDirectories.h"

namespace {

std::string canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

TEST(ModuleDirectoriesTest, ExecutableFolderAndTheFoldersBesideIt)
{
    // The tests run from the build's bin folder, as the host program does.
    const std::string bin = canonical(TWQZ_TEST_BIN_DIR);
    const std::string parent = bin.substr(0, bin.rfind('/'));
    EXPECT_EQ(bin, GetExecutableDirectory());
    EXPECT_EQ(parent + "/libs", GetStandardLibsDirectory());
    EXPECT_EQ(parent + "/Frameworks", GetStandardFrameworksDirectory());
}

} // namespace
