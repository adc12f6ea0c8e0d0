// Dispatch of one connection: handler table, delegate hooks, proc lock, handshake gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "TestClient.h"
#include "vora/DeviceNotificationManager.h"
#include "vora/Exception.h"
#include "vora/FlexMediator.h"
#include "vora/SystemNotificationManager.h"

namespace {

using server_test::TestClient;

// What the handlers and hooks saw, in order.
struct Journal {
    // Guards the three lists; a test that reads arguments or bytes directly has to lock it too.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> entries;
    std::vector<std::vector<std::string>> arguments;
    std::vector<std::pair<bool, unsigned long>> bytes; // data was null, length

    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> hold(mutex);
        entries.push_back(entry);
        changed.notify_all();
    }
    // Searches the whole list, so an entry made before the call counts as well. False after 10
    // seconds without it.
    bool waitFor(const std::string& entry)
    {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, std::chrono::seconds(10),
                                [&] { return std::find(entries.begin(), entries.end(), entry) != entries.end(); });
    }
    // Gives a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return entries;
    }
};

// Handler that notes its call as "proc" for the strings form or "bytes" for the bytes form. The
// note comes before the throw, so a failing call is seen too.
class RecordingProc : public vora::FlexMediatorProcInterface {
public:
    RecordingProc(Journal* journal, std::string name, bool fails)
        : journal_(journal), name_(std::move(name)), fails_(fails)
    {
    }
    void operator()(vora::FlexMediator*, const std::vector<std::string>& arguments) override
    {
        {
            // Released before add(), which locks the same non-recursive mutex and would otherwise
            // deadlock.
            std::lock_guard<std::mutex> hold(journal_->mutex);
            journal_->arguments.push_back(arguments);
        }
        journal_->add("proc " + name_);
        if (fails_)
            throw std::runtime_error("handler failure");
    }
    void operator()(vora::FlexMediator*, const unsigned char* data, unsigned long length) override
    {
        {
            std::lock_guard<std::mutex> hold(journal_->mutex);
            // Only whether data was null is kept, not the pointer: the bytes belong to the message
            // and go with it after the dispatch.
            journal_->bytes.push_back({data == nullptr, length});
        }
        journal_->add("bytes " + name_);
        if (fails_)
            throw std::runtime_error("handler failure");
    }

private:
    Journal* journal_;
    std::string name_;
    bool fails_;
};

// Notes both hooks for both message forms. It stops a command only when the name is "Consumed" and
// the message is in strings form.
class RecordingDelegate : public vora::FlexMediatorDelegateInterface {
public:
    explicit RecordingDelegate(Journal* journal) : journal_(journal) {}
    bool willProc(const std::string& name, vora::FlexMediator*, const std::vector<std::string>&) override
    {
        journal_->add("will " + name);
        return name != "Consumed";
    }
    bool willProc(const char* name, vora::FlexMediator*, const unsigned char*, unsigned long) override
    {
        journal_->add(std::string("will ") + name);
        return true;
    }
    void didProc(const std::string& name, vora::FlexMediator*, const std::vector<std::string>&) override
    {
        journal_->add("did " + name);
    }
    void didProc(const char* name, vora::FlexMediator*, const unsigned char*, unsigned long) override
    {
        journal_->add(std::string("did ") + name);
    }

private:
    Journal* journal_;
};

class RecordingFactory : public vora::FlexMediatorParamsFactory {
public:
    explicit RecordingFactory(Journal* journal) : journal_(journal) {}
    ProcTable createProcs() override
    {
        ProcTable table;
        // A new handler for each name, because the mediator deletes every entry of its table. This
        // "Authorize" only records and never authorizes the connection.
        for (const char* name : {"Version", "Consumed", "Mark", "Named", "Authorize"})
            table[name] = new RecordingProc(journal_, name, false);
        table["Fails"] = new RecordingProc(journal_, "Fails", true);
        return table;
    }
    vora::FlexMediatorDelegateInterface* createDelegator(vora::FlexMediator*) override
    {
        return withDelegate ? new RecordingDelegate(journal_) : nullptr;
    }
    // Read while accept() builds the mediator, so a test must change it before open().
    bool withDelegate = true;

private:
    Journal* journal_;
};

// One accepted connection and its test client.
class MediatorDispatchTest : public ::testing::Test {
protected:
    void open(bool authorized = true)
    {
        // Port 0 lets the system pick a free port, so the tests do not depend on a fixed one.
        port_ = listener_.bind(0, "127.0.0.1");
        ASSERT_NE(port_, 0);
        // Connects before accept() is called: the connection waits in the listen queue, so
        // accept() finds it there.
        client_.reset(new TestClient(port_));
        ASSERT_TRUE(client_->connected());
        mediator_.reset(listener_.accept(&factory_));
        ASSERT_TRUE(mediator_);
        // Set before begin(), or the first message could arrive while the gate is still closed and
        // be dropped.
        if (authorized)
            mediator_->setAuthorized();
        ASSERT_TRUE(mediator_->begin());
    }
    // A marker command handled after everything sent before it.
    void sync()
    {
        // Needs an authorized connection and a delegate, since "did Mark" comes from the hook.
        // Good for one call per test: a second would find the first call's entry and return at
        // once.
        client_->sendStrings({"Mark"});
        ASSERT_TRUE(journal_.waitFor("did Mark"));
    }

    // Members are destroyed in reverse order: the mediator goes first, while the journal that its
    // handlers and delegate write to still exists.
    Journal journal_;
    RecordingFactory factory_{&journal_};
    vora::FlexMediator listener_;
    unsigned short port_ = 0;
    std::unique_ptr<TestClient> client_;
    std::unique_ptr<vora::FlexMediator> mediator_;
};

TEST_F(MediatorDispatchTest, StringsMessageReachesItsHandlerWithTheRestAsArguments)
{
    open();
    client_->sendStrings({"Version"});
    client_->sendStrings({"Named", "a", "", "c"});
    sync();
    EXPECT_EQ(journal_.all(),
              (std::vector<std::string>{"will Version", "proc Version", "did Version", "will Named", "proc Named",
                                        "did Named", "will Mark", "proc Mark", "did Mark"}));
    std::lock_guard<std::mutex> hold(journal_.mutex);
    // Three handler calls: "Version" with no arguments, "Named" with three, and "Mark" with none.
    // The empty string in the middle must arrive as an argument of its own.
    ASSERT_EQ(journal_.arguments.size(), 3u);
    EXPECT_TRUE(journal_.arguments[0].empty());
    EXPECT_EQ(journal_.arguments[1], (std::vector<std::string>{"a", "", "c"}));
}

// "Consumed" has a handler in the table, so the missing "proc Consumed" comes from the hook's
// false and not from an unknown name.
TEST_F(MediatorDispatchTest, DelegateThatConsumesKeepsHandlerAndDidProcFromRunning)
{
    open();
    client_->sendStrings({"Consumed", "x"});
    sync();
    EXPECT_EQ(journal_.all(), (std::vector<std::string>{"will Consumed", "will Mark", "proc Mark", "did Mark"}));
}

TEST_F(MediatorDispatchTest, UnknownCommandStillReachesBothHooks)
{
    open();
    client_->sendStrings({"NoSuchCommand"});
    client_->sendBytes("NoSuchBytes");
    sync();
    EXPECT_EQ(journal_.all(), (std::vector<std::string>{"will NoSuchCommand", "did NoSuchCommand", "will NoSuchBytes",
                                                        "did NoSuchBytes", "will Mark", "proc Mark", "did Mark"}));
}

TEST_F(MediatorDispatchTest, BytesMessageWithOnlyItsNameGivesNullDataAndZeroLength)
{
    open();
    client_->sendBytes("Named");
    vora::FlexByteArray three;
    three.writeByte(1);
    // One byte and a two-byte short make the length of 3 expected below; the name is not counted.
    three.writeShort(2);
    client_->sendBytes("Named", three);
    sync();
    std::lock_guard<std::mutex> hold(journal_.mutex);
    ASSERT_EQ(journal_.bytes.size(), 2u);
    EXPECT_EQ(journal_.bytes[0], std::make_pair(true, 0ul));
    EXPECT_EQ(journal_.bytes[1], std::make_pair(false, 3ul));
}

// Each failure skips its own "did" entry, yet the next message is handled as usual. A proc lock
// left held would show as a hang in join(), not as a failed check.
TEST_F(MediatorDispatchTest, FailingHandlerLeavesTheProcLockFreeAndTheConnectionGoingOn)
{
    open();
    client_->sendStrings({"Fails"});
    client_->sendBytes("Fails");
    sync();
    // From another thread the lock is free at once.
    std::thread other([this] {
        mediator_->lockProc();
        mediator_->unlockProc();
    });
    other.join();
    EXPECT_EQ(journal_.all(), (std::vector<std::string>{"will Fails", "proc Fails", "will Fails", "bytes Fails",
                                                        "will Mark", "proc Mark", "did Mark"}));
}

TEST_F(MediatorDispatchTest, WithoutDelegateHandlersStillRun)
{
    factory_.withDelegate = false;
    open();
    client_->sendStrings({"Version"});
    // Without a delegate there is no "did Mark", so sync() would time out; the handler's own entry
    // is awaited instead.
    ASSERT_TRUE(journal_.waitFor("proc Version"));
}

TEST_F(MediatorDispatchTest, BeforeTheHandshakeOnlyStringsAuthorizeIsSeen)
{
    open(false);
    client_->sendStrings({"Version"});
    client_->sendBytes("Named");
    client_->sendBytes("Authorize");
    // Sent last, so once it is handled the three messages before it have already been dropped. The
    // bytes-form "Authorize" is among them.
    client_->sendStrings({"Authorize", "wrong", "words"});
    ASSERT_TRUE(journal_.waitFor("did Authorize"));
    EXPECT_EQ(journal_.all(), (std::vector<std::string>{"will Authorize", "proc Authorize", "did Authorize"}));
    EXPECT_FALSE(mediator_->isAuthorized());
}

TEST_F(MediatorDispatchTest, AfterThePeerClosesTheMediatorIsDisconnectedAndUnsubscribed)
{
    open();
    vora::SystemNotificationManager::Inst().registerMediator(mediator_.get());
    // The qualified name calls the base class's registerMediator(), whatever the derived class
    // declares under that name.
    vora::DeviceNotificationManager::Inst().NotificationManager::registerMediator(mediator_.get());
    EXPECT_TRUE(mediator_->isConnected());
    client_->close();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The disconnect is noticed on the receive thread, hence the polling. The subscriptions are
    // dropped before the mediator turns disconnected, so the checks after the loop need no further
    // wait.
    while (mediator_->isConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(mediator_->isConnected());
    EXPECT_FALSE(vora::SystemNotificationManager::Inst().isRegistered(mediator_.get()));
    EXPECT_FALSE(vora::DeviceNotificationManager::Inst().isRegistered(mediator_.get()));
}

TEST(MediatorTest, MediatorWithoutConnectionRefusesToAcceptOrBegin)
{
    vora::FlexMediator mediator;
    EXPECT_EQ(mediator.accept(vora::FlexMediatorParamsFactory::DefaultFactory()), nullptr);
    EXPECT_FALSE(mediator.begin());
    EXPECT_FALSE(mediator.isConnected());
    // The strings form reports a missing connection by throwing; it cannot return an error code as
    // the bytes form does.
    EXPECT_THROW(mediator.send("Request", std::vector<std::string>()), vora::invalid_connection);
}

// A delegate with a worker that keeps sending on its own thread until the delegate goes, as a
// plug-in's job does until its connection's clean-up stops it.
class SendingDelegate : public RecordingDelegate {
public:
    // The worker starts while accept() is still building the mediator. It can send already,
    // because connection_ is set before the factory is called.
    SendingDelegate(Journal* journal, vora::FlexMediator* mediator)
        : RecordingDelegate(journal), worker_([this, mediator] {
              vora::FlexByteArray progress;
              progress.writeInt(1);
              while (!stop_)
                  mediator->sendAsync("Progress", progress);
          })
    {
    }
    // Runs from the mediator's destructor, after the connection is gone. The mediator's locks
    // still exist until join() returns, so the worker's last calls find no connection and do
    // nothing.
    ~SendingDelegate() override
    {
        stop_ = true;
        worker_.join();
    }

private:
    // Declared before worker_, so it is initialized before the thread starts to read it.
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

class SendingFactory : public RecordingFactory {
public:
    using RecordingFactory::RecordingFactory;
    vora::FlexMediatorDelegateInterface* createDelegator(vora::FlexMediator* mediator) override
    {
        return new SendingDelegate(&journal_, mediator);
    }

private:
    // The base class keeps its journal pointer private, so the delegates made here get this
    // journal instead.
    Journal journal_;
};

// Passes when all 20 rounds end without a crash or a hang; there is no check after the mediator is
// freed. Repeating the round gives the worker's sends and the clean-up more chances to overlap.
TEST(MediatorTest, AWorkerStillSendingWhileItsConnectionIsFreedNeverTouchesItAfterwards)
{
    for (int round = 0; round < 20; ++round) {
        vora::FlexMediator listener;
        const unsigned short port = listener.bind(0, "127.0.0.1");
        ASSERT_NE(port, 0);
        std::unique_ptr<TestClient> client(new TestClient(port));
        ASSERT_TRUE(client->connected());
        Journal journal;
        SendingFactory factory(&journal);
        // Declared after the factory, whose journal the delegate points to, so the mediator also
        // goes first when a failed check leaves the round early.
        std::unique_ptr<vora::FlexMediator> mediator(listener.accept(&factory));
        ASSERT_TRUE(mediator);
        mediator->setAuthorized();
        ASSERT_TRUE(mediator->begin());
        // Gives the worker time to be in the middle of its sends when the client closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client->close();
        // The connection goes first and the delegate (which stops the worker) last.
        mediator.reset();
    }
}

} // namespace
