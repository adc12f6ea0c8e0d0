// A server on a private simulated world with one authorized front end, and the
// journal of the monitor-control calls that the commands made.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "TestClient.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "vora/FlexByteArray.h"

namespace monitor_test {

// Monitors of the world: every feature; 8-bit LUTs, no HLG and a red gain of all ones; no features at all.
extern const char* const kFullS;
extern const char* const kFullP;
extern const char* const kLut8S;
extern const char* const kLut8P;
extern const char* const kBareS;
extern const char* const kBareP;

class MonitorCommandTest : public server_test::ServerTest {
protected:
    MonitorCommandTest();
    void SetUp() override;
    void TearDown() override;

    // Journal lines since the last call, each "function\targuments\tresult" without its prefix.
    std::vector<std::string> takeJournal();
    // Sends a strings-form command and waits for the reply.
    std::vector<std::string> ask(const std::vector<std::string>& request);
    // Sends a bytes-form command; name and array of the reply.
    bool askBytes(const std::string& command, const vora::FlexByteArray& arguments, std::string& replyName,
                  vora::FlexByteArray& reply);
    // True when the next reply on the connection is the answer to a "FlexEcho"
    // sent now, that is, nothing else was answered before it.
    bool nothingAnswered();

    twqz_test::TestWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
    std::unique_ptr<server_test::TestClient> client_;
};

// Flex bytes of a request: serial and product first.
vora::FlexByteArray monitorArgs(const std::string& serial, const std::string& product);

} // namespace monitor_test
