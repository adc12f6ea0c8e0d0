// The monitor information record and its configuration, asset and correlation parts, over a whole CAL data tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tw/AssetInfo.h"
#include "tw/CorrelationInfo.h"
#include "tw/MonitorConfiguration.h"
#include "tw/MonitorInfo.h"

namespace {

using tw::MonitorInfo;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

// The parts appear as empty elements with their own versions even when nothing was set, whereas an
// unset UUID is left out. The comparison is exact, so this text also fixes the order of the
// children.
const std::string kFreshDocument = kDeclaration +
                                   "<MonitorInfo Version=\"2\" MinorVersion=\"2\">\n"
                                   "    <MonitorConfiguration Version=\"2\" MinorVersion=\"0\">\n"
                                   "        <ColorModeSettings Version=\"2\" MinorVersion=\"0\"/>\n"
                                   "        <SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"/>\n"
                                   "    </MonitorConfiguration>\n"
                                   "    <CalibrationModeResult Version=\"2\" MinorVersion=\"0\"/>\n"
                                   "    <StandardModeResult Version=\"1\" MinorVersion=\"0\"/>\n"
                                   "    <AssetInfo Version=\"1\" MinorVersion=\"0\"/>\n"
                                   "    <CorrelationInfo Version=\"1\" MinorVersion=\"0\"/>\n"
                                   "</MonitorInfo>\n";

// Builds a rising list from 0 to exactly top. count must be at least 2, since the divisor is count
// - 1.
std::vector<unsigned int> ramp(std::size_t count, unsigned int top)
{
    std::vector<unsigned int> values;
    // The product is formed in size_t before the division: 1023 * 1000000000 would not fit in 32
    // bits. For ramp(1024, 65535), entry 1 is 65535 / 1023, cut to 64, and entry 1023 is 65535.
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(static_cast<unsigned int>(i * top / (count - 1)));
    return values;
}

// Even indexes give a "Standard" mode with a ParameterSetting, odd ones a "Calibration" mode with
// a TargetSetting. Two modes are therefore enough to cover both branches.
tw::ColorModeSettingsObject filledMode(unsigned int index)
{
    tw::ColorModeSettingsObject m;
    // Each brace pair sets a property's value first and its present flag second. Where the value
    // is itself a record, the inner braces hold its fields.
    m.Type = {index % 2 ? "Calibration" : "Standard", true};
    m.Index = {index, true};
    m.Name = {"Mode " + std::to_string(index), true};
    m.Availability = {1, true};
    if (index % 2 == 0) {
        tw::ParameterSetting& p = m.ParameterSetting.value;
        m.ParameterSetting.present = true;
        p.Brightness = {{"Candela", 100 + index}, true};
        p.WhitePoint = {{"Temperature", 6500, ""}, true};
        // The 120 is this preset's HLG system gamma and "PQ_1000" its PQHLGClipping. Later tests
        // search for both, so changing them here means changing those expectations too.
        p.Gamma = {{"Fixed", 0, "PQ", "PQ_1000", 120}, true};
        p.Gamut = {{"Fixed", "DCI-P3", 1}, true};
    } else {
        tw::TargetSetting& t = m.TargetSetting.value;
        m.TargetSetting.present = true;
        t.TintwiseVersion = {"3.1.0", true};
        t.PresetMode = {"Custom", true};
        t.Brightness = {{"Value", 120}, true};
        t.BlackLevel = {{"Value", 3}, true};
        t.WhitePoint = {{"Coordinate", 0, 3127, 3290}, true};
        t.Gamma.present = true;
        // Each channel uses a different curve form, so that one mode exercises them together: a
        // 1024-entry Lut, a 1024-entry Lut24 reaching 16777215, and a Formula that needs just its
        // number.
        t.Gamma.value.Red = {"Lut", 0, ramp(1024, 65535), {}};
        t.Gamma.value.Green = {"Lut24", 0, {}, ramp(1024, 16777215)};
        t.Gamma.value.Blue = {"Formula", 220, {}, {}};
        // Deliberately different from the preset's 120, so a text search can tell which of the two
        // settings was written.
        t.Gamma.value.HLGSystemGamma = 110;
        t.Gamut.present = true;
        t.Gamut.value = {{6800, 3200}, {2650, 6900}, {1500, 600}, "P3", 1};
        t.GrayBalance = {1, true};
        t.CreationType = {"Manual", true};
    }
    // Filled for both kinds of mode. The two strings built from index let the round trip notice
    // modes that were swapped or read twice.
    tw::ProfilePolicy& pp = m.ProfilePolicy.value;
    m.ProfilePolicy.present = true;
    pp.UpdateRule = {"Always", true};
    pp.ProfileDescription = {"Mode " + std::to_string(index), true};
    pp.ProfileName = {"mode" + std::to_string(index) + ".icc", true};
    pp.Content = {"Default", true};
    pp.ProfileVersion = {"4.2", true};
    pp.ToneCurve = {"LUT", true};
    pp.ReflectBlackLevels = {true, true};
    pp.Create3DLut = {false, true};
    pp.CreateLuminanceTag = {true, true};
    return m;
}

// Builds a calibration result that belongs to the colour mode of the same index. Unlike
// filledMode, it fills the same parts for even and odd indexes.
tw::CalibrationModeResultObject filledResult(unsigned int index)
{
    tw::CalibrationModeResultObject r;
    r.Type = {"Calibration", true};
    r.Index = {index, true};
    r.Name = {"Mode " + std::to_string(index), true};
    r.CalibratedTime = {"2026-12-21 10:00:00", true};
    tw::BasicData& b = r.BasicData.value;
    r.BasicData.present = true;
    b.UsageHours = {1000, true};
    b.ColorSensorID = {304, true};
    b.ColorSensorName = {"Built-In", true};
    b.CorrelationTargetWhite = {{95047000, 100000000, 108883000}, true};
    b.Software = {"3.1.0", true};
    // This sets the flag of MeasurementData itself but not the one of the items list inside it;
    // the round trip still expects five entries back.
    r.MeasurementData.present = true;
    for (int k = 0; k < 5; ++k) {
        tw::MeasurementDataObject m;
        m.RGB = {255, static_cast<unsigned int>(k), 0};
        // From k = 1 on, the second value is negative, so these fields have to survive as signed
        // numbers.
        m.XYZ = {1000 * k, -k, 3};
        m.CIELAB = {50000000, -k, k};
        r.MeasurementData.value.items.value.push_back(m);
    }
    tw::MonitorParameter& p = r.MonitorParameter.value;
    r.MonitorParameter.present = true;
    // With the HDR form set to 1, a LUT needs 1024 entries to be written, and 1000000000 stands
    // for 1.0. The three tops below differ, so a mix-up of channels would be noticed.
    p.isHDRLUT = {1, true};
    p.RedLUT = {ramp(1024, 1000000000), true};
    p.GreenLUT = {ramp(1024, 999000000), true};
    p.BlueLUT = {ramp(1024, 998000000), true};
    p.HLGSystemGamma = {120, true};
    p.RedHue = 3;
    // One flag covers the six hues together: setting RedHue alone still writes the other five with
    // the values they hold.
    p.huePresent = true;
    // The _x accessors take real numbers, store them scaled by 1000000, and set the present flag
    // themselves: 0.98 is held as 980000.
    p.redGain_x(0.98);
    p.greenGain_x(1.0);
    p.blueGain_x(0.97);
    // Nine entries are required for the matrix to be written. Through the signed rounding rule,
    // -0.05 is held as -49999, so compare the stored integers and not these literals.
    p.emulationMatrix_x({0.9, 0.1, 0, 0, 1, 0, 0.05, -0.05, 1});
    tw::ProfileData& d = r.ProfileData.value;
    r.ProfileData.present = true;
    d.Description = {"Mode " + std::to_string(index), true};
    d.MeasuredXYZ.present = true;
    d.MeasuredXYZ.value = {{41240000, 21260000, 1930000},
                           {35760000, 71520000, 11920000},
                           {18050000, 7220000, 95050000},
                           {95050000, 100000000, 108900000},
                           {10000, 11000, 12000}};
    // The three curves again use one form each: Formula with a number, Lut with a list, LStar with
    // neither.
    d.RedTargetCurve = {{"Formula", 2200000, {}}, true};
    d.GreenTargetCurve = {{"Lut", 0, ramp(1024, 1000000)}, true};
    d.BlueTargetCurve = {{"LStar", 0, {}}, true};
    r.EmulationLUT = {{1, index, "Film"}, true};
    return r;
}

// Builds a complete record with the given number of colour modes and as many results, numbered
// from 0. The caller gets an independent value and may change it freely.
MonitorInfo filledMonitorInfo(unsigned int modes)
{
    MonitorInfo info;
    // Set here on the outermost record because writing takes the flag from there. Without it, the
    // HLG system gamma of the colour modes would be missing from the text.
    info.supportsHDR = true;
    info.UUID = {"6f1c2a7e-0000-4000-8000-000000000001", true};
    tw::MonitorConfiguration& c = info.MonitorConfiguration.value;
    info.MonitorConfiguration.present = true;
    c.Name = {"Studio 1", true};
    c.Model = {"CX271", true};
    c.Serial = {"12345678", true};
    c.ColorModeSettings.present = true;
    // The container and the list inside it each have a flag of their own, and both are set here.
    c.ColorModeSettings.value.items.present = true;
    for (unsigned int i = 0; i < modes; ++i)
        c.ColorModeSettings.value.items.value.push_back(filledMode(i));
    tw::SelfCalibrationSchedule& s = c.SelfCalibrationSchedule.value;
    c.SelfCalibrationSchedule.present = true;
    s.Type = {1, true};
    s.IntervalMonth = {1, true};
    s.ThWeek = {2, true};
    s.Weekday = {3, true};
    s.Hour = {4, true};
    s.Minute = {5, true};
    s.Timing = {"PowerSave", true};
    c.StandardModeCalibration = {1, true};
    c.KeyLock = {2, true};
    info.CalibrationModeResult.present = true;
    info.CalibrationModeResult.value.items.present = true;
    for (unsigned int i = 0; i < modes; ++i)
        info.CalibrationModeResult.value.items.value.push_back(filledResult(i));
    info.StandardModeResult.present = true;
    info.StandardModeResult.value.MeasurementData.present = true;
    // Reuses the first measurement of the first result. With modes equal to 0 there is no such
    // result and indexing the empty list would be invalid, so a default measurement takes its
    // place.
    info.StandardModeResult.value.MeasurementData.value.items.value = {
        info.CalibrationModeResult.value.items.value.empty()
            ? tw::MeasurementDataObject()
            : info.CalibrationModeResult.value.items.value[0].MeasurementData.value.items.value[0]};
    tw::AssetInfo& a = info.AssetInfo.value;
    info.AssetInfo.present = true;
    // The angle brackets in these values make the round trip depend on escaping and decoding text
    // as well.
    for (auto* asset : {&a.Asset1, &a.Asset2, &a.Asset3, &a.Asset4, &a.Asset5, &a.Asset6, &a.Asset7, &a.Asset8}) {
        *asset = {"asset <" + std::to_string(asset - &a.Asset1 + 1) + ">", true};
    }
    info.CorrelationInfo.present = true;
    info.CorrelationInfo.value.ReferenceSensorID = {"17", true};
    info.CorrelationInfo.value.ReferenceSensorSerial = {"R-0042", true};
    info.CorrelationInfo.value.CorrelationDate = {"2026/12/01 09:30:00", true};
    return info;
}

TEST(TwdataMonitorInfo, FreshRecordWritesTheWholeSkeleton)
{
    MonitorInfo fresh;
    EXPECT_FALSE(fresh.supportsHDR);
    EXPECT_EQ(kFreshDocument, fresh.toXMLString(true, true));

    // Reading the skeleton turns the flags of the five parts on, because their elements exist
    // although they are empty. UUID has no element and stays absent. Writing gives the same text
    // either way.
    MonitorInfo read;
    ASSERT_TRUE(read.parseXMLString(kFreshDocument));
    EXPECT_FALSE(read.UUID.present);
    EXPECT_TRUE(read.MonitorConfiguration.present && read.CalibrationModeResult.present &&
                read.StandardModeResult.present && read.AssetInfo.present && read.CorrelationInfo.present);
    EXPECT_TRUE(read.MonitorConfiguration.value.ColorModeSettings.present);
    EXPECT_TRUE(read.MonitorConfiguration.value.SelfCalibrationSchedule.present);
    EXPECT_EQ(kFreshDocument, read.toXMLString(true, true));
}

TEST(TwdataMonitorInfo, MissingPartsAreAbsentAndKeepTheirValues)
{
    // Starts from a filled record, so that a value which was kept can be told from one that was
    // reset to its default.
    MonitorInfo info = filledMonitorInfo(1);
    // AssetInfos is a different name from AssetInfo and does not count as that part, so this text
    // has no asset part at all.
    ASSERT_TRUE(info.parseXMLString("<MonitorInfo Version=\"2\" MinorVersion=\"2\"><UUID></UUID>"
                                    "<MonitorConfiguration/><CalibrationModeResult/><StandardModeResult/>"
                                    "<CorrelationInfo/><AssetInfos/></MonitorInfo>"));
    EXPECT_TRUE(info.UUID.present);
    EXPECT_EQ("6f1c2a7e-0000-4000-8000-000000000001", info.UUID.value); // empty text keeps the value
    EXPECT_FALSE(info.AssetInfo.present);
    EXPECT_EQ("asset <1>", info.AssetInfo.value.Asset1.value);
    EXPECT_TRUE(info.MonitorConfiguration.present && info.CalibrationModeResult.present &&
                info.StandardModeResult.present && info.CorrelationInfo.present);
    // An element that exists replaces its list with what it contains, here nothing. Compare the
    // colour modes below: their element is missing, so the one mode held before stays and just the
    // flag is cleared.
    EXPECT_TRUE(info.CalibrationModeResult.value.items.value.empty());
    // The configuration's parts were missing there.
    EXPECT_FALSE(info.MonitorConfiguration.value.ColorModeSettings.present);
    EXPECT_EQ(1u, info.MonitorConfiguration.value.ColorModeSettings.value.items.value.size());
}

TEST(TwdataMonitorInfo, TheHdrFlagReachesTheColourModesOnly)
{
    // Two modes give one preset with 120 and one calibration target with 110, the two places whose
    // output depends on the flag.
    MonitorInfo info = filledMonitorInfo(2);
    for (bool hdr : {false, true}) {
        SCOPED_TRACE(hdr);
        info.supportsHDR = hdr;
        // Written without line breaks or indentation, so neighbouring tags can be searched for as
        // one string. What follows the number matters: 120 also occurs in the results, but there
        // RedHue comes next instead of the end of Gamma.
        const std::string text = info.toXMLString(false, false);
        // Preset parameters and calibration targets inside the configuration write it...
        EXPECT_EQ(hdr, text.find("<HLGSystemGamma>120</HLGSystemGamma></Gamma><Gamut") != std::string::npos);
        EXPECT_EQ(hdr, text.find("<HLGSystemGamma>110</HLGSystemGamma>") != std::string::npos);
        // ...while the monitor parameters of the results always write their own.
        EXPECT_NE(std::string::npos, text.find("<HLGSystemGamma>120</HLGSystemGamma><RedHue>3</RedHue>"));
        // The flag is handed down for the duration of the write and not stored in the parts. If it
        // were stored, the change from one loop pass to the next could leave an outdated flag
        // behind.
        EXPECT_FALSE(info.MonitorConfiguration.value.supportsHDR);
        EXPECT_FALSE(info.MonitorConfiguration.value.ColorModeSettings.value.supportsHDR);
    }

    // A configuration written on its own passes its flag on but not to the schedule.
    tw::MonitorConfiguration c = info.MonitorConfiguration.value;
    // Written alone, the configuration is the outermost record, so its own flag decides. When it
    // is written as part of a MonitorInfo, the flag of that record counts instead.
    c.supportsHDR = true;
    EXPECT_NE(std::string::npos, c.toXMLString(false, false).find("<HLGSystemGamma>110</HLGSystemGamma>"));
    c.supportsHDR = false;
    EXPECT_EQ(std::string::npos, c.toXMLString(false, false).find("<HLGSystemGamma>110</HLGSystemGamma>"));
}

TEST(TwdataMonitorInfo, RoundTripOfTenFilledColourModesLosesNothing)
{
    const MonitorInfo written = filledMonitorInfo(10);
    const std::string text = written.toXMLString(true, true);
    MonitorInfo read;
    ASSERT_TRUE(read.parseXMLString(text));
    // The flag is not part of the text, so a parsed record starts with it off. Leaving out this
    // line would drop the HLG system gamma on the second write and the texts would differ.
    read.supportsHDR = true;
    // Equal texts alone would not reveal a field that is neither written nor read. The checks that
    // follow therefore compare single fields with the values put in.
    EXPECT_EQ(text, read.toXMLString(true, true));

    EXPECT_EQ(written.UUID.value, read.UUID.value);
    const tw::MonitorConfiguration& c = read.MonitorConfiguration.value;
    EXPECT_EQ("CX271", c.Model.value);
    EXPECT_EQ(2u, c.KeyLock.value);
    EXPECT_EQ(1u, c.StandardModeCalibration.value);
    EXPECT_EQ("PowerSave", c.SelfCalibrationSchedule.value.Timing.value);
    ASSERT_EQ(10u, c.ColorModeSettings.value.items.value.size());
    // Index 9 is odd and so has a calibration target; index 8, used further down, is even and has
    // the preset. The last entries also show that the order of the list is kept.
    const tw::ColorModeSettingsObject& mode9 = c.ColorModeSettings.value.items.value[9];
    EXPECT_EQ("Calibration", mode9.Type.value);
    EXPECT_EQ(ramp(1024, 16777215), mode9.TargetSetting.value.Gamma.value.Green.Lut24);
    // The value was read although the flag was off during parsing: the flag governs writing, not
    // reading.
    EXPECT_EQ(110u, mode9.TargetSetting.value.Gamma.value.HLGSystemGamma);
    EXPECT_EQ("mode9.icc", mode9.ProfilePolicy.value.ProfileName.value);
    EXPECT_EQ("PQ_1000", c.ColorModeSettings.value.items.value[8].ParameterSetting.value.Gamma.value.PQHLGClipping);

    ASSERT_EQ(10u, read.CalibrationModeResult.value.items.value.size());
    const tw::CalibrationModeResultObject& result9 = read.CalibrationModeResult.value.items.value[9];
    EXPECT_EQ(ramp(1024, 998000000), result9.MonitorParameter.value.BlueLUT.value);
    // The flag is set by the reader after comparing the length with the HDR form: 1024 entries fit
    // the form 1 given in filledResult.
    EXPECT_TRUE(result9.MonitorParameter.value.BlueLUT.present);
    // Compares the stored integers, which survive exactly. Going back through real numbers would
    // show the rounding of -0.05.
    EXPECT_EQ(written.CalibrationModeResult.value.items.value[9].MonitorParameter.value.EmulationMatrix.value,
              result9.MonitorParameter.value.EmulationMatrix.value);
    EXPECT_TRUE(result9.ProfileData.value.MeasuredXYZ.present);
    EXPECT_EQ(ramp(1024, 1000000), result9.ProfileData.value.GreenTargetCurve.value.Lut);
    EXPECT_EQ(5u, result9.MeasurementData.value.items.value.size());
    EXPECT_EQ(9u, result9.EmulationLUT.value.Index);
    EXPECT_EQ("asset <8>", read.AssetInfo.value.Asset8.value);
    EXPECT_EQ("R-0042", read.CorrelationInfo.value.ReferenceSensorSerial.value);
}

TEST(TwdataMonitorConfiguration, NumbersNeedTextNamesDoNot)
{
    tw::MonitorConfiguration c;
    // The value and flag are set first, so the test can see that an empty number element clears
    // the flag but leaves the 3 in place.
    c.KeyLock = {3, true};
    ASSERT_TRUE(c.parseXMLString("<MonitorConfiguration><Name></Name><KeyLock></KeyLock>"
                                 "<StandardModeCalibration>1</StandardModeCalibration></MonitorConfiguration>"));
    // For text, an existing element is enough to count as present, even when it is empty.
    EXPECT_TRUE(c.Name.present);
    EXPECT_EQ("", c.Name.value);
    EXPECT_FALSE(c.KeyLock.present);
    EXPECT_EQ(3u, c.KeyLock.value);
    EXPECT_TRUE(c.StandardModeCalibration.present);
    EXPECT_FALSE(c.Model.present);
    // KeyLock is left out because its flag is false, although it still holds 3. The two missing
    // parts are written as empty elements all the same, in their fixed place between Name and
    // StandardModeCalibration.
    EXPECT_EQ("<MonitorConfiguration Version=\"2\" MinorVersion=\"0\"><Name></Name>"
              "<ColorModeSettings Version=\"2\" MinorVersion=\"0\"/>"
              "<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"/>"
              "<StandardModeCalibration>1</StandardModeCalibration></MonitorConfiguration>",
              c.toXMLString(false, false));
}

TEST(TwdataAssetAndCorrelationInfo, ExactTextAndRefusals)
{
    tw::AssetInfo a;
    a.Asset2 = {"Room 4", true};
    // Present but empty: this is written as an opening and a closing tag, while an asset that is
    // absent gives no element. Reading keeps that difference, as the flags checked below show.
    a.Asset8 = {"", true};
    EXPECT_EQ(kDeclaration + "<AssetInfo Version=\"1\" MinorVersion=\"0\">\n"
                             "    <Asset2>Room 4</Asset2>\n"
                             "    <Asset8></Asset8>\n"
                             "</AssetInfo>\n",
              a.toXMLString(true, true));
    tw::AssetInfo readAsset;
    ASSERT_TRUE(readAsset.parseXMLString(a.toXMLString(true, true)));
    EXPECT_TRUE(readAsset.Asset2.present && readAsset.Asset8.present);
    EXPECT_FALSE(readAsset.Asset1.present);

    tw::CorrelationInfo c;
    c.ReferenceSensorID = {"17", true};
    c.CorrelationDate = {"2026/12/01", true};
    EXPECT_EQ(kDeclaration + "<CorrelationInfo Version=\"1\" MinorVersion=\"0\">\n"
                             "    <ReferenceSensorID>17</ReferenceSensorID>\n"
                             "    <CorrelationDate>2026/12/01</CorrelationDate>\n"
                             "</CorrelationInfo>\n",
              c.toXMLString(true, true));

    // The copy already holds data, so comparing its whole text afterwards shows whether the
    // refused parse changed any written field.
    tw::CorrelationInfo wrongKind = c;
    EXPECT_FALSE(wrongKind.parseXMLString(a.toXMLString(true, true)));
    EXPECT_EQ(c.toXMLString(true, true), wrongKind.toXMLString(true, true));
    tw::AssetInfo otherWay = a;
    EXPECT_FALSE(otherWay.parseXMLString(c.toXMLString(true, true)));
    EXPECT_EQ(a.toXMLString(true, true), otherWay.toXMLString(true, true));
}

TEST(TwdataMonitorInfo, RefusesBadTextsUnchanged)
{
    const MonitorInfo original = filledMonitorInfo(2);
    const std::string expected = original.toXMLString(true, true);
    // Half of a valid document still begins with the right root and complete fields. If fields
    // were taken over while the text was being read, this case would leave some of them in the
    // record.
    std::string truncated = expected.substr(0, expected.size() / 2);
    // The root name is right and the tags are balanced; 200 levels of nesting are already too
    // many.
    std::string tooDeep;
    for (int i = 0; i < 200; ++i)
        tooDeep += "<MonitorInfo>";
    for (int i = 0; i < 200; ++i)
        tooDeep += "</MonitorInfo>";
    // The entries are spelled out as std::string because a braced list in a range-for needs one
    // common element type. The last one differs from the real root name in case alone.
    for (const std::string& text :
         {std::string(), std::string("<MonitorConfiguration/>"), truncated, tooDeep, std::string("<monitorinfo/>")}) {
        SCOPED_TRACE(text.substr(0, 40));
        // A new copy for each text keeps a change made by one case from affecting the next.
        MonitorInfo info = original;
        EXPECT_FALSE(info.parseXMLString(text));
        EXPECT_EQ(expected, info.toXMLString(true, true));
    }
    // A configuration accepts its own root name and not that of the record that normally contains
    // it. The two modes it held must still be there afterwards.
    tw::MonitorConfiguration c = original.MonitorConfiguration.value;
    EXPECT_FALSE(c.parseXMLString("<MonitorInfo/>"));
    EXPECT_EQ(2u, c.ColorModeSettings.value.items.value.size());
}

} // namespace
