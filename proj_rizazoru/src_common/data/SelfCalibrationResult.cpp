/*
 * Turns a monitor's stored self-calibration results into XML, one child element per item in list
 * order; there is no way back, as parsing answers false whatever it is given.
 */
#include "data/SelfCalibrationResult.h"

namespace tw {
namespace rizazoru {
namespace data {

SelfCalibrationResult::SelfCalibrationResult() : DataArrayObject(1, 0) {}

SelfCalibrationResult::~SelfCalibrationResult() {}

bool SelfCalibrationResult::parseXMLElement(tw::XMLElement) { return false; }

tw::XMLElement SelfCalibrationResult::appendXMLElement(tw::XMLNode& parent) const
{
    tw::XMLElement root = appendRootXMLElement("SelfCalibrationResult", parent);
    // The list's present flag is not consulted, so an empty list still gives the root element,
    // without children.
    for (const SelfCalibrationResultObject& item : items.value) {
        tw::XMLElement entry = root.appendChild(item.StandardMode ? "StandardMode" : "ColorMode");
        // A standard-mode item skips Index, and further down TargetID and the measurements, even
        // when they are set.
        if (!item.StandardMode)
            entry.appendChildUInt("Index", item.Index);
        entry.appendChildUInt("Availability", item.Availability);
        if (!item.StandardMode)
            entry.appendChildUInt("TargetID", item.TargetID);
        entry.appendChildString("Date", item.Date);
        entry.appendChildUInt("UsageTime", item.UsageTime);
        entry.appendChildUInt("ResultCode", item.ResultCode);
        if (!item.StandardMode)
            item.MeasurementData.appendXMLElement(entry);
    }
    return root;
}

} // namespace data
} // namespace rizazoru
} // namespace tw
