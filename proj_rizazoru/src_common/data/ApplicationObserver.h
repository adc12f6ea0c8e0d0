// The host's observer of the agent's six events; the host implements it and the agent owns it once added.
#pragma once

#include "data/ResultCodes.h"

namespace tw {
namespace rizazoru {

// The slot order is fixed: the host is built against it. Texts are valid only during a call.
class ApplicationObserver {
public:
    virtual ~ApplicationObserver() {}

    virtual void applicationDidChangeMonitorInfoXML(const char* serial, const char* product) = 0;
    virtual void monitorDidChangeColorMode(const char* serial, const char* product, unsigned int colorModeIndex) = 0;
    virtual void applicationDidChangeICCProfile(const char* serial, const char* product, const char* iccProfilePath,
                                                ErrorCode errorCode) = 0;
    virtual void applicationDidCheckICCProfileMatching(const char* serial, const char* product, bool matches) = 0;
    virtual void applicationDidCheckSignalMatching(const char* serial, const char* product, bool rangeMatches,
                                                   bool depthMatches, bool eotfMatches) = 0;
    virtual void applicationDidFinishInitialProcess() = 0;
};

} // namespace rizazoru
} // namespace tw
