// The controller of one monitor: its identity, the plain reads and writes, and the self-calibration operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "data/Monitor.h"
#include "data/RemoteCommand.h"
#include "data/ResultCodes.h"
#include "data/SelfCalibrationResult.h"
#include "device/monitor_t.h"
#include "dxc/DxCtrl.h"
#include "tw/CalibrationModeResult.h"
#include "tw/CorrelationInfo.h"
#include "tw/MonitorConfiguration.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControl {
public:
    MonitorControl(const std::string& serial, const std::string& product);
    virtual ~MonitorControl();
    MonitorControl(const MonitorControl&) = delete;
    MonitorControl& operator=(const MonitorControl&) = delete;

    // The monitors the library knows, in its order; with find it searches for them first.
    static std::vector<monitor_t> GetMonitors(bool find);
    static void ReleaseMonitors();
    // The monitor's controller, chosen by its capabilities; null when it has none.
    static Poco::SharedPtr<MonitorControl> GetMonitorControl(const std::string& serial, const std::string& product);

    // The controller's kind text.
    virtual std::string monitorType() const = 0;
    virtual int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) = 0;
    virtual int executePreProcess(tw::netagent::data::RemoteCommand::Response* response, unsigned* agentError);
    virtual int executePostProcess(tw::netagent::data::RemoteCommand::Response* response);
    virtual int executeCancelProcess(tw::netagent::data::RemoteCommand::Response* response, unsigned* agentError);
    virtual int getStandardModeSelfCalibrationStatus(tw::netagent::ResultCode* result, unsigned* selfCalibrationError,
                                                     unsigned* agentError);
    virtual int getSelfCalibrationStatus(tw::netagent::ResultCode* result, unsigned* selfCalibrationError,
                                         unsigned* agentError);
    virtual int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                         tw::CalibrationModeResult& result, unsigned* agentError);
    virtual bool existsTargetWithIndex(unsigned targetId, bool flag);

    const std::string& serial() const { return serial_; }
    const std::string& product() const { return product_; }

    bool isSelfCalibration() const;
    bool isSelfCorrection() const;
    bool isModeFlat() const;

    int getColorModeCount();
    int getPower(bool* on);
    int getColorModeIndex(unsigned* index);
    int setColorModeIndex(unsigned index);
    unsigned getIndexOfPresetMode(const DxCtrlPresetMode& preset);
    DxCtrlPresetMode getPresetModeOfIndex(const unsigned& index);
    int getUsageTimeHours(unsigned* hours);
    int getFirmwareVersion(tw::netagent::data::Monitor& monitor);
    int getInputPort(tw::netagent::data::Monitor& monitor);
    int getDetailMonitorInfo(tw::netagent::data::Monitor& monitor);
    int setSelfCalibrationClockTimeNow();
    int getColorModeName(std::string& name);
    int getModeNameAtIndex(std::string& name, unsigned index);
    int setColorModeName(const std::string& name, unsigned index);
    int executeSelfCalibrationImmediately();
    int getSelfCalibrationStatus(bool* running);
    int lockSelfCalibration();
    int unlockSelfCalibration();
    int disableAutoGlimmer();

    // The monitor's CAL data as MonitorInfo XML text, and storing it.
    int getCALDataString(std::string& xml);
    int setCALDataString(const std::string& xml);
    // The data bytes of a single-record monitor's block, and writing them.
    int getCALData(std::vector<unsigned char>& data);
    int setCALData(const std::vector<unsigned char>& data);

private:
    const char* s() const { return serial_.c_str(); }
    const char* p() const { return product_.c_str(); }
    bool hasModes() const;

    const std::string serial_;
    const std::string product_;
};

} // namespace tw::rizazoru::device
