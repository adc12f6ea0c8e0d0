/*
 * Checks the XML a Monitor report writes, by comparing pieces of the text with what a given set of
 * fields should produce. A shared helper fills the plain values, and the tests add the part they
 * are about: command results, a stored monitor information text or self-calibration items. Three
 * switches decide how much of the report appears, and one test goes through the four combinations
 * that the report kinds use. The last test also feeds written text back in and expects it to be
 * refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/Monitor.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/MonitorInfo.h"
#include "tw/XMLDocument.h"
#include "twqz_test/ScopedEnv.h"

namespace {

using tw::netagent::data::Monitor;
using tw::netagent::data::RemoteCommand;
using tw::netagent::data::SelfCalibrationResultObject;

// The report is built in place: its remote-command block owns its records and is not copied.
void fill(Monitor& m)
{
    m.MonitorSerial = {"12345678", true};
    m.MonitorProduct = {"CX271", true};
    m.CurrentUsageTime = {1500, true};
    m.CurrentColorMode = {2, true};
    m.System = {"1.0", true};
    m.Controller = {"2.0", true};
    m.FlatfieldPriority = {1, true};
    m.Width = {2560, true};
    m.Height = {1440, true};
    m.InputPort = {{1, 3}, true};
}

// Without a result the remote-command block is left out of the report, so a test that looks for
// the block calls this first. SelfCalibrationStatus is written as command 4.
void addResult(Monitor& m)
{
    auto result = std::make_unique<RemoteCommand::Request>();
    result->Command = {RemoteCommand::SelfCalibrationStatus, true};
    result->CommandResult = {0, true};
    m.remoteCommand.appendRequest(std::move(result));
}

std::string written(const Monitor& m, bool identityOnly, bool withDetail, bool withFirmware)
{
    tw::XMLDocument document;
    m.appendXMLElement(document, identityOnly, withDetail, withFirmware);
    return document.toXMLString(false, false);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MonitorTest, EachReportKindWritesItsParts)
{
    twqz_test::ScopedEnv zone("TZ", "UTC");
    Monitor m;
    fill(m);
    addResult(m);
    // The first three flags go into the call; the last four say which parts must appear in the
    // text.
    struct Case {
        const char* kind;
        bool identityOnly, withDetail, withFirmware;
        bool state, firmware, detail, remote;
    };
    const Case cases[] = {
        {"PCInfo", true, false, false, false, false, false, false},
        {"CommandSetA", false, false, false, true, false, false, true},
        {"SimpleMonitorInfo", false, false, true, true, true, false, true},
        {"DetailMonitorInfo", false, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string text = written(m, c.identityOnly, c.withDetail, c.withFirmware);
        // rfind with position 0 tries a match at the start alone, so the result 0 means that the
        // text begins with these elements, whatever the kind.
        EXPECT_EQ(
            text.rfind("<Monitor><MonitorSerial>12345678</MonitorSerial><MonitorProduct>CX271</MonitorProduct>", 0),
            0u);
        EXPECT_EQ(has(text, "<CurrentUsageTime>1500</CurrentUsageTime><CurrentColorMode>2</CurrentColorMode>"),
                  c.state);
        EXPECT_EQ(has(text, "<FirmwareVersion><System>1.0</System><Controller>2.0</Controller><DP></DP>"
                            "</FirmwareVersion>"),
                  c.firmware);
        // The closing bracket is left off the tag so that the empty and the filled form both
        // match, here and in the next check.
        EXPECT_EQ(has(text, "<MonitorStore"), c.detail);
        EXPECT_EQ(has(text, "<SelfCalibrationResult"), c.detail);
        EXPECT_EQ(has(text, "<RemoteCommand><Record><Command>4</Command>"), c.remote);
    }
    // Without results there is no remote-command block in any kind.
    Monitor bare;
    fill(bare);
    EXPECT_FALSE(has(written(bare, false, true, true), "RemoteCommand"));
}

TEST(MonitorTest, DetailWritesZeroesForAbsentValuesAndAnEmptyStore)
{
    Monitor m;
    fill(m);
    const std::string text = written(m, false, true, false);
    // RangeExtension and SuperWhite were not set and come out as 0; the port list {1, 3} gets Ids
    // counted from 0.
    EXPECT_TRUE(has(text, "<FlatfieldPriority>1</FlatfieldPriority><RangeExtension>0</RangeExtension>"
                          "<SuperWhite>0</SuperWhite>"
                          "<ScreenResolution><Width>2560</Width><Height>1440</Height></ScreenResolution>"
                          "<InputPort><Port Id=\"0\">1</Port><Port Id=\"1\">3</Port></InputPort>"
                          "<MonitorStore/><SelfCalibrationResult/></Monitor>"))
        << text;
    // Text that does not parse as XML gives the same empty element as no text at all.
    m.MonitorStore = {"not xml <", true};
    EXPECT_TRUE(has(written(m, false, true, false), "<MonitorStore/>"));
}

TEST(MonitorTest, StoredMonitorInfoIsWrittenAgainWithTheReportsHdrFlag)
{
    tw::MonitorInfo info;
    info.supportsHDR = true;
    // The nested levels down to the gamma setting are marked present by hand, since assigning
    // through value leaves the flag as it was.
    info.MonitorConfiguration.present = true;
    tw::MonitorConfiguration& configuration = info.MonitorConfiguration.value;
    configuration.Serial = {"12345678", true};
    configuration.ColorModeSettings.present = true;
    configuration.ColorModeSettings.value.items.present = true;
    tw::ColorModeSettingsObject mode;
    mode.Type = {"Standard", true};
    mode.Index = {0, true};
    mode.ParameterSetting.present = true;
    mode.ParameterSetting.value.Gamma = {{"Fixed", 0, "PQ", "PQ_1000", 120}, true};
    configuration.ColorModeSettings.value.items.value.push_back(mode);
    const std::string stored = info.toXMLString(true, true);
    // Makes sure that the gamma is in the stored text; otherwise the false case below would pass
    // without testing anything.
    ASSERT_TRUE(has(stored, "<HLGSystemGamma>120</HLGSystemGamma>"));

    for (bool hdr : {true, false}) {
        SCOPED_TRACE(hdr);
        Monitor m;
        fill(m);
        // The stored information was built with supportsHDR true both times; the report's own flag
        // decides whether 120 is written.
        m.supportsHDR = hdr;
        m.MonitorStore = {stored, true};
        const std::string text = written(m, false, true, false);
        EXPECT_TRUE(has(text, "<MonitorStore><MonitorInfo Version="));
        EXPECT_TRUE(has(text, "<Serial>12345678</Serial>"));
        EXPECT_EQ(has(text, "<HLGSystemGamma>120</HLGSystemGamma>"), hdr);
    }
}

TEST(MonitorTest, SelfCalibrationItemsWriteTheirKindsFields)
{
    Monitor m;
    fill(m);
    SelfCalibrationResultObject standard;
    standard.StandardMode = true;
    standard.Availability = 1;
    // Index 9 and the TargetID set next must not show in the StandardMode element expected below.
    standard.Index = 9;
    standard.TargetID = 60000;
    standard.Date = "2016-04-01 09:05:00";
    standard.UsageTime = 1200;
    SelfCalibrationResultObject colour;
    colour.Index = 2;
    colour.Availability = 1;
    colour.TargetID = 60000;
    colour.ResultCode = 5;
    tw::MeasurementDataObject patch;
    patch.RGB = {255, 255, 255};
    patch.XYZ = {95047000, 100000000, 108883000};
    colour.MeasurementData.items.value.push_back(patch);
    colour.MeasurementData.items.present = true;
    m.selfCalibrationResult.items.value = {standard, colour};
    m.selfCalibrationResult.items.present = true;

    const std::string text = written(m, false, true, false);
    // The items keep their list order. The colour item's Date was left empty and still gives an
    // element, and its UsageTime gives 0.
    EXPECT_TRUE(has(text, "<SelfCalibrationResult><StandardMode><Availability>1</Availability>"
                          "<Date>2016-04-01 09:05:00</Date><UsageTime>1200</UsageTime><ResultCode>0</ResultCode>"
                          "</StandardMode><ColorMode><Index>2</Index><Availability>1</Availability>"
                          "<TargetID>60000</TargetID><Date></Date><UsageTime>0</UsageTime><ResultCode>5</ResultCode>"
                          "<MeasurementData"))
        << text;
    EXPECT_TRUE(has(text, "</MeasurementData></ColorMode></SelfCalibrationResult>")) << text;

    tw::XMLDocument document;
    ASSERT_TRUE(document.parseXMLString(text));
    // The text is well-formed XML that these classes wrote themselves, so false comes from the
    // refusal to read, not from a parse error.
    EXPECT_FALSE(m.parseXMLElement(document.rootElement()));
    EXPECT_FALSE(m.selfCalibrationResult.parseXMLElement(document.rootElement()));
}

} // namespace
