// Profile file names of colour modes and the user's profile folder, by size query.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "twcommon/ProfileNames.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace {

// The name by query then copy; "(refused)" when either call fails.
std::string name(const char* product, const char* serial, const char* mode)
{
    // A null buffer asks for the size only, which includes the terminating null.
    unsigned long length = 0;
    if (!tw::profile::GetProfileNameString(product, serial, mode, nullptr, &length))
        return "(refused)";
    // Filled with a byte other than 0, so the final check proves that the call itself wrote the
    // terminator.
    std::vector<char> buffer(length, '\x7f');
    unsigned long copied = length;
    if (!tw::profile::GetProfileNameString(product, serial, mode, buffer.data(), &copied) || copied != length ||
        buffer.back() != '\0')
        return "(copy failed)";
    return buffer.data();
}

TEST(ProfileNames, JoinProductSerialAndMode)
{
    // Separators and control characters become underscores, so "../RK" turns into the harmless
    // ".._RK". A product, serial or mode that is just "." or ".." is refused where listed, and a
    // null mode counts as an empty one.
    struct Case {
        const char* product;
        const char* serial;
        const char* mode;
        std::string expected;
    } cases[] = {
        {"P", "12345678", "sRGB", "P(12345678)_TW_sRGB.icc"},
        {"P", "12345678", "", "P(12345678)_TW_.icc"},
        {"P", "12345678", nullptr, "P(12345678)_TW_.icc"},
        {"RK122", "10000001", "Adobe RGB", "RK122(10000001)_TW_Adobe RGB.icc"},
        // Texts from the server and the monitor never name another folder.
        {"../RK", "1/2", "a\\b", ".._RK(1_2)_TW_a_b.icc"},
        {"P", "1\n2\t", "m\x7f", "P(1_2_)_TW_m_.icc"},
        {"..", "12345678", "sRGB", "(refused)"},
        {"P", ".", "sRGB", "(refused)"},
        {"P", "12345678", "..", "(refused)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name(c.product, c.serial, c.mode), c.expected) << c.expected;
}

TEST(ProfileNames, LengthsAndTheNullBuffer)
{
    unsigned long length = 0;
    EXPECT_TRUE(tw::profile::GetProfileNameString("P", "12345678", "sRGB", nullptr, &length));
    // The name has 23 characters, and the null makes 24.
    EXPECT_EQ(length, 24u);
    length = 0;
    EXPECT_TRUE(tw::profile::GetCurrentColorModeProfileNameString("P", "12345678", nullptr, &length));
    // The fixed mode name is 12 characters longer than "sRGB", hence 24 + 12.
    EXPECT_EQ(length, 36u);
    char current[36];
    // The length from the query is passed on as the capacity, an exact fit.
    EXPECT_TRUE(tw::profile::GetCurrentColorModeProfileNameString("P", "12345678", current, &length));
    EXPECT_STREQ(current, "P(12345678)_TW_CurrentColorMode.icc");
}

TEST(ProfileNames, ATooSmallBufferGetsNothingAndTheSize)
{
    char buffer[24];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // One short: the text would fit but not its null. Nothing may be written then, not even a
    // shortened name.
    unsigned long length = 23;
    EXPECT_FALSE(tw::profile::GetProfileNameString("P", "12345678", "sRGB", buffer, &length));
    EXPECT_EQ(length, 24u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(24, 'x'));
    EXPECT_FALSE(tw::profile::GetProfileNameString("P", "12345678", "sRGB", buffer, nullptr)) << "no capacity";
    // Works because the refused call left the needed size, 24, in length.
    EXPECT_TRUE(tw::profile::GetProfileNameString("P", "12345678", "sRGB", buffer, &length));
    EXPECT_STREQ(buffer, "P(12345678)_TW_sRGB.icc");
}

TEST(ProfileNames, TheDefaultFolderFollowsTheUsersProfileFolder)
{
    twqz_test::TempDir dir;
    {
        twqz_test::ScopedEnv icc("TWQZ_USER_ICC_DIR", dir.file("icc"));
        unsigned long length = 0;
        ASSERT_TRUE(tw::profile::GetDefaultProfileFolderPath(nullptr, &length));
        // The reported length counts the null as well, one more than the path.
        EXPECT_EQ(length, dir.file("icc").size() + 1);
        std::vector<char> buffer(length);
        ASSERT_TRUE(tw::profile::GetDefaultProfileFolderPath(buffer.data(), &length));
        EXPECT_EQ(std::string(buffer.data()), dir.file("icc"));
    }
    // A folder that cannot be made (below a plain file) has no name.
    std::ofstream(dir.file("plain")) << "x";
    twqz_test::ScopedEnv icc("TWQZ_USER_ICC_DIR", dir.file("plain") + "/icc");
    char buffer[8] = "keep";
    // An arbitrary value that has to survive. A folder that can't be made leaves both length and
    // buffer as they were, unlike a buffer that is too small, where the needed size is stored.
    unsigned long length = 77;
    EXPECT_FALSE(tw::profile::GetDefaultProfileFolderPath(buffer, &length));
    EXPECT_EQ(length, 77u);
    EXPECT_STREQ(buffer, "keep");
}

} // namespace
