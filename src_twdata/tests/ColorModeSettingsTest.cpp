// Colour-mode settings and preset-mode parameters: which parts each kind of mode writes, and the HDR flag.
#include <gtest/gtest.h>

#include <string>

#include "tw/ColorModeSettings.h"
#include "tw/ParameterSetting.h"

namespace {

using tw::ColorModeSettings;
using tw::ColorModeSettingsObject;
using tw::ParameterSetting;

// The line break belongs to the declaration, so the exact texts below continue directly with the
// root tag.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
// The opening tags serve twice: as part of the expected output and as the root of hand-written
// input, where each test has to supply the closing tag itself.
const std::string kParamOpen = "<ParameterSetting Version=\"2\" MinorVersion=\"0\">";
const std::string kSettingsOpen = "<ColorModeSettings Version=\"2\" MinorVersion=\"0\">";

// Fills all four parts, including fields that the chosen types do not write: "D65" under a
// Temperature white point and 220 under a Fixed gamma. A test can then change Type alone and see
// the other field appear. The HDR flag is left for the test to set.
ParameterSetting filledParameters()
{
    ParameterSetting p;
    p.Brightness = {{"Candela", 120}, true};
    p.WhitePoint = {{"Temperature", 6500, "D65"}, true};
    p.Gamma = {{"Fixed", 220, "HLG", "HLG_On", 120}, true};
    p.Gamut = {{"Fixed", "Rec.2020", 1}, true};
    return p;
}

// Fills both the parameters and the target whatever the type, so any difference in the written
// text comes from the type and not from missing data. The index also goes into the name, which
// makes entries tell-apart: index 3 gives "Mode 3".
ColorModeSettingsObject entry(const std::string& type, unsigned int index)
{
    ColorModeSettingsObject e;
    e.Type = {type, true};
    e.Index = {index, true};
    e.Name = {"Mode " + std::to_string(index), true};
    e.Availability = {1, true};
    e.ParameterSetting = {filledParameters(), true};
    e.TargetSetting.present = true;
    e.TargetSetting.value.Brightness = {{"Value", 100}, true};
    e.TargetSetting.value.Gamma.present = true;
    e.TargetSetting.value.Gamma.value.Red.Type = "HLG";
    // Differs from the 120 in filledParameters, so a search for either number shows which of the
    // two parts wrote it.
    e.TargetSetting.value.Gamma.value.HLGSystemGamma = 110;
    e.ProfilePolicy.present = true;
    e.ProfilePolicy.value.ProfileVersion = {"4.2", true};
    return e;
}

// None of the parts is marked present here, yet all four are written, with empty types and zero
// numbers. Turning the HDR flag on adds the system gamma even though the gamma type is empty.
TEST(TwdataParameterSetting, FreshRecordWritesItsFourParts)
{
    ParameterSetting p;
    EXPECT_EQ(kDeclaration + kParamOpen +
                  "\n"
                  "    <Brightness Type=\"\">\n"
                  "        <Value>0</Value>\n"
                  "    </Brightness>\n"
                  "    <WhitePoint Type=\"\"/>\n"
                  "    <Gamma Type=\"\"/>\n"
                  "    <Gamut Type=\"\">\n"
                  "        <Clipping>0</Clipping>\n"
                  "    </Gamut>\n"
                  "</ParameterSetting>\n",
              p.toXMLString(true, true));
    p.supportsHDR = true;
    EXPECT_NE(std::string::npos,
              p.toXMLString(false, false).find("<Gamma Type=\"\"><HLGSystemGamma>0</HLGSystemGamma></Gamma>"));
}

// Shows which filled fields stay out of the text: "D65" because the white point type is
// Temperature, and 220 because the gamma type is Fixed. The system gamma of 120 appears only
// because the HDR flag is set.
TEST(TwdataParameterSetting, FullDocumentExactText)
{
    ParameterSetting p = filledParameters();
    p.supportsHDR = true;
    EXPECT_EQ(kDeclaration + kParamOpen +
                  "\n"
                  "    <Brightness Type=\"Candela\">\n"
                  "        <Value>120</Value>\n"
                  "    </Brightness>\n"
                  "    <WhitePoint Type=\"Temperature\">\n"
                  "        <Temperature>6500</Temperature>\n"
                  "    </WhitePoint>\n"
                  "    <Gamma Type=\"Fixed\">\n"
                  "        <Fixed>HLG</Fixed>\n"
                  "        <PQHLGClipping>HLG_On</PQHLGClipping>\n"
                  "        <HLGSystemGamma>120</HLGSystemGamma>\n"
                  "    </Gamma>\n"
                  "    <Gamut Type=\"Fixed\">\n"
                  "        <Fixed>Rec.2020</Fixed>\n"
                  "        <Clipping>1</Clipping>\n"
                  "    </Gamut>\n"
                  "</ParameterSetting>\n",
              p.toXMLString(true, true));
}

// Checks that the type picks the child element, that the clipping element depends on the exact
// fixed name, and that the system gamma depends on the HDR flag alone.
TEST(TwdataParameterSetting, GammaAndWhitePointChildrenByType)
{
    struct Case {
        const char* gammaType;
        const char* fixed;
        bool hdr;
        const char* gamma;
    };
    // The clipping element follows only a Fixed gamma named exactly "HLG" or "PQ", so "hlg" and
    // "Paper" go without it. Under Value the fixed name is ignored, and LStar writes neither Value
    // nor Fixed but still gets the system gamma with HDR on.
    const Case cases[] = {
        {"Fixed", "HLG", false,
         "<Gamma Type=\"Fixed\"><Fixed>HLG</Fixed><PQHLGClipping>HLG_On</PQHLGClipping></Gamma>"},
        {"Fixed", "PQ", false, "<Gamma Type=\"Fixed\"><Fixed>PQ</Fixed><PQHLGClipping>HLG_On</PQHLGClipping></Gamma>"},
        {"Fixed", "Paper", false, "<Gamma Type=\"Fixed\"><Fixed>Paper</Fixed></Gamma>"},
        {"Fixed", "hlg", false, "<Gamma Type=\"Fixed\"><Fixed>hlg</Fixed></Gamma>"},
        {"Value", "HLG", false, "<Gamma Type=\"Value\"><Value>220</Value></Gamma>"},
        {"Value", "HLG", true, "<Gamma Type=\"Value\"><Value>220</Value><HLGSystemGamma>120</HLGSystemGamma></Gamma>"},
        {"LStar", "HLG", true, "<Gamma Type=\"LStar\"><HLGSystemGamma>120</HLGSystemGamma></Gamma>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gammaType << " " << c.fixed << " hdr " << c.hdr);
        // A fresh copy for each case keeps changes from carrying over. The 220, "HLG_On" and 120
        // in the expected texts come from this helper.
        ParameterSetting p = filledParameters();
        p.supportsHDR = c.hdr;
        p.Gamma.value.Type = c.gammaType;
        p.Gamma.value.Fixed = c.fixed;
        EXPECT_NE(std::string::npos, p.toXMLString(false, false).find(c.gamma)) << p.toXMLString(false, false);
    }

    ParameterSetting wp = filledParameters();
    wp.WhitePoint.value.Type = "Fixed";
    EXPECT_NE(std::string::npos,
              wp.toXMLString(false, false).find("<WhitePoint Type=\"Fixed\"><Fixed>D65</Fixed></WhitePoint>"));
    // An empty white point type writes no child at all, although both Temperature and Fixed hold
    // values.
    wp.WhitePoint.value.Type = "";
    EXPECT_NE(std::string::npos, wp.toXMLString(false, false).find("<WhitePoint Type=\"\"/>"));
    // Clipping does not depend on the gamut type: with Native the name "Rec.2020" is dropped but
    // the clipping of 1 stays.
    wp.Gamut.value.Type = "Native";
    EXPECT_NE(std::string::npos,
              wp.toXMLString(false, false).find("<Gamut Type=\"Native\"><Clipping>1</Clipping></Gamut>"));
}

// Reading is wider than writing. The white point below is Fixed but also carries a Temperature,
// and the Value gamma carries a fixed name, clipping and system gamma; all of them are stored
// although the writer would leave some out for these types.
TEST(TwdataParameterSetting, ReadsEveryFieldWhateverTheType)
{
    ParameterSetting p;
    ASSERT_TRUE(p.parseXMLString(
        kParamOpen + "<Brightness Type=\"Percent\"><Value>80</Value></Brightness>"
                     "<WhitePoint Type=\"Fixed\"><Temperature>5000</Temperature><Fixed>D50</Fixed></WhitePoint>"
                     "<Gamma Type=\"Value\"><Value>240</Value><Fixed>PQ</Fixed>"
                     "<PQHLGClipping>PQ_1000</PQHLGClipping><HLGSystemGamma>110</HLGSystemGamma></Gamma>"
                     "</ParameterSetting>"));
    EXPECT_TRUE(p.Brightness.present && p.WhitePoint.present && p.Gamma.present);
    EXPECT_FALSE(p.Gamut.present);
    EXPECT_EQ("Percent", p.Brightness.value.Type);
    EXPECT_EQ(80u, p.Brightness.value.Value);
    EXPECT_EQ(5000u, p.WhitePoint.value.Temperature);
    EXPECT_EQ("D50", p.WhitePoint.value.Fixed);
    EXPECT_EQ(240u, p.Gamma.value.Value);
    EXPECT_EQ("PQ", p.Gamma.value.Fixed);
    EXPECT_EQ("PQ_1000", p.Gamma.value.PQHLGClipping);
    EXPECT_EQ(110u, p.Gamma.value.HLGSystemGamma);

    // A missing part keeps its fields.
    ParameterSetting kept = filledParameters();
    // The brightness element exists but has neither attribute nor child, so the part is present
    // while its type stays "Candela". The gamut element is missing, so only its flag changes and
    // its fields keep their values.
    ASSERT_TRUE(kept.parseXMLString(kParamOpen + "<Brightness/></ParameterSetting>"));
    EXPECT_TRUE(kept.Brightness.present);
    EXPECT_EQ("Candela", kept.Brightness.value.Type);
    EXPECT_FALSE(kept.Gamut.present);
    EXPECT_EQ("Rec.2020", kept.Gamut.value.Fixed);
    EXPECT_EQ(1u, kept.Gamut.value.Clipping);
}

// Covers writing and reading back, then the _x accessors, which present the stored hundredths as a
// decimal number.
TEST(TwdataParameterSetting, RoundTripAndAccessors)
{
    ParameterSetting written = filledParameters();
    written.supportsHDR = true;
    ParameterSetting read;
    ASSERT_TRUE(read.parseXMLString(written.toXMLString(true, true)));
    // The text has no element for the HDR flag, so it must be set again by hand. Without it the
    // second text would lack the system gamma and the comparison would fail.
    read.supportsHDR = true;
    EXPECT_EQ(written.toXMLString(true, true), read.toXMLString(true, true));
    EXPECT_EQ("HLG_On", read.Gamma.value.PQHLGClipping);
    EXPECT_EQ(120u, read.Gamma.value.HLGSystemGamma);

    ParameterSetting::gamma_t g;
    // The setter multiplies by 100, so 2.2 is stored as 220, and a negative input is stored as 0
    // because the field is unsigned. The getter divides again: 120 reads as 1.2.
    g.value_x(2.2);
    EXPECT_EQ(220u, g.Value);
    g.value_x(-1);
    EXPECT_EQ(0u, g.Value);
    g.HLGSystemGamma = 120;
    EXPECT_DOUBLE_EQ(1.2, g.hlgSystemGamma_x());
    g.hlgSystemGamma_x(1.05);
    EXPECT_EQ(105u, g.HLGSystemGamma);
    // The comma operator finishes the setter before the getter runs, so this checks one trip
    // through the stored 240.
    EXPECT_DOUBLE_EQ(2.4, (g.value_x(2.4), g.value_x()));
}

TEST(TwdataColorModeSettings, FreshListWritesOnlyTheRoot)
{
    ColorModeSettings s;
    EXPECT_EQ(kDeclaration + "<ColorModeSettings Version=\"2\" MinorVersion=\"0\"/>\n", s.toXMLString(true, true));
    ColorModeSettings read;
    // The entry is there to be removed: parsing a root without children must replace the old list
    // with an empty one, not append to it, and still mark the list as present.
    read.items.value.push_back(entry("Standard", 1));
    ASSERT_TRUE(read.parseXMLString(s.toXMLString(true, true)));
    EXPECT_TRUE(read.items.present);
    EXPECT_TRUE(read.items.value.empty());
}

// Sets few fields on purpose, to show which elements are written regardless. Optional ones appear
// only when present: the first entry has an Index of 0 but no Name, the second a Name but no
// Index.
TEST(TwdataColorModeSettings, StandardAndCalibrationEntriesExactText)
{
    ColorModeSettings s;
    ColorModeSettingsObject standard;
    standard.Type = {"Standard", true};
    standard.Index = {0, true};
    // Neither the parameters nor the brightness are marked present, yet the expected text contains
    // both, since a Standard entry writes its parameters in full.
    standard.ParameterSetting.value.Brightness.value = {"Candela", 100};
    ColorModeSettingsObject calibration;
    calibration.Type = {"Calibration", true};
    calibration.Name = {"Cal1", true};
    // No target is filled in for this entry, but a Calibration entry still writes the Target
    // wrapper with an empty TargetSetting. ProfilePolicy is written for both kinds, empty or not.
    calibration.Availability = {1, true};
    calibration.ProfilePolicy.value.ToneCurve = {"LUT", true};
    s.items.value = {standard, calibration};
    EXPECT_EQ(kDeclaration + kSettingsOpen +
                  "\n"
                  "    <ColorMode Type=\"Standard\">\n"
                  "        <Index>0</Index>\n"
                  "        " +
                  kParamOpen +
                  "\n"
                  "            <Brightness Type=\"Candela\">\n"
                  "                <Value>100</Value>\n"
                  "            </Brightness>\n"
                  "            <WhitePoint Type=\"\"/>\n"
                  "            <Gamma Type=\"\"/>\n"
                  "            <Gamut Type=\"\">\n"
                  "                <Clipping>0</Clipping>\n"
                  "            </Gamut>\n"
                  "        </ParameterSetting>\n"
                  "        <ProfilePolicy Version=\"2\" MinorVersion=\"0\"/>\n"
                  "    </ColorMode>\n"
                  "    <ColorMode Type=\"Calibration\">\n"
                  "        <Name>Cal1</Name>\n"
                  "        <Availability>1</Availability>\n"
                  "        <Target Type=\"Tintwise\">\n"
                  "            <TargetSetting Version=\"2\" MinorVersion=\"1\"/>\n"
                  "        </Target>\n"
                  "        <ProfilePolicy Version=\"2\" MinorVersion=\"0\">\n"
                  "            <ToneCurve>LUT</ToneCurve>\n"
                  "        </ProfilePolicy>\n"
                  "    </ColorMode>\n"
                  "</ColorModeSettings>\n",
              s.toXMLString(true, true));
}

// The type is compared exactly, including case: "standard" writes neither part, just like an empty
// or unknown type. Every entry here holds both parts, so the type alone decides.
TEST(TwdataColorModeSettings, OnlyExactKindsWriteParametersOrTarget)
{
    struct Case {
        const char* type;
        bool parameters;
        bool target;
    };
    const Case cases[] = {{"Standard", true, false},
                          {"Calibration", false, true},
                          {"standard", false, false},
                          {"", false, false},
                          {"Other", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ColorModeSettings s;
        s.items.value.push_back(entry(c.type, 3));
        const std::string text = s.toXMLString(false, false);
        EXPECT_EQ(c.parameters, text.find("<ParameterSetting") != std::string::npos);
        EXPECT_EQ(c.target, text.find("<Target Type=\"Tintwise\"><TargetSetting") != std::string::npos);
        // The policy is the last element of an entry for every kind, and here it has content
        // because entry() sets a profile version.
        EXPECT_NE(std::string::npos, text.find("</ProfilePolicy></ColorMode>"));

        ColorModeSettings read;
        ASSERT_TRUE(read.parseXMLString(text));
        ASSERT_EQ(1u, read.items.value.size());
        const ColorModeSettingsObject& e = read.items.value[0];
        // After reading, the flags mirror what was written. Data that the writer skipped for this
        // type is lost on the round trip, while type, index and policy survive.
        EXPECT_EQ(c.parameters, e.ParameterSetting.present);
        EXPECT_EQ(c.target, e.TargetSetting.present);
        EXPECT_TRUE(e.ProfilePolicy.present);
        EXPECT_EQ(c.type, e.Type.value);
        EXPECT_EQ(3u, e.Index.value);
    }
}

// The flag is set on the list only, and both nested records must follow it while writing. Their
// own flags have to stay false, so that a later write with the flag off is not affected by an
// earlier one.
TEST(TwdataColorModeSettings, TheHdrFlagReachesParametersAndTargetWithoutChangingThem)
{
    ColorModeSettings s;
    s.items.value = {entry("Standard", 0), entry("Calibration", 1)};
    for (bool hdr : {false, true}) {
        SCOPED_TRACE(hdr);
        s.supportsHDR = hdr;
        const std::string text = s.toXMLString(false, false);
        // 120 followed by the gamut comes from the parameters of the Standard entry, and 110 on
        // the next line from the target of the Calibration entry. Checking both against hdr covers
        // absence as well as presence.
        EXPECT_EQ(hdr, text.find("<HLGSystemGamma>120</HLGSystemGamma></Gamma><Gamut") != std::string::npos);
        EXPECT_EQ(hdr, text.find("<HLGSystemGamma>110</HLGSystemGamma></Gamma>") != std::string::npos);
        EXPECT_FALSE(s.items.value[0].ParameterSetting.value.supportsHDR);
        EXPECT_FALSE(s.items.value[1].TargetSetting.value.supportsHDR);
    }
}

// The reader does not apply the writer's rules about types. The first entry has no type at all and
// still yields both parameters and target.
TEST(TwdataColorModeSettings, ReadingTakesPartsWhateverTheKindAndSkipsOtherElements)
{
    ColorModeSettings s;
    ASSERT_TRUE(s.parseXMLString(
        kSettingsOpen + "<ColorMode><Index></Index><Name></Name>" + kParamOpen +
        "</ParameterSetting><Target><TargetSetting/></Target><Extra/></ColorMode>"
        "<Other/><ColorMode Type=\"Calibration\"><TargetSetting/><Target Type=\"x\"><ProfilePolicy/></Target>"
        "</ColorMode></ColorModeSettings>"));
    // Other is a child of the root like the two ColorMode elements but is not counted as an entry.
    ASSERT_EQ(2u, s.items.value.size());
    const ColorModeSettingsObject& first = s.items.value[0];
    EXPECT_FALSE(first.Type.present);
    // An empty number element counts as absent, while the empty Name on the next line counts as
    // present, because an empty string is a usable value and an empty number is not.
    EXPECT_FALSE(first.Index.present);
    EXPECT_TRUE(first.Name.present);
    EXPECT_TRUE(first.ParameterSetting.present);
    EXPECT_TRUE(first.TargetSetting.present);
    EXPECT_FALSE(first.ProfilePolicy.present);
    const ColorModeSettingsObject& second = s.items.value[1];
    EXPECT_FALSE(second.TargetSetting.present); // only inside "Target"
    EXPECT_FALSE(second.ProfilePolicy.present); // only directly in "ColorMode"

    // An entry without Type is written with an empty attribute and reads back present and empty.
    ColorModeSettings untyped;
    untyped.items.value.resize(1);
    ColorModeSettings reread;
    ASSERT_TRUE(reread.parseXMLString(untyped.toXMLString(true, true)));
    ASSERT_EQ(1u, reread.items.value.size());
    EXPECT_TRUE(reread.items.value[0].Type.present);
    EXPECT_EQ("", reread.items.value[0].Type.value);
}

// Even indexes become Standard and odd ones Calibration, so the list alternates and the order is
// checked too. Entry 2 then proves that parameters came back, and entry 3 that a target did.
TEST(TwdataColorModeSettings, RoundTripOfFilledEntries)
{
    ColorModeSettings s;
    s.supportsHDR = true;
    for (unsigned int i = 0; i < 4; ++i)
        s.items.value.push_back(entry(i % 2 ? "Calibration" : "Standard", i));
    const std::string text = s.toXMLString(true, true);
    ColorModeSettings read;
    ASSERT_TRUE(read.parseXMLString(text));
    // As for a single record, the flag is not part of the text and has to be restored before the
    // two texts can match.
    read.supportsHDR = true;
    EXPECT_EQ(text, read.toXMLString(true, true));
    ASSERT_EQ(4u, read.items.value.size());
    EXPECT_EQ("Mode 3", read.items.value[3].Name.value);
    EXPECT_EQ(110u, read.items.value[3].TargetSetting.value.Gamma.value.HLGSystemGamma);
    EXPECT_EQ("Rec.2020", read.items.value[2].ParameterSetting.value.Gamut.value.Fixed);
}

// A failed parse must return false and leave the record as it was, whether the root belongs to
// another record, the text is empty or the XML is malformed.
TEST(TwdataColorModeSettings, RefusesOtherRecordsUnchanged)
{
    // The last text leaves ColorMode unclosed, so its root name is right but the parse itself
    // fails.
    for (const char* text : {"<ParameterSetting/>", "", "<ColorModeSettings><ColorMode></ColorModeSettings>"}) {
        SCOPED_TRACE(text);
        ColorModeSettings s;
        s.items.value.push_back(entry("Standard", 1));
        s.items.present = true;
        EXPECT_FALSE(s.parseXMLString(text));
        EXPECT_EQ(1u, s.items.value.size());
    }
    for (const char* text : {"<ColorModeSettings/>", "", "<ParameterSetting><Gamma></ParameterSetting>"}) {
        SCOPED_TRACE(text);
        ParameterSetting p = filledParameters();
        EXPECT_FALSE(p.parseXMLString(text));
        // Comparing the written text checks the four parts at once, as far as their types let them
        // be written.
        EXPECT_EQ(filledParameters().toXMLString(true, true), p.toXMLString(true, true));
    }
}

} // namespace
