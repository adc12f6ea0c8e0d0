// The "ClientReport" request in its five types: PC information, two depths of monitor information, and the command
// sets.
#pragma once

#include <cstdint>
#include <string>

#include "api/RequestBase.h"
#include "data/Monitor.h"

namespace tw {
namespace rizazoru {
namespace api {

class ClientReportRequest : public RequestBase {
public:
    // A fixed underlying type: a value outside the five is allowed and reports nothing.
    enum RequestType : int {
        PCInfo = 0,
        SimpleMonitorInfo = 1,
        DetailMonitorInfo = 2,
        CommandSetA = 3,
        CommandSetB = 4,
    };

    // The PC-information report passes an empty serial and product.
    ClientReportRequest(const RequestType& type, const std::string& serial, const std::string& product);
    ~ClientReportRequest() override;

    // Collects what the type reports from the monitor's controller: 0, 0x80000001 without a
    // controller, or the code of the first call that failed (what came before it is kept).
    std::int32_t getMonitorInfo();
    std::string createXMLString() override;

    bool isRequiredSimpleInfo() const;
    bool isRequiredFirmwareVersion() const;
    bool isRequiredDetailInfo() const;
    bool isMinimumInfo() const;
    bool isRequiredRemoteCommand() const;
    bool hasSerialProduct() const;
    // "PCInfo", "SimpleMonitorInfo", ...; empty for a type outside the five.
    std::string typeString() const;

    tw::property<RequestType> type;
    data::Monitor monitor;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
