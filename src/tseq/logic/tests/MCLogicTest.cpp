/*
 * Checks the frame that the base step class puts around its work: a start report, the work, then
 * an end report. The tests script the work through a function object and let the callback log
 * answer the reports, then compare the progress codes, the number of runs and the resulting code.
 * Cancellable and finishing steps are both covered, since refusals and cancel requests stop the
 * first kind and not the second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "logic/MCLogic.h"
#include "tests/CalibratorTestSupport.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

class ScriptedStep : public Logic::MCLogic {
public:
    ScriptedStep(MCProgress start, MCProgress end, bool cancellable, bool reports = true)
        : MCLogic(start, end, cancellable), reports_(reports)
    {
    }
    std::function<void(MCCalibrator*)> work;
    int runs = 0;

protected:
    void doExec(MCCalibrator* c) override
    {
        // Counted before the work starts, so a run that throws still counts.
        ++runs;
        if (work)
            work(c);
    }
    bool isReportProgress() const override { return reports_; }

private:
    bool reports_;
};

class LogicTest : public ::testing::Test {
protected:
    // The log is registered by address, so a test may assign a fresh CallbackLog to it and the
    // registration stays valid.
    void SetUp() override { c.setBaseCallback(logPatch, logMeasure, logProgress, &log); }

    std::vector<MCProgress> codes() const
    {
        std::vector<MCProgress> out;
        for (const auto& p : log.progress)
            out.push_back(p.code);
        return out;
    }
    // A step signals failure by exception; here it becomes a code, with 0 for a normal return.
    // Other exception types pass through.
    int32_t run(ScriptedStep& step)
    {
        try {
            step.exec(&c);
        } catch (const dxerror_exception& e) {
            return MCErrorCode(e);
        }
        return 0;
    }

    CallbackLog log;
    TestCalibrator c;
};

TEST_F(LogicTest, AStepIsFramedByItsStartAndEndCodes)
{
    ScriptedStep step(12, 13, true);
    // 99 is logged by the work itself and marks its place between the two reports.
    step.work = [this](MCCalibrator*) { log.progress.push_back({99, false, false, {}}); };
    EXPECT_EQ(run(step), 0);
    EXPECT_EQ(codes(), (std::vector<MCProgress>{12, 99, 13}));
    EXPECT_FALSE(log.progress[0].patch || log.progress[0].measured);
    EXPECT_EQ(c.progress(), 13u);
}

TEST_F(LogicTest, ARefusedReportCancelsOnlyACancellableStep)
{
    const struct {
        const char* what;
        bool cancellable;
        // The first answer goes to the start report, the second to the end report.
        std::vector<bool> answers;
        int32_t result;
        int runs;
    } cases[] = {
        {"cancellable, refused at the start", true, {false}, MCCode::Cancelled, 0},
        {"cancellable, refused at the end", true, {true, false}, MCCode::Cancelled, 1},
        {"finishing step, refused at the start", false, {false}, 0, 1},
        {"finishing step, refused at the end", false, {true, false}, 0, 1},
    };
    for (const auto& k : cases) {
        log = CallbackLog{};
        log.progressAnswers = k.answers;
        ScriptedStep step(22, 23, k.cancellable);
        EXPECT_EQ(run(step), k.result) << k.what;
        EXPECT_EQ(step.runs, k.runs) << k.what;
    }
}

TEST_F(LogicTest, ACancelRequestEndsACancellableStepAfterItsWork)
{
    c.sequence = [this](TestCalibrator& self) -> DxError {
        ScriptedStep step(16, 17, true);
        // The request comes from inside the work, which still completes; it takes effect before
        // the end report.
        step.work = [&self](MCCalibrator*) { self.cancel(); };
        const int32_t r = run(step);
        EXPECT_EQ(step.runs, 1);
        EXPECT_EQ(codes(), (std::vector<MCProgress>{16})); // no end report
        return r;
    };
    EXPECT_CODE(MCCode::Cancelled, c.execute());
}

TEST_F(LogicTest, AFinishingStepIgnoresACancelRequest)
{
    c.sequence = [this](TestCalibrator& self) -> DxError {
        ScriptedStep step(24, 25, false);
        step.work = [&self](MCCalibrator*) { self.cancel(); };
        EXPECT_EQ(run(step), 0);
        EXPECT_EQ(codes(), (std::vector<MCProgress>{24, 25}));
        return 0;
    };
    EXPECT_EQ(c.execute(), 0);
}

TEST_F(LogicTest, AStepThatReportsNothing)
{
    // Either answer would cancel this step if it asked, so success shows that it did not ask.
    log.progressAnswers = {false, false};
    ScriptedStep step(18, 19, true, false);
    EXPECT_EQ(run(step), 0);
    EXPECT_EQ(step.runs, 1);
    EXPECT_TRUE(log.progress.empty());
}

TEST_F(LogicTest, AFailureInTheWorkLeavesTheStepWithItsCode)
{
    ScriptedStep step(10, 11, true);
    step.work = [](MCCalibrator* cal) {
        colour white{};
        cal->showColorPatch(1, 1, 1);
        cal->measureOrThrow(&white, 3);
    };
    // Applies to the reading inside the work, so the exception leaves the step after its start
    // report.
    log.measureAnswers = {MCCode::NotConnected};
    EXPECT_CODE(MCCode::NotConnected, run(step));
    EXPECT_EQ(codes(), (std::vector<MCProgress>{10, 0})); // no end report after the failed reading
}

} // namespace
