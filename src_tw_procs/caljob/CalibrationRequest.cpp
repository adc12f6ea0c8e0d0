#include "caljob/CalibrationRequest.h"

#include <utility>
#include <vector>

#include "meterhub/MeterHub.h"

int32_t CalibrationRequest::deviceID() const { return MDGetDeviceID(sensor.handle); }

bool CalibrationRequest::usesLibrary() const
{
    const int32_t id = deviceID();
    return !isSwing(id) && id != 304 && isLibraryModel(product);
}

bool CalibrationRequest::validTarget(const vora::CPCalibrationTarget& t)
{
    // Only types 0 and 1 come with what they need; any other type would read its exponent from a
    // curve that the request never carries.
    const std::pair<int32_t, const std::vector<double>*> channels[3] = {
        {t.gammaTypeR, &t.trcR}, {t.gammaTypeG, &t.trcG}, {t.gammaTypeB, &t.trcB}};
    for (const auto& [type, curve] : channels)
        if (type != 0 && type != 1 && curve->empty())
            return false;
    return true;
}
