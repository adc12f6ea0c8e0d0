#include "utils/LogChannelSlot.h"

#include <exception>

namespace tw {
namespace rizazoru {

void LogChannelSlot::log(const Poco::Message& msg)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (!chain_)
        return;
    // A file that cannot be opened or written must not break the writer's stream; there is
    // nowhere left to report it.
    try {
        chain_->log(msg);
    } catch (const std::exception&) {
    }
}

Poco::Channel::Ptr LogChannelSlot::install(Poco::Channel::Ptr chain)
{
    if (chain)
        chain->open();
    std::lock_guard<std::mutex> hold(mutex_);
    chain_.swap(chain);
    return chain;
}

} // namespace rizazoru
} // namespace tw
