/*
 * Lets one thread end a network exchange that another thread is blocked in. begin resets the flags
 * and starts a guard thread that sleeps until finish or the deadline; watch hands in each socket,
 * and abort or the guard shuts down the slot's duplicate of it. Flags, descriptor and session
 * share one mutex, and one condition variable wakes both the guard and waitForStop. Each
 * successful begin needs its finish before the next begin, because assigning to a std::thread that
 * is still joinable terminates the process.
 */
#include "task/ClientSessionSlot.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tw {
namespace rizazoru {
namespace task {

ClientSessionSlot& ClientSessionSlot::Inst()
{
    static ClientSessionSlot instance;
    return instance;
}

bool ClientSessionSlot::begin(Clock::time_point deadline)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_) {
            pending_ = false;
            return false;
        }
        running_ = true;
        aborted_ = false;
        timedOut_ = false;
        deadline_ = deadline;
    }
    guard_ = std::thread([this] { guardDeadline(); });
    return true;
}

bool ClientSessionSlot::watch(poco_socket_t fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
    if (aborted_ || timedOut_)
        return false;
    // The duplicate refers to the same connection, so shutdown on it also ends the agent thread's
    // socket, while close only drops the slot's own number.
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return true;
}

void ClientSessionSlot::publish(const Session& session)
{
    std::lock_guard<std::mutex> lock(mutex_);
    session_ = session;
}

void ClientSessionSlot::abort()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) {
            pending_ = true;
            return;
        }
        aborted_ = true;
        shutDownLocked();
    }
    changed_.notify_all();
}

bool ClientSessionSlot::aborted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_ || timedOut_;
}

bool ClientSessionSlot::timedOut() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return timedOut_;
}

bool ClientSessionSlot::waitForStop(std::chrono::milliseconds wait) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return aborted_ || timedOut_; });
}

ClientSessionSlot::Clock::time_point ClientSessionSlot::deadline() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deadline_;
}

void ClientSessionSlot::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        closeLocked();
    }
    changed_.notify_all();
    // The join comes after the lock is released: the guard needs the mutex to see running_ false
    // and return.
    if (guard_.joinable())
        guard_.join();
}

void ClientSessionSlot::clearPending()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = false;
}

ClientSessionSlot::Session ClientSessionSlot::current() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return session_;
}

void ClientSessionSlot::guardDeadline()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // True means finish came first; false means the deadline passed with the exchange still
        // running.
        if (changed_.wait_until(lock, deadline_, [this] { return !running_; }))
            return;
        timedOut_ = true;
        shutDownLocked();
    }
    changed_.notify_all();
}

void ClientSessionSlot::shutDownLocked()
{
    // The blocked send, receive, connect or handshake on the agent thread then fails there.
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

void ClientSessionSlot::closeLocked()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace task
} // namespace rizazoru
} // namespace tw
