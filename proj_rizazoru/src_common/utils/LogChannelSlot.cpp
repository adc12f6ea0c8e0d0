#include "utils/LogChannelSlot.h"

namespace tw {
namespace rizazoru {

void LogChannelSlot::log(const Poco::Message& msg)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (chain_)
        chain_->log(msg);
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
