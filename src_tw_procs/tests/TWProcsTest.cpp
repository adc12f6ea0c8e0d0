// The registry: its command list, the declines, handler results and failures, ownership of the handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "BytesProcInterface.h"
#include "DeclineProc.h"
#include "PluginEntryPoints.h"
#include "StringsProcInterface.h"
#include "TWProcs.h"
#include "caljob/ConnectionRegistry.h"
#include "ovframe/OVFrame.h"
#include "tests/FrameRecorder.h"
#include "vora/FlexByteArray.h"

namespace {

int g_mediatorObject;
// An opaque connection handle: tests compare this address and never look at the object behind it.
void* const kMediator = &g_mediatorObject;

// What the test handlers saw.
struct Call {
    std::string handler;
    void* mediator;
    std::vector<std::string> strings;
    std::vector<unsigned char> bytes;
    // Tells null data from an empty array, since bytes is empty in both cases.
    bool dataWasNull;
};
// Filled by the handlers in the order they run. The fixture clears it before each test, and tests
// that make several offers in a loop clear it before each one.
std::vector<Call> g_calls;

// Records its arguments, sends one reply and answers false, which marks the command as consumed.
class ConsumingBytesProc : public BytesProcInterface {
public:
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override
    {
        // With null data the length is taken as 0, so the range is empty and no pointer arithmetic
        // is done on null.
        g_calls.push_back(
            {"bytes", mediator, {}, std::vector<unsigned char>(data, data + (data ? len : 0)), data == nullptr});
        vora::FlexByteArray reply;
        reply.writeInt(0);
        OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWSetup", reply.data(),
                                          static_cast<unsigned>(reply.size()));
        return false;
    }
};

// The strings counterpart: it consumes the command but sends no reply, so a test that runs both
// handlers records a single message.
class ConsumingStringsProc : public StringsProcInterface {
public:
    bool operator()(void* mediator, const char** argv, unsigned long argc) override
    {
        Call call{"strings", mediator, {}, {}, false};
        // Copies each argument into a string of its own, so the record does not depend on the
        // caller's array after the call.
        for (unsigned long i = 0; i < argc; ++i)
            call.strings.push_back(argv[i]);
        g_calls.push_back(call);
        return false;
    }
};

// Fails while building its reply, before sending it.
template <class Thrown>
class ThrowingProc : public BytesProcInterface {
public:
    bool operator()(void*, const unsigned char*, unsigned long) override
    {
        // Recorded before the throw, so a test can tell a handler that ran and failed from one
        // that was never called.
        g_calls.push_back({"throwing", nullptr, {}, {}, false});
        vora::FlexByteArray reply;
        reply.writeInt(0);
        throw Thrown();
    }
};

// Does not derive from std::exception, so a catch of that type misses it; the registry has to stop
// this one as well.
struct NotAStdException {};

// Runs but answers true, which shows that the registry passes on a handler's own answer and does
// not treat every handled command as consumed.
class NotConsumingProc : public BytesProcInterface {
public:
    bool operator()(void*, const unsigned char*, unsigned long) override
    {
        g_calls.push_back({"passing", nullptr, {}, {}, false});
        return true;
    }
};

// Has the shape a command's create pointer needs. The caller owns the new object; for a registered
// handler that is the registry.
template <class Handler>
ProcInterface* make()
{
    return new Handler;
}

class TWProcsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        FrameRecorder::clear();
    }

    // A small registry built afresh for each test, with handlers for both forms, for both kinds of
    // exception and for a command that is not consumed.
    TWProcs procs{{
        {"FlexTWSetup", TWProcs::Bytes, make<ConsumingBytesProc>},
        {"FlexTWGetICCProfileData", TWProcs::Strings, make<ConsumingStringsProc>},
        {"FlexTWThrowsStd", TWProcs::Bytes, make<ThrowingProc<std::bad_alloc>>},
        {"FlexTWThrowsOther", TWProcs::Bytes, make<ThrowingProc<NotAStdException>>},
        {"FlexTWSetFilePermission", TWProcs::Bytes, make<NotConsumingProc>},
    }};
};

struct Offer {
    const char* name;
    // True offers the command through willProcBytes, false through willProc.
    bool bytesForm;
    // The registry's answer: true leaves the command to the frame, false says it was consumed.
    bool expected;
    const char* handler; // the test handler that must have run, or null
};

TEST_F(TWProcsTest, OffersAreDeclinedOrRunByPrefixNameAndForm)
{
    // Names must match whole and in exact case, so FlexTWSetupX, FlexTWSetu and flextwsetup find
    // nothing. A known name in the wrong form is declined without running its handler. In the last
    // row the answer is true although a handler ran, so the answer alone cannot show which case
    // happened.
    const Offer offers[] = {
        {"Flex", true, true, nullptr},
        {"", true, true, nullptr},
        {nullptr, true, true, nullptr},
        {"FlexDxGetBrightness", true, true, nullptr},
        {"FlexMDGetDeviceList", false, true, nullptr},
        {"FlexTW", true, true, nullptr},
        {"flextwsetup", true, true, nullptr},
        {"FlexTWSetupX", true, true, nullptr},
        {"FlexTWSetu", true, true, nullptr},
        {"FlexTWSetup", false, true, nullptr},
        {"FlexTWGetICCProfileData", true, true, nullptr},
        {"FlexTWSetup", true, false, "bytes"},
        {"FlexTWGetICCProfileData", false, false, "strings"},
        {"FlexTWSetFilePermission", true, true, "passing"},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.name ? offer.name : "(null)");
        g_calls.clear();
        bool answer = offer.bytesForm ? procs.willProcBytes(kMediator, offer.name, nullptr, 0)
                                      : procs.willProc(kMediator, offer.name, nullptr, 0);
        EXPECT_EQ(offer.expected, answer);
        if (offer.handler) {
            // Fatal, because the next line reads the first element.
            ASSERT_EQ(1u, g_calls.size());
            EXPECT_EQ(offer.handler, g_calls[0].handler);
        } else {
            EXPECT_TRUE(g_calls.empty());
        }
    }
}

TEST_F(TWProcsTest, HandlerGetsTheArgumentsAndTheMediatorAndAnswersOnIt)
{
    // The zero bytes in the middle show that the length decides how much is passed on, not a
    // terminator.
    const unsigned char data[] = {1, 0, 0, 0, 7};
    EXPECT_FALSE(procs.willProcBytes(kMediator, "FlexTWSetup", data, sizeof data));
    const char* argv[] = {"0x0", "display"};
    EXPECT_FALSE(procs.willProc(kMediator, "FlexTWGetICCProfileData", argv, 2));

    ASSERT_EQ(2u, g_calls.size());
    EXPECT_EQ(kMediator, g_calls[0].mediator);
    EXPECT_EQ(std::vector<unsigned char>(data, data + sizeof data), g_calls[0].bytes);
    EXPECT_EQ((std::vector<std::string>{"0x0", "display"}), g_calls[1].strings);

    auto sent = FrameRecorder::messages();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(FrameRecorder::BytesAsync, sent[0].kind);
    EXPECT_EQ(kMediator, sent[0].mediator);
    EXPECT_EQ("ReturnFlexTWSetup", sent[0].name);
    // writeInt(0) takes four bytes, all zero.
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0}), sent[0].bytes);
}

// A null pointer must reach the handler unchanged and must not be a reason to decline the command.
TEST_F(TWProcsTest, CommandWithoutArgumentsReachesItsHandlerWithNullData)
{
    EXPECT_FALSE(procs.willProcBytes(kMediator, "FlexTWSetup", nullptr, 0));
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_TRUE(g_calls[0].dataWasNull);
    EXPECT_TRUE(g_calls[0].bytes.empty());
}

TEST_F(TWProcsTest, ThrowingHandlerIsDeclinedAndNothingIsSent)
{
    for (const char* name : {"FlexTWThrowsStd", "FlexTWThrowsOther"}) {
        SCOPED_TRACE(name);
        g_calls.clear();
        // The exception must not leave willProcBytes. It turns into true, the same answer as for
        // an unknown command, so the frame can go on with it.
        EXPECT_TRUE(procs.willProcBytes(kMediator, name, nullptr, 0));
        EXPECT_EQ(1u, g_calls.size()); // it did run
    }
    // The handlers threw after filling a reply but before sending it, so the recorder stays empty.
    EXPECT_TRUE(FrameRecorder::messages().empty());
}

TEST_F(TWProcsTest, WrongFormReachingAHandlerThrowsFromItsBase)
{
    // The call goes through the base type because the derived class's operator() hides the
    // overload for the other form. Binding the temporary to a reference keeps it alive until the
    // test ends.
    BytesProcInterface&& bytesOnly = ConsumingBytesProc();
    // The cast picks the strings overload; a bare nullptr would fit both.
    EXPECT_THROW(bytesOnly(kMediator, static_cast<const char**>(nullptr), 0), std::exception);
    StringsProcInterface&& stringsOnly = ConsumingStringsProc();
    EXPECT_THROW(stringsOnly(kMediator, static_cast<const unsigned char*>(nullptr), 0), std::exception);
}

// ---- the plug-in's own command list

TEST(TWProcsCommandsTest, AllCommandsOnceInRegistrationOrderWithTheirForms)
{
    // Adding or removing a command means updating the totals here and in the tests below, as well
    // as the landmark positions.
    const auto& commands = TWProcs::commands();
    ASSERT_EQ(169u, commands.size());

    std::set<std::string> names;
    for (const auto& command : commands) {
        EXPECT_EQ(0, std::strncmp(command.name, "FlexTW", 6)) << command.name;
        // insert() reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(command.name).second) << command.name << " twice";
        // One command takes strings and all others take bytes, which gives the split of 1 and 168
        // checked in the next test.
        bool strings = std::strcmp(command.name, "FlexTWGetICCProfileData") == 0;
        EXPECT_EQ(strings ? TWProcs::Strings : TWProcs::Bytes, command.form) << command.name;
    }

    // Landmarks of the order: the first, each end of a run, the last.
    const std::pair<std::size_t, const char*> landmarks[] = {
        {1, "FlexTWDoAutoAdjustSize"},
        {5, "FlexTWSetup"},
        {6, "FlexTWCleanup"},
        {34, "FlexTWHeartbeat"},
        {35, "FlexTWGetICCProfileData"},
        {48, "FlexTWDoCalibration"},
        {101, "FlexTWEmu3DApply"},
        {124, "FlexTWColorReset"},
        {162, "FlexTWDIUnlockMonotintPro"},
        {169, "FlexTWDIGetDisplayConstitution"},
    };
    // Landmarks count from 1 and the list from 0, so number 169 is read at index 168.
    for (const auto& landmark : landmarks)
        EXPECT_STREQ(landmark.second, commands[landmark.first - 1].name) << "number " << landmark.first;
}

TEST(TWProcsCommandsTest, NewRegistryDeclinesEveryCommandNotBuiltYetAndSendsNothing)
{
    FrameRecorder::clear();
    TWProcs* procs = CreateProcs();
    // The two maps together hold all 169 commands: 1 + 168.
    EXPECT_EQ(1u, procs->stringsProcs.size());
    EXPECT_EQ(168u, procs->bytesProcs.size());
    for (const auto& command : TWProcs::commands()) {
        // Commands already built answer for themselves; the rest must go on to the framework.
        std::unique_ptr<ProcInterface> handler(command.create());
        // This handler is a separate object made just to look at its type; the registry holds its
        // own. Commands with a real handler are skipped, since running them here could send
        // replies.
        if (!dynamic_cast<DeclineProc*>(handler.get()))
            continue;
        bool answer = command.form == TWProcs::Bytes ? procs->willProcBytes(kMediator, command.name, nullptr, 0)
                                                     : procs->willProc(kMediator, command.name, nullptr, 0);
        EXPECT_TRUE(answer) << command.name;
    }
    EXPECT_TRUE(FrameRecorder::messages().empty());
    // Pairs with CreateProcs() above and ends the registry together with its handlers.
    DeleteProcs(procs);
}

// Counts its objects, to show each handler is deleted once.
class CountedProc : public BytesProcInterface {
public:
    CountedProc()
    {
        ++alive;
        ++made;
    }
    ~CountedProc() override { --alive; }
    bool operator()(void*, const unsigned char*, unsigned long) override { return false; }
    // Objects that exist now: it goes up in the constructor and down in the destructor. made only
    // goes up between resets, so the two together show both creation and deletion.
    static int alive;
    static int made;
};
int CountedProc::alive = 0;
int CountedProc::made = 0;

TEST(TWProcsCommandsTest, DeletingARegistryDeletesEveryHandlerOnceAndRegistriesAreIndependent)
{
    // A copy of the real list, so names and forms stay as they are and only the creators are
    // swapped for counted ones.
    std::vector<TWProcs::Command> counted = TWProcs::commands();
    for (auto& command : counted)
        command.create = make<CountedProc>;

    CountedProc::made = 0;
    auto* first = new TWProcs(counted);
    auto* second = new TWProcs(counted);
    // Each registry creates its own set of handlers up front, before any offer: 2 * 169 = 338.
    EXPECT_EQ(2 * 169, CountedProc::made);
    EXPECT_EQ(2 * 169, CountedProc::alive);
    EXPECT_NE(first->bytesProcs.at("FlexTWSetup"), second->bytesProcs.at("FlexTWSetup"));

    DeleteProcs(first);
    // Deleting the first registry takes 338 down to 169, so the second one's handlers are
    // untouched and still answer below.
    EXPECT_EQ(169, CountedProc::alive);
    EXPECT_FALSE(second->willProcBytes(kMediator, "FlexTWSetup", nullptr, 0));
    DeleteProcs(second);
    EXPECT_EQ(0, CountedProc::alive);
}

TEST(TWProcsCommandsTest, RepeatedNameKeepsTheFirstHandler)
{
    CountedProc::made = 0;
    {
        TWProcs procs({{"FlexTWSetup", TWProcs::Bytes, make<CountedProc>},
                       {"FlexTWSetup", TWProcs::Bytes, make<ConsumingBytesProc>}});
        EXPECT_EQ(1u, procs.bytesProcs.size());
        // The handler's type shows which entry won: the second entry would have given a
        // ConsumingBytesProc.
        EXPECT_NE(nullptr, dynamic_cast<CountedProc*>(procs.bytesProcs.at("FlexTWSetup")));
    }
    // Checked after the block, when the registry has been destroyed along with its handler.
    EXPECT_EQ(0, CountedProc::alive);
}

// ---- the exported entry points, called directly

TEST(PluginEntryPointsTest, CreateOfferDeleteThroughTheExports)
{
    FrameRecorder::clear();
    void* procs = OVFramePluginCreateProcs(kMediator);
    ASSERT_NE(nullptr, procs);
    // Offers the registry declines whatever is built: another prefix, an unknown
    // name, and each form's command offered in the other form.
    EXPECT_TRUE(OVFramePluginWillProcBytes(procs, kMediator, "FlexDxGetBrightness", nullptr, 0));
    EXPECT_TRUE(OVFramePluginWillProcBytes(procs, kMediator, "FlexTWNoSuchCommand", nullptr, 0));
    EXPECT_TRUE(OVFramePluginWillProcBytes(procs, kMediator, "FlexTWGetICCProfileData", nullptr, 0));
    EXPECT_TRUE(OVFramePluginWillProc(procs, kMediator, "FlexTWSetup", nullptr, 0));
    OVFramePluginDidProc(procs, kMediator, "FlexTWGetICCProfileData", nullptr, 0);
    // The notifications after a command have no answer to check; the test requires that they send
    // nothing.
    OVFramePluginDidProcBytes(procs, kMediator, "FlexTWDoCalibration", nullptr, 0);
    OVFramePluginDeleteProcs(kMediator, procs);
    EXPECT_TRUE(FrameRecorder::messages().empty());
}

TEST(PluginEntryPointsTest, DeletingAConnectionsProcsDropsTheSendsOfItsRunningJobs)
{
    int otherObject = 0;
    void* const other = &otherObject;
    const unsigned char payload[] = {1, 2, 3};
    // With and without a registry (one that could not be built): the frame ends the connection either way.
    for (bool withRegistry : {true, false}) {
        SCOPED_TRACE(withRegistry ? "with a registry" : "without a registry");
        FrameRecorder::clear();
        void* procs = withRegistry ? OVFramePluginCreateProcs(kMediator) : nullptr;
        // What a job started on each connection holds.
        const ConnectionHandle job = ConnectionRegistry::handleFor(kMediator);
        // Both handles are taken before the connection ends. A job keeps such a handle and not the
        // bare mediator, so it can find out later that its connection has gone.
        const ConnectionHandle otherJob = ConnectionRegistry::handleFor(other);
        EXPECT_TRUE(job.sendBytesAsync("FlexTWCalibrationProgress", payload, sizeof payload));

        OVFramePluginDeleteProcs(kMediator, procs);
        EXPECT_TRUE(job.ended());
        EXPECT_EQ(nullptr, job.mediator());
        // The send is refused and answers false instead of using a mediator whose connection has
        // ended.
        EXPECT_FALSE(job.sendBytesAsync("FlexTWCalibrationComplete", payload, sizeof payload));
        // Another connection's job is untouched.
        EXPECT_FALSE(otherJob.ended());
        EXPECT_TRUE(otherJob.sendBytesAsync("FlexTWCalibrationComplete", payload, sizeof payload));

        const auto sent = FrameRecorder::messages();
        // One message was sent before the first connection ended and one on the other connection;
        // the refused send leaves no record.
        ASSERT_EQ(2u, sent.size());
        EXPECT_EQ(kMediator, sent[0].mediator);
        EXPECT_EQ("FlexTWCalibrationProgress", sent[0].name);
        EXPECT_EQ(other, sent[1].mediator);
        // Ends the other connection too, so the next round begins with a new one and no entry is
        // left for a local variable's address.
        ConnectionRegistry::connectionEnded(other);
    }
    // A later connection at the same address is a new one: its jobs send again.
    FrameRecorder::clear();
    void* procs = OVFramePluginCreateProcs(kMediator);
    EXPECT_TRUE(
        ConnectionRegistry::handleFor(kMediator).sendBytesAsync("FlexTWCalibrationProgress", payload, sizeof payload));
    OVFramePluginDeleteProcs(kMediator, procs);
    // The recorder was cleared after the loop, so this is the new connection's message alone.
    EXPECT_EQ(1u, FrameRecorder::messages().size());
}

TEST(PluginEntryPointsTest, WithoutARegistryEverythingIsDeclined)
{
    // A null registry stands for one that could not be created. Both forms must then answer true,
    // and deleting it must be accepted.
    EXPECT_TRUE(OVFramePluginWillProcBytes(nullptr, kMediator, "FlexTWSetup", nullptr, 0));
    EXPECT_TRUE(OVFramePluginWillProc(nullptr, kMediator, "FlexTWGetICCProfileData", nullptr, 0));
    OVFramePluginDeleteProcs(kMediator, nullptr);
}

} // namespace
