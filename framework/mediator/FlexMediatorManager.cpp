#include "vora/FlexMediatorManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "MediatorSweeper.h"
#include "tempfile/WholeFile.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediator.h"
#include "vora/Folders.h"
#include "vora/Socket.h"

namespace vora {

const char* const FlexMediatorManager::kDefaultListenAddress = "127.0.0.1";
const char* const FlexMediatorManager::kListenAddressVariable = "TWQZ_LISTEN_ADDRESS";

namespace {

// Pause after an accept that failed without a client (descriptors exhausted,
// for one), so that the loop does not spin while it retries.
const unsigned long kAcceptRetryMs = 50;

// Whether path is this user's private regular file (no link) with exactly that text.
bool holdsPrivately(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char held[16];
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                         (st.st_mode & 07777) == (S_IRUSR | S_IWUSR) && st.st_size == static_cast<off_t>(text.size()) &&
                         text.size() <= sizeof held;
    const bool same = regular && ::read(fd, held, text.size()) == static_cast<ssize_t>(text.size()) &&
                      text.compare(0, text.size(), held, text.size()) == 0;
    ::close(fd);
    return same;
}

} // namespace

FlexMediatorManager::FlexMediatorManager(FlexMediatorParamsFactory* factory) : factory_(factory) {}

FlexMediatorManager::~FlexMediatorManager()
{
    exit();
    unpublish();
}

void FlexMediatorManager::unpublish() const
{
    // A manager that never ran has published nothing; the file may be another server's.
    if (!moduleName_.empty())
        removeConfigFile();
}

std::string FlexMediatorManager::PortFilePath(const std::string& moduleName)
{
    return GetUserDirectory() + "/." + kFlexPortFilePrefix + "." + moduleName;
}

std::string FlexMediatorManager::ListenAddress()
{
    const char* value = std::getenv(kListenAddressVariable);
    return value && *value ? value : kDefaultListenAddress;
}

std::string FlexMediatorManager::getConfigFilePath() const
{
    return PortFilePath(moduleName_.empty() ? GetModuleName() : moduleName_);
}

void FlexMediatorManager::removeConfigFile() const { ::unlink(getConfigFilePath().c_str()); }

void FlexMediatorManager::writeToConfig(unsigned short port)
{
    const std::string path = getConfigFilePath();
    const std::string text = std::to_string(port);
    // Replaced whole and private: readers never see a half-written port, and a link planted at the path is
    // replaced, not followed. A file that already says it is left as it is: a flushed save before every
    // accept would cost each connection the disk's time.
    if (!holdsPrivately(path, text) && !twqz::WholeFile::replace(path, text, S_IRUSR | S_IWUSR))
        std::fprintf(stderr, "cannot write the port file %s: %s\n", path.c_str(), std::strerror(errno));
    std::printf("mediatorPort:%d\n", static_cast<int>(port));
    std::fflush(stdout);
}

bool FlexMediatorManager::run(bool threaded, unsigned short startPort, const char* moduleName)
{
    startPort_ = startPort;
    moduleName_ = moduleName ? moduleName : GetModuleName();
    listenAddress_ = ListenAddress();
    exit_ = false;
    exitSignal_.setState(false);
    if (threaded)
        return thread_.begin(this);
    proc();
    return false;
}

void FlexMediatorManager::exit()
{
    exit_ = true;
    exitSignal_.setState(true);
    unsigned short port = boundPort_;
    if (port) {
        // Wakes the blocked accept; the loop sees the flag and ends.
        std::string host = listenAddress_ == "0.0.0.0" || listenAddress_.empty() ? "127.0.0.1" : listenAddress_;
        Socket wake;
        if (wake.connect(host, port) == 0)
            wake.close();
    }
    thread_.end();
}

int FlexMediatorManager::proc()
{
    removeConfigFile();
    std::unique_ptr<FlexMediator> listener(new FlexMediator);
    unsigned short bound = 0;
    for (unsigned port = startPort_; port <= 65535 && !bound && !exit_; ++port)
        bound = listener->bind(static_cast<unsigned short>(port), listenAddress_);
    if (!bound) {
        std::fprintf(stderr, "no free port from %u up on %s: the Flex server does not run\n",
                     static_cast<unsigned>(startPort_), listenAddress_.c_str());
        return 0;
    }
    boundPort_ = bound;
    // exit() may have looked at the port before it was set.
    if (exit_)
        return 0;

    // Each connection is freed, with what its delegate holds, as soon as its receive loop ends.
    MediatorSweeper mediators;
    mediators.start();
    while (!exit_) {
        writeToConfig(bound);
        FlexMediator* client = nullptr;
        try {
            client = listener->accept(factory_);
        } catch (const std::exception& e) {
            // The factory failed for this client; its connection is closed again.
            std::fprintf(stderr, "cannot set up a Flex connection: %s\n", e.what());
        }
        if (!client) {
            exitSignal_.wait(kAcceptRetryMs);
            continue;
        }
        if (exit_) {
            delete client;
            break;
        }
        mediators.adopt(client);
    }
    mediators.stop();
    listener.reset();
    boundPort_ = 0;
    return 0;
}

} // namespace vora
