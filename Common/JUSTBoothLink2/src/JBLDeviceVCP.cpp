/*
 * Speaks to a light box through a POSIX serial descriptor held in fd_, where -1 means closed.
 * OpenDevice picks a path by index, opens and configures it, stores the serial number and then
 * runs the connection test over the open port. WriteData and ReadData carry the base class's
 * exchanges and give 1 on a closed port. ReleaseDevice sends the normal mode command before
 * closing, so the descriptor must still be valid then.
 */
#include "JBLDeviceVCP.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "JUSTBoothLink2/SerialPortList.h"
#include "clock/Clock.h"

namespace jbl {

namespace {
constexpr double kAfterWriteMs = 50;
constexpr int kInterByteMs = 1000; // the port's VTIME of 10 tenths
} // namespace

// Released here because the base destructor can no longer reach this class's WriteData, which the
// normal mode command needs.
JBLDeviceVCP::~JBLDeviceVCP() { ReleaseDevice(); }

int JBLDeviceVCP::openPort(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a carrier; F_SETFL with 0 clears it again so that
    // VTIME governs the reads.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    bool ok = ::ioctl(fd, TIOCEXCL) == 0 && ::fcntl(fd, F_SETFL, 0) == 0 && ::tcgetattr(fd, &t) == 0;
    if (ok) {
        ::cfmakeraw(&t);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 10;
        ok = ::cfsetispeed(&t, B19200) == 0 && ::cfsetospeed(&t, B19200) == 0 && ::tcsetattr(fd, TCSANOW, &t) == 0;
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int JBLDeviceVCP::OpenDevice()
{
    ReleaseDevice();
    const std::vector<std::string> paths = SerialPortList::paths();
    if (deviceIndex_ < 0 || static_cast<std::size_t>(deviceIndex_) >= paths.size())
        return 1;
    const std::string& path = paths[static_cast<std::size_t>(deviceIndex_)];
    if (SerialPortList::isBluetooth(path))
        return 1;
    fd_ = openPort(path);
    if (fd_ < 0)
        return 1;
    const std::string serial = SerialPortList::serialOf(path);
    // serialOf gives at most 15 characters, so clearing all 16 bytes first leaves a closing NUL.
    std::memset(serialNumber_, 0, sizeof serialNumber_);
    std::memcpy(serialNumber_, serial.data(), serial.size());
    if (connectAnswered() != 0) {
        ReleaseDevice();
        return 1;
    }
    return 0;
}

int JBLDeviceVCP::ReleaseDevice()
{
    if (fd_ < 0)
        return 0;
    SetNormalMode();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    return 0;
}

int JBLDeviceVCP::WriteData(const std::string& bytes, unsigned long length)
{
    if (fd_ < 0 || length > bytes.size())
        return 1;
    // The box takes a command with a NUL after it.
    std::string out = bytes.substr(0, length);
    out.push_back('\0');
    std::size_t done = 0;
    // A write may take only part of the bytes. "<T>" with its NUL makes 4, and fewer than 4
    // written counts as failure.
    while (done < out.size()) {
        ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    twqz::clock::wait(kAfterWriteMs);
    return done == out.size() ? 0 : 1;
}

int JBLDeviceVCP::ReadData(std::string& text, unsigned long length)
{
    if (fd_ < 0)
        return 1;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole reply: 22 bytes arriving 300 ms apart would take over 6 s, but
    // the loop gives up after 1000 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyDeadlineMs);
    std::vector<char> buf(length + 1, '\0');
    std::size_t got = 0;
    while (got < length) {
        if (twqz::clock::stopping())
            return 1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return 1;
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kInterByteMs)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 1; // no byte within the inter-byte time, or the port failed
        ssize_t n = ::read(fd_, buf.data() + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1; // hung up, or VTIME ran out
        got += static_cast<std::size_t>(n);
    }
    // Assigned only once the reply is complete, so a failed read leaves the caller's text as it
    // was.
    text.assign(buf.data(), ::strnlen(buf.data(), length));
    return 0;
}

} // namespace jbl
