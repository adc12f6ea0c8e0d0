/*
 * Calls the bridge's C-style callbacks directly, with the delegate as the last argument, and
 * checks which delegate operation each call reaches and what comes back. The precision tests are
 * tables of kind values: bits 16 to 23 choose the check, and a value without a check gives 0.
 * RecordingDelegate supplies the answers and keeps the order of the operations, so a test compares
 * its list with the expected one. Further tests cover a null delegate, a show without a patch and
 * the answers the base class gives when a check is not overridden.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tseq/MCResultCodes.h"
#include "tseqbridge/MCHCalibratorDelegateCallbacks.h"
#include "tseqbridge/tests/RecordingDelegate.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// An arbitrary failure that no layer defines: the code under test only passes it on.
const DxError kInjectedCode = MCCode::Unexpected + 0x1234;

// Both precision tables use this row. passedKind is compared just for the gamut and gray rows of
// the colour table, so the 0 in other rows is a filler.
struct KindCase {
    unsigned kind;
    const char* expected; // "" = no check, false
    unsigned passedKind;  // what the gamut or gray check receives
};

} // namespace

TEST(MCHCalibratorDelegateCallbacks, ColourChecksFollowTheKindsThirdByte)
{
    // The gamut check receives the whole kind, the gray check only its low 16 bits. In 0x1081234
    // the third byte 0x08 selects gray, 0x1234 is handed on and the top byte 0x01 has no effect.
    const KindCase cases[] = {
        {0x20000, "white", 0},
        {0x20007, "white", 0},
        {0x40000, "blackBalance", 0},
        {0x50000, "gamut", 0x50000},
        {0x60001, "gamut", 0x60001},
        {0x70002, "gamut", 0x70002},
        {0x80000 | 128, "gray", 128},
        {0x1080000 | 0x1234, "gray", 0x1234}, // bits above the third byte are not the kind
        {0x10000, "", 0},
        {0x30000, "", 0},
        {0x90000, "", 0},
        {0, "", 0},
    };
    for (const KindCase& c : cases) {
        // A new recorder for each row, because seen keeps growing and lastKind keeps its value
        // from call to call.
        RecordingDelegate d;
        const DxBool answer = MCHCalibratorDelegateCheckColourPrecisionCallback(c.kind, colour{}, colour{}, &d);
        if (*c.expected) {
            // An assertion rather than an expectation: after a wrong route, the lastKind
            // comparison below would say nothing useful.
            ASSERT_EQ(d.seen, std::vector<std::string>{c.expected}) << std::hex << c.kind;
            EXPECT_EQ(answer, 1) << std::hex << c.kind;
            if (std::string(c.expected) == "gamut" || std::string(c.expected) == "gray") {
                EXPECT_EQ(d.lastKind, c.passedKind) << std::hex << c.kind;
            }
        } else {
            EXPECT_TRUE(d.seen.empty()) << std::hex << c.kind;
            EXPECT_EQ(answer, 0) << std::hex << c.kind;
        }
    }
}

TEST(MCHCalibratorDelegateCallbacks, DoubleChecksFollowBits16To23)
{
    // 0x1010000 still means brightness, since its third byte is 0x01. 0x20000 and 0x50000 have a
    // check for colours but none for doubles, so they must give 0 here.
    const KindCase cases[] = {
        {0x10000, "brightness", 0},
        {0x10005, "brightness", 0},
        {0x1010000, "brightness", 0},
        {0x30000, "blackLevel", 0},
        {0x20000, "", 0},
        {0x50000, "", 0},
        {0, "", 0},
    };
    for (const KindCase& c : cases) {
        RecordingDelegate d;
        const DxBool answer = MCHCalibratorDelegateCheckDoublePrecisionCallback(c.kind, 120.0, 119.5, &d);
        if (*c.expected) {
            EXPECT_EQ(d.seen, std::vector<std::string>{c.expected}) << std::hex << c.kind;
            EXPECT_EQ(answer, 1);
        } else {
            EXPECT_TRUE(d.seen.empty()) << std::hex << c.kind;
            EXPECT_EQ(answer, 0);
        }
    }
    // The delegate's own verdict comes back as it is.
    RecordingDelegate refusing;
    // In the table a 0 meant that no check ran; here the kind has a check, so the 0 can only be
    // the delegate's refusal.
    refusing.verdict = false;
    EXPECT_EQ(MCHCalibratorDelegateCheckDoublePrecisionCallback(0x10000, 1, 1, &refusing), 0);
}

TEST(MCHCalibratorDelegateCallbacks, ResultsReachTheLibraryUnchanged)
{
    // Zero, a positive value, a known bridge code and an undefined one: a callback that translated
    // or clamped codes would alter at least one of them.
    const DxError answers[] = {0, 5, MCCode::MonitorFailed, kInjectedCode};
    for (DxError a : answers) {
        RecordingDelegate d;
        d.answer = a;
        colour patch = {};
        patch.red = 0.25;
        colour result{};
        EXPECT_EQ(MCHCalibratorDelegateColorPatchCallback(1, "S", "P", nullptr, &patch, &d), a);
        EXPECT_EQ(d.shown.red, 0.25);
        // A first argument of 0 selects the hide, which needs no patch, so the null pointer is
        // accepted here.
        EXPECT_EQ(MCHCalibratorDelegateColorPatchCallback(0, "S", "P", nullptr, nullptr, &d), a);
        EXPECT_EQ(MCHCalibratorDelegateMeasureCallback(nullptr, patch, &result, &d), a);
        // The recorder writes this value whatever it answers, so the result pointer must arrive
        // even when the code is a failure.
        EXPECT_EQ(result.Y, 100.0);
        EXPECT_EQ(MCHCalibratorDelegateSetCorrelationDataCallback(nullptr, 1, nullptr, &d), a);
        EXPECT_EQ(d.seen, (std::vector<std::string>{"show", "hide", "measure", "correlation"}));
    }
    for (bool verdict : {true, false}) {
        RecordingDelegate d;
        d.verdict = verdict;
        EXPECT_EQ(MCHCalibratorDelegateProgressCallback(4, nullptr, nullptr, &d), verdict ? 1 : 0);
    }
}

TEST(MCHCalibratorDelegateCallbacks, WithoutADelegateTheyRefuse)
{
    colour patch{};
    colour result{};
    // The patch is valid, so the missing delegate is the only cause left for the refusal.
    EXPECT_CODE(vora::kErrorGeneral, MCHCalibratorDelegateColorPatchCallback(1, "S", "P", nullptr, &patch, nullptr));
    EXPECT_CODE(vora::kErrorGeneral, MCHCalibratorDelegateColorPatchCallback(0, "S", "P", nullptr, nullptr, nullptr));
    EXPECT_CODE(vora::kErrorGeneral, MCHCalibratorDelegateMeasureCallback(nullptr, patch, &result, nullptr));
    EXPECT_CODE(vora::kErrorGeneral, MCHCalibratorDelegateSetCorrelationDataCallback(nullptr, 0, nullptr, nullptr));
    // A refused progress stops the run.
    EXPECT_EQ(MCHCalibratorDelegateProgressCallback(2, nullptr, nullptr, nullptr), 0);
    // Both kinds reach a check when a delegate is present, so these zeros come from the null
    // pointer and not from an unknown kind.
    EXPECT_EQ(MCHCalibratorDelegateCheckDoublePrecisionCallback(0x10000, 1, 1, nullptr), 0);
    EXPECT_EQ(MCHCalibratorDelegateCheckColourPrecisionCallback(0x20000, patch, patch, nullptr), 0);
}

TEST(MCHCalibratorDelegateCallbacks, AShowWithoutItsPatchIsNotPassedOn)
{
    // The recorder would answer 0, so an error code together with an empty list shows that the
    // callback itself refused.
    RecordingDelegate d;
    EXPECT_CODE(vora::kErrorGeneral, MCHCalibratorDelegateColorPatchCallback(1, "S", "P", nullptr, nullptr, &d));
    EXPECT_TRUE(d.seen.empty());
}

TEST(MCHCalibratorDelegate, PrecisionChecksAreOffAndRefuseByDefault)
{
    // Overrides none of the checks called below, so their answers are the base class's own.
    struct Minimal : MCHCalibratorDelegate {
        DxError showColorPatch(const char*, const char*, void*, colour) override { return 0; }
        DxError hideColorPatch(const char*, const char*, void*) override { return 0; }
        DxError measure(void*, colour, colour*) override { return 0; }
        bool onProgress(MCProgress, const colour*, const colour*) override { return true; }
        bool checkBrightnessPrecision(double, double) override { return true; }
        DxError setCorrelationData(void*, DxBool, const colour*) override { return 0; }
    } d;
    EXPECT_FALSE(d.customCheckPrecisionEnabled());
    EXPECT_FALSE(d.checkWhitePrecision(colour{}, colour{}));
    EXPECT_FALSE(d.checkBlackLevelPrecision(1, 1));
    EXPECT_FALSE(d.checkBlackBalancePrecision(colour{}, colour{}));
    EXPECT_FALSE(d.checkGamutPrecision(0x50000, colour{}, colour{}));
    EXPECT_FALSE(d.checkGrayPrecision(128, colour{}, colour{}));
}
