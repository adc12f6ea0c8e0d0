// The core side of the demo: prints what the connection decodes and replies to it.
#pragma once
#include <atomic>

#include "vora/FlexConnection.h"
#include "vora/StandbySignal.h"

namespace flexdemo {

class DemoServerDelegate : public vora::FlexConnectionDelegateInterface {
public:
    void setConnection(vora::FlexConnection* connection) { connection_ = connection; }

    void didReceive(const std::vector<std::string>& message) override;
    void didReceive(vora::FlexByteArray message) override;
    void didDisconnect() override;

    bool waitForMessages(int count);
    bool waitForDisconnect();

private:
    void counted();

    vora::FlexConnection* connection_ = nullptr;
    std::atomic<int> messages_{0};
    vora::StandbySignal arrived_{false};
    vora::StandbySignal disconnected_{false};
};

} // namespace flexdemo
