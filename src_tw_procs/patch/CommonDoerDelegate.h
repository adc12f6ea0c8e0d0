// Shows and hides the colour patches of a measuring job and reports its progress to the front end.
#pragma once

#include <cstdint>
#include <string>

#include "caljob/ConnectionHandle.h"
#include "huecalc/ColourRecords.h"

// One of three ways to show a patch: the monitor's own hardware patch, the plug-in's native
// window, or a synchronous request to the front end. Belongs to one job, called on its thread.
// Requests and progress go through the job's connection handle: once the connection has ended a
// request fails and progress is dropped, the frame's mediator untouched.
class CommonDoerDelegate {
public:
    explicit CommonDoerDelegate(ConnectionHandle connection);
    // On the current connection of this mediator.
    explicit CommonDoerDelegate(void* mediator);
    virtual ~CommonDoerDelegate();

    virtual bool showColorPatch(const colour& patch);
    virtual bool hideColorPatch(bool save);
    virtual void progress(unsigned int step, unsigned int steps);
    // The screen's device name: its display identifier in decimal.
    virtual void setScreenName(const std::string& name);

    bool setupHardwarePatch(const std::string& serial, const std::string& product, void* sensor, bool save);
    bool useHardwarePatch() const { return hardware_; }

    void initMonitorStateForStdCal(const std::string& serial, const std::string& product, bool luminanceWarningOnly);
    void restoreMonitorStateForStdCal(const std::string& serial, const std::string& product, void* sensor,
                                      bool luminanceWarningOnly) const;

    // The hardware patch's rectangle in the monitor's native pixels.
    struct PatchRect {
        uint16_t x = 0, y = 0, width = 0, height = 0;
    };
    PatchRect patchRect() const { return rect_; }

protected:
    void* mediator() const { return connection_.mediator(); }

private:
    // A synchronous request; false when the front end could not answer (gone, or never reached).
    bool request(const char* name, const unsigned char* bytes, unsigned length);
    unsigned int displayIdentifier() const;

    ConnectionHandle connection_;
    bool hardware_ = false;
    std::string serial_, product_;
    PatchRect rect_;
    std::string screenName_;
    void* sensor_ = nullptr;
    bool native_ = false;
    int32_t savedPresetMode_ = -1;
    int32_t savedLuminanceWarning_ = 0;
    bool luminanceWarningRead_ = false;
};
