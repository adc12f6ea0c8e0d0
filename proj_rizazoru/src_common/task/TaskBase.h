// Base of every agent task: its name, cancelled flag and status, and the one exchange with the server.
#pragma once

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace api {
class RequestBase;
}
namespace task {

class TaskBase {
public:
    // The largest answer body taken in; a larger one fails the exchange.
    static constexpr std::size_t kMaxResponseBytes = 16u * 1024u * 1024u;
    // The whole exchange, from the look-up to the last byte of the answer.
    static constexpr long kTimeoutSeconds = 180;

    explicit TaskBase(const std::string& name);
    virtual ~TaskBase();

    virtual bool runTask() = 0;

    bool run();
    void cancel();
    bool isCancelled() const;
    // The loop starts each run with the task not cancelled.
    void clearCancelled();

    static void setWillExit(bool willExit);
    static bool isWillExit();

    // Posts the request to the server and answers the percent-decoded body, whatever the status;
    // empty without sending anything once the agent is to exit. Throws Poco::Exception on failure.
    std::string runClientSession(const Poco::URI& uri, api::RequestBase* request);
    // runClientSession to the connection file's URL.
    std::string runServerExchange(api::RequestBase* request);
    // The debug line "[Received XML data]" with the answer below it, codes masked.
    static void LogReceived(const std::string& text);
    // Throws Poco::Exception "Invalid command type received. <type>" unless the answer is for `command`.
    static void CheckCommandType(const std::string& text, const std::string& command);
    // The exception's message, or its display text when the message is empty.
    static std::string MessageOf(const Poco::Exception& e);
    // Ends the exchange under way from any thread; with none under way, the next one of this tick.
    static void abortClientSession();
    // Forgets an abort that found no exchange (the agent resumes or starts).
    static void clearPendingAbort();

    // Tests shorten the deadline of later exchanges; zero brings back kTimeoutSeconds.
    static void setExchangeTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds exchangeTimeout();

    // The body as the exchange decodes it; throws Poco::Exception, with a bounded message, for a
    // "%" without two hexadecimal digits.
    static std::string DecodeResponseBody(const std::string& body);

    tw::property<std::string> name;
    tw::property<int> status;

private:
    tw::property<bool> cancelled_;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
