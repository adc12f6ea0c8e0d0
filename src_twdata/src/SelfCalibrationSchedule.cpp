/*
 * Reads and writes a calibration schedule whose numeric Type decides which time fields matter.
 * Parsing is generous and reads every field that may occur, while writing asks fieldsOfKind for
 * the list that belongs to the Type. Fields outside that list stay in memory but do not reach the
 * output.
 */
#include "tw/SelfCalibrationSchedule.h"

#include <utility>
#include <vector>

namespace tw {
namespace {

const char* const kElementName = "SelfCalibrationSchedule";

using Field = property<unsigned int> SelfCalibrationSchedule::*;
using NamedField = std::pair<const char*, Field>;

// The fields each kind writes, in the order the monitor-side readers expect them.
std::vector<NamedField> fieldsOfKind(unsigned int kind)
{
    using S = SelfCalibrationSchedule;
    // Pairs an element name with a pointer to the member, so the writer can loop over a kind's
    // fields without naming them.
    const NamedField intervalMonth{"IntervalMonth", &S::IntervalMonth};
    const NamedField intervalWeek{"IntervalWeek", &S::IntervalWeek};
    const NamedField intervalHour{"IntervalHour", &S::IntervalHour};
    const NamedField thWeek{"ThWeek", &S::ThWeek};
    const NamedField weekday{"Weekday", &S::Weekday};
    const NamedField hour{"Hour", &S::Hour};
    const NamedField minute{"Minute", &S::Minute};
    const NamedField year{"Year", &S::Year};
    const NamedField month{"Month", &S::Month};
    const NamedField day{"Day", &S::Day};
    const NamedField monthOfQuarter{"MonthOfQuarter", &S::MonthOfQuarter};
    const NamedField monthOfBiannual{"MonthOfBiannual", &S::MonthOfBiannual};
    // Kind 32 gives Hour and then Minute, and kind 51 puts MonthOfQuarter before the week, weekday
    // and time. A new kind needs a case here, while the parser needs a change only for a new
    // field.
    switch (kind) {
    case 1: return {intervalMonth, thWeek, weekday, hour, minute};
    case 2: return {intervalWeek, weekday, hour, minute};
    case 3: return {intervalHour};
    case 17: return {year, month, day, hour, minute};
    case 31: return {intervalHour};
    case 32: return {hour, minute};
    case 33: return {weekday, hour, minute};
    case 50: return {thWeek, weekday, hour, minute};
    case 51: return {monthOfQuarter, thWeek, weekday, hour, minute};
    case 52: return {monthOfBiannual, thWeek, weekday, hour, minute};
    case 53: return {month, thWeek, weekday, hour, minute};
    // An unknown kind is not an error: its Type element is written without time fields.
    default: return {};
    }
}

} // namespace

SelfCalibrationSchedule::SelfCalibrationSchedule() : DataObject(1, 0) {}

SelfCalibrationSchedule::~SelfCalibrationSchedule() {}

bool SelfCalibrationSchedule::parseXMLElement(XMLElement root)
{
    if (root.elementName() != kElementName)
        return false;
    parseVersionAttribute(root);
    // The element and its attribute are both called Type; the time fields are children of this
    // element, not of the root.
    XMLElement type = root.getElement("Type");
    type.getAttributeUInt("Type", Type);
    type.getUIntValue("IntervalMonth", IntervalMonth);
    type.getUIntValue("IntervalWeek", IntervalWeek);
    type.getUIntValue("IntervalHour", IntervalHour);
    type.getUIntValue("ThWeek", ThWeek);
    type.getUIntValue("Weekday", Weekday);
    type.getUIntValue("Hour", Hour);
    type.getUIntValue("Minute", Minute);
    type.getUIntValue("Year", Year);
    type.getUIntValue("Month", Month);
    type.getUIntValue("Day", Day);
    type.getUIntValue("MonthOfQuarter", MonthOfQuarter);
    type.getUIntValue("MonthOfBiannual", MonthOfBiannual);
    type.getStringValue("Timing", Timing);
    return true;
}

XMLElement SelfCalibrationSchedule::appendXMLElement(XMLNode& parent) const
{
    XMLElement root = appendVersionAttribute(appendRootXMLElement(kElementName, parent));
    // Without a Type there is no way to choose fields, so only the root and its version attribute
    // are written.
    if (!Type.present)
        return root;
    XMLElement type = root.appendChild("Type").setAttributeUInt("Type", Type.value);
    // The member pointer is applied to this object here. If kind 32 was parsed along with a
    // Weekday, that Weekday is skipped at this point.
    for (const NamedField& field : fieldsOfKind(Type.value))
        type.appendChildUInt(field.first, this->*field.second, false);
    type.appendChildString("Timing", Timing, false);
    return root;
}

} // namespace tw
