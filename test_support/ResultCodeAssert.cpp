/*
 * Turns result codes into readable assertion failures. codesEqual compares two codes and, when
 * they differ, has describeCode look each one up in three code families and print every name found
 * beside the hexadecimal value.
 */
#include "twqz_test/ResultCodeAssert.h"

#include <cstdio>

#include "TWResultCodes.h"
#include "tseq/MCResultCodes.h"
#include "vora/ErrorCode.h"

namespace twqz_test {

std::string hexCode(std::int64_t code)
{
    char hex[16];
    // Cutting to 32 bits keeps a sign-extended code at eight digits: -1 prints as 0xFFFFFFFF.
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(code)));
    return hex;
}

std::string describeCode(std::uint32_t code)
{
    // A value means different things in different layers: every family that names it is listed.
    std::string names;
    const auto add = [&](const char* name, const char* text) {
        // A family without the code adds nothing; if all three lack it, names stays empty and the
        // fallback text is used.
        if (std::string(name) == "unknown")
            return;
        names += (names.empty() ? "" : " | ") + std::string(name) + ": " + text;
    };
    add(vora::errorName(code), vora::errorText(code));
    add(TWCode::name(code), TWCode::text(code));
    const auto signedCode = static_cast<std::int32_t>(code);
    add(MCCode::name(signedCode), MCCode::text(signedCode));
    return hexCode(code) + " (" + (names.empty() ? "unknown: unknown result code" : names) + ")";
}

::testing::AssertionResult codesEqual(const char* expectedExpr, const char* actualExpr, std::int64_t expected,
                                      std::int64_t actual)
{
    // The arguments arrive as 64 bits, so without the cut -1 and 0xFFFFFFFF would differ although
    // they are the same code.
    const auto e = static_cast<std::uint32_t>(expected);
    const auto a = static_cast<std::uint32_t>(actual);
    if (e == a)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Expected equal result codes:\n  " << expectedExpr
                                         << "\n    Which is: " << describeCode(e) << "\n  " << actualExpr
                                         << "\n    Which is: " << describeCode(a);
}

} // namespace twqz_test
