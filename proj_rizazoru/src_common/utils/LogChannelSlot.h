// The root logger's one permanent channel, which forwards to the chain installed at the time.
#pragma once

#include <Poco/Channel.h>
#include <Poco/Message.h>

#include <mutex>

namespace tw {
namespace rizazoru {

// The root logger reads its channel without a lock, so the chain is swapped here instead, under
// the same lock that each message passes: a line written while the logger is set up or released
// on another thread either reaches the old chain whole, the new one, or nothing.
class LogChannelSlot : public Poco::Channel {
public:
    using Ptr = Poco::AutoPtr<LogChannelSlot>;

    LogChannelSlot() = default;

    void log(const Poco::Message& msg) override;
    // Returns the chain that was installed before.
    Poco::Channel::Ptr install(Poco::Channel::Ptr chain);

private:
    ~LogChannelSlot() override = default;

    std::mutex mutex_;
    Poco::Channel::Ptr chain_;
};

} // namespace rizazoru
} // namespace tw
