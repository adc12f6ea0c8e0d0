// MonitorInfo texts for the CAL-data tests and benchmark: colour-mode settings with LUTs, and their results.
#pragma once

#include <string>

namespace device_test {

// modes colour-mode settings (indices 0, 1, ...), each with three LUTs of lutEntries levels in
// thousand-millionths, and results for the first results modes (last first when reversed); written
// as the records serialise it: no declaration, no blanks, attributes in name order.
inline std::string SampleMonitorInfo(int modes, int results, int lutEntries = 4, const std::string& uuid = "u-1",
                                     bool reversed = false)
{
    std::string x =
        R"(<MonitorInfo MinorVersion="0" Version="3"><UUID>)" + uuid +
        R"(</UUID><MonitorConfiguration MinorVersion="0" Version="2"><MonitorSerial>10000001</MonitorSerial>)"
        R"(<ColorModeSettings MinorVersion="1" Version="2">)";
    for (int i = 0; i < modes; ++i) {
        x += R"(<ColorMode Type="Calibration"><Index>)" + std::to_string(i) + "</Index><Name>Mode " +
             std::to_string(i) + "</Name>";
        for (const char* channel : {"RedLUT", "GreenLUT", "BlueLUT"}) {
            x += std::string("<") + channel + ">";
            for (int k = 0; k < lutEntries; ++k)
                x += (k ? "," : "") + std::to_string(1000000000LL * k / (lutEntries > 1 ? lutEntries - 1 : 1) + i);
            x += std::string("</") + channel + ">";
        }
        x += "</ColorMode>";
    }
    x += R"(</ColorModeSettings></MonitorConfiguration><CalibrationModeResult MinorVersion="0" Version="2">)";
    for (int k = 0; k < results; ++k) {
        const int i = reversed ? results - 1 - k : k;
        x += "<ColorMode><Index>" + std::to_string(i) + "</Index><ResultCode>" + std::to_string(100 + i) +
             "</ResultCode></ColorMode>";
    }
    x += "</CalibrationModeResult><AssetInfo><Location>Lab &amp; studio</Location></AssetInfo></MonitorInfo>";
    return x;
}

} // namespace device_test
