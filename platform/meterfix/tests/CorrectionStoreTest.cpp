/*
 * Checks the correction store through its exported functions: adding and finding entries, damaged
 * files, the correctors, a second process and a replaced back end. The tests run in a simulated
 * world whose corrections.xml holds the store, until MemoryCorrections takes its place in the last
 * one. The functions return codes and write through pointers, so several tests preload an output
 * to see whether a call wrote it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "meterfix/CorrectionBackend.h"
#include "meterfix/CorrectionStore.h"
#include "meterfix/MeterFix.h"
#include "meterfix/MeterResultCodes.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"

using twqz::meterfix::CorrectionStore;

namespace {

// Does no checking, so a test can build an invalid date such as month 13.
MDSensorDate date(int y, int mo, int d, int h, int mi)
{
    MDSensorDate out{};
    out.year = static_cast<uint16_t>(y);
    out.month = static_cast<uint8_t>(mo);
    out.day = static_cast<uint8_t>(d);
    out.hour = static_cast<uint8_t>(h);
    out.minute = static_cast<uint8_t>(mi);
    return out;
}

MDOPTK2CorrelationData record(double whiteY)
{
    MDOPTK2CorrelationData r;
    // Clears padding too, because the round-trip test compares whole records with memcmp, just as
    // hex() stores them byte for byte.
    std::memset(&r, 0, sizeof r);
    r.whiteY = whiteY;
    r.whiteCCT = 6500;
    r.flag = 1;
    // Gives each of the 192 bytes its own value, so a lost or shifted byte in the hexadecimal text
    // shows.
    for (int i = 0; i < 192; ++i)
        r.userProofCal[i] = static_cast<uint8_t>(i);
    r.greyLevels[8] = 1.0;
    r.gamma = 2.2;
    r.dimmerOrCount = 0x1234;
    return r;
}

class StoreFixture : public ::testing::Test {
protected:
    // googletest builds a new fixture object per test, so each one installs its own world and can
    // expect ids to start at 1.
    StoreFixture() { sim_.install(twqz_test::WorldBuilder::standard()); }

    twqz_test::TestWorld sim_;
};

} // namespace

TEST_F(StoreFixture, CorrelationDataRoundTripsThroughTheFile)
{
    ASSERT_EQ(MDAddOPTK2CorrelationDataWithDateEx(304, "B10000001", 1, "SIM000001", "RK122", "10000001", 0x0102,
                                                  record(120), date(2026, 3, 4, 5, 6), 0),
              0);
    unsigned id = 0;
    ASSERT_EQ(MDGetLatestCorrelationID(304, "B10000001", 1, "SIM000001", "RK122", "10000001", 0x0102, &id), 0);
    ASSERT_EQ(id, 1u);

    // A fresh back end (as after a restart) reads the same entry from the world's file.
    twqz::meterfix::CorrectionBackend::install(nullptr);
    CorrectionStore reopened = CorrectionStore::current();
    auto e = reopened.correlation(id);
    ASSERT_TRUE(e.has_value());
    MDOPTK2CorrelationData want = record(120);
    EXPECT_EQ(std::memcmp(&e->data, &want, sizeof want), 0);
    EXPECT_EQ(e->key.referenceSerial, "SIM000001");

    MDSensorDate d{};
    ASSERT_EQ(MDGetCorrelationDataDate(id, &d), 0);
    EXPECT_EQ(CorrectionStore::compare(d, date(2026, 3, 4, 5, 6)), 0);

    MDCorrelationInfo info;
    ASSERT_EQ(MDGetCorrelationInfo(id, &info), 0);
    // Pins the binary layout of MDCorrelationInfo: referenceId must lie at byte 40 and
    // referenceName at byte 44, which reading the fields by name would not show.
    int32_t atForty;
    std::memcpy(&atForty, reinterpret_cast<const char*>(&info) + 40, 4);
    EXPECT_EQ(atForty, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&info) + 44, "SIM000001");
}

TEST_F(StoreFixture, LatestIsTheNewestDateNotTheLastAdded)
{
    // Ids 1 and 2 share a key, and 1 has the later date though 2 was added after it. Id 3 is newer
    // still but has monitor serial "2", so the look-up for "1" must skip it.
    MDAddOPTK2CorrelationDataWithDateEx(304, "B1", 1, "R", "RK122", "1", 2, record(1), date(2026, 5, 1, 0, 0), 0);
    MDAddOPTK2CorrelationDataWithDateEx(304, "B1", 1, "R", "RK122", "1", 2, record(2), date(2025, 12, 1, 0, 0), 0);
    MDAddOPTK2CorrelationDataWithDateEx(304, "B1", 1, "R", "RK122", "2", 2, record(3), date(2027, 1, 1, 0, 0), 0);
    // 99 isn't an id in use, so it would give away a call that wrote nothing.
    unsigned id = 99;
    MDGetLatestCorrelationID(304, "B1", 1, "R", "RK122", "1", 2, &id);
    EXPECT_EQ(id, 1u);
    // Another key gives no entry and 0.
    id = 99;
    MDGetLatestCorrelationID(304, "B1", 1, "R", "RK122", "9", 2, &id);
    EXPECT_EQ(id, 0u);
}

TEST_F(StoreFixture, MatrixLookupIgnoresBothSerials)
{
    const double m1[9] = {1.01, 0, 0, 0, 0.99, 0, 0, 0, 1.02};
    int32_t newId = 0;
    ASSERT_EQ(MDAddCorrelationMatrix(304, "B1", 1, "R", "RK122", "1", 2, 1, 0, m1, nullptr, &newId), 0);
    EXPECT_EQ(newId, 1);
    // Must lie after the world's clock, which dates the first matrix because its date is null. Id
    // 2 then has to win although both serials differ.
    MDSensorDate later = date(2030, 1, 1, 0, 0);
    ASSERT_EQ(MDAddCorrelationMatrix(304, "B2", 1, "R", "RK122", "7", 2, 2, 0, m1, &later, nullptr), 0);
    unsigned id = 0;
    MDGetLatestCorrelationMatrixID(304, 1, "R", "RK122", 2, &id);
    EXPECT_EQ(id, 2u);

    MDCorrelationMatrixInfo info;
    ASSERT_EQ(MDGetCorrelationMatrixInfo(2, &info), 0);
    EXPECT_EQ(info.referenceId, 1);
    EXPECT_STREQ(info.referenceName, "R");
    EXPECT_EQ(info.priority, 2);
    auto e = CorrectionStore::current().matrix(1);
    ASSERT_TRUE(e);
    EXPECT_DOUBLE_EQ(e->matrix[4], 0.99);
}

TEST_F(StoreFixture, MissingEntriesAndBadArgumentsLeaveOutputsAlone)
{
    MDSensorDate d = date(1, 2, 3, 4, 5);
    EXPECT_EQ(MDGetCorrelationDataDate(0, &d), MD_ERR_NO_DATA);
    EXPECT_EQ(MDGetCorrelationMatrixDate(5, &d), MD_ERR_NO_DATA);
    EXPECT_EQ(d.year, 1);
    EXPECT_EQ(MDGetLatestCorrelationID(1, "", 1, "", "P", "", 0, nullptr), MD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(MDAddCorrelationMatrix(304, "B", 1, "R", "P", "S", 0, 0, 0, nullptr, nullptr, nullptr),
              MD_ERR_BAD_ARGUMENT);
    // Month 13 fits the uint8_t field, so it is checkDate() that has to stop it before the store
    // is touched.
    MDSensorDate bad = date(2026, 13, 1, 0, 0);
    EXPECT_EQ(MDAddOPTK2CorrelationDataWithDateEx(304, "B", 1, "R", "P", "S", 0, record(1), bad, 0),
              MD_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(CorrectionStore::current().correlations().empty());
}

TEST_F(StoreFixture, ACorruptStoreFailsAndIsKept)
{
    auto world = twqz::sim::World::current();
    std::string path = world->folder() + "/corrections.xml";
    {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the calls. The tag is left open, so it doesn't parse.
        std::ofstream(path) << "<corrections nextCorrelation='1'";
    }
    unsigned id = 7;
    EXPECT_LT(MDGetLatestCorrelationID(1, "", 1, "", "P", "", 0, &id), 0);
    EXPECT_EQ(id, 7u);
    // An add must fail as well, because append() loads before it saves; otherwise the damaged text
    // would be replaced by a store with one entry.
    EXPECT_LT(MDAddOPTK2CorrelationDataEx(1, "", 1, "", "P", "", 0, record(1), 0), 0);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<corrections nextCorrelation='1'");
}

TEST_F(StoreFixture, CorrectorsAreStableAndTenDegreeRoundTrips)
{
    void* emission = MDGetEmissionCorrector(1, 0, "RK122", 2);
    ASSERT_NE(emission, nullptr);
    // The same look-up must give the same object, not merely an equal one.
    EXPECT_EQ(MDGetEmissionCorrector(1, 0, "RK122", 2), emission);
    EXPECT_EQ(MDGetEmissionCorrector(0, 0, "RK122", 2), nullptr);
    EXPECT_EQ(MDGetPlainCorrectorFor2DegCorrectedMeasurement(1, nullptr, 2), nullptr);

    colour c{};
    c.X = 95;
    c.Y = 100;
    c.Z = 108;
    colour keep = c;
    void* to10 = MDGet10DegCorrectorFor2DegCorrectedMeasurement(1, "RK122", 2);
    void* to2 = MDGet2DegCorrectorFor10DegCorrectedMeasurement(1, "RK122", 2);
    // Input and output are the same object. X goes from 95 to 1.012 * 95 - 0.008 * 100 + 0.004 *
    // 108 = 95.772, well past the 0.01 asked for below.
    ASSERT_EQ(MDCorrectMeasuredValue(to10, c, &c), 0);
    EXPECT_GT(std::fabs(c.X - keep.X), 0.01);
    ASSERT_EQ(MDCorrectMeasuredValue(to2, c, &c), 0);
    EXPECT_NEAR(c.X, keep.X, 1e-9);
    EXPECT_NEAR(c.Z, keep.Z, 1e-9);
    // x started as 0 and is recomputed from the corrected values; the sum is 95 + 100 + 108 = 303.
    EXPECT_NEAR(c.x, 95.0 / 303.0, 1e-9);

    int bogus = 0;
    EXPECT_EQ(MDCorrectMeasuredValue(&bogus, keep, &c), MD_ERR_BAD_ARGUMENT);
}

TEST_F(StoreFixture, AnotherProcessSeesTheSameStore)
{
    // The agent stores what a built-in sensor holds; the core host, later, applies it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so it doesn't go on into the parent's remaining tests or exit
    // handlers; its exit status carries the result.
    if (child == 0) {
        int32_t rc =
            MDAddOPTK2CorrelationDataEx(304, "B10000001", 1, "SIM000001", "RK122", "10000001", 0x0102, record(99), 0);
        ::_exit(rc == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    unsigned id = 0;
    MDGetLatestCorrelationID(304, "B10000001", 1, "SIM000001", "RK122", "10000001", 0x0102, &id);
    ASSERT_EQ(id, 1u);
    auto e = CorrectionStore::current().correlation(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data.whiteY, 99);
    // Dated by the world's clock.
    EXPECT_EQ(CorrectionStore::compare(e->date, CorrectionStore::now()), 0);
}

namespace {

// The store kept in memory, with its own hooks: what a test back end sees of the exported calls.
class MemoryCorrections : public twqz::meterfix::CorrectionBackend {
public:
    // An entry in faults makes the named call return that code without running its body; nullopt
    // lets it run.
    std::optional<std::int32_t> fault(const char* function) override
    {
        auto it = faults.find(function);
        return it == faults.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
    }
    void journal(const char* function, const std::string&, std::int32_t code) override
    {
        calls.emplace_back(function, code);
    }
    std::int32_t errorCode(const std::exception&) override { return MD_ERR_FAILURE; }
    std::optional<std::string> read() override { return text; }
    void replace(const std::string& t) override { text = t; }
    void locked(const std::function<void()>& body) override
    {
        // Only counted, not really locked, which is enough for a test that calls from one thread.
        ++locks;
        body();
    }

    // Unset means no store yet, which load() takes as empty content.
    std::optional<std::string> text;
    std::map<std::string, std::int32_t> faults;
    std::vector<std::pair<std::string, std::int32_t>> calls;
    int locks = 0;
};

} // namespace

TEST_F(StoreFixture, AnInstalledBackEndKeepsTheStoreAndSeesEveryCall)
{
    auto memory = std::make_shared<MemoryCorrections>();
    twqz::meterfix::CorrectionBackend::install(memory);
    ASSERT_EQ(MDAddOPTK2CorrelationDataEx(304, "B10000001", 1, "SIM000001", "RK122", "10000001", 2, record(80), 0),
              MD_OK);
    unsigned id = 0;
    ASSERT_EQ(MDGetLatestCorrelationID(304, "B10000001", 1, "SIM000001", "RK122", "10000001", 2, &id), MD_OK);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(memory->locks, 1); // the add's read-change-write, under the back end's lock
    ASSERT_TRUE(memory->text.has_value());
    EXPECT_NE(memory->text->find("<corrections"), std::string::npos);

    memory->faults["MDGetLatestCorrelationID"] = MD_ERR_NO_DATA;
    id = 9;
    EXPECT_EQ(MDGetLatestCorrelationID(304, "B10000001", 1, "SIM000001", "RK122", "10000001", 2, &id), MD_ERR_NO_DATA);
    EXPECT_EQ(id, 9u); // a faulted call does not run
    // Cut short so that load() throws, and the code of its MeterError comes back to the caller.
    memory->text = "<corrections";
    EXPECT_EQ(MDGetLatestCorrelationMatrixID(304, 1, "SIM000001", "RK122", 2, &id), MD_ERR_FAILURE);

    using Call = std::pair<std::string, std::int32_t>;
    // Each call is recorded once with its final code, the faulted and the failed one too.
    EXPECT_EQ(memory->calls, (std::vector<Call>{{"MDAddOPTK2CorrelationDataEx", MD_OK},
                                                {"MDGetLatestCorrelationID", MD_OK},
                                                {"MDGetLatestCorrelationID", MD_ERR_NO_DATA},
                                                {"MDGetLatestCorrelationMatrixID", MD_ERR_FAILURE}}));
    // Nothing reached the world's file.
    EXPECT_FALSE(std::ifstream(twqz::sim::World::current()->folder() + "/corrections.xml").good());
    // The installed back end outlives the fixture, so it is taken out again for tests that follow.
    twqz::meterfix::CorrectionBackend::install(nullptr);
}
