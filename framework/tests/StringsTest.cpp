// Text conversions and string utilities.
#include <gtest/gtest.h>

#include "vora/LexicalCast.h"
#include "vora/StringUtils.h"

namespace {

// SampleOn is 3 and not 1, so a conversion that used its position instead of its value would show.
enum SampleState { SampleOff = 0, SampleOn = 3 };

TEST(VoraLexicalCast, NumbersToText)
{
    EXPECT_EQ(vora::lexical_cast<std::string>(-42), "-42");
    EXPECT_EQ(vora::lexical_cast<std::string>(4000000000ul), "4000000000");
    EXPECT_EQ(vora::lexical_cast<std::string>(static_cast<unsigned short>(65535)), "65535");
    EXPECT_EQ(vora::lexical_cast<std::string>(0.5), "0.5");
    // Floating-point text has six significant digits: 123456.7 is rounded to 123457, while 1234567
    // needs seven and switches to the exponent form.
    EXPECT_EQ(vora::lexical_cast<std::string>(123456.7), "123457");
    EXPECT_EQ(vora::lexical_cast<std::string>(1234567.0), "1.23457e+06");
    EXPECT_EQ(vora::lexical_cast<std::string>(SampleOn), "3");
    EXPECT_EQ(vora::lexical_cast<long>(SampleOn), 3);
}

TEST(VoraLexicalCast, TextToNumbers)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // trailing text is no error.
    EXPECT_EQ(vora::lexical_cast<int>(std::string(" 12abc")), 12);
    EXPECT_EQ(vora::lexical_cast<long>(std::string("-7")), -7);
    EXPECT_EQ(vora::lexical_cast<unsigned short>(std::string("80")), 80);
    EXPECT_DOUBLE_EQ(vora::lexical_cast<double>(std::string("2.5x")), 2.5);
    EXPECT_EQ(vora::lexical_cast<unsigned int>("17"), 17u);
    EXPECT_EQ(vora::lexical_cast<int>(std::string("abc")), 0) << "no number gives 0";
    EXPECT_EQ(vora::lexical_cast<int>(std::string("")), 0);
}

TEST(VoraLexicalCast, TextResultIsOneWord)
{
    // Text is read like any other value, up to the next blank. Converting text to text can
    // therefore lose everything after the first word.
    EXPECT_EQ(vora::lexical_cast<std::string>(std::string("two words")), "two");
    EXPECT_EQ(vora::lexical_cast<std::string>(std::string(" ")), "");
}

TEST(VoraStrings, Split)
{
    // Each separator found adds one piece: three commas in "a,b,,c" give four pieces, one of them
    // empty. Empty text still gives one empty piece, and an empty separator leaves the text whole.
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {"x", ",", {"x"}},
        {"xabyabz", "ab", {"x", "by", "bz"}},
        {"", ",", {""}},
        {"a,", ",", {"a", ""}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vora::split_string(c.text, c.separator), c.pieces) << c.text << " / " << c.separator;
}

TEST(VoraStrings, Join)
{
    EXPECT_EQ(vora::join_strings({"a", "b", "c"}, "|"), "a|b|c");
    EXPECT_EQ(vora::join_strings({"only"}, "|"), "only");
    // No pieces and one empty piece both join to "", so splitting the result does not restore an
    // empty list.
    EXPECT_EQ(vora::join_strings({}, "|"), "");
    EXPECT_EQ(vora::join_strings({"a", "b"}, ""), "ab");
}

TEST(VoraStrings, FileSystemText)
{
    const std::string path = "/home/user/Bilder/Écran 1.icc";
    EXPECT_EQ(vora::system_to_utf8(path), path);
    EXPECT_EQ(vora::utf8_to_system(path), path);
    EXPECT_EQ(vora::system_to_utf8(""), "");
    EXPECT_EQ(vora::utf8_to_system(""), "");
    // None of these is valid UTF-8. One bad byte discards the whole text, including the readable
    // "bad" before it, and the result looks the same as for empty input.
    const std::string invalid[] = {"bad\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80"};
    for (const std::string& s : invalid) {
        EXPECT_EQ(vora::system_to_utf8(s), "");
        EXPECT_EQ(vora::utf8_to_system(s), "");
    }
}

} // namespace
