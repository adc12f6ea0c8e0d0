/*
 * Looks up the correlation with the reference sensor the request names, by identifier and serial,
 * and replies with the code and the record.
 */
#include "TintwiseDI/FlexTWDIGetCorrelationInfo.h"

#include <string>

#include "TintwiseDI/CorrelationInfo.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetCorrelationInfo::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetCorrelationInfo", data, len);
    const int32_t referenceID = request.args().readInt();
    const std::string referenceSerial = request.args().readString();
    // Selects which of two lookups runs; both take the same record, so the reply has one layout.
    const bool matrix = request.args().readBool();
    CorrelationInfo info;
    request.reply().writeInt(request.run([&] {
        return matrix ? TintwiseDIUtil::GetCorrelationMatrixInfo(request.serial(), request.product(), referenceID,
                                                                 referenceSerial, &info)
                      : TintwiseDIUtil::GetCorrelationInfo(request.serial(), request.product(), referenceID,
                                                           referenceSerial, &info);
    }));
    // Written after a failure too: a request that came up short gets the defaults, with 2000-1-1
    // as the date.
    info.writeToBytes(&request.reply());
    request.send(mediator);
    return false;
}
