// Forwards the agent's six events to the connection that ran it, as messages that expect no answer.
#pragma once

#include "caljob/ConnectionHandle.h"
#include "data/ApplicationObserver.h"

class RizAzoruObserver : public tw::netagent::ApplicationObserver {
public:
    // Events go to this mediator's connection until it ends; after that they are dropped.
    explicit RizAzoruObserver(void* mediator);
    ~RizAzoruObserver() override;

    void applicationDidChangeMonitorInfoXML(const char* serial, const char* product) override;
    void monitorDidChangeColorMode(const char* serial, const char* product, unsigned int colorModeIndex) override;
    void applicationDidChangeICCProfile(const char* serial, const char* product, const char* iccProfilePath,
                                        tw::netagent::ErrorCode errorCode) override;
    void applicationDidCheckICCProfileMatching(const char* serial, const char* product, bool matches) override;
    void applicationDidCheckSignalMatching(const char* serial, const char* product, bool rangeMatches,
                                           bool depthMatches, bool eotfMatches) override;
    void applicationDidFinishInitialProcess() override;

private:
    // The handle's own lock makes a send and the end of the connection one step each.
    ConnectionHandle connection_;
};
