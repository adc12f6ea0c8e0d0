// A stored data record of any kind, as text read back from a file or a monitor, through the XML binding.
//
// Input: a flag byte (bit 0: the record writes its HDR parts; the rest picks a kind that must refuse the
// text), then the text. The root element's name picks the record that reads it. A record that reads the
// text must save a text that reads again into the same record: the second saving equals the first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tw/AssetInfo.h"
#include "tw/BasicData.h"
#include "tw/CalibrationModeResult.h"
#include "tw/ColorModeSettings.h"
#include "tw/CorrelationInfo.h"
#include "tw/MeasurementData.h"
#include "tw/MonitorConfiguration.h"
#include "tw/MonitorInfo.h"
#include "tw/MonitorParameter.h"
#include "tw/ParameterSetting.h"
#include "tw/ProfileData.h"
#include "tw/ProfilePolicy.h"
#include "tw/SelfCalibrationSchedule.h"
#include "tw/StandardModeResult.h"
#include "tw/TargetSetting.h"
#include "tw/XMLDocument.h"

namespace {

void fail(const std::string& what, const std::string& detail)
{
    std::fprintf(stderr, "records: %s\n%s\n", what.c_str(), detail.c_str());
    std::abort();
}

struct Kind {
    const char* root;
    std::function<std::unique_ptr<tw::DataObject>()> make;
};

template <typename T>
Kind kind(const char* root)
{
    return {root, [] { return std::make_unique<T>(); }};
}

const Kind kKinds[] = {
    kind<tw::AssetInfo>("AssetInfo"),
    kind<tw::BasicData>("BasicData"),
    kind<tw::CalibrationModeResult>("CalibrationModeResult"),
    kind<tw::ColorModeSettings>("ColorModeSettings"),
    kind<tw::CorrelationInfo>("CorrelationInfo"),
    kind<tw::MeasurementData>("MeasurementData"),
    kind<tw::MonitorConfiguration>("MonitorConfiguration"),
    kind<tw::MonitorInfo>("MonitorInfo"),
    kind<tw::MonitorParameter>("MonitorParameter"),
    kind<tw::ParameterSetting>("ParameterSetting"),
    kind<tw::ProfileData>("ProfileData"),
    kind<tw::ProfilePolicy>("ProfilePolicy"),
    kind<tw::SelfCalibrationSchedule>("SelfCalibrationSchedule"),
    kind<tw::StandardModeResult>("StandardModeResult"),
    kind<tw::TargetSetting>("TargetSetting"),
};

// The record's text as it is saved, then read into a fresh record of the same kind and saved again.
void roundTrip(const Kind& k, const tw::DataObject& read, bool hdr)
{
    const std::string first = read.toXMLString(true, true);
    std::unique_ptr<tw::DataObject> again = k.make();
    again->supportsHDR = hdr;
    if (!again->parseXMLString(first))
        fail(std::string("a saved ") + k.root + " does not read back", first);
    const std::string second = again->toXMLString(true, true);
    if (second != first)
        fail(std::string("a saved ") + k.root + " reads back as another record", first + "\n---\n" + second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool hdr = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    tw::XMLDocument document;
    const bool wellFormed = document.parseXMLString(text);
    tw::XMLElement root = document.rootElement();
    const std::string name = wellFormed && root.isValid() ? root.elementName() : std::string();
    const std::size_t kinds = sizeof kKinds / sizeof kKinds[0];
    // The kind the root names reads it; one other kind, picked by the flag byte, must refuse it.
    const Kind* owner = nullptr;
    for (const Kind& k : kKinds)
        if (name == k.root)
            owner = &k;
    const Kind* other = &kKinds[(data[0] >> 1) % kinds];
    if (other == owner)
        other = &kKinds[((data[0] >> 1) + 1) % kinds];
    for (const Kind* k : {owner, other}) {
        if (k == nullptr)
            continue;
        std::unique_ptr<tw::DataObject> record = k->make();
        record->supportsHDR = hdr;
        const bool read = record->parseXMLString(text);
        if (read != (k == owner))
            fail(std::string(read ? "a " : "no ") + k->root + " read from a text whose root is <" + name + ">", text);
        if (read)
            roundTrip(*k, *record, hdr);
    }
    return 0;
}
