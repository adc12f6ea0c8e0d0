/*
 * Checks what EXPECT_CODE reports and which values it treats as equal, together with the lookups
 * for a code's meaning. A description is the hex value followed by "name: text" in parentheses,
 * with " | " between the meanings when several families share the value. errorName and errorText
 * give a single meaning for such a value.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

TEST(ResultCodeAssert, FailureNamesBothCodes)
{
    // EXPECT_NONFATAL_FAILURE looks for one substring, so the same failing comparison runs twice,
    // once for each code. The expected text stops before the closing parenthesis because further
    // meanings can follow, as they do for kErrorInvalidArgument.
    EXPECT_NONFATAL_FAILURE(EXPECT_CODE(vora::kErrorInvalidArgument, vora::kErrorTimeout),
                            twqz_test::hexCode(vora::kErrorInvalidArgument) + " (kErrorInvalidArgument: bad argument");
    EXPECT_NONFATAL_FAILURE(EXPECT_CODE(vora::kErrorInvalidArgument, vora::kErrorTimeout),
                            twqz_test::hexCode(vora::kErrorTimeout) + " (kErrorTimeout: cancelled or timed out");
}

TEST(ResultCodeAssert, SignedAndUnsignedFormsOfOneCodeAreEqual)
{
    // The cast keeps the 32 bits and changes only the type; the signed form has to work on either
    // side.
    EXPECT_CODE(vora::kErrorGeneral, static_cast<std::int32_t>(vora::kErrorGeneral));
    EXPECT_CODE(static_cast<std::int32_t>(vora::kErrorNoData), vora::kErrorNoData);
}

TEST(ResultCodeAssert, Describe)
{
    const struct {
        std::uint32_t code;
        std::string description;
    } cases[] = {
        {vora::kErrorNoData, twqz_test::hexCode(vora::kErrorNoData) + " (kErrorNoData: no data)"},
        {vora::kErrorEndOfList, twqz_test::hexCode(vora::kErrorEndOfList) +
                                    " (kErrorEndOfList: end of list or no data block | kPatchNotFetched: the measured "
                                    "device's page did not fetch the patch in time)"},
        {0x7FFFFFFFu, "0x7FFFFFFF (unknown: unknown result code)"},
        // One value, three families' meanings.
        {vora::kErrorInvalidArgument, twqz_test::hexCode(vora::kErrorInvalidArgument) +
                                          " (kErrorInvalidArgument: bad argument | kMonitorFailure: a "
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
