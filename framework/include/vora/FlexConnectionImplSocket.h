// The TCP Flex connection: socket, receive loop, policy-file answer and synchronous requests.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vora/FlexConnectionImpl.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"
#include "vora/StandbySignal.h"
#include "vora/Thread.h"

namespace vora {

class FlexConnectionImplSocket : public FlexConnectionImpl, public ThreadDelegateInterface {
public:
    // One waiting synchronous sender; shared by the waiter and the table so that
    // either may be the last to let go of it.
    class CommandSynchronizer {
    public:
        StandbySignal signal{false};
        std::string answer;
        bool answered = false;
        // Set when the connection ended before the answer arrived.
        bool failed = false;
    };

    // The waiting senders of one connection, keyed by the id their frames carry.
    // All tables of the process share one named lock.
    class CommandSynchronizerManager {
    public:
        static const char* const kLockName;

        // False when the id already waits; throws vora::invalid_connection once the connection has ended.
        bool registerCommandSynchronizer(unsigned long threadId, std::shared_ptr<CommandSynchronizer> synchronizer);
        // Throws vora::no_data when nobody waits under the id.
        std::shared_ptr<CommandSynchronizer> getCommandSynchronizer(unsigned long threadId);
        std::shared_ptr<CommandSynchronizer> unregisterCommandSynchronizer(unsigned long threadId);
        // Hands the answer to the waiter and wakes it; throws vora::no_data when nobody waits.
        void answer(unsigned long threadId, const std::string& text);
        // Fails and wakes every waiter; later registrations are refused.
        void releaseAll();

    private:
        std::map<unsigned long, std::shared_ptr<CommandSynchronizer>> synchronizers_;
        bool ended_ = false;
    };

    FlexConnectionImplSocket();
    // For an accepted client.
    explicit FlexConnectionImplSocket(std::unique_ptr<Socket> socket);
    ~FlexConnectionImplSocket() override;

    unsigned short bind(unsigned short port) override;
    unsigned short bind(unsigned short port, const std::string& address) override;
    std::unique_ptr<FlexConnectionImpl> accept() override;
    bool begin() override;
    void accept(unsigned short port, unsigned long timeout) override;
    std::string send(const std::vector<std::string>& message) override;
    int send(const FlexByteArray& message) override;
    void sendAsync(const std::vector<std::string>& message) override;
    void sendAsync(const FlexByteArray& message) override;
    void sendAsyncNamed(const std::string& name, const unsigned char* data, unsigned long length) override;

    void willBegin() override;
    int proc() override;
    void willEnd() override;

    static const unsigned char kPolicyRequest[23];
    // The answer to a policy request, with its NUL: any domain, but only the port the request came in on.
    static std::vector<unsigned char> policyAnswer(unsigned short port);

private:
    enum PolicyPhase { PolicyAtStart, PolicyAnswered, PolicyOver };

    // Waits for the answer to a frame already built with the reply flag; false when the connection ended first.
    bool request(const std::vector<unsigned char>& frame, std::string* answer);
    // True when the pending bytes may be cut into frames now.
    bool handlePolicyRequest();
    // A bytes-form message is handed on as it was read, from the reader's buffer.
    void dispatch(FlexFrame& frame, FlexByteArray& message);

    Thread thread_;
    std::unique_ptr<Socket> socket_;
    std::atomic<bool> stop_{false};
    CommandSynchronizerManager synchronizers_;
    FlexFrameReader reader_;
    PolicyPhase policyPhase_ = PolicyAtStart;
};

} // namespace vora
