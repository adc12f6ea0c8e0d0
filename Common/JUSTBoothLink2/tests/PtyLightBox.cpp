/*
 * A thread serves the master end of a pseudo-terminal while the library under test opens the other
 * end through the link. run() gathers bytes in pending_, cuts them at each NUL and passes the
 * commands to answer(), which asks the world's box for a reply and has send() write it back.
 * Handled commands collect in received_, which the mutex guards because the test takes them from
 * its own thread; pending_ belongs to the serving thread alone. stop_ ends both the loop and a
 * slow reply.
 */
#include "PtyLightBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "sim/LightBox.h"
#include "sim/SimError.h"
#include "sim/World.h"

PtyLightBox::PtyLightBox(std::shared_ptr<twqz::sim::World> world, std::string serial, const std::string& folder,
                         const std::string& linkName, Behaviour behaviour)
    : world_(std::move(world)), serial_(std::move(serial)), link_(folder + "/" + linkName), behaviour_(behaviour)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return;
    }
    const char* name = ::ptsname(master_);
    slave_ = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave_ < 0 || ::symlink(name, link_.c_str()) != 0) {
        ADD_FAILURE() << "cannot link " << link_ << ": " << std::strerror(errno);
        return;
    }
    // Raw from the start: a cooked line would echo the box's replies back to it.
    termios t{};
    if (::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    // Started last, when both descriptors are set. After an early return above there is no thread,
    // hence the joinable() check in the destructor.
    thread_ = std::thread([this] { run(); });
}

PtyLightBox::~PtyLightBox()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join(); // the loop looks at the flag every 20 ms
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    ::unlink(link_.c_str());
}

std::string PtyLightBox::takeReceived(std::size_t atLeast)
{
    // Running out of time is no failure here: the caller gets whatever has arrived, and its
    // comparison shows what is missing.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (received_.size() >= atLeast || std::chrono::steady_clock::now() > until)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> g(mutex_);
    std::string r;
    r.swap(received_);
    return r;
}

void PtyLightBox::send(const std::string& bytes)
{
    // Replies of up to three bytes go out whole even when trickling. For longer ones 15 waits of
    // 20 ms make 300 ms before each byte, with the flag checked between waits so the destructor is
    // not held up.
    if (behaviour_ == Behaviour::TrickleStatus && bytes.size() > 3) {
        for (char c : bytes) {
            for (int i = 0; i < 15 && !stop_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (stop_ || ::write(master_, &c, 1) != 1)
                return;
        }
        return;
    }
    if (!bytes.empty() && ::write(master_, bytes.data(), bytes.size()) < 0)
        ADD_FAILURE() << "the box could not answer: " << std::strerror(errno);
}

void PtyLightBox::answer(const std::string& command)
{
    if (behaviour_ == Behaviour::HangUpOnStatus && command == "<S>") {
        ::close(master_);
        // The -1 makes run() return after recording this command and keeps the destructor from
        // closing the descriptor twice.
        master_ = -1;
        return;
    }
    try {
        send(twqz::sim::LightBox(*world_, serial_).exchange(command));
    } catch (const twqz::sim::SimError&) {
        // An unplugged box hears nothing.
    }
}

void PtyLightBox::run()
{
    while (!stop_ && master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[256];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            continue;
        // The link ends each command with a NUL.
        pending_.append(buf, static_cast<std::size_t>(n));
        // A read may hold several commands or part of one: "<T>\0<N" yields "<T>" and leaves "<N"
        // for the next read.
        for (std::size_t end; (end = pending_.find('\0')) != std::string::npos;) {
            std::string command = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            answer(command);
            std::lock_guard<std::mutex> g(mutex_);
            // Recorded only after the answer, so a test that sees the bytes also sees their effect
            // on the world's box.
            received_ += command + '\0';
            if (master_ < 0)
                return;
        }
    }
}
