// The core host's resident memory over rounds of hostile requests: every registered command (the
// plug-in's registry and the framework's tables) on a fresh connection, sent empty, truncated,
// random and absurd-count requests in both forms. A leak grows every round; memory the allocator
// keeps after the first round (a heap per receive thread) does not. Prints the figure after each
// round and fails when a later round grows past the first by more than the tolerance.
//
//   core_memory_bench [rounds (3)] [tolerance in kB (1024)]
//   MALLOC_ARENA_MAX=1 core_memory_bench   (the core then shares one heap among its threads)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TWProcs.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediatorParamsFactory.h"
#include "vora/Socket.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
typedef std::vector<unsigned char> Bytes;

const unsigned long kAnswerMs = 60000;

// Every name the core serves.
std::vector<std::string> registry()
{
    std::vector<std::string> names;
    for (const TWProcs::Command& c : TWProcs::commands())
        names.push_back(c.name);
    // The framework's commands as the mediator registers them.
    vora::FlexMediatorParamsFactory::ProcTable table = vora::FlexMediatorParamsFactory().createProcs();
    for (auto& entry : table) {
        if (entry.first != "Exit")
            names.push_back(entry.first);
        delete entry.second;
    }
    return names;
}

// The core host in a private tree (bin/, plugins/), its world, folders and home inside it.
class Core {
public:
    Core()
    {
        char pattern[] = "/tmp/twqz-core-memory-XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::vector<std::string> env;
        for (const char* const* e = environ; *e; ++e)
            env.push_back(*e);
        const char* folders[][2] = {{"TWQZ_HOME", "home"},
                                    {"HOME", "home"},
                                    {"TWQZ_SIM_DIR", "sim"},
                                    {"TWQZ_SHARED_DIR", "shared"},
                                    {"XDG_DATA_HOME", "data"},
                                    {"XDG_CONFIG_HOME", "config"},
                                    {"TWQZ_COMMON_DATA_DIR", "common"},
                                    {"TWQZ_USER_ICC_DIR", "icc"},
                                    {"TWQZ_COMMON_ICC_DIR", "common-icc"},
                                    {"TWQZ_COLORSYNC_DIR", "colorsync"},
                                    {"TMPDIR", "tmp"}};
        for (const auto& f : folders) {
            fs::create_directories(root_ + "/" + f[1]);
            env.push_back(std::string(f[0]) + "=" + root_ + "/" + f[1]);
        }
        // A copy of its own: the core ends every other copy started from the same path.
        fs::create_directories(root_ + "/bin");
        fs::create_directories(root_ + "/plugins");
        const std::string path = root_ + "/bin/twqz_ovcore";
        fs::copy_file(TWQZ_OVCORE_PATH, path);
        fs::copy_file(TW_PROCS_MODULE, root_ + "/plugins/libtw_procs.so");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string errors = root_ + "/core.err";
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = path;
        char* argv[] = {&program[0], nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "mediatorPort:%d" on the first line.
        std::string line;
        char c;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        if (line.compare(0, 13, "mediatorPort:") == 0)
            port_ = static_cast<unsigned short>(std::atoi(line.c_str() + 13));
    }
    ~Core()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    unsigned short port() const { return port_; }
    // Resident memory in kB, from the kernel's account of the process.
    long residentKb() const
    {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 6, "VmRSS:") == 0)
                return std::atol(line.c_str() + 6);
        return -1;
    }
    long threads() const
    {
        long n = 0;
        for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task");
             it != fs::directory_iterator(); ++it)
            ++n;
        return n;
    }

private:
    std::string root_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

Bytes bytesOf(const vora::FlexByteArray& a) { return Bytes(a.data(), a.data() + a.size()); }

// The bodies one command is sent in the bytes form: empty, every cut of a monitor and sixteen
// integers, random bytes, and counts of -1 and 2^31-1.
std::vector<Bytes> bytesCases(std::mt19937& random)
{
    vora::FlexByteArray valid;
    valid.writeString("20000001");
    valid.writeString("RK111");
    for (int i = 0; i < 16; ++i)
        valid.writeInt(1);
    const Bytes whole = bytesOf(valid);
    std::vector<Bytes> cases;
    for (std::size_t n = 0; n <= whole.size(); ++n)
        cases.emplace_back(whole.begin(), whole.begin() + static_cast<long>(n));
    for (int i = 0; i < 4; ++i) {
        Bytes b(1 + random() % 48);
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(random());
        cases.push_back(b);
    }
    for (int count : {-1, INT_MAX}) {
        vora::FlexByteArray alone, afterMonitor;
        alone.writeInt(count);
        afterMonitor.writeString("20000001");
        afterMonitor.writeString("RK111");
        afterMonitor.writeInt(count);
        cases.push_back(bytesOf(alone));
        cases.push_back(bytesOf(afterMonitor));
    }
    return cases;
}

const std::vector<std::vector<std::string>> kStringsCases = {{},     {"20000001"},   {"20000001", "RK111"},
                                                             {"-1"}, {"2147483647"}, {std::string(300, 'x')}};

// Frames until the answer to "Version"; false when the connection ends or it does not come.
bool versionAnswers(vora::Socket& socket, vora::FlexFrameReader& reader)
{
    if (socket.send(vora::FlexFrame::encodeStrings({"Version"}, 0, false)) != 0)
        return false;
    try {
        for (;;) {
            vora::FlexFrame frame;
            while (!reader.next(frame))
                reader.append(socket.receive(kAnswerMs));
            if (!frame.isBytes()) {
                const std::vector<std::string> s = frame.strings();
                if (s.size() >= 2 && s[0] == "Return" && s[1] == "Version")
                    return true;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
}

// One round: every command on a connection of its own. The number of requests sent.
long round(const Core& core, const std::vector<std::string>& names, std::mt19937& random)
{
    long sent = 0;
    for (const std::string& name : names) {
        vora::Socket socket;
        vora::FlexFrameReader reader;
        if (socket.connect("127.0.0.1", core.port()) != 0)
            continue;
        socket.send(vora::FlexFrame::encodeStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier}, 0,
                                                   false));
        for (const Bytes& body : bytesCases(random)) {
            vora::FlexByteArray message;
            message.writeString(name);
            message.writeBytes(body.data(), static_cast<unsigned>(body.size()));
            socket.send(vora::FlexFrame::encodeBytes(message.data(), message.size(), 0, false));
            ++sent;
        }
        for (std::vector<std::string> strings : kStringsCases) {
            strings.insert(strings.begin(), name);
            socket.send(vora::FlexFrame::encodeStrings(strings, 0, false));
            ++sent;
        }
        if (!versionAnswers(socket, reader))
            std::fprintf(stderr, "%s: the connection did not answer \"Version\" afterwards\n", name.c_str());
        socket.close();
    }
    return sent;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const long toleranceKb = argc > 2 ? std::atol(argv[2]) : 1024;
    const std::vector<std::string> names = registry();
    Core core;
    if (!core.port()) {
        std::fprintf(stderr, "the core host did not start\n");
        return 2;
    }
    std::mt19937 random(1);
    std::printf("%zu commands; at start: %ld kB resident, %ld threads\n", names.size(), core.residentKb(),
                core.threads());
    long first = -1, worst = 0, total = 0;
    for (int r = 1; r <= rounds; ++r) {
        const auto begun = std::chrono::steady_clock::now();
        total += round(core, names, random);
        const long kb = core.residentKb();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        std::printf("round %d: %ld requests so far, %ld kB resident, %ld threads, %.1f s\n", r, total, kb,
                    core.threads(), seconds);
        std::fflush(stdout);
        if (r == 1)
            first = kb;
        else if (kb - first > worst)
            worst = kb - first;
    }
    if (rounds > 1)
        std::printf("largest growth after the first round: %ld kB (tolerance %ld kB)\n", worst, toleranceKb);
    return worst > toleranceKb ? 1 : 0;
}
