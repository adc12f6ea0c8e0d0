// A listening mediator on loopback that hands out client/mediator pairs already past the handshake.
#pragma once

#include <memory>
#include <utility>

#include "TestClient.h"
#include "vora/FlexMediator.h"

namespace server_test {

class MediatorPair {
public:
    // Binds a free loopback port; port() is 0 when that failed.
    MediatorPair();

    unsigned short port() const { return port_; }

    // A new client and its mediator, built with the default factory and receiving.
    std::pair<std::unique_ptr<TestClient>, std::unique_ptr<vora::FlexMediator>> connect();

private:
    vora::FlexMediator listener_;
    unsigned short port_ = 0;
};

} // namespace server_test
