/*
 * Writes one monitor's values into an XML tree as a "Monitor" element for the server. The short
 * append call passes fixed flags to the long one, where the flags decide how far the element grows
 * beyond serial and product. The self-calibration result and the remote-command block write
 * themselves under the same root. Stored calibration text is parsed and rebuilt through a record
 * object, not copied in as text.
 */
#include "data/Monitor.h"

#include "tw/MonitorInfo.h"
#include "tw/XMLDocument.h"

namespace tw {
namespace rizazoru {
namespace data {

Monitor::Monitor() : DataObject(1, 0) {}

Monitor::~Monitor() {}

bool Monitor::parseXMLElement(tw::XMLElement) { return false; }

tw::XMLElement Monitor::appendXMLElement(tw::XMLNode& parent) const
{
    return appendXMLElement(parent, true, false, false);
}

tw::XMLElement Monitor::appendXMLElement(tw::XMLNode& parent, bool identityOnly, bool withDetail,
                                         bool withFirmware) const
{
    tw::XMLElement root = appendRootXMLElement("Monitor", parent);
    root.appendChildString("MonitorSerial", MonitorSerial, false);
    root.appendChildString("MonitorProduct", MonitorProduct, false);
    // Leaves before the remote-command block as well, so results held there are not written in
    // this form, and the other two flags have no effect.
    if (identityOnly)
        return root;
    root.appendChildUInt("CurrentUsageTime", CurrentUsageTime, false);
    root.appendChildUInt("CurrentColorMode", CurrentColorMode, false);
    if (withFirmware) {
        tw::XMLElement firmware = root.appendChild("FirmwareVersion");
        firmware.appendChildString("System", System.value);
        firmware.appendChildString("Controller", Controller.value);
        firmware.appendChildString("DP", DP.value);
    }
    if (withDetail) {
        root.appendChildUInt("FlatfieldPriority", FlatfieldPriority.value);
        root.appendChildUInt("RangeExtension", RangeExtension.value);
        root.appendChildUInt("SuperWhite", SuperWhite.value);
        tw::XMLElement resolution = root.appendChild("ScreenResolution");
        resolution.appendChildUInt("Width", Width.value);
        resolution.appendChildUInt("Height", Height.value);
        tw::XMLElement ports = root.appendChild("InputPort");
        // Id is the zero-based position in the list: inputs {3, 7} give a port 3 with Id 0 and a
        // port 7 with Id 1.
        for (std::size_t i = 0; i < InputPort.value.size(); ++i)
            ports.appendChildUInt("Port", InputPort.value[i]).setAttributeUInt("Id", static_cast<unsigned int>(i));
        tw::XMLElement store = root.appendChild("MonitorStore");
        tw::XMLDocument stored;
        // With empty or unparsable text the MonitorStore element is still there, but stays empty.
        if (!MonitorStore.value.empty() && stored.parseXMLString(MonitorStore.value)) {
            // Written again through the record, with this monitor's HDR flag; a read that stops
            // part-way still gives what it read.
            tw::MonitorInfo info;
            info.supportsHDR = supportsHDR;
            info.parseXMLElement(stored.rootElement());
            info.appendXMLElement(store);
        }
        selfCalibrationResult.appendXMLElement(root);
    }
    // Stands outside both flag blocks, so results go out even when neither detail nor firmware is
    // asked for.
    remoteCommand.appendXMLElement(root);
    return root;
}

} // namespace data
} // namespace rizazoru
} // namespace tw
