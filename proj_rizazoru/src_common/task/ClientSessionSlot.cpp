#include "task/ClientSessionSlot.h"

#include <sys/socket.h>

namespace tw {
namespace rizazoru {
namespace task {

ClientSessionSlot& ClientSessionSlot::Inst()
{
    static ClientSessionSlot instance;
    return instance;
}

bool ClientSessionSlot::publish(const Session& session)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_) {
        pending_ = false;
        return false;
    }
    session_ = session;
    running_ = true;
    aborted_ = false;
    return true;
}

void ClientSessionSlot::abort()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || session_.isNull()) {
        pending_ = true;
        return;
    }
    aborted_ = true;
    const poco_socket_t fd = session_->socket().impl()->sockfd();
    if (fd != POCO_INVALID_SOCKET)
        ::shutdown(fd, SHUT_RDWR);
}

bool ClientSessionSlot::aborted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_;
}

void ClientSessionSlot::finish()
{
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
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

} // namespace task
} // namespace rizazoru
} // namespace tw
