/*
 * Turns a host name into socket addresses without letting a slow resolver hold up the exchange.
 * The name is looked up on a separate thread that writes into a shared Result, while the caller
 * waits in short steps and asks the slot between them whether to give up. A look-up given up on is
 * detached and still counts in running_ until it ends.
 */
#include "task/HostLookup.h"

#include <Poco/Exception.h>
#include <Poco/Net/DNS.h>
#include <Poco/Net/HostEntry.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetException.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "task/ClientSessionSlot.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

std::atomic<std::size_t> running_{0};

// Shared by the waiting exchange and the look-up thread; whichever lets go last frees it.
struct Result {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<Poco::Net::IPAddress> addresses;
    std::string error;
};

// The slot signals its own condition variable, not the one waited on here, so an abort is noticed
// by polling, at most about 20 ms late.
const std::chrono::milliseconds kPollStep(20);

} // namespace

std::vector<Poco::Net::SocketAddress> HostLookup::resolve(const std::string& host, Poco::UInt16 port,
                                                          const ClientSessionSlot& slot)
{
    Poco::Net::IPAddress numeric;
    if (Poco::Net::IPAddress::tryParse(host, numeric))
        return {Poco::Net::SocketAddress(numeric, port)};

    auto result = std::make_shared<Result>();
    ++running_;
    // Result and host are captured by value because a detached thread can outlive this call and
    // its arguments.
    std::thread lookup([result, host] {
        std::vector<Poco::Net::IPAddress> addresses;
        std::string error;
        try {
            addresses = Poco::Net::DNS::hostByName(host).addresses();
        } catch (const Poco::Exception& e) {
            error = e.displayText();
        }
        {
            std::lock_guard<std::mutex> lock(result->mutex);
            result->addresses = std::move(addresses);
            result->error = std::move(error);
            result->finished = true;
        }
        result->done.notify_all();
        --running_;
    });

    bool finished = false;
    while (!finished) {
        {
            std::unique_lock<std::mutex> lock(result->mutex);
            finished = result->done.wait_for(lock, kPollStep, [&] { return result->finished; });
        }
        if (!finished && slot.aborted()) {
            // Destroying a joinable std::thread would terminate the process, so it is detached
            // before the throw.
            lookup.detach();
            throw Poco::Exception("The look-up of " + host + " was given up.");
        }
    }
    // After the join the thread writes no more, so the result can be read without its mutex.
    lookup.join();
    if (!result->error.empty())
        throw Poco::Net::HostNotFoundException(result->error);
    std::vector<Poco::Net::SocketAddress> out;
    for (const Poco::Net::IPAddress& address : result->addresses)
        out.emplace_back(address, port);
    if (out.empty())
        throw Poco::Net::NoAddressFoundException(host);
    return out;
}

std::size_t HostLookup::running() { return running_.load(); }

} // namespace task
} // namespace rizazoru
} // namespace tw
