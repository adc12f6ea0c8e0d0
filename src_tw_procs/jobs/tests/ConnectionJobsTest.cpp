// The shared job table: handles, who reaches a job, handing it over and what goes when a connection ends.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "ConnectionJobs.h"
#include "caljob/ConnectionRegistry.h"

namespace {

// Only the addresses of these two matter; they serve as mediators and nothing reads the ints.
int connectionA, connectionB;
void* const kA = &connectionA;
void* const kB = &connectionB;

// Counts the jobs alive, so a test sees what the table deleted.
class CountedJob : public ConnectionJob {
public:
    explicit CountedJob(void* mediator) : ConnectionJob(mediator) { ++alive; }
    ~CountedJob() override { --alive; }
    static int alive;
};
int CountedJob::alive = 0;

class OtherKind : public ConnectionJob {
public:
    using ConnectionJob::ConnectionJob;
};

// The table is shared by the whole process, so each test has to leave it empty for the next. The
// destructor ends both connections, sweeps their jobs and checks that no CountedJob is left.
class Jobs : public ::testing::Test {
protected:
    ~Jobs() override
    {
        ConnectionRegistry::connectionEnded(kA);
        ConnectionRegistry::connectionEnded(kB);
        table.releaseEnded();
        EXPECT_EQ(CountedJob::alive, 0);
    }
    int32_t add(void* mediator) { return table.add(std::make_unique<CountedJob>(mediator)); }

    ConnectionJobs& table = ConnectionJobs::instance();
};

} // namespace

// Connections alternate over 200 additions, and every third job is removed at once (i = 0, 3, ...
// 198, so 67 of them). The set keeps the handles of removed jobs too, so a reissued one fails the
// insert.
TEST_F(Jobs, HandlesAreNeverZeroAndNeverIssuedTwice)
{
    std::set<int32_t> seen;
    std::vector<int32_t> live;
    for (int i = 0; i < 200; ++i) {
        const int32_t h = add(i % 2 ? kA : kB);
        EXPECT_NE(h, 0);
        EXPECT_TRUE(seen.insert(h).second) << h;
        live.push_back(h);
        // Freeing some on the way: their handles do not come back.
        if (i % 3 == 0) {
            // The mediator expression matches the one used to add the job, as a removal from the
            // other connection would find nothing.
            EXPECT_NE(table.remove<CountedJob>(live.back(), i % 2 ? kA : kB), nullptr);
            live.pop_back();
        }
    }
}

TEST_F(Jobs, AJobIsReachedOnlyByItsConnectionAndAsItsKind)
{
    const int32_t a = add(kA);
    const int32_t other = table.add(std::make_unique<OtherKind>(kA));
    CountedJob* job = table.find<CountedJob>(a, kA);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->belongsTo(kA));
    // Each row breaks one condition of the lookup: connection, kind or handle. Both find and
    // remove must miss, since a remove that took the job before checking its kind or owner would
    // lose it.
    const struct {
        const char* name;
        int32_t handle;
        void* mediator;
    } misses[] = {{"another connection", a, kB},
                  {"another kind", other, kA},
                  {"handle 0", 0, kA},
                  {"unknown handle", a + 7777, kA},
                  {"no connection", a, nullptr}};
    for (const auto& m : misses) {
        EXPECT_EQ(table.find<CountedJob>(m.handle, m.mediator), nullptr) << m.name;
        EXPECT_EQ(table.remove<CountedJob>(m.handle, m.mediator), nullptr) << m.name;
    }
    // Nothing missed was taken: the job is still there, once.
    std::unique_ptr<CountedJob> taken = table.remove<CountedJob>(a, kA);
    EXPECT_EQ(taken.get(), job);
    EXPECT_EQ(table.remove<CountedJob>(a, kA), nullptr);
    EXPECT_NE(table.remove<OtherKind>(other, kA), nullptr);
}

// Ending a connection and sweeping the table are separate steps. The job becomes unreachable at
// the first, although the table still holds it, and is deleted only at the second.
TEST_F(Jobs, AnEndedConnectionsJobsAreFreedAndALaterOneAtTheSameAddressIsAnother)
{
    const int32_t a1 = add(kA);
    const int32_t a2 = add(kA);
    const int32_t b = add(kB);
    ConnectionRegistry::connectionEnded(kA);
    EXPECT_EQ(table.find<CountedJob>(a1, kA), nullptr) << "a new connection at the ended one's address";
    // Exactly a1 and a2 go, b stays alive, and a second sweep finds nothing more.
    EXPECT_EQ(table.releaseEnded(), 2u);
    EXPECT_EQ(CountedJob::alive, 1);
    EXPECT_EQ(table.releaseEnded(), 0u);
    EXPECT_NE(table.find<CountedJob>(b, kB), nullptr);
    EXPECT_EQ(table.remove<CountedJob>(a2, kA), nullptr);
}
