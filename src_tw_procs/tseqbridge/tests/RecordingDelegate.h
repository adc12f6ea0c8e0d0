// A delegate that records which of its operations the callbacks reached, and answers as told.
#pragma once

#include <string>
#include <vector>

#include "tseqbridge/MCHCalibratorDelegate.h"

// A test sets answer, verdict or custom first, passes the object to the callbacks and then reads
// seen, shown and lastKind. Nothing is reset between calls, so a test that needs an empty record
// makes a new object.
class RecordingDelegate : public MCHCalibratorDelegate {
public:
    DxError showColorPatch(const char*, const char*, void*, colour patch) override
    {
        seen.push_back("show");
        shown = patch;
        return answer;
    }
    DxError hideColorPatch(const char*, const char*, void*) override
    {
        seen.push_back("hide");
        return answer;
    }
    DxError measure(void*, colour, colour* result) override
    {
        seen.push_back("measure");
        // Written whatever answer holds, so a test can tell a delivered result from the returned
        // code.
        if (result)
            result->Y = 100.0;
        return answer;
    }
    bool onProgress(MCProgress, const colour*, const colour*) override
    {
        seen.push_back("progress");
        return verdict;
    }
    // Not recorded in seen, so asking this question does not disturb the expected lists.
    bool customCheckPrecisionEnabled() const override { return custom; }
    bool checkBrightnessPrecision(double, double) override { return note("brightness"); }
    bool checkWhitePrecision(colour, colour) override { return note("white"); }
    bool checkBlackLevelPrecision(double, double) override { return note("blackLevel"); }
    bool checkBlackBalancePrecision(colour, colour) override { return note("blackBalance"); }
    bool checkGamutPrecision(unsigned kind, colour, colour) override
    {
        // Gamut and gray share lastKind; the last entry in seen tells which of them set it.
        lastKind = kind;
        return note("gamut");
    }
    bool checkGrayPrecision(unsigned tone, colour, colour) override
    {
        lastKind = tone;
        return note("gray");
    }
    DxError setCorrelationData(void*, DxBool, const colour*) override
    {
        seen.push_back("correlation");
        return answer;
    }

    std::vector<std::string> seen;
    colour shown{};
    unsigned lastKind = 0;
    DxError answer = 0;
    bool verdict = true;
    bool custom = false;

private:
    // Used by the precision checks: it records the name and returns the verdict in one step, so a
    // refused check is recorded as well.
    bool note(const char* what)
    {
        seen.push_back(what);
        return verdict;
    }
};
