#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// The printed form spells each value in hex: that text is what these tests check.
TEST(ResultCodeAssert, FailureNamesBothCodes)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_CODE(vora::kErrorInvalidArgument, vora::kErrorTimeout),
                            "0x80000001 (kErrorInvalidArgument: bad argument");
    EXPECT_NONFATAL_FAILURE(EXPECT_CODE(vora::kErrorInvalidArgument, vora::kErrorTimeout),
                            "0x80000006 (kErrorTimeout: cancelled or timed out");
}

TEST(ResultCodeAssert, SignedAndUnsignedFormsOfOneCodeAreEqual)
{
    EXPECT_CODE(vora::kErrorGeneral, static_cast<std::int32_t>(vora::kErrorGeneral));
    EXPECT_CODE(static_cast<std::int32_t>(vora::kErrorNoData), vora::kErrorNoData);
}

TEST(ResultCodeAssert, Describe)
{
    const struct {
        std::uint32_t code;
        const char* description;
    } cases[] = {
        {vora::kErrorNoData, "0x80000008 (kErrorNoData: no data)"},
        {vora::kErrorEndOfList, "0x8000000B (kErrorEndOfList: end of list or no data block)"},
        {0x7FFFFFFFu, "0x7FFFFFFF (unknown: unknown result code)"},
        // One value, three families' meanings.
        {vora::kErrorInvalidArgument, "0x80000001 (kErrorInvalidArgument: bad argument | kMonitorFailure: a "
                                      "monitor-control call failed or refused | InvalidArgument: bad argument)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twqz_test::describeCode(c.code), c.description);
}

TEST(ResultCodeAssert, ErrorNameAndText)
{
    EXPECT_STREQ(vora::errorName(vora::kErrorEndOfList), "kErrorEndOfList");
    EXPECT_STREQ(vora::errorText(vora::kErrorEndOfList), "end of list or no data block");
}

} // namespace
