// The emulation 3D-LUT jobs: the monitor state they read, their run on the worker and the message they end with.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "ConnectionJobs.h"
#include "caljob/ConnectionRegistry.h"
#include "dxc/DxCtrl.h"
#include "emu3d/Emu3DProc.h"
#include "emu3d/tests/Emu3DWorld.h"
#include "sim/SimClock.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vemu/LibVemu.h"

// Each test runs in its own freshly built world. A test that loops over cases and looks at
// completions clears the recorder itself between them.
class Emu3DJobs : public Emu3DWorld {};

TEST_F(Emu3DJobs, AJobOnASeventeenPointMonitorEndsWithTheWholeTable)
{
    const std::string profile = srgb();
    const int32_t handle = begin("Profile", textArgs(kSlots, profile, profile));
    EXPECT_NE(handle, 0);
    // Cleanup returns after the worker has sent its completion, so the messages can be checked
    // below without waiting.
    cleanup(handle);
    EXPECT_EQ(names(), (std::vector<std::string>{"ReturnFlexTWEmu3DBeginCreation", "FlexTWEmu3DComplete"}));
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result, 0);
    // 17 points per axis give 17 * 17 * 17 = 4913 nodes, and three channels for each give 14739
    // values.
    EXPECT_EQ(done[0].count, 4913);
    EXPECT_EQ(done[0].values.size(), 14739u);
    // Two 4-byte integers, 14739 2-byte values and 768 8-byte doubles: 8 + 29478 + 6144 = 35630
    // bytes.
    EXPECT_EQ(done[0].bodySize, 35630u);
    EXPECT_EQ(done[0].left, 0u);
    // The monitor's own profile and a plain pipeline keep the nodes: white stays white.
    EXPECT_NEAR(done[0].values.back(), 65535, 2);
    EXPECT_NEAR(done[0].values[0], 0, 2);
    // Identity tables at 6 decimals.
    EXPECT_NEAR(done[0].tables[255], 1.0, 1e-6);
    // The three tables of 256 entries follow one another, so this is entry 51 of the second, and
    // 51 / 255 = 0.2.
    EXPECT_NEAR(done[0].tables[256 + 51], 0.2, 1e-6);
}

TEST_F(Emu3DJobs, TheTablesComeFromThePresentModeAndThePresetIsReadOnlyOnAPresetModeMonitor)
{
    // Preset 10 selects the emulation tables and preset 7 the plain ones; the colour-mode monitor
    // uses the plain ones without being asked for a preset mode. White shows the choice: 65535 / 4
    // is about 16383 and 65535 / 2 about 32767.
    const struct {
        Monitor m;
        int preset; // 0: a colour-mode monitor, no preset set
        uint16_t expectedWhite;
        bool presetRead;
    } cases[] = {{kSlots, 10, 16383, true}, {kSlots, 7, 32767, true}, {kColour, 0, 32767, false}};
    const std::string profile = srgb();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m.serial) + " preset " + std::to_string(c.preset));
        if (c.preset) {
            ASSERT_EQ(DxCtrlSetPresetMode(c.m.serial, c.m.product, DxCtrlPresetMode{c.preset}), 0);
        }
        // The plain tables reach half of full scale, the emulation preset's own a quarter.
        double half[256], quarter[256];
        for (int i = 0; i < 256; ++i) {
            half[i] = i / 255.0 / 2;
            quarter[i] = i / 255.0 / 4;
        }
        for (int k = 0; k < 3; ++k) {
            // The plain tables are 1 to 3 and the emulation preset's 5 to 7. Their different
            // heights make a read from the wrong set visible in white's node.
            ASSERT_EQ(DxCtrlSetLUT(c.m.serial, c.m.product, 1 + k, half, nullptr), 0);
            if (c.preset) {
                ASSERT_EQ(DxCtrlSetLUT(c.m.serial, c.m.product, 5 + k, quarter, nullptr), 0);
            }
        }
        FrameRecorder::clear();
        // The journal restarts after the setup, so the counts below cover this job alone.
        sim_.journal().start();
        cleanup(begin("Profile", textArgs(c.m, profile, profile)));
        const auto done = completions();
        ASSERT_EQ(done.size(), 1u);
        ASSERT_EQ(done[0].result, 0);
        EXPECT_NEAR(done[0].values.back(), c.expectedWhite, 3);
        EXPECT_EQ(sim_.journal().count("DxCtrlGetPresetMode"), c.presetRead ? 1 : 0);
        // Three reads mean that only the chosen set is fetched, not both.
        EXPECT_EQ(sim_.journal().count("DxCtrlGetLUT"), 3);
    }
}

TEST_F(Emu3DJobs, TheMiddleColourMatrixOfTheListIsRead)
{
    const std::string profile = srgb();
    // The expected index is (count - 1) / 2 in whole numbers, so an even list yields the lower of
    // its two middle entries: 4 matrices give 3 / 2 = 1.
    const struct {
        const char* matrices;
        int index;
    } cases[] = {{"1", 0}, {"2", 0}, {"3", 1}, {"4", 1}, {"5", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("matrices ") + c.matrices);
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        b.modelOf("RK122").set("matrices", c.matrices);
        // The number of matrices belongs to the model, so a new world is installed for each count
        // before its matrices are set.
        sim_.install(b);
        // Matrix i scales by (i + 1) / 8: white's node tells which one the job read.
        const int count = std::stoi(c.matrices);
        for (int i = 0; i < count; ++i) {
            const double s = (i + 1) / 8.0;
            const double m[9] = {s, 0, 0, 0, s, 0, 0, 0, s};
            ASSERT_EQ(DxCtrlSetColorMatrix(kSlots.serial, kSlots.product, static_cast<uint16_t>(i), m), 0);
        }
        FrameRecorder::clear();
        cleanup(begin("Profile", textArgs(kSlots, profile, profile)));
        const auto done = completions();
        ASSERT_EQ(done.size(), 1u);
        // With 4 matrices the job reads index 1, which scales by 2 / 8, so white lands at about
        // 16384. A neighbouring matrix would be off by 65535 / 8, about 8192, far outside the
        // tolerance.
        EXPECT_NEAR(done[0].values.back(), 65535 * (c.index + 1) / 8.0, 3);
    }
}

TEST_F(Emu3DJobs, OnlyARealFailureWhileReadingTheMonitorLeavesTheJobUnstarted)
{
    const std::string profile = srgb();
    // The function alone does not decide: DxCtrlGetLUT lets the job run after DXC_E_TIMEOUT but
    // not after DXC_E_ARGUMENT, and DxCtrlGetColorMatrix lets it run after
    // DXC_E_INVALID_CONNECTION but not after DXC_E_FAILURE.
    const struct {
        const char* function;
        int32_t code;
        bool runs;
    } cases[] = {
        {"DxCtrlGetLUT", DXC_E_TIMEOUT, true},
        {"DxCtrlGetColorMatrix", DXC_E_INVALID_CONNECTION, true},
        {"DxCtrlGetColorMatrixCount", DXC_E_TIMEOUT, true},
        {"DxCtrlGetPresetMode", DXC_E_FAILURE, false},
        {"DxCtrlGetLUT", DXC_E_ARGUMENT, false},
        {"DxCtrlGetColorMatrixCount", DXC_E_NO_DATA, false},
        {"DxCtrlGetColorMatrix", DXC_E_FAILURE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.code));
        // A new world per case keeps the previous case's fault out of this one.
        sim_.install(twqz_test::WorldBuilder::standard().journal().fault(c.function, 1, c.code));
        FrameRecorder::clear();
        const int32_t handle = begin("Profile", textArgs(kSlots, profile, profile));
        EXPECT_NE(handle, 0) << "the handle goes out first";
        cleanup(handle);
        EXPECT_EQ(completions().size(), c.runs ? 1u : 0u);
        // A missing message could also be a lost one; this count shows whether the computation was
        // begun at all.
        EXPECT_EQ(sim_.journal().count("LIBVEMU_ProfEmu_CreateEmulationData"), c.runs ? 1 : 0);
        // An unstarted job holds a handle too, so cleanup has to free it as it does one that ran.
        EXPECT_EQ(ConnectionJobs::instance().find<Emu3DProc>(handle, kMediator), nullptr) << "freed";
    }
}

TEST_F(Emu3DJobs, WithoutEmulationSlotsTheLutIsResetAndSettlesForASecondFirst)
{
    const std::string profile = srgb();
    const struct {
        Monitor m;
        bool reset;
    } cases[] = {{kPlain, true}, {kSlots, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m.product);
        sim_.journal().start();
        // Empties the list of waits, so that the one compared below holds only this run's.
        sim_.takeWaits();
        cleanup(begin("Profile", textArgs(c.m, profile, profile)));
        // The settle wait is 1000 ms of virtual time, so the test itself does not spend it.
        EXPECT_EQ(sim_.takeWaits(), c.reset ? std::vector<double>{1000.0} : std::vector<double>{});
        EXPECT_EQ(sim_.journal().count("DxCtrlReset"), c.reset ? 1 : 0);
        // The state is read first, on the command's thread; the reset comes on the worker before the computation.
        std::vector<std::string> order = {"DxCtrlGetColorMatrix", "DxCtrlSupportedMediaEmu"};
        if (c.reset)
            order.push_back("DxCtrlReset 3");
        order.push_back("LIBVEMU_GetNum3DLUTPoints");
        order.push_back("LIBVEMU_ProfEmu_CreateEmulationData");
        EXPECT_TRUE(sim_.journal().inOrder(order));
    }
}

TEST_F(Emu3DJobs, ALibraryFailureStillEndsWithAWholeMessage)
{
    // The source profile does not exist. The handle is answered as usual, and the error shows up
    // in the completion's result.
    const int32_t handle = begin("Device", textArgs(kSlots, dir_.file("missing.icc"), srgb()));
    cleanup(handle);
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_CODE(LIBVEMU_ERR_BAD_ARGUMENT, done[0].result);
    // Count and body size equal those of a successful run, so a reader can parse the message
    // before it looks at the result.
    EXPECT_EQ(done[0].count, 4913);
    EXPECT_EQ(done[0].bodySize, 35630u);
}

TEST_F(Emu3DJobs, AFilmJobMapsThroughItsLutAndItsTwoLastNumbersChangeNothing)
{
    // Every node shows mid grey.
    const std::string grey = film(std::vector<std::string>(8, "0.5 0.5 0.5"));
    cleanup(begin("Film", filmArgs(kSlots, grey, 3, 0, 0)));
    // Film and parameter are the same as above, so a difference in values or tables could come
    // only from the last two numbers.
    cleanup(begin("Film", filmArgs(kSlots, grey, 3, 77, -5)));
    const auto done = completions();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].result, 0);
    // The film LUT is constant, so the black node and the white node both land on 0.5 * 65535,
    // about 32767.
    EXPECT_NEAR(done[0].values[0], 32767, 2);
    EXPECT_NEAR(done[0].values.back(), 32767, 2);
    EXPECT_EQ(done[0].values, done[1].values);
    EXPECT_EQ(done[0].tables, done[1].tables);
}

TEST_F(Emu3DJobs, ATruncatedRequestAnswersItsHandleAndNeverRuns)
{
    const std::string profile = srgb();
    vora::FlexByteArray serialOnly;
    serialOnly.writeString(kSlots.serial);
    vora::FlexByteArray textCut = textArgs(kSlots, profile, profile);
    // Two bytes off the end leave half of the 4-byte flags integer, while the fields before it are
    // intact.
    vora::FlexByteArray cut(textCut.data(), static_cast<unsigned>(textCut.size() - 2));
    // A film byte count past the end of the request, and a negative one.
    vora::FlexByteArray filmLong;
    filmLong.writeString(kSlots.serial);
    filmLong.writeString(kSlots.product);
    // The count promises 1000 bytes, but only 13 follow.
    filmLong.writeInt(1000);
    filmLong.writeBytes(reinterpret_cast<const unsigned char*>("GRID 2\n0 0 0\n"), 13);
    vora::FlexByteArray filmNegative;
    filmNegative.writeString(kSlots.serial);
    filmNegative.writeString(kSlots.product);
    // The three integers after it make the request otherwise complete, so it is the sign of the
    // count that gets tested.
    filmNegative.writeInt(-4);
    for (int i = 0; i < 3; ++i)
        filmNegative.writeInt(0);
    const struct {
        const char* name;
        const char* kind;
        vora::FlexByteArray args;
    } cases[] = {{"serial only", "Profile", serialOnly},
                 {"cut in the flags", "Device", cut},
                 {"empty", "Profile", vora::FlexByteArray()},
                 {"film count past the end", "Film", filmLong},
                 {"negative film count", "Film", filmNegative}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder::clear();
        sim_.journal().start();
        const int32_t handle = begin(c.kind, c.args);
        EXPECT_NE(handle, 0);
        EXPECT_EQ(sim_.journal().count("DxCtrlGetLUT"), 0) << "the monitor is not read";
        cleanup(handle);
        // The handle's answer is the one message: an unstarted job sends no completion, and its
        // cleanup adds none.
        EXPECT_EQ(names(), std::vector<std::string>{"ReturnFlexTWEmu3DBeginCreation"});
    }
}

TEST_F(Emu3DJobs, CleanupOfARunningJobReturnsOnlyAfterItsCompleteWasSent)
{
    // The held clock stops the worker in its settle wait. The job has to be on kPlain, because a
    // monitor with emulation slots is not reset and would not reach that wait.
    auto clock = std::make_shared<HeldClock>();
    twqz::clock::ClockBackend::install(clock);
    const std::string profile = srgb();
    const int32_t handle = begin("Profile", textArgs(kPlain, profile, profile));
    ASSERT_TRUE(clock->awaitHeld());
    // A fatal assertion between here and the release would return early and leave the future's
    // destructor waiting for a cleanup that cannot end, so the checks in between are non-fatal.
    auto cleaned = std::async(std::launch::async, [&] { cleanup(handle); });
    // Still running after 100 ms of real time, cleanup is waiting for the held worker.
    EXPECT_EQ(cleaned.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_TRUE(completions().empty());
    clock->release();
    cleaned.get();
    EXPECT_EQ(completions().size(), 1u);
    EXPECT_EQ(ConnectionJobs::instance().find<Emu3DProc>(handle, kMediator), nullptr);
}

TEST_F(Emu3DJobs, AConnectionThatEndsHasItsJobsJoinedAndFreedAndHearsNothing)
{
    auto clock = std::make_shared<HeldClock>();
    twqz::clock::ClockBackend::install(clock);
    const std::string profile = srgb();
    // One job is held in its run, one is left unstarted by its empty request, and one on another
    // connection needs no settle wait.
    const int32_t running = begin("Profile", textArgs(kPlain, profile, profile));
    const int32_t unstarted = begin("Film", vora::FlexByteArray());
    const int32_t other = begin("Profile", textArgs(kSlots, profile, profile), kOtherMediator);
    ASSERT_TRUE(clock->awaitHeld());
    // The connection ends while the worker is held, so the completion comes too late and must be
    // dropped. This call has to return without waiting for the job, since the release follows on
    // the same thread.
    ConnectionRegistry::connectionEnded(kMediator);
    clock->release();
    // The two are the running and the unstarted job; the other connection's job is not counted.
    EXPECT_EQ(ConnectionJobs::instance().releaseEnded(), 2u);
    EXPECT_TRUE(completions().empty()) << "the completion was dropped";
    // A later connection at the same address reaches none of them.
    EXPECT_EQ(ConnectionJobs::instance().find<Emu3DProc>(running, kMediator), nullptr);
    EXPECT_EQ(ConnectionJobs::instance().find<Emu3DProc>(unstarted, kMediator), nullptr);
    // The other connection's job goes on.
    cleanup(other, kOtherMediator);
    EXPECT_EQ(completions(kOtherMediator).size(), 1u);
}
