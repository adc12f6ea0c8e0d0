// The server's answer to "ClientReport": what comes next (its Type), the PC information and the remote commands.
#pragma once

#include "api/ResponseBase.h"
#include "data/PCInfo.h"
#include "data/RemoteCommand.h"

namespace tw {
namespace rizazoru {
namespace api {

class ClientReportResponse : public ResponseBase {
public:
    ClientReportResponse();
    ~ClientReportResponse() override;

    // "PCInfo" and "RemoteCommand" under "Value", each with its flag. True.
    bool parseValueTag(tw::XMLElement value) override;
    // The common tags as far as they go, then the root's "Type". True: the chain checks the rest.
    bool parseCommonTags(tw::XMLElement root) override;

    // 0 "PCInfo", 1 "CommandSetA", 2 "CommandSetB", 3 anything else (compared exactly).
    tw::property<int> type;
    data::PCInfo pcInfo;
    bool hasPCInfo = false;
    data::RemoteCommand remoteCommand;
    bool hasRemoteCommand = false;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
