// The core host's delegate: the start-port table, and where USB, session and clock events go.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "OVCAppDelegate.h"
#include "appkit/GlobalQueue.h"
#include "appkit/NotificationCenter.h"
#include "twqz_test/TempDir.h"

namespace {

// Guards g_calls, because record() runs on the test's thread for direct calls and on the global
// queue's worker for queued ones.
std::mutex g_lock;
std::vector<std::string> g_calls;
std::thread::id g_testThread;

// Re-detection marks itself when it runs on the test's (the main) thread.
void record(const std::string& call)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // A search from position 0 makes this a prefix test, so "updateMonitor 0" counts as
    // re-detection and "wait 500" does not.
    bool update = call.rfind("update", 0) == 0;
    g_calls.push_back(update && std::this_thread::get_id() == g_testThread ? call + " ON THE MAIN THREAD" : call);
}

std::vector<std::string> takeCalls()
{
    // Draining comes before g_lock is taken: queued work ends in record(), which needs that lock,
    // so holding it here would deadlock. After the drain the calls queued by the test are in the
    // list, and the swap leaves it empty for the next case.
    twqz::appkit::GlobalQueue::Default().drain();
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<std::string> calls;
    calls.swap(g_calls);
    return calls;
}

// Builds callbacks that write down their call instead of acting. The wait is recorded in
// milliseconds and does not sleep, so the tests check its length and place without spending the
// time.
OVCFrameCalls recorder()
{
    OVCFrameCalls calls;
    calls.run = [](bool, unsigned short) { return true; };
    calls.terminate = [] { record("terminate"); };
    calls.updateMonitor = [](int option) { record("updateMonitor " + std::to_string(option)); };
    calls.updateColorSensor = [] { record("updateColorSensor"); };
    calls.updateScreen = [] { record("updateScreen"); };
    calls.sessionActivate = [] { record("sessionActivate"); };
    calls.sessionDeactivate = [] { record("sessionDeactivate"); };
    calls.systemTimeChange = [] { record("systemTimeChange"); };
    calls.wait = [](double ms) { record("wait " + std::to_string(static_cast<int>(ms))); };
    return calls;
}

} // namespace

TEST(OVCAppDelegateTest, StartPortFromTheCommandLineAndThePortFile)
{
    // A number in the port file wins over the command line, and an unreadable or empty file leaves
    // the earlier port in place. Ports wrap to 16 bits: 70000 - 65536 = 4464. Among repeated -p
    // options the first non-zero one stays, so 0 then 7000 gives 7000, while 7000 then 8000 also
    // gives 7000.
    struct Case {
        std::vector<const char*> argv;
        const char* portFile; // null: no file
        unsigned short port;
    } cases[] = {
        {{"core", "-p", "5001"}, nullptr, 5001},
        {{"core", "-p", "5001"}, "6000\n", 6000},
        {{"core"}, "70000", 4464},
        {{"core", "-p"}, nullptr, 0},
        {{"core", "-p", "0", "-p", "7000"}, nullptr, 7000},
        {{"core", "-p", "7000", "-p", "8000"}, nullptr, 7000},
        {{"core", "-p", "abc"}, nullptr, 0},
        {{"core", "-p", "5001"}, "no number", 5001},
        {{"core", "-x", "-p", "5002", "tail"}, "", 5002},
        {{"core"}, nullptr, 0},
    };
    for (const Case& c : cases) {
        twqz_test::TempDir dir;
        std::string trace;
        for (const char* a : c.argv)
            trace += std::string(a) + " ";
        SCOPED_TRACE(trace + "| port file: " + (c.portFile ? c.portFile : "none"));
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // file before loadSettingFile() reads it.
        if (c.portFile)
            std::ofstream(dir.file("port")) << c.portFile;
        OVCAppDelegate delegate(recorder());
        // The order matters to the expected ports: the command line is parsed first, and the file
        // read afterwards may replace its result, as 6000 replaces 5001.
        delegate.parseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        delegate.loadSettingFile(dir.path());
        EXPECT_EQ(delegate.initialPort(), c.port);
    }
    // A count without an argument array must be tolerated and leave the port at 0.
    OVCAppDelegate delegate(recorder());
    delegate.parseCommandLine(3, nullptr);
    EXPECT_EQ(delegate.initialPort(), 0);
}

TEST(OVCAppDelegateTest, DeviceArrivalsReDetectOffTheMainThreadByCategory)
{
    // record() compares against this id, so an update run directly in deviceChanged() gets the
    // main-thread mark and fails the comparison below.
    g_testThread = std::this_thread::get_id();
    OVCAppDelegate delegate(recorder());
    const unsigned short maker = DNHelperGetVORAVendorID();
    // For the maker's vendor the top two product bits matter: 0x4123 has 01 and expects a monitor
    // update, 0x8002 has 10 and expects nothing. The low products 0x0002, 0x000D and 0x0003 expect
    // a monitor update, a sensor update and nothing. The 500 ms wait must come before the monitor
    // update.
    struct Case {
        unsigned short vendor, product;
        std::vector<std::string> calls;
    } cases[] = {
        {0x0765, 0x5020, {"updateColorSensor"}},
        {0x0765, 0x4001, {"updateColorSensor"}},
        {maker, 0x4123, {"wait 500", "updateMonitor 0"}},
        {maker, 0x0002, {"wait 500", "updateMonitor 0"}},
        {maker, 0x000D, {"updateColorSensor"}},
        {maker, 0x8002, {}},
        {maker, 0x0003, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vendor) + ":" + std::to_string(c.product));
        delegate.deviceChanged(c.vendor, c.product);
        EXPECT_EQ(takeCalls(), c.calls);
    }
    // Joins the worker of the process-wide queue, then opens the queue again so that later tests
    // in this process can still use it.
    twqz::appkit::GlobalQueue::Default().shutdown();
    twqz::appkit::GlobalQueue::Default().reopen();
}

TEST(OVCAppDelegateTest, SessionClockAndScreenNotifications)
{
    OVCAppDelegate delegate(recorder());
    delegate.sessionDidSwitchNotification(twqz::appkit::kSessionDidBecomeActiveNotification);
    delegate.sessionDidSwitchNotification(twqz::appkit::kSessionDidResignActiveNotification);
    delegate.systemClockDidChangeNotification(twqz::appkit::kClockNotification);
    delegate.systemClockDidChangeNotification(twqz::appkit::kTimeZoneDidChangeNotification);
    // The clock and the time-zone notification both end in systemTimeChange, hence the two equal
    // entries.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"sessionActivate", "sessionDeactivate", "systemTimeChange",
                                                     "systemTimeChange"}));
    // The settle wait is the caller's (the main thread's); the update is queued.
    delegate.applicationDidChangeScreenParameters();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"wait 500", "updateScreen"}));
    twqz::appkit::GlobalQueue::Default().shutdown();
    twqz::appkit::GlobalQueue::Default().reopen();
}
