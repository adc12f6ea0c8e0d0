// The monitor parameter record: LUT length and scale by the HDR form, axis groups, gains and the matrix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tw/MonitorParameter.h"

namespace {

using tw::MonitorParameter;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
// The full start tag with its closing bracket, so tests can add children directly. For a record
// without children, the bracket is cut off and replaced by "/>".
const std::string kRootOpen = "<MonitorParameter Version=\"4\" MinorVersion=\"0\">";

// Repeats one value with "|" between the entries and none in front: listText(3, 7) gives "7|7|7",
// and a count of 0 gives an empty text.
std::string listText(std::size_t count, unsigned int value)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? "|" : "") + std::to_string(value);
    return text;
}

// Sets at least one field of each group. The tests change their own copy, or build a second record
// as the expected state.
MonitorParameter filledParameter()
{
    MonitorParameter p;
    p.Brightness = {120, true};
    p.Contrast = {50, true};
    // Form 0 calls for LUTs of 256 entries, which is the length the loop below produces. Changing
    // one without the other would keep the LUTs out of the text.
    p.isHDRLUT = {0, true};
    for (auto* lut : {&p.RedLUT, &p.GreenLUT, &p.BlueLUT}) {
        lut->present = true;
        for (unsigned int i = 0; i < 256; ++i)
            lut->value.push_back(i * 3921);
    }
    p.HLGSystemGamma = {120, true};
    p.HLGClipping = {1, true};
    // Just two of the six hues are set; the others keep 0 but are written too, since the group
    // shares one flag. Saturation and lightness work the same way.
    p.RedHue = -1;
    p.YellowHue = 6;
    p.huePresent = true;
    p.GreenSaturation = 2;
    p.saturationPresent = true;
    p.MagentaLightness = -5;
    p.lightnessPresent = true;
    p.RedGain = {1000000, true};
    p.GreenGain = {950000, true};
    p.BlueGain = {1020000, true};
    // These are the stored integers, set directly and therefore not rounded. The negative entry
    // requires signed reading.
    p.EmulationMatrix = {{1000000, 0, 0, 0, 1000000, 0, -1, 2, 999999}, true};
    return p;
}

TEST(TwdataMonitorParameter, FreshRecordWritesOnlyTheRoot)
{
    MonitorParameter p;
    EXPECT_EQ(kDeclaration + "<MonitorParameter Version=\"4\" MinorVersion=\"0\"/>\n", p.toXMLString(true, true));
    EXPECT_FALSE(p.huePresent || p.saturationPresent || p.lightnessPresent || p.RedLUT.present);
}

TEST(TwdataMonitorParameter, ExactTextWithoutLUTs)
{
    MonitorParameter p = filledParameter();
    // The 256 values stay in place and just the flags are cleared, which is enough to keep the
    // LUTs out of the text.
    for (auto* lut : {&p.RedLUT, &p.GreenLUT, &p.BlueLUT})
        lut->present = false;
    EXPECT_EQ(kDeclaration + kRootOpen +
                  "\n"
                  "    <Brightness>120</Brightness>\n"
                  "    <Contrast>50</Contrast>\n"
                  "    <isHDRLUT>0</isHDRLUT>\n"
                  "    <HLGSystemGamma>120</HLGSystemGamma>\n"
                  "    <HLGClipping>1</HLGClipping>\n"
                  "    <RedHue>-1</RedHue>\n"
                  "    <GreenHue>0</GreenHue>\n"
                  "    <BlueHue>0</BlueHue>\n"
                  "    <CyanHue>0</CyanHue>\n"
                  "    <MagentaHue>0</MagentaHue>\n"
                  "    <YellowHue>6</YellowHue>\n"
                  "    <RedSaturation>0</RedSaturation>\n"
                  "    <GreenSaturation>2</GreenSaturation>\n"
                  "    <BlueSaturation>0</BlueSaturation>\n"
                  "    <CyanSaturation>0</CyanSaturation>\n"
                  "    <MagentaSaturation>0</MagentaSaturation>\n"
                  "    <YellowSaturation>0</YellowSaturation>\n"
                  "    <RedLightness>0</RedLightness>\n"
                  "    <GreenLightness>0</GreenLightness>\n"
                  "    <BlueLightness>0</BlueLightness>\n"
                  "    <CyanLightness>0</CyanLightness>\n"
                  "    <MagentaLightness>-5</MagentaLightness>\n"
                  "    <YellowLightness>0</YellowLightness>\n"
                  "    <RedGain>1000000</RedGain>\n"
                  "    <GreenGain>950000</GreenGain>\n"
                  "    <BlueGain>1020000</BlueGain>\n"
                  "    <EmulationMatrix>1000000|0|0|0|1000000|0|-1|2|999999</EmulationMatrix>\n"
                  "</MonitorParameter>\n",
              p.toXMLString(true, true));
}

TEST(TwdataMonitorParameter, RoundTripOfAFullRecord)
{
    const MonitorParameter written = filledParameter();
    MonitorParameter read;
    ASSERT_TRUE(read.parseXMLString(written.toXMLString(true, true)));
    EXPECT_EQ(written.RedLUT.value, read.RedLUT.value);
    EXPECT_TRUE(read.RedLUT.present && read.GreenLUT.present && read.BlueLUT.present);
    EXPECT_EQ(written.EmulationMatrix.value, read.EmulationMatrix.value);
    EXPECT_TRUE(read.EmulationMatrix.present);
    EXPECT_EQ(-1, read.RedHue);
    EXPECT_EQ(6, read.YellowHue);
    EXPECT_EQ(-5, read.MagentaLightness);
    EXPECT_TRUE(read.huePresent && read.saturationPresent && read.lightnessPresent);
    EXPECT_EQ(950000u, read.GreenGain.value);
    EXPECT_EQ(1u, read.HLGClipping.value);
    EXPECT_EQ(written.toXMLString(true, true), read.toXMLString(true, true));
}

// Tests the length rule in both directions: writing a LUT that is marked present, and reading one
// from text.
TEST(TwdataMonitorParameter, LUTLengthFollowsTheHDRForm)
{
    struct Case {
        unsigned int hdr;
        std::size_t length;
        bool written;
    };
    // Form 1 needs 1024 entries, while 0 and also 2 need 256. An empty list does not qualify, even
    // with its flag set.
    const Case cases[] = {{0, 256, true},  {0, 1024, false}, {1, 1024, true},
                          {1, 256, false}, {2, 256, true},   {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hdr " << c.hdr << " length " << c.length);
        MonitorParameter p;
        p.isHDRLUT = {c.hdr, true};
        // The flag is set by hand whatever the length, so the writer has to check the length
        // itself and cannot rely on the flag.
        p.GreenLUT = {std::vector<unsigned int>(c.length, 7), true};
        const std::string text = p.toXMLString(false, false);
        EXPECT_EQ(c.written, text.find("<GreenLUT>") != std::string::npos);

        MonitorParameter read;
        ASSERT_TRUE(read.parseXMLString(kRootOpen + "<isHDRLUT>" + std::to_string(c.hdr) + "</isHDRLUT><GreenLUT>" +
                                        listText(c.length, 7) + "</GreenLUT></MonitorParameter>"));
        // Reading keeps the entries even when their number is wrong; the wrong length shows in the
        // flag alone.
        EXPECT_EQ(c.length, read.GreenLUT.value.size());
        EXPECT_EQ(c.written, read.GreenLUT.present);
    }
}

TEST(TwdataMonitorParameter, WrongLengthLUTIsKeptButNotPresent)
{
    MonitorParameter p;
    ASSERT_TRUE(p.parseXMLString(kRootOpen + "<RedLUT>" + listText(257, 1000000) + "</RedLUT></MonitorParameter>"));
    EXPECT_FALSE(p.RedLUT.present);
    EXPECT_EQ(257u, p.redLUT_x().size());
    // The default form scales by 1000000, so the stored 1000000 reads as 1.0. Index 256 is the
    // surplus entry, which shows that the list was not cut to 256.
    EXPECT_DOUBLE_EQ(1.0, p.redLUT_x()[256]);
    EXPECT_EQ(kRootOpen.substr(0, kRootOpen.size() - 1) + "/>", p.toXMLString(false, false));

    // Without an isHDRLUT element the form held before decides.
    MonitorParameter hdr;
    // Sets the value without the flag, since the length check looks at the value. After the parse
    // the flag is still false, because the text had no such element.
    hdr.isHDRLUT.value = 1;
    ASSERT_TRUE(hdr.parseXMLString(kRootOpen + "<BlueLUT>" + listText(1024, 5) + "</BlueLUT></MonitorParameter>"));
    EXPECT_TRUE(hdr.BlueLUT.present);
    EXPECT_FALSE(hdr.isHDRLUT.present);
}

TEST(TwdataMonitorParameter, LUTScaleIsReadAtEachCall)
{
    MonitorParameter p;
    // Stored with the scale of the default form: 0.5 becomes 500000 and the negative entry becomes
    // 0.
    p.redLUT_x({0.5, -0.1, 1.0});
    EXPECT_TRUE(p.RedLUT.present);
    EXPECT_EQ((std::vector<unsigned int>{500000, 0, 1000000}), p.RedLUT.value);
    // Changing the form does not convert what is already stored. The same 500000 is now divided by
    // 1000000000 and reads as 0.0005, so the form has to be set before LUTs are stored through the
    // accessors.
    p.isHDRLUT = {1, true};
    EXPECT_EQ((std::vector<double>{0.0005, 0.0, 0.001}), p.redLUT_x());
    p.greenLUT_x({0.5});
    EXPECT_EQ((std::vector<unsigned int>{500000000}), p.GreenLUT.value);
    // The setter marks even an empty list as present. The writer still leaves it out, because the
    // length is checked there.
    p.blueLUT_x({});
    EXPECT_TRUE(p.BlueLUT.present);
    EXPECT_TRUE(p.blueLUT_x().empty());
}

TEST(TwdataMonitorParameter, AxisGroupsArePresentAsAWhole)
{
    // One hue with a number is enough to mark the whole group, and the other five are then written
    // as 0. The empty RedSaturation holds no number, so its group stays absent.
    MonitorParameter p;
    ASSERT_TRUE(p.parseXMLString(kRootOpen + "<GreenHue>4</GreenHue><RedSaturation></RedSaturation>"
                                             "</MonitorParameter>"));
    EXPECT_TRUE(p.huePresent);
    EXPECT_FALSE(p.saturationPresent);
    EXPECT_FALSE(p.lightnessPresent);
    EXPECT_EQ(4, p.GreenHue);
    EXPECT_EQ(kRootOpen + "<RedHue>0</RedHue><GreenHue>4</GreenHue><BlueHue>0</BlueHue><CyanHue>0</CyanHue>"
                          "<MagentaHue>0</MagentaHue><YellowHue>0</YellowHue></MonitorParameter>",
              p.toXMLString(false, false));

    // A second read without the group clears its flag and keeps the values.
    ASSERT_TRUE(p.parseXMLString(kRootOpen + "</MonitorParameter>"));
    EXPECT_FALSE(p.huePresent);
    EXPECT_EQ(4, p.GreenHue);
}

TEST(TwdataMonitorParameter, GainAndGammaAccessors)
{
    struct Case {
        double gain;
        unsigned int stored;
    };
    // At scale 1000000, 1.0000004 gives 1000000.4 and is stored as 1000000, while 1.0000006 is
    // rounded up to 1000001. Negative gains become 0, and storing 0 still sets the flag.
    const Case cases[] = {{-0.5, 0}, {1.0000004, 1000000}, {1.0000006, 1000001}, {0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        MonitorParameter p;
        p.redGain_x(c.gain);
        p.greenGain_x(c.gain);
        p.blueGain_x(c.gain);
        EXPECT_EQ(c.stored, p.RedGain.value);
        EXPECT_EQ(c.stored, p.GreenGain.value);
        EXPECT_EQ(c.stored, p.BlueGain.value);
        EXPECT_TRUE(p.RedGain.present && p.GreenGain.present && p.BlueGain.present);
    }
    MonitorParameter p;
    // The flag is left unset here: the getter converts the stored value without asking whether it
    // is present.
    p.GreenGain.value = 950000;
    EXPECT_DOUBLE_EQ(0.95, p.greenGain_x());
    // The system gamma uses a scale of 100, unlike the gains, so 1.2 is stored as 120.
    p.hlgSystemGamma_x(1.2);
    EXPECT_EQ(120u, p.HLGSystemGamma.value);
    EXPECT_TRUE(p.HLGSystemGamma.present);
    EXPECT_DOUBLE_EQ(1.2, p.hlgSystemGamma_x());
}

TEST(TwdataMonitorParameter, EmulationMatrixNeedsNineEntries)
{
    MonitorParameter p;
    // -0.25 gives -250000 + 0.5, which is cut to -249999 and reads back as -0.249999. The setter
    // accepts three entries and marks them present; the length is checked on writing, so the text
    // does not contain them.
    p.emulationMatrix_x({-0.25, 0.25, 1.0});
    EXPECT_EQ((std::vector<int>{-249999, 250000, 1000000}), p.EmulationMatrix.value);
    EXPECT_TRUE(p.EmulationMatrix.present);
    EXPECT_EQ((std::vector<double>{-0.249999, 0.25, 1.0}), p.emulationMatrix_x());
    EXPECT_EQ(std::string::npos, p.toXMLString(false, false).find("EmulationMatrix"));

    // One entry too few, the right number, and one too many. Reading keeps the entries in each
    // case but sets the flag for nine alone, and the writer then follows.
    for (std::size_t count : {8u, 9u, 10u}) {
        SCOPED_TRACE(count);
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? "|" : "") + std::string("-3");
        MonitorParameter read;
        ASSERT_TRUE(
            read.parseXMLString(kRootOpen + "<EmulationMatrix>" + text + "</EmulationMatrix></MonitorParameter>"));
        EXPECT_EQ(count, read.EmulationMatrix.value.size());
        EXPECT_EQ(count == 9, read.EmulationMatrix.present);
        EXPECT_EQ(count == 9, read.toXMLString(false, false).find("EmulationMatrix") != std::string::npos);
    }
}

TEST(TwdataMonitorParameter, RefusesOtherRecordsUnchanged)
{
    // The last text has the right root and a readable Brightness before its tags stop matching, so
    // an unchanged record shows that nothing was taken over early.
    for (const char* text : {"<ProfileData/>", "", "<MonitorParameter><Brightness>1</MonitorParameter>"}) {
        SCOPED_TRACE(text);
        MonitorParameter p = filledParameter();
        EXPECT_FALSE(p.parseXMLString(text));
        // Compared with a newly built record, because p is the object that a failed parse might
        // have changed.
        EXPECT_EQ(filledParameter().toXMLString(true, true), p.toXMLString(true, true));
    }
}

} // namespace
