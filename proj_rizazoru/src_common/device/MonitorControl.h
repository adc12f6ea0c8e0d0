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
#include "tw/MonitorParameter.h"
#include "tw/ParameterSetting.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControl {
public:
    // Switches colour modes for a scope and back: device/ColorModeKeeper.h.
    class ColorModeKeeper;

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

    // The adjustment: the middle colour matrix, gains times emulation matrix, preset-mode settings,
    // brightness, tone curves and the self-calibration result settings, and reading them back.
    int getMatrix(double (*matrix)[9]);
    int setMatrix(const double (*matrix)[9]);
    int getGainAndEmulationMatrix(double* red, double* green, double* blue, double (*emulation)[9]);
    int setGainAndEmulationMatrix(double red, double green, double blue, const double (*emulation)[9]);
    int setParameterSetting(tw::ParameterSetting& setting, bool hdr);
    int setBrightnessWithPercentage(unsigned percentage);
    int setGammaWithLUT(double gamma);
    int setGammaWithLUTLstar(double whiteLuminance, double blackLuminance);
    int setMonitorParameter(DxCtrlSelfCalibrationResultSetting setting);
    int setMonitorParameterWithResultSettingV5();
    int getMonitorParameterWithResultGamma(tw::MonitorParameter& parameter, unsigned gammaEnum, double whiteLuminance,
                                           double blackLuminance);
    int getMonitorParameterWithResultSettingV5Gamma(tw::MonitorParameter& parameter, const double* red,
                                                    const double* green, const double* blue, unsigned count,
                                                    DxCtrlHLGSystemGamma hlg, signed char clip);
    // Of the monitor named by the texts, whatever controller is asked.
    static int switchOffGamutWarning(const std::string& serial, const std::string& product);

private:
    const char* s() const { return serial_.c_str(); }
    const char* p() const { return product_.c_str(); }
    bool hasModes() const;

    const std::string serial_;
    const std::string product_;
};

} // namespace tw::rizazoru::device
