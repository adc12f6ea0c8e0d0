/*
 * Checks the two plug-in exception types and the rule that sorts 32-bit results into failures and
 * passes. Compile-time assertions fix how the types relate, then the tests throw both and run a
 * table of codes through dxIsFailure and dxCheck.
 */
#include "TWResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

static_assert(std::is_base_of<std::exception, twerror_exception>::value, "");
static_assert(std::is_base_of<std::exception, dxerror_exception>::value, "");
static_assert(std::has_virtual_destructor<twerror_exception>::value, "");
// If one derived from the other, a handler for twerror_exception would also catch the
// dxerror_exception kind.
static_assert(!std::is_base_of<twerror_exception, dxerror_exception>::value, "distinct kinds");

TEST(PluginExceptions, CarryTheirCode)
{
    try {
        throw twerror_exception(vora::kErrorEndOfList);
    } catch (const std::exception& e) {
        const auto* tw = dynamic_cast<const twerror_exception*>(&e);
        ASSERT_NE(tw, nullptr);
        EXPECT_CODE(vora::kErrorEndOfList, tw->code);
    }
    try {
        throw dxerror_exception(vora::kErrorNoData);
    } catch (const dxerror_exception& e) {
        EXPECT_CODE(vora::kErrorNoData, e.code);
    }
}

TEST(PluginExceptions, MonitorFailureRule)
{
    // Results that are non-negative as int32_t pass and -1 fails; the timeout and
    // invalid-connection codes are expected to pass as well.
    struct Case {
        uint32_t result;
        bool failure;
    } const cases[] = {
        {0x00000000u, false},
        {0x00000001u, false},
        {0x7FFFFFFFu, false},
        {vora::kErrorTimeout, false},
        {vora::kErrorInvalidConnection, false},
        {vora::kErrorGeneral, true},
        {vora::kErrorInvalidArgument, true},
        {TWCode::kNotAccepted, true},
        {vora::kErrorNoData, true},
        {0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        // The cast keeps the bits, so 0xFFFFFFFF goes in as -1 and must come back from e.code as
        // the original unsigned value.
        const int32_t r = static_cast<int32_t>(c.result);
        EXPECT_EQ(dxIsFailure(r), c.failure) << std::hex << c.result;
        if (c.failure) {
            try {
                dxCheck(r);
                ADD_FAILURE() << std::hex << c.result;
            } catch (const dxerror_exception& e) {
                EXPECT_EQ(e.code, c.result);
            }
        } else {
            EXPECT_EQ(dxCheck(r), r);
        }
    }
}

} // namespace
