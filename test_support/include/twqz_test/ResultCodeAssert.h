// EXPECT_CODE / ASSERT_CODE: result-code comparisons whose failure message names both codes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace twqz_test {

// A code as the call journal, the world file's faults and simctl spell it: "0x80000001".
std::string hexCode(std::int64_t code);

// The value in hex, then the name and text of every family that defines it (the framework's, the
// procs plug-in's, the sequence library's).
std::string describeCode(std::uint32_t code);

// Compares the codes as 32-bit patterns, so signed and unsigned forms of one code are equal.
::testing::AssertionResult codesEqual(const char* expectedExpr, const char* actualExpr, std::int64_t expected,
                                      std::int64_t actual);

} // namespace twqz_test

#define EXPECT_CODE(expected, actual) EXPECT_PRED_FORMAT2(::twqz_test::codesEqual, expected, actual)
#define ASSERT_CODE(expected, actual) ASSERT_PRED_FORMAT2(::twqz_test::codesEqual, expected, actual)
