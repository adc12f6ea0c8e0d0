/*
 * Checks who owns the lookup tables that calibration results hand out. The manager is a single
 * shared instance that copies the data on create and knows which tables are live, so tests can ask
 * it whether a pointer is still valid. A calibrator releases its tables when a new result replaces
 * them, but not when it is destroyed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MCCalibrationModeCalibrator.h"
#include "MCLUTRefManager.h"

namespace {

TEST(LUTRefManager, CreateCopiesAndRefusesNoData)
{
    MCLUTRefManager& m = MCLUTRefManager::Inst();
    const double values[3] = {0.0, 0.5, 1.0};
    EXPECT_EQ(m.create(nullptr, 5), nullptr);
    EXPECT_EQ(m.create(values, 0), nullptr);
    MCLUT* lut = m.create(values, 3);
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(lut->values, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_TRUE(m.contains(lut));
    m.release(lut);
    EXPECT_FALSE(m.contains(lut));
}

// The stranger lives on the stack, so release has to find a pointer among its own tables before
// freeing it. The kept table shows that the ignored calls did no damage.
TEST(LUTRefManager, ReleasingNullUnknownOrTwiceChangesNothing)
{
    MCLUTRefManager& m = MCLUTRefManager::Inst();
    const double v = 0.25;
    MCLUT* kept = m.create(&v, 1);
    MCLUT* gone = m.create(&v, 1);
    m.release(gone);
    m.release(gone);
    m.release(nullptr);
    MCLUT stranger;
    m.release(&stranger);
    EXPECT_TRUE(m.contains(kept));
    EXPECT_EQ(kept->values.front(), 0.25);
    m.release(kept);
}

TEST(LUTRefManager, CreateAndReleaseFromSeveralThreads)
{
    MCLUTRefManager& m = MCLUTRefManager::Inst();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is captured by value because it changes while the threads run. There
        // are no expectations inside; the test is that 800 create and release pairs finish
        // cleanly.
        threads.emplace_back([&m, t] {
            const double v = t;
            for (int i = 0; i < 200; ++i)
                m.release(m.create(&v, 1));
        });
    }
    for (auto& th : threads)
        th.join();
}

MCCalibrationResult* resultWithTables(double v)
{
    MCLUTRefManager& m = MCLUTRefManager::Inst();
    auto* r = new MCCalibrationResult{};
    r->lutR = m.create(&v, 1);
    r->lutG = m.create(&v, 1);
    r->lutB = m.create(&v, 1);
    return r;
}

TEST(LUTRefManager, ANewResultReleasesTheOldTablesAndReleasingTheCalibratorKeepsThem)
{
    MCLUTRefManager& m = MCLUTRefManager::Inst();
    MCLUT* first[3];
    MCLUT* second[3];
    {
        MCCalibrationModeCalibrator c("S", "RK119", nullptr, 0);
        c.setResult(resultWithTables(1.0));
        first[0] = c.result()->lutR;
        first[1] = c.result()->lutG;
        first[2] = c.result()->lutB;
        // The new tables are created before setResult runs, while the old ones are still live, so
        // no address is reused and the checks below cannot mistake a new table for an old one.
        c.setResult(resultWithTables(2.0));
        second[0] = c.result()->lutR;
        second[1] = c.result()->lutG;
        second[2] = c.result()->lutB;
        for (MCLUT* l : first)
            EXPECT_FALSE(m.contains(l));
        // Releasing the old record first without comparing pointers would destroy the very one
        // being set.
        c.setResult(c.result()); // the same record again keeps it
        EXPECT_TRUE(m.contains(second[0]));
    }
    for (MCLUT* l : second) {
        ASSERT_TRUE(m.contains(l));
        EXPECT_EQ(l->values.front(), 2.0);
        m.release(l);
    }
}

} // namespace
