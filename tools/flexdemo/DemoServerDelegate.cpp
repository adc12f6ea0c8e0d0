/*
 * Acts as the core's receiver in the demo: it prints a message, answers the two names it knows
 * through the connection, and then counts it. The connection must be set before messages arrive,
 * since the replies go through that pointer. The counter and two signals let another thread wait
 * for progress.
 */
#include "DemoServerDelegate.h"

#include <chrono>

#include "MessageText.h"

namespace flexdemo {

void DemoServerDelegate::didReceive(const std::vector<std::string>& message)
{
    printLine("core received       strings " + stringsText(message));
    if (!message.empty() && message[0] == "Version")
        connection_->sendAsync(std::vector<std::string>{"Return", "Version", "ovframe", "65536"});
    counted();
}

void DemoServerDelegate::didReceive(vora::FlexByteArray message)
{
    printLine("core received       bytes   " + bytesText(message.data(), message.size()));
    std::string name = message.readString();
    if (name == "FlexEcho") {
        vora::FlexByteArray reply;
        reply.writeString("ReturnFlexEcho");
        // After the name is read, size minus bytesAvailable is the offset of the first argument.
        // The arguments are copied undecoded, so the echo works for whatever types follow.
        reply.writeBytes(message.data() + (message.size() - message.bytesAvailable()), message.bytesAvailable());
        connection_->sendAsync(reply);
    }
    counted();
}

void DemoServerDelegate::didDisconnect()
{
    printLine("core: the front end disconnected");
    disconnected_.setState(true);
}

void DemoServerDelegate::counted()
{
    ++messages_;
    arrived_.setState(true);
}

bool DemoServerDelegate::waitForMessages(int count)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (messages_ < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        arrived_.wait(100);
        arrived_.setState(false);
    }
    return true;
}

// The signal is not set back to false here, so a wait that starts after the disconnect still
// succeeds.
bool DemoServerDelegate::waitForDisconnect() { return disconnected_.wait(10000); }

} // namespace flexdemo
