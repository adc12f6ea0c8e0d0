// A list of measured patches; only patches with at least one complete value list are kept and written.
#pragma once

#include "tw/DataArrayObject.h"
#include "tw/MeasurementDataObject.h"

namespace tw {

class MeasurementData : public DataArrayObject<MeasurementDataObject> {
public:
    MeasurementData();
    ~MeasurementData() override;

    bool parseXMLElement(XMLElement root) override;
    XMLElement appendXMLElement(XMLNode& parent) const override;
};

} // namespace tw
