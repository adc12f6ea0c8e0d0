// A server on a private simulated world with sensors of several kinds, one authorized front
// end, and the journal of the library calls that the measurement-device commands made.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "TestClient.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"

namespace sensor_test {

typedef std::vector<std::string> Strings;

// Monitors: RK122 with a built-in front sensor on display 2, RK111 without one on display 1.
extern const char* const kBuiltinS;
extern const char* const kBuiltinP;
extern const char* const kPlainS;
extern const char* const kPlainP;

class SensorCommandTest : public server_test::ServerTest {
protected:
    SensorCommandTest();
    void SetUp() override;
    void TearDown() override;

    // The enumerated sensor with that serial, as handle text.
    std::string handleOf(const std::string& serial);
    // Journal lines since the last call as "function arguments", the device handle written "h".
    Strings takeJournal();
    // Sends a strings-form command and waits for the reply (name first).
    Strings ask(const Strings& request);
    // True when the next reply is the answer to a "FlexEcho" sent now.
    bool nothingAnswered();
    // The handle that an open reply gave (closed at the end of the test).
    std::string keepOpened(const Strings& reply);

    twqz_test::TestWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
    std::unique_ptr<server_test::TestClient> client_;
    std::vector<std::string> opened_;
};

} // namespace sensor_test
