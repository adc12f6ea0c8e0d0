// One parsed message handed to a connection's dispatch: the framework's handlers
// and the procs plug-in, over a private simulated world, without a network.
//
// Input: a form byte, then the payload as a frame carries it (strings form: u16
// counted strings, the name first; bytes form: the name as a Flex string, then
// the arguments). With bit 1 of the form byte set, the payload starts instead
// with a u16 that picks the command from every name the framework's table and
// the plug-in's registry hold, and the rest is the arguments.
//
// Each input gets a connection of its own (a socket pair: what the handlers
// answer is read back and must be well-formed frames), which ends when the input
// is done; the threads the command started must end with it. The world and its
// devices stay from input to input, as a core's stay from connection to
// connection; what belonged to the connection goes with it.
#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define TWQZ_FUZZ_LEAK_CHECK 1
#endif
#endif

#include "CustomFlexMediatorParamsFactory.h"
#include "DeviceCalls.h"
#include "PluginHost.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "vora/Exception.h"
#include "vora/FlexConnection.h"
#include "vora/FlexConnectionImplSocket.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/FlexMediator.h"
#include "vora/ScreenManager.h"
#include "vora/Socket.h"

namespace {

void fail(const std::string& what)
{
    std::fprintf(stderr, "dispatch: %s\n", what.c_str());
    std::abort();
}

// Commands whose effect reaches outside this process's private world, left out
// of the target: the first kills every other process of the same program (the
// fuzzer's own parallel jobs among them), the second signals other programs of
// the machine, the last two start the desktop's viewer for a document.
const char* const kLeftOut[] = {
    "FlexTWTerminateExistedCore",
    "FlexTWTerminateTW5Agent",
    "FlexTWOpenFileUsingDefaultApplication",
    "FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication",
};

// The plug-in's registry, as its command table lists it (generated from that table).
const char* const kPluginCommands[] = {
#include "PluginCommandNames.inc"
};

// What a front end sends on leaving, so a job the input started is asked to stop
// before its connection goes.
const char* const kFarewell[] = {
    "FlexTWCancelCalibration", "FlexTWCalibrationEnd",          "FlexTWCancelMeasurement",
    "FlexTWMeasurementEnd",    "FlexTWGamutUpdateCancelUpdate", "FlexTWReleaseTestPattern",
};

// FlexEchoDelay only sleeps (up to 10 s) before it echoes; the target caps the
// delay so that the time goes to decoding.
const int kEchoDelayCapMs = 2;

bool leftOut(const std::string& name)
{
    for (const char* out : kLeftOut)
        if (name == out)
            return true;
    return false;
}

std::set<long> threadIds()
{
    std::set<long> ids;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ids.insert(std::atol(entry->d_name));
        ::closedir(dir);
    }
    return ids;
}

class Harness {
public:
    Harness()
    {
        world_.setFolders({{"TWQZ_HOME", "home"},
                           {"XDG_CONFIG_HOME", "home/config"},
                           {"XDG_DATA_HOME", "home/data"},
                           {"XDG_DESKTOP_DIR", "home/Desktop"},
                           {"TWQZ_SHARED_DIR", "shared"},
                           {"TWQZ_COMMON_DATA_DIR", "common"},
                           {"TWQZ_USER_ICC_DIR", "icc"},
                           {"TWQZ_COMMON_ICC_DIR", "common-icc"},
                           {"TWQZ_COLORSYNC_DIR", "colorsync"},
                           {"TMPDIR", "tmp"}});
        world_.install(twqz_test::WorldBuilder::standard());
        LoadPluginsFrom(TWQZ_FUZZ_PLUGIN_DIR);
        if (GetPluginDlls().empty())
            fail("no plug-in in " TWQZ_FUZZ_PLUGIN_DIR);
        vora::ScreenManager::Inst().detect();
        frame_devices::detectMonitors();
        frame_devices::detectColorSensors();

        vora::FlexMediatorParamsFactory::ProcTable table = factory()->createProcs();
        for (auto& entry : table) {
            names_.push_back(entry.first);
            delete entry.second;
        }
        for (const char* name : kPluginCommands)
            names_.push_back(name);
    }

    ~Harness()
    {
#ifdef TWQZ_FUZZ_LEAK_CHECK
        // The leak check runs here, while the plug-in is still mapped: once it is unloaded, what its
        // globals held looks lost and a report could not name the plug-in's frames.
        __lsan_do_leak_check();
#endif
        ReleasePlugins();
    }

    static CustomFlexMediatorParamsFactory* factory() { return CustomFlexMediatorParamsFactory::DefaultFactory(); }

    const std::vector<std::string>& names() const { return names_; }

private:
    twqz_test::TestWorld world_;
    std::vector<std::string> names_;
};

Harness* g_harness = nullptr;

// The peer's end: reads everything the handlers answer until the connection
// goes, and checks that it is a sequence of whole frames.
class Peer {
public:
    explicit Peer(int descriptor) : descriptor_(descriptor), thread_([this] { run(); }) {}
    ~Peer()
    {
        thread_.join();
        ::close(descriptor_);
    }

private:
    void run()
    {
        vora::FlexFrameReader reader;
        vora::FlexFrame frame;
        unsigned char buffer[65536];
        for (;;) {
            ssize_t n = ::recv(descriptor_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reader.append(buffer, static_cast<std::size_t>(n));
            try {
                while (reader.next(frame))
                    if (!frame.isBytes())
                        frame.strings();
            } catch (const vora::exception& e) {
                fail("the core sent something that is not a frame: " + e.getMessage());
            }
        }
        if (reader.pending())
            fail("the core's last frame was cut short");
    }

    int descriptor_;
    std::thread thread_;
};

struct Message {
    bool strings = false;
    std::string name;
    std::vector<std::string> arguments;
    std::vector<unsigned char> bytes;
};

bool parse(const std::uint8_t* data, std::size_t size, Message& message)
{
    if (size == 0)
        return false;
    message.strings = (data[0] & 1) != 0;
    bool numbered = (data[0] & 2) != 0;
    const std::uint8_t* payload = data + 1;
    std::size_t length = size - 1;
    std::string numberedName;
    if (numbered) {
        if (length < 2)
            return false;
        const std::vector<std::string>& names = g_harness->names();
        numberedName = names[(payload[0] | (payload[1] << 8)) % names.size()];
        payload += 2;
        length -= 2;
    }
    if (message.strings) {
        vora::FlexFrame frame;
        frame.payload.assign(payload, payload + length);
        try {
            message.arguments = frame.strings();
        } catch (const vora::no_data&) {
            return false; // the receive loop drops such a frame too
        }
        if (numbered)
            message.arguments.insert(message.arguments.begin(), numberedName);
        if (message.arguments.empty())
            return true;
        message.name = message.arguments.front();
        return !leftOut(message.name);
    }
    if (numbered) {
        vora::FlexByteArray named;
        named.writeString(numberedName);
        named.writeBytes(payload, length);
        message.bytes.assign(named.data(), named.data() + named.size());
    } else {
        message.bytes.assign(payload, payload + length);
    }
    vora::FlexByteArray peek(message.bytes.data(), static_cast<unsigned>(message.bytes.size()));
    message.name = peek.readString();
    if (message.name == "FlexEchoDelay" && peek.bytesAvailable() >= 4) {
        std::size_t at = message.bytes.size() - peek.bytesAvailable();
        std::int32_t delay = 0;
        std::memcpy(&delay, &message.bytes[at], 4);
        if (delay > kEchoDelayCapMs) {
            delay = kEchoDelayCapMs;
            std::memcpy(&message.bytes[at], &delay, 4);
        }
    }
    return !leftOut(message.name);
}

void farewell(vora::FlexMediator& mediator)
{
    for (const char* name : kFarewell) {
        vora::FlexByteArray message;
        message.writeString(name);
        mediator.didReceive(message);
    }
}

// Every thread the input started has ended within the bound.
void awaitThreads(const std::set<long>& before)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::set<long> now = threadIds();
        bool extra = false;
        for (long id : now)
            extra = extra || !before.count(id);
        if (!extra)
            return;
        if (std::chrono::steady_clock::now() > deadline)
            fail("a thread the command started outlived its connection");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_harness = new Harness;
    std::atexit([] {
        delete g_harness;
        g_harness = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Message message;
    if (!parse(data, size, message))
        return 0;
    std::set<long> before = threadIds();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        fail("no socket pair");
    {
        Peer peer(ends[1]);
        std::unique_ptr<vora::FlexConnectionImpl> impl(
            new vora::FlexConnectionImplSocket(vora::Socket::adopt(ends[0])));
        vora::FlexMediator mediator(new vora::FlexConnection(std::move(impl)), Harness::factory());
        // As after the handshake: every command reaches its handler.
        mediator.setAuthorized();
        if (message.strings)
            mediator.didReceive(message.arguments);
        else
            mediator.didReceive(vora::FlexByteArray(message.bytes.data(), static_cast<unsigned>(message.bytes.size())));
        farewell(mediator);
        // The mediator goes first: its connection closes, and the peer sees the end.
    }
    awaitThreads(before);
    return 0;
}
