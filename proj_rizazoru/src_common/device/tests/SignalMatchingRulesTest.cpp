// The three signal-matching rules, case by case.
#include <gtest/gtest.h>

#include <string>

#include "device/SignalMatchingRules.h"

namespace {

struct RangeCase {
    int extension;
    int inputRange;
    bool matches;
};

struct NamedCase {
    const char* name;
    int value;
    bool matches;
};

} // namespace

// Only extension 1 with input range 1 and extension 2 with input range 0 must fail. The values 0,
// 3 and -1 show that an extension other than 1 or 2 matches whichever range it is paired with
// here.
TEST(SignalMatchingRules, RangeExtensionAgainstInputRange)
{
    const RangeCase cases[] = {
        {1, 0, true}, {1, 1, false}, {1, 2, true}, {2, 0, false}, {2, 1, true},
        {2, 2, true}, {0, 0, true},  {0, 1, true}, {3, 0, true},  {-1, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkRangeExtensionMatching(c.extension, c.inputRange), c.matches)
            << "extension " << c.extension << ", input range " << c.inputRange;
}

// With "PQ" and "HLG" a depth of 8 fails and 10 passes. The empty name, "SDR" and lower-case "pq"
// all pass at 8, so the HDR names are matched case-sensitively.
TEST(SignalMatchingRules, BitDepthCountsOnlyForHDRNames)
{
    const NamedCase cases[] = {
        {"PQ", 6, false},  {"PQ", 8, false},  {"PQ", 10, true},      {"PQ", 12, true},
        {"HLG", 6, false}, {"HLG", 8, false}, {"HLG", 10, true},     {"", 6, true},
        {"", 8, true},     {"SDR", 8, true},  {"UNDEFIND", 6, true}, {"pq", 8, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkColorDepthMatching(c.name, c.value), c.matches) << c.name << ", bit depth " << c.value;
}

// An EOTF of -1 matches whatever the name. Otherwise "HLG" needs 3 and "PQ" needs 2, while the
// empty name takes 0 or 1; "Other" refuses 2 but accepts 4.
TEST(SignalMatchingRules, EOTFAgainstName)
{
    const NamedCase cases[] = {
        {"HLG", 3, true}, {"HLG", 2, false},   {"HLG", 0, false},   {"HLG", -1, true},
        {"PQ", 2, true},  {"PQ", 3, false},    {"PQ", 0, false},    {"PQ", -1, true},
        {"", 0, true},    {"", 1, true},       {"", 2, false},      {"", 3, false},
        {"", -1, true},   {"Other", 2, false}, {"Other", -1, true}, {"Other", 4, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkEOTFMatching(c.name, c.value), c.matches) << c.name << ", EOTF " << c.value;
}
