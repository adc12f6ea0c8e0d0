// The profile-emulation commands and their job: handles, the worker's messages, cancel and cleanup, loading and reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionJobs.h"
#include "caljob/ConnectionRegistry.h"
#include "dxc/DxCtrl.h"
#include "profemu/FlexTWProfEmu3DApply.h"
#include "profemu/FlexTWProfEmu3DCancelCreation.h"
#include "profemu/FlexTWProfEmu3DCleanupCreation.h"
#include "profemu/FlexTWProfEmu3DReset.h"
#include "profemu/ProfEmu3DProc.h"
#include "profemu/ProfEmuExports.h"
#include "profemu/tests/ProfEmuWorld.h"
#include "vora/ErrorCode.h"

namespace {

// Cast to the signed type in which results are read back from the messages.
const int32_t kFailed = static_cast<int32_t>(vora::kErrorGeneral);

// Waits (10 s at most) until the connection has heard a completion.
bool awaitComplete(void* mediator)
{
    for (int i = 0; i < 10000; ++i) {
        // The mediator is compared too, so that another connection's completion does not end the
        // wait.
        for (const FrameRecorder::Message& m : FrameRecorder::messages())
            if (m.mediator == mediator && m.name == "FlexTWProfEmu3DComplete")
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

// Drives the commands as a client would, with serialized arguments, and checks the messages the
// recorder took for each connection. Creations run on a worker thread, so a test waits for the
// completion or joins the worker through cleanup or cancel before it reads the results.
class ProfEmuCommands : public ProfEmuWorld {
protected:
    // A creation on the monitor without emulation slots, held in its settle wait until clock_ is released.
    int32_t beginHeld()
    {
        // The clock goes in before the creation begins, so the worker's settle wait lands on it.
        // kPlain is used because a monitor with emulation slots does not settle and would run
        // straight on. Once awaitHeld returns, the worker is parked ahead of its monitor reads and
        // its first row.
        clock_ = std::make_shared<HeldClock>();
        twqz::clock::ClockBackend::install(clock_);
        const std::string profile = srgb();
        const int32_t handle = begin(creationArgs(kPlain, profile, profile));
        EXPECT_TRUE(clock_->awaitHeld());
        return handle;
    }
    // Shared with the installed clock backend; kept here so that a test can let the worker go.
    std::shared_ptr<HeldClock> clock_;

    // Apply's reply: the message name, then serial, product and the result.
    struct Reply {
        std::string name, serial, product;
        int32_t code = 0;
    };
    // Sends one Apply request and decodes its reply. The recorder is cleared first, so the one
    // message expected is the reply to this request, and the command is expected to return false.
    Reply apply(const vora::FlexByteArray& args)
    {
        FrameRecorder::clear();
        EXPECT_FALSE(FlexTWProfEmu3DApply()(kMediator, args.data(), args.size())) << "consumed";
        const auto sent = FrameRecorder::messages();
        Reply r;
        // With no message sent[0] would not exist, so a wrong count is recorded as a failure and
        // an empty Reply goes back.
        if (sent.size() != 1) {
            ADD_FAILURE() << sent.size() << " replies";
            return r;
        }
        r.name = sent[0].name;
        vora::FlexByteArray b(sent[0].bytes.data(), static_cast<unsigned>(sent[0].bytes.size()));
        r.serial = b.readString();
        r.product = b.readString();
        r.code = b.readInt();
        // The reply must hold exactly these three values: reading them neither runs past its end
        // nor leaves bytes over.
        EXPECT_FALSE(b.shortRead());
        EXPECT_EQ(b.bytesAvailable(), 0u);
        return r;
    }
};

// Follows a whole creation on a 17-point monitor from the handle reply to the freed job.
TEST_F(ProfEmuCommands, ACreationAnswersItsHandleThenEveryRowThenTheWholeTable)
{
    const std::string profile = srgb();
    const int32_t handle = begin(creationArgs(kSlots, profile, profile));
    EXPECT_NE(handle, 0);
    ASSERT_TRUE(awaitComplete(kMediator));
    const auto sent = names();
    // One handle reply, 17 x 17 = 289 progress messages and one completion make 291.
    ASSERT_EQ(sent.size(), 291u);
    EXPECT_EQ(sent.front(), "ReturnFlexTWProfEmu3DBeginCreation");
    EXPECT_EQ(sent.back(), "FlexTWProfEmu3DComplete");
    const auto steps = progress();
    ASSERT_EQ(steps.size(), 289u);
    EXPECT_EQ(steps.front(), std::make_pair(1, 289));
    EXPECT_EQ(steps.back(), std::make_pair(289, 289));
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result, 0);
    EXPECT_EQ(done[0].count, 4913);
    // The result and the count take 4 bytes each, then come 17^3 = 4913 entries of three 16-bit
    // values: 8 + 29478 = 29486 bytes.
    EXPECT_EQ(done[0].bodySize, 8u + 4913u * 6u);
    // The table of the job is the exported function's for the same inputs.
    std::vector<DXC_3DLUT_VALUE_DIRECT> exported(4913);
    ASSERT_TRUE(ProfEmu_CreateEmulationData(kSlots.serial, kSlots.product, profile.c_str(), profile.c_str(), 0, 0,
                                            exported.data()));
    // Compared channel by channel with the node's index in the message, so a difference names the
    // entry where it begins.
    for (std::size_t i = 0; i < exported.size(); ++i) {
        ASSERT_EQ(done[0].entries[i].R, exported[i].R) << i;
        ASSERT_EQ(done[0].entries[i].G, exported[i].G) << i;
        ASSERT_EQ(done[0].entries[i].B, exported[i].B) << i;
    }
    // The last entry is the node with the highest red, green and blue level, which the same
    // profile on both sides must leave at full scale.
    EXPECT_EQ(done[0].entries.back().R, 65535);
    // The job outlives its completion and goes with the cleanup, after which its handle finds
    // nothing.
    cleanup(handle);
    EXPECT_EQ(ConnectionJobs::instance().find<ProfEmu3DProc>(handle, kMediator), nullptr);
}

// Bad input does not show in the reply to the begin request: the client still gets a handle and
// learns of the failure from the completion. It therefore has a job to clean up in these cases as
// well.
TEST_F(ProfEmuCommands, ARequestCutShortOrNamingNoProfileAnswersItsHandleThenTheFailureAlone)
{
    const std::string profile = srgb();
    const vora::FlexByteArray whole = creationArgs(kSlots, profile, profile);
    vora::FlexByteArray serialOnly;
    serialOnly.writeString(kSlots.serial);
    const struct {
        const char* name;
        vora::FlexByteArray args;
    } cases[] = {
        {"no arguments", vora::FlexByteArray()},
        {"serial only", serialOnly},
        {"cut in the flags", vora::FlexByteArray(whole.data(), static_cast<unsigned>(whole.size() - 1))},
        {"missing profile", creationArgs(kSlots, dir_.file("none.icc"), profile)},
        {"a folder as profile", creationArgs(kSlots, profile, dir_.path())},
        {"no grid", creationArgs(kNoGrid, profile, profile)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder::clear();
        const int32_t handle = begin(c.args);
        EXPECT_NE(handle, 0);
        // Cleanup joins the worker, so the completion is already recorded when the messages are
        // read and no wait is needed.
        cleanup(handle);
        EXPECT_EQ(names(), (std::vector<std::string>{"ReturnFlexTWProfEmu3DBeginCreation", "FlexTWProfEmu3DComplete"}));
        const auto done = completions();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].result, kFailed);
        // A failed completion is the 4-byte result alone, with neither a count nor entries.
        EXPECT_EQ(done[0].bodySize, 4u) << "no table";
    }
}

// kPlain has to be reset and left to settle before it is read, while kSlots is read as it stands.
TEST_F(ProfEmuCommands, AMonitorWithoutEmulationSlotsIsResetAndSettlesForASecondFirst)
{
    const std::string profile = srgb();
    const struct {
        Monitor m;
        bool reset;
    } cases[] = {{kPlain, true}, {kSlots, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m.product);
        FrameRecorder::clear();
        // Journal and recorded waits start afresh for each case, so the reset of the first does
        // not count for the second.
        sim_.journal().start();
        sim_.takeWaits();
        const int32_t handle = begin(creationArgs(c.m, profile, profile));
        ASSERT_TRUE(awaitComplete(kMediator));
        cleanup(handle);
        // The settle time is one wait of 1000 ms on the simulated clock, and there is none without
        // a reset.
        EXPECT_EQ(sim_.takeWaits(), c.reset ? std::vector<double>{1000.0} : std::vector<double>{});
        EXPECT_EQ(sim_.journal().count("DxCtrlReset"), c.reset ? 1 : 0);
        // The reset has to come after the support query and before the LUT and table reads. Were
        // the reads first, the table would be computed from a state the reset then replaces.
        std::vector<std::string> order = {"DxCtrlSupportedMediaEmu"};
        if (c.reset)
            order.push_back("DxCtrlReset 3");
        order.push_back("DxCtrlGetLUT");
        order.push_back("DxCtrlGet3DLUTDirect");
        EXPECT_TRUE(sim_.journal().inOrder(order));
        ASSERT_EQ(completions().size(), 1u);
        EXPECT_EQ(completions()[0].result, 0);
    }
}

// Cancel blocks until the worker has ended, while the worker is itself parked in the settle wait.
// The release therefore has to come from a second thread.
TEST_F(ProfEmuCommands, CancelStopsARunningCreationAfterItsRowAndReturnsOnceTheWorkerHasEnded)
{
    const int32_t handle = beginHeld();
    ProfEmu3DProc* job = ConnectionJobs::instance().find<ProfEmu3DProc>(handle, kMediator);
    ASSERT_NE(job, nullptr);
    // Releases the clock only after the cancel request is visible. An earlier release would let
    // the worker count rows before it is cancelled. The loop is bounded, so a request that never
    // shows still ends in a release and not in a hang.
    auto releaser = std::async(std::launch::async, [&] {
        for (int i = 0; i < 60000 && !job->creator().cancelRequested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock_->release();
    });
    cancel(handle);
    releaser.get();
    // The worker has ended: its completion is there as Cancel returns.
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result, static_cast<int32_t>(vora::kErrorTimeout));
    EXPECT_EQ(done[0].bodySize, 4u);
    // The worker still reads the monitor and computes its first row after the release. It finds
    // the cancel when that row is finished, before the row is counted, so no progress message goes
    // out.
    EXPECT_TRUE(progress().empty()) << "the first row was not counted";
    // Cancel does not free the job; a second Cancel of the ended worker returns at once.
    EXPECT_EQ(ConnectionJobs::instance().find<ProfEmu3DProc>(handle, kMediator), job);
    cancel(handle);
    EXPECT_EQ(completions().size(), 1u);
    cleanup(handle);
}

// A late cancel must neither send a second completion nor turn the result already given into a
// timeout.
TEST_F(ProfEmuCommands, CancelOfAFinishedCreationChangesNothing)
{
    const std::string profile = srgb();
    const int32_t handle = begin(creationArgs(kSlots, profile, profile));
    ASSERT_TRUE(awaitComplete(kMediator));
    const std::size_t before = FrameRecorder::messages().size();
    cancel(handle);
    EXPECT_EQ(FrameRecorder::messages().size(), before);
    EXPECT_EQ(completions()[0].result, 0);
    cleanup(handle);
}

TEST_F(ProfEmuCommands, CleanupOfARunningCreationCancelsAndJoinsBeforeFreeing)
{
    // Each progress message holds the worker a little, so the cleanup comes while it runs.
    std::atomic<int> seen{0};
    // The second progress message sleeps for 50 ms. The cleanup is called once the first has been
    // seen, so its cancel arrives while most of the 289 rows are still to do.
    FrameRecorder::setAsyncObserver([&](const FrameRecorder::Message& m) {
        if (m.name == "FlexTWProfEmu3DProgress" && ++seen == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    const std::string profile = srgb();
    const int32_t handle = begin(creationArgs(kSlots, profile, profile));
    // Waits for the first row, so that the cleanup meets a worker already computing and not one
    // still starting.
    while (seen < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cleanup(handle);
    // The observer refers to the local counter and has to go before the test returns. By now the
    // worker has been joined and no longer calls it.
    FrameRecorder::setAsyncObserver(nullptr);
    EXPECT_EQ(ConnectionJobs::instance().find<ProfEmu3DProc>(handle, kMediator), nullptr);
    const auto done = completions();
    // One completion is there as soon as cleanup returns, which shows that the worker was joined
    // and not left behind.
    ASSERT_EQ(done.size(), 1u) << "the worker ended before the job went";
    EXPECT_EQ(done[0].result, static_cast<int32_t>(vora::kErrorTimeout));
    // Fewer than 289 rows means that the run was cut short and did not merely finish before the
    // job was freed.
    EXPECT_LT(progress().size(), 289u);
}

// A handle counts only together with the connection that began the job. The worker is held
// throughout, so a request wrongly accepted would show in the cancel flag or in the lookup.
TEST_F(ProfEmuCommands, AHandleOfAnotherConnectionOrOfNoJobIsRefused)
{
    const int32_t handle = beginHeld();
    ProfEmu3DProc* job = ConnectionJobs::instance().find<ProfEmu3DProc>(handle, kMediator);
    ASSERT_NE(job, nullptr);
    // Another connection can neither cancel nor free it; unknown handles and short requests do nothing.
    cancel(handle, kOtherMediator);
    cleanup(handle, kOtherMediator);
    cancel(handle + 1000);
    cleanup(handle + 1000);
    cleanup(0);
    // A handle takes 4 bytes, so neither the empty request nor the one of 2 bytes holds one.
    for (const vora::FlexByteArray& shortArgs :
         {vora::FlexByteArray(), vora::FlexByteArray(reinterpret_cast<const unsigned char*>("\0\0"), 2)}) {
        EXPECT_FALSE(FlexTWProfEmu3DCancelCreation()(kMediator, shortArgs.data(), shortArgs.size()));
        EXPECT_FALSE(FlexTWProfEmu3DCleanupCreation()(kMediator, shortArgs.data(), shortArgs.size()));
    }
    // None of the refused requests reached the job: it is not cancelled, still registered under
    // its own connection, and finishes normally once released.
    EXPECT_FALSE(job->creator().cancelRequested());
    EXPECT_EQ(ConnectionJobs::instance().find<ProfEmu3DProc>(handle, kMediator), job);
    EXPECT_TRUE(names(kOtherMediator).empty());
    clock_->release();
    ASSERT_TRUE(awaitComplete(kMediator));
    cleanup(handle);
    ASSERT_EQ(completions().size(), 1u);
    EXPECT_EQ(completions()[0].result, 0);
}

// Two connections have a creation each and one of them ends. Its job must go without another
// message, while the other connection's job stays usable.
TEST_F(ProfEmuCommands, AConnectionThatEndsHasItsJobsEndedAndFreedAndHearsNothing)
{
    const int32_t running = beginHeld();
    const std::string profile = srgb();
    // This creation is not caught by the held clock, because kSlots has no settle wait.
    const int32_t other = begin(creationArgs(kSlots, profile, profile), kOtherMediator);
    ConnectionRegistry::connectionEnded(kMediator);
    // Counted after the connection has ended but before the worker is released, so whatever the
    // worker tried to send afterwards would raise the number.
    const std::size_t heard = names().size();
    clock_->release();
    // The worker is released first, since it could not end while held. The answer of 1 is the
    // ended connection's job; the other connection's is not among those freed.
    EXPECT_EQ(ConnectionJobs::instance().releaseEnded(), 1u);
    EXPECT_EQ(names().size(), heard) << "nothing more reached the ended connection";
    EXPECT_EQ(ConnectionJobs::instance().find<ProfEmu3DProc>(running, kMediator), nullptr);
    // Cleanup may cancel this job or find it finished, so the test asks for one completion and
    // leaves its result open.
    cleanup(other, kOtherMediator);
    EXPECT_EQ(completions(kOtherMediator).size(), 1u);
}

// The count in a request is in 16-bit values, three to an entry. Each malformed request must be
// refused before the first DxCtrlSet call, since a partial load would leave the monitor with mixed
// settings.
TEST_F(ProfEmuCommands, ApplyLoadsAWholeTableAndRefusesAnyOtherBeforeWriting)
{
    const std::vector<DXC_3DLUT_VALUE_DIRECT> whole(4913, DXC_3DLUT_VALUE_DIRECT{1000, 40000, 65535});
    const std::vector<DXC_3DLUT_VALUE_DIRECT> shortTable(4912, DXC_3DLUT_VALUE_DIRECT{1000, 40000, 65535});
    // 3 x 4913 + 2 = 14741 values make 4913 whole entries with two values over, which are dropped.
    vora::FlexByteArray extras = applyArgs(kSlots, 3 * 4913 + 2, whole);
    extras.writeShort(7);
    extras.writeShort(8);
    const vora::FlexByteArray cut = applyArgs(kSlots, 3 * 4913, whole);
    vora::FlexByteArray serialOnly;
    serialOnly.writeString(kSlots.serial);
    const struct {
        const char* name;
        vora::FlexByteArray args;
        int32_t code;
        bool written;
    } cases[] = {
        {"whole table", applyArgs(kSlots, 3 * 4913, whole), 0, true},
        {"two extra values", extras, 0, true},
        {"one entry short", applyArgs(kSlots, 3 * 4912, shortTable), kFailed, false},
        {"no values", applyArgs(kSlots, 0, {}), kFailed, false},
        {"negative count", applyArgs(kSlots, -3, {}), kFailed, false},
        {"count past the bytes", applyArgs(kSlots, 3 * 4913, shortTable), kFailed, false},
        {"cut in the last entry", vora::FlexByteArray(cut.data(), static_cast<unsigned>(cut.size() - 1)), kFailed,
         false},
        {"serial only", serialOnly, kFailed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so a table loaded by an earlier one cannot pass for this
        // one's.
        install(builder());
        sim_.journal().start();
        const Reply r = apply(c.args);
        // Without a readable product the reply name stops after 10000001 and the product comes
        // back empty, but the serial that could be read is still returned.
        const bool named = std::string(c.name) != "serial only";
        EXPECT_EQ(r.name, named ? "ReturnFlexTWProfEmu3DApply10000001RK122" : "ReturnFlexTWProfEmu3DApply10000001");
        EXPECT_EQ(r.serial, kSlots.serial);
        EXPECT_EQ(r.product, named ? kSlots.product : "");
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(sim_.journal().functions("DxCtrlSet").empty(), !c.written);
        if (c.written) {
            // The table goes last, after the three LUTs and matrix 1, the middle one.
            EXPECT_TRUE(sim_.journal().inOrder({"DxCtrlSetLUT 1", "DxCtrlSetLUT 2", "DxCtrlSetLUT 3",
                                                "DxCtrlSetColorMatrix 1", "DxCtrlSet3DLUTDirect 17"}));
            // The 18th entry is red 0, green 1, blue 0: (0 x 17 + 1) x 17 + 0 = 17.
            EXPECT_EQ(table(kSlots)[17].G, 40000);
        }
    }
}

// The reply must carry the code the library returned, which is why it is compared with the code
// the journal noted for the same call.
TEST_F(ProfEmuCommands, ResetAnswersTheLibrarysCode)
{
    vora::FlexByteArray noGrid;
    noGrid.writeString(kNoGrid.serial);
    noGrid.writeString(kNoGrid.product);
    vora::FlexByteArray slots;
    slots.writeString(kSlots.serial);
    slots.writeString(kSlots.product);
    const struct {
        const char* name;
        vora::FlexByteArray args;
        bool succeeds;
        // False when the arguments cannot be read: the command then answers a failure without
        // calling the library.
        bool called;
    } cases[] = {{"a monitor with a 3D LUT", slots, true, true},
                 {"a monitor without", noGrid, false, true},
                 {"no arguments", vora::FlexByteArray(), false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder::clear();
        sim_.journal().start();
        EXPECT_FALSE(FlexTWProfEmu3DReset()(kMediator, c.args.data(), c.args.size()));
        const auto sent = FrameRecorder::messages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].name, "ReturnFlexTWProfEmu3DReset");
        ASSERT_EQ(sent[0].bytes.size(), 4u);
        vora::FlexByteArray b(sent[0].bytes.data(), 4);
        const int32_t code = b.readInt();
        const auto calls = sim_.journal().callsOf("DxCtrlReset");
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
        if (c.succeeds)
            EXPECT_EQ(code, 0);
        else
            EXPECT_LT(code, 0);
        if (c.called) {
            char hex[16];
            // The journal line ends with the argument 3, a tab and the returned code as eight hex
            // digits, so the reply's code is put in the same form.
            std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(code));
            const std::string tail = std::string(" 3\t") + hex;
            // Taking the smaller size keeps the start position from wrapping below zero when the
            // line is shorter than the expected tail.
            EXPECT_EQ(calls[0].substr(calls[0].size() - std::min(calls[0].size(), tail.size())), tail)
                << "the library's own code: " << calls[0];
        }
    }
}
