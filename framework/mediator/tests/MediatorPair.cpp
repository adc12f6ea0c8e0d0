/*
 * Connects a client and accepts its other end on one thread: the listener's backlog completes the
 * connect, so accept() can follow it.
 */
#include "MediatorPair.h"

#include <gtest/gtest.h>

#include "vora/FlexMediatorParamsFactory.h"

namespace server_test {

MediatorPair::MediatorPair() : port_(listener_.bind(0, "127.0.0.1")) {}

std::pair<std::unique_ptr<TestClient>, std::unique_ptr<vora::FlexMediator>> MediatorPair::connect()
{
    std::unique_ptr<TestClient> client(new TestClient(port_));
    std::unique_ptr<vora::FlexMediator> mediator(listener_.accept(vora::FlexMediatorParamsFactory::DefaultFactory()));
    EXPECT_TRUE(client->connected());
    EXPECT_TRUE(mediator);
    if (mediator) {
        // Marked authorized before begin(), so reception never starts in the unauthorized state.
        mediator->setAuthorized();
        EXPECT_TRUE(mediator->begin());
    }
    return {std::move(client), std::move(mediator)};
}

} // namespace server_test
