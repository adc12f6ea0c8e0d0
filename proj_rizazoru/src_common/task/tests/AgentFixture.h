// The agent core tests' fixture and a request of any XML.
#pragma once

#include <string>

#include "api/RequestBase.h"
#include "config/tests/ConfigFixture.h"
#include "data/ApplicationObserver.h"

// A request whose XML the test gives.
class FixedRequest : public tw::netagent::api::RequestBase {
public:
    explicit FixedRequest(std::string xml, const std::string& command = "RegisterPC")
        : RequestBase(1, command), xml_(std::move(xml))
    {
    }
    std::string createXMLString() override { return xml_; }

private:
    std::string xml_;
};

// A host observer that counts the initial-process events and tells when it is deleted.
struct CountingObserver : tw::netagent::ApplicationObserver {
    explicit CountingObserver(int& finished, bool* deleted = nullptr) : finished(finished), deleted(deleted) {}
    ~CountingObserver() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    void applicationDidChangeMonitorInfoXML(const char*, const char*) override {}
    void monitorDidChangeColorMode(const char*, const char*, unsigned int) override {}
    void applicationDidChangeICCProfile(const char*, const char*, const char*, tw::netagent::ErrorCode) override {}
    void applicationDidCheckICCProfileMatching(const char*, const char*, bool) override {}
    void applicationDidCheckSignalMatching(const char*, const char*, bool, bool, bool) override {}
    void applicationDidFinishInitialProcess() override { ++finished; }
    int& finished;
    bool* deleted;
};

// The settings tests' folders and log, with a world for the agent's clock and no exit or abort left over.
class AgentFixture : public ConfigFixture {
protected:
    // In virtual time unless realTime.
    explicit AgentFixture(bool realTime = false);
    ~AgentFixture() override;

    bool logHas(const std::string& text) const;
    // The options a test of the loop starts from: after init, the log here, no monitor work, no server
    // needed.
    void setQuietOptions() const;
};
