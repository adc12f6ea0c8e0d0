// What the record layer costs over the XML parser: a fully filled monitor-information record
// (ten colour modes, 1024-entry LUTs) read and written, next to tinyxml2 parsing and printing the same text.
#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "tw/MonitorInfo.h"

namespace {

// Values climb linearly from 0 to top, both ends included. Multiplying before dividing rounds once
// per entry: with 1024 entries and a top of 65535, entry 1 is 65535 / 1023 = 64 and entry 1023 is
// exactly 65535. A count of 1 would divide by zero, and the largest product here, 1023 *
// 1000000000, needs a 64-bit size_t.
std::vector<unsigned int> ramp(std::size_t count, unsigned int top)
{
    std::vector<unsigned int> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(static_cast<unsigned int>(i * top / (count - 1)));
    return values;
}

// Odd indexes become calibration modes and even ones standard modes, so ten modes give five of
// each.
tw::ColorModeSettingsObject mode(unsigned int index)
{
    tw::ColorModeSettingsObject m;
    m.Type = {index % 2 ? "Calibration" : "Standard", true};
    m.Index = {index, true};
    m.Name = {"Mode " + std::to_string(index), true};
    m.Availability = {1, true};
    m.ParameterSetting.value.Brightness = {{"Candela", 120}, true};
    m.ParameterSetting.value.Gamma = {{"Fixed", 0, "PQ", "PQ_1000", 120}, true};
    tw::TargetSetting& t = m.TargetSetting.value;
    t.Brightness = {{"Value", 120}, true};
    t.WhitePoint = {{"Coordinate", 0, 3127, 3290}, true};
    // Gamma is filled channel by channel below, so its present flag is set by hand instead of
    // through a {value, true} pair.
    t.Gamma.present = true;
    t.Gamma.value.Red = {"Lut", 0, ramp(1024, 65535), {}};
    t.Gamma.value.Green = {"Lut", 0, ramp(1024, 65535), {}};
    // Blue puts its ramp in the fourth member where red and green use the third, so one record
    // exercises both table forms.
    t.Gamma.value.Blue = {"Lut24", 0, {}, ramp(1024, 16777215)};
    t.Gamut = {{{6800, 3200}, {2650, 6900}, {1500, 600}, "P3", 1}, true};
    m.ProfilePolicy.value.UpdateRule = {"Always", true};
    m.ProfilePolicy.value.ProfileName = {"mode.icc", true};
    m.ProfilePolicy.value.ToneCurve = {"LUT", true};
    return m;
}

tw::CalibrationModeResultObject result(unsigned int index)
{
    tw::CalibrationModeResultObject r;
    r.Type = {"Calibration", true};
    r.Index = {index, true};
    r.BasicData.present = true;
    r.BasicData.value.ColorSensorID = {304, true};
    r.BasicData.value.CorrelationTargetWhite = {{95047000, 100000000, 108883000}, true};
    r.MeasurementData.present = true;
    // The sixteen measurements include negative numbers, and k * 16 stops at 240, within the 255
    // used for the first channel.
    for (int k = 0; k < 16; ++k) {
        tw::MeasurementDataObject m;
        m.RGB = {255, static_cast<unsigned int>(k * 16), 0};
        m.XYZ = {1000 * k, -k, 3};
        m.CIELAB = {50000000, -k, k};
        r.MeasurementData.value.items.value.push_back(m);
    }
    tw::MonitorParameter& p = r.MonitorParameter.value;
    r.MonitorParameter.present = true;
    p.isHDRLUT = {1, true};
    p.RedLUT = {ramp(1024, 1000000000), true};
    p.GreenLUT = {ramp(1024, 999000000), true};
    p.BlueLUT = {ramp(1024, 998000000), true};
    // Nine coefficients, one of them negative; each group of three adds up to 1.
    p.emulationMatrix_x({0.9, 0.1, 0, 0, 1, 0, 0.05, -0.05, 1});
    tw::ProfileData& d = r.ProfileData.value;
    d.MeasuredXYZ = {{{41240000, 21260000, 1930000},
                      {35760000, 71520000, 11920000},
                      {18050000, 7220000, 95050000},
                      {95050000, 100000000, 108900000},
                      {10000, 11000, 12000}},
                     true};
    d.GreenTargetCurve = {{"Lut", 0, ramp(1024, 1000000)}, true};
    r.EmulationLUT = {{1, index, "Film"}, true};
    return r;
}

// The content depends on constants and the loop index alone, so separate calls give equal records.
// BM_RecordWrite relies on this: it writes its own record but counts bytes with the size of
// documentText().
tw::MonitorInfo filledMonitorInfo()
{
    tw::MonitorInfo info;
    info.supportsHDR = true;
    info.UUID = {"6f1c2a7e-0000-4000-8000-000000000001", true};
    info.MonitorConfiguration.value.Name = {"Studio 1", true};
    for (unsigned int i = 0; i < 10; ++i) {
        // The mode and the result at one position get the same index, which keeps the two lists in
        // step.
        info.MonitorConfiguration.value.ColorModeSettings.value.items.value.push_back(mode(i));
        info.CalibrationModeResult.value.items.value.push_back(result(i));
    }
    info.MonitorConfiguration.value.SelfCalibrationSchedule.value.Type = {32, true};
    info.AssetInfo.value.Asset1 = {"Room 4", true};
    info.CorrelationInfo.value.ReferenceSensorID = {"17", true};
    return info;
}

// The text is built on the first call and shared afterwards by reference. The benchmarks call this
// outside their timed loops, so building it is not measured.
const std::string& documentText()
{
    static const std::string text = filledMonitorInfo().toXMLString(true, true);
    return text;
}

void BM_RecordParse(benchmark::State& state)
{
    const std::string& text = documentText();
    for (auto _ : state) {
        // A new record per pass keeps the previous parse from leaving content behind; its
        // construction and destruction are part of the measured time.
        tw::MonitorInfo info;
        benchmark::DoNotOptimize(info.parseXMLString(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RecordParse);

// The baseline for BM_RecordParse: same text, same byte count, so the two throughput figures can
// be compared directly.
void BM_ParserOnlyParse(benchmark::State& state)
{
    const std::string& text = documentText();
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        benchmark::DoNotOptimize(document.Parse(text.c_str()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParserOnlyParse);

void BM_RecordWrite(benchmark::State& state)
{
    // The record is filled once, before timing starts; each pass then pays for writing and for
    // allocating a new string.
    const tw::MonitorInfo info = filledMonitorInfo();
    for (auto _ : state) {
        std::string text = info.toXMLString(true, true);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentText().size()));
}
BENCHMARK(BM_RecordWrite);

void BM_ParserOnlyPrint(benchmark::State& state)
{
    tinyxml2::XMLDocument document;
    // Parsing happens once ahead of the loop, leaving printing as the measured work.
    document.Parse(documentText().c_str());
    for (auto _ : state) {
        // A printer accumulates what is pushed into it, so reusing one would make the text grow
        // with each pass.
        tinyxml2::XMLPrinter printer;
        printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"");
        document.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentText().size()));
}
BENCHMARK(BM_ParserOnlyPrint);

} // namespace

BENCHMARK_MAIN();
