/*
 * Decides from the report type what to read from a monitor and what to print about it.
 * getMonitorInfo fills the monitor member step by step from the controller. createXMLString prints
 * that member together with the PC information and does not collect anything from the controller
 * itself, so getMonitorInfo has to run first where current values are wanted. The same type
 * predicates steer both methods, so a change to one of them affects collecting and printing alike.
 */
#include "api/ClientReportRequest.h"

#include "data/PCInfo.h"
#include "device/CalDataRecords.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/MonitorControl.h"
#include "device/ResultCheck.h"
#include "twcommon/MonitorResolution.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {

// Both ends count: with 1 and 4, types 1 and 4 pass while 0 and 5 do not.
bool between(int type, int low, int high) { return type >= low && type <= high; }

} // namespace

ClientReportRequest::ClientReportRequest(const RequestType& type, const std::string& serial, const std::string& product)
    : RequestBase(1, "ClientReport"), type{type, true}
{
    monitor.MonitorSerial = {serial, true};
    monitor.MonitorProduct = {product, true};
}

ClientReportRequest::~ClientReportRequest() = default;

bool ClientReportRequest::isRequiredSimpleInfo() const { return between(type.value, 1, 4); }

bool ClientReportRequest::isRequiredFirmwareVersion() const
{
    return type.value == SimpleMonitorInfo || type.value == DetailMonitorInfo || type.value == CommandSetB;
}

bool ClientReportRequest::isRequiredDetailInfo() const
{
    return type.value == DetailMonitorInfo || type.value == CommandSetB;
}

bool ClientReportRequest::isMinimumInfo() const { return type.value == CommandSetA; }

bool ClientReportRequest::isRequiredRemoteCommand() const
{
    return type.value == CommandSetA || type.value == CommandSetB;
}

bool ClientReportRequest::hasSerialProduct() const
{
    return !monitor.MonitorSerial.value.empty() && !monitor.MonitorProduct.value.empty();
}

std::string ClientReportRequest::typeString() const
{
    switch (type.value) {
    case PCInfo: return "PCInfo";
    case SimpleMonitorInfo: return "SimpleMonitorInfo";
    case DetailMonitorInfo: return "DetailMonitorInfo";
    case CommandSetA: return "CommandSetA";
    case CommandSetB: return "CommandSetB";
    }
    return std::string();
}

std::int32_t ClientReportRequest::getMonitorInfo()
{
    // PCInfo and types outside the enum leave here with 0, before an empty serial or product could
    // reach the controller lookup.
    if (!isRequiredSimpleInfo())
        return 0;
    const std::string& serial = monitor.MonitorSerial.value;
    const std::string& product = monitor.MonitorProduct.value;
    Poco::SharedPtr<device::MonitorControl> control = device::MonitorControl::GetMonitorControl(serial, product);
    if (control.isNull())
        return device::kDeviceNoController;
    try {
        unsigned int hours = 0;
        TW_DX_CHECK(control->getUsageTimeHours(&hours));
        monitor.CurrentUsageTime = {hours, true};
        unsigned int mode = 0;
        TW_DX_CHECK(control->getColorModeIndex(&mode));
        monitor.CurrentColorMode = {mode, true};
        if (isRequiredFirmwareVersion())
            TW_DX_CHECK(control->getFirmwareVersion(monitor));
        // Types 1 and 3 stop here: SimpleMonitorInfo has usage hours, colour mode and firmware
        // version by now, CommandSetA only the first two. Types 2 and 4 go on.
        if (!isRequiredDetailInfo())
            return 0;
        TW_DX_CHECK(control->getDetailMonitorInfo(monitor));
        unsigned int width = 0, height = 0;
        // An unknown resolution is not a failure: it is reported as 0 by 0, whatever the call left
        // in the variables, and collection continues.
        if (!tw::GetMonitorResolution(serial.c_str(), product.c_str(), &width, &height))
            width = height = 0;
        monitor.Width = {width, true};
        monitor.Height = {height, true};
        TW_DX_CHECK(control->getInputPort(monitor));
        std::string calData;
        TW_DX_CHECK(control->getCALDataString(calData));
        monitor.MonitorStore = {calData, true};
        TW_DX_CHECK(control->getSelfCalibrationResultData(monitor.selfCalibrationResult));
        return 0;
    } catch (const DxErrorException& e) {
        GetLogStream().error() << "=======getMonitorInfo======= [" << e.code() << "] " << std::endl;
        return e.code();
    }
}

std::string ClientReportRequest::createXMLString()
{
    return buildReport("ClientReportRequest", [this](tw::XMLElement& root) {
        root.setAttributeString("Type", typeString());
        data::PCInfo().appendXMLElement(root, false, isMinimumInfo());
        // The PC-information report has an empty serial and product, so it gets no monitor part.
        if (hasSerialProduct()) {
            // Set at print time from the product alone, so the flag does not depend on
            // getMonitorInfo having run or succeeded.
            monitor.supportsHDR = device::SupportsHDR(monitor.MonitorProduct.value);
            monitor.appendXMLElement(root, !isRequiredSimpleInfo(), isRequiredDetailInfo(),
                                     isRequiredFirmwareVersion());
        }
    });
}

} // namespace api
} // namespace rizazoru
} // namespace tw
