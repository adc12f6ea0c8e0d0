// The calibration target record: the conditions under which each part is written, reading, and the accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tw/TargetSetting.h"

namespace {

using tw::TargetSetting;

// Expected in front of the text from toXMLString(true, true); the compact form from
// toXMLString(false, false) is compared without it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
// Serves both as the start of expected compact output and as the start of input for the parser, so
// a change of version here alters both sides.
const std::string kRootOpen = "<TargetSetting Version=\"2\" MinorVersion=\"1\">";

// A target with every part present and consistent with its Type texts.
TargetSetting filledTarget()
{
    // supportsHDR is not set here. A test that wants HLGSystemGamma in the text has to set it
    // itself.
    TargetSetting t;
    // In these initialisers the value comes first and the presence flag second.
    t.TintwiseVersion = {"3.1.0", true};
    t.PresetMode = {"Custom", true};
    // The inner pair is the Type text and the number. The number is written only because the text
    // is "Value".
    t.Brightness = {{"Value", 120}, true};
    t.BlackLevel = {{"Value", 5}, true};
    t.WhitePoint.present = true;
    // "Coordinate" selects x and y for writing, so Temperature can stay at its default.
    t.WhitePoint.value.Type = "Coordinate";
    // Coordinates are whole numbers in units of 1/10000: 3127 means 0.3127.
    t.WhitePoint.value.x = 3127;
    t.WhitePoint.value.y = 3290;
    t.Gamma.present = true;
    // Each channel uses a different form, so one document exercises Formula, Lut and Lut24
    // together.
    t.Gamma.value.Red.Type = "Formula";
    // The exponent is stored times 100, so 220 means 2.2.
    t.Gamma.value.Red.Formula = 220;
    t.Gamma.value.Green.Type = "Lut";
    // Lut entries spread 0 to 1 over 0 to 65535. The middle entry is 0.5 * 65535 = 32767.5,
    // rounded up to 32768.
    t.Gamma.value.Green.Lut = {0, 32768, 65535};
    t.Gamma.value.Blue.Type = "Lut24";
    // The same curve on the finer scale that ends at 16777215, with its middle again rounded up.
    t.Gamma.value.Blue.Lut24 = {0, 8388608, 16777215};
    t.Gamma.value.HLGSystemGamma = 120;
    t.Gamut.present = true;
    // None of the six coordinates may be zero. A single zero would make the gamut native and
    // remove all three primaries from the text.
    t.Gamut.value.Red = {6400, 3300};
    t.Gamut.value.Green = {3000, 6000};
    t.Gamut.value.Blue = {1500, 600};
    t.Gamut.value.ProfileName = "sRGB IEC61966-2.1";
    t.Gamut.value.GamutClipping = 1;
    t.GrayBalance = {2, true};
    t.CreationType = {"Manual", true};
    return t;
}

// Compares all four parts, including those the Type does not select. For a channel read into a
// fresh record these match as defaults: Green has only a Lut, so its Formula was never set on
// either side.
void expectSameChannel(const TargetSetting::gamma_t::gamma_color& a, const TargetSetting::gamma_t::gamma_color& b)
{
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.Formula, b.Formula);
    EXPECT_EQ(a.Lut, b.Lut);
    EXPECT_EQ(a.Lut24, b.Lut24);
}

TEST(TwdataTargetSetting, FreshRecord)
{
    TargetSetting t;
    EXPECT_FALSE(t.supportsHDR);
    EXPECT_EQ(kDeclaration + "<TargetSetting Version=\"2\" MinorVersion=\"1\"/>\n", t.toXMLString(true, true));
    EXPECT_FALSE(t.Brightness.present || t.Gamma.present || t.Gamut.present || t.GrayBalance.present);
    // Values of absent parts are defined too: the number starts at 0 and the list below starts
    // empty.
    EXPECT_EQ(0u, t.Brightness.value.Value);
    EXPECT_TRUE(t.Gamma.value.Red.Lut.empty());
}

TEST(TwdataTargetSetting, FullDocumentExactText)
{
    TargetSetting t = filledTarget();
    // Without this flag the HLGSystemGamma line would be missing from the expected text, even
    // though Gamma is present and holds 120.
    t.supportsHDR = true;
    // Fixes the element order, the indentation and the "|" between list entries. There is no
    // PQHLGClipping because Red is "Formula", and the gamut primaries carry Type "Coordinate"
    // although their structure is filled with x and y alone.
    EXPECT_EQ(kDeclaration + kRootOpen +
                  "\n"
                  "    <TintwiseVersion>3.1.0</TintwiseVersion>\n"
                  "    <PresetMode>Custom</PresetMode>\n"
                  "    <Brightness Type=\"Value\">\n"
                  "        <Value>120</Value>\n"
                  "    </Brightness>\n"
                  "    <BlackLevel Type=\"Value\">\n"
                  "        <Value>5</Value>\n"
                  "    </BlackLevel>\n"
                  "    <WhitePoint Type=\"Coordinate\">\n"
                  "        <x>3127</x>\n"
                  "        <y>3290</y>\n"
                  "    </WhitePoint>\n"
                  "    <Gamma>\n"
                  "        <Red Type=\"Formula\">\n"
                  "            <Formula>220</Formula>\n"
                  "        </Red>\n"
                  "        <Green Type=\"Lut\">\n"
                  "            <Lut>0|32768|65535</Lut>\n"
                  "        </Green>\n"
                  "        <Blue Type=\"Lut24\">\n"
                  "            <Lut24>0|8388608|16777215</Lut24>\n"
                  "        </Blue>\n"
                  "        <HLGSystemGamma>120</HLGSystemGamma>\n"
                  "    </Gamma>\n"
                  "    <Gamut>\n"
                  "        <Red Type=\"Coordinate\">\n"
                  "            <x>6400</x>\n"
                  "            <y>3300</y>\n"
                  "        </Red>\n"
                  "        <Green Type=\"Coordinate\">\n"
                  "            <x>3000</x>\n"
                  "            <y>6000</y>\n"
                  "        </Green>\n"
                  "        <Blue Type=\"Coordinate\">\n"
                  "            <x>1500</x>\n"
                  "            <y>600</y>\n"
                  "        </Blue>\n"
                  "        <ProfileName>sRGB IEC61966-2.1</ProfileName>\n"
                  "        <GamutClipping>\n"
                  "            <Value>1</Value>\n"
                  "        </GamutClipping>\n"
                  "    </Gamut>\n"
                  "    <GrayBalance>\n"
                  "        <Type>2</Type>\n"
                  "    </GrayBalance>\n"
                  "    <CreationType>Manual</CreationType>\n"
                  "</TargetSetting>\n",
              t.toXMLString(true, true));
}

TEST(TwdataTargetSetting, RoundTripOfAFullRecord)
{
    TargetSetting written = filledTarget();
    // Needed before writing, or the 120 checked below for HLGSystemGamma would never reach the
    // text.
    written.supportsHDR = true;
    TargetSetting read;
    ASSERT_TRUE(read.parseXMLString(written.toXMLString(true, true)));

    EXPECT_EQ(written.TintwiseVersion.value, read.TintwiseVersion.value);
    EXPECT_EQ(written.PresetMode.value, read.PresetMode.value);
    EXPECT_EQ("Value", read.Brightness.value.Type);
    EXPECT_EQ(120u, read.Brightness.value.Value);
    EXPECT_EQ(5u, read.BlackLevel.value.Value);
    EXPECT_EQ("Coordinate", read.WhitePoint.value.Type);
    EXPECT_EQ(3127u, read.WhitePoint.value.x);
    EXPECT_EQ(3290u, read.WhitePoint.value.y);
    expectSameChannel(written.Gamma.value.Red, read.Gamma.value.Red);
    expectSameChannel(written.Gamma.value.Green, read.Gamma.value.Green);
    expectSameChannel(written.Gamma.value.Blue, read.Gamma.value.Blue);
    EXPECT_EQ(120u, read.Gamma.value.HLGSystemGamma);
    EXPECT_EQ(6400u, read.Gamut.value.Red.x);
    EXPECT_EQ(600u, read.Gamut.value.Blue.y);
    EXPECT_EQ("sRGB IEC61966-2.1", read.Gamut.value.ProfileName);
    EXPECT_EQ(1u, read.Gamut.value.GamutClipping);
    EXPECT_EQ(2u, read.GrayBalance.value);
    EXPECT_EQ("Manual", read.CreationType.value);
    // version and minorVersion come from the attributes of the root element; the other nine flags
    // come from its children.
    for (bool present :
         {read.TintwiseVersion.present, read.PresetMode.present, read.Brightness.present, read.BlackLevel.present,
          read.WhitePoint.present, read.Gamma.present, read.Gamut.present, read.GrayBalance.present,
          read.CreationType.present, read.version.present, read.minorVersion.present}) {
        EXPECT_TRUE(present);
    }
    // The flag is the caller's, not the text's.
    EXPECT_FALSE(read.supportsHDR);
    // The second text can match only with the flag set again, since otherwise read would leave out
    // HLGSystemGamma.
    read.supportsHDR = true;
    EXPECT_EQ(written.toXMLString(true, true), read.toXMLString(true, true));
}

TEST(TwdataTargetSetting, LuminanceWritesValueOnlyForTypeValue)
{
    TargetSetting t;
    // The numbers 250 and 3 are set on purpose: they must not appear, because neither "Max" nor
    // "Min" is the type that writes a Value.
    t.Brightness = {{"Max", 250}, true};
    t.BlackLevel = {{"Min", 3}, true};
    EXPECT_EQ(kRootOpen + "<Brightness Type=\"Max\"/><BlackLevel Type=\"Min\"/></TargetSetting>",
              t.toXMLString(false, false));

    TargetSetting read;
    // The text for "Max" has no Value element, so this 77 must outlive the parse.
    read.Brightness.value.Value = 77;
    ASSERT_TRUE(read.parseXMLString(t.toXMLString(true, true)));
    EXPECT_TRUE(read.Brightness.present);
    EXPECT_EQ("Max", read.Brightness.value.Type);
    EXPECT_EQ(77u, read.Brightness.value.Value);

    // The value is read whatever the type; presence follows the attribute only.
    TargetSetting odd;
    // Brightness keeps its 300 although "Max" would not write it. BlackLevel has no Type
    // attribute, so its 4 is stored while the part counts as absent.
    ASSERT_TRUE(odd.parseXMLString(kRootOpen + "<Brightness Type=\"Max\"><Value>300</Value></Brightness>"
                                               "<BlackLevel><Value>4</Value></BlackLevel></TargetSetting>"));
    EXPECT_EQ(300u, odd.Brightness.value.Value);
    EXPECT_FALSE(odd.BlackLevel.present);
    EXPECT_EQ(4u, odd.BlackLevel.value.Value);
}

TEST(TwdataTargetSetting, WhitePointChildrenByType)
{
    struct Case {
        const char* type;
        const char* children;
    };
    // "Native" stands for a type that selects neither a temperature nor coordinates, and leaves
    // the element without children.
    const Case cases[] = {
        {"Temperature", "<Temperature>6500</Temperature>"},
        {"Coordinate", "<x>3127</x><y>3290</y>"},
        {"Native", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TargetSetting t;
        t.WhitePoint.present = true;
        // The order is Type, Temperature, x, y. All three numbers are filled in each case, so what
        // appears in the text depends on the type alone.
        t.WhitePoint.value = {c.type, 6500, 3127, 3290};
        // An element without children is expected as a single self-closing tag, so the "Native"
        // row ends in "/>" where the others get a separate closing tag.
        const std::string inner = *c.children ? std::string(">") + c.children + "</WhitePoint>" : "/>";
        EXPECT_EQ(kRootOpen + "<WhitePoint Type=\"" + c.type + "\"" + inner + "</TargetSetting>",
                  t.toXMLString(false, false));
    }
    TargetSetting read;
    // Reading does not go by the type: x and y are taken over even though "Temperature" would
    // write neither of them.
    ASSERT_TRUE(read.parseXMLString(kRootOpen + "<WhitePoint Type=\"Temperature\"><Temperature>5000</Temperature>"
                                                "<x>3457</x><y>3585</y></WhitePoint></TargetSetting>"));
    EXPECT_TRUE(read.WhitePoint.present);
    EXPECT_EQ(5000u, read.WhitePoint.value.Temperature);
    EXPECT_EQ(3457u, read.WhitePoint.value.x);
    EXPECT_EQ(3585u, read.WhitePoint.value.y);
}

TEST(TwdataTargetSetting, GammaClippingAndSystemGammaConditions)
{
    struct Case {
        const char* red;
        const char* green;
        bool supportsHDR;
        bool clipping;
    };
    // Clipping depends on Red alone: "PQ" over "Formula" writes it, "Formula" over "HLG" does not.
    // The lower-case "pq" shows that the match is case-sensitive. The flag plays no part in it, as
    // the first row has clipping without HDR support.
    const Case cases[] = {
        {"HLG", "HLG", false, true},  {"PQ", "Formula", true, true}, {"Formula", "HLG", false, false},
        {"LStar", "PQ", true, false}, {"pq", "PQ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << "/" << c.green << " hdr " << c.supportsHDR);
        TargetSetting t;
        t.supportsHDR = c.supportsHDR;
        t.Gamma.present = true;
        t.Gamma.value.Red.Type = c.red;
        t.Gamma.value.Green.Type = c.green;
        // Blue shares Green's type, so a row needs only two names and Red can be told apart from
        // the other channels.
        t.Gamma.value.Blue.Type = c.green;
        t.Gamma.value.HLGSystemGamma = 110;
        const std::string text = t.toXMLString(false, false);
        // An empty clipping text is still written.
        EXPECT_EQ(c.clipping, text.find("<PQHLGClipping></PQHLGClipping>") != std::string::npos) << text;
        // HLGSystemGamma follows the flag whatever the curves are: the "LStar" and "PQ" row writes
        // it, the "HLG" row without HDR support does not.
        EXPECT_EQ(c.supportsHDR, text.find("<HLGSystemGamma>110</HLGSystemGamma>") != std::string::npos) << text;
    }
}

TEST(TwdataTargetSetting, NamedCurveWritesOnlyItsType)
{
    TargetSetting t;
    t.Gamma.present = true;
    // Pointers make the loop fill the channels inside t and not copies of them.
    for (auto* channel : {&t.Gamma.value.Red, &t.Gamma.value.Green, &t.Gamma.value.Blue}) {
        // "LStar" matches none of the forms that carry data, so the Formula, Lut and Lut24 set
        // below must all stay out of the text.
        channel->Type = "LStar";
        channel->Formula = 220;
        channel->Lut = {1, 2};
        channel->Lut24 = {3};
    }
    EXPECT_EQ(kRootOpen + "<Gamma><Red Type=\"LStar\"/><Green Type=\"LStar\"/><Blue Type=\"LStar\"/></Gamma>"
                          "</TargetSetting>",
              t.toXMLString(false, false));
}

TEST(TwdataTargetSetting, GammaReadsEveryChannelPart)
{
    TargetSetting t;
    // The text below has no Blue channel, so this entry shows whether a missing channel keeps its
    // old contents.
    t.Gamma.value.Blue.Lut = {9};
    // All three data parts are read although the type "PQ" would write none of them. The empty
    // piece in "3||4" is skipped, giving {3, 4} and not a zero in between.
    ASSERT_TRUE(t.parseXMLString(kRootOpen + "<Gamma><Red Type=\"PQ\"><Formula>240</Formula><Lut>1|2</Lut>"
                                             "<Lut24>3||4</Lut24></Red><PQHLGClipping>PQ_1000</PQHLGClipping>"
                                             "<HLGSystemGamma>120</HLGSystemGamma></Gamma></TargetSetting>"));
    EXPECT_TRUE(t.Gamma.present);
    EXPECT_EQ("PQ", t.Gamma.value.Red.Type);
    EXPECT_EQ(240u, t.Gamma.value.Red.Formula);
    EXPECT_EQ((std::vector<unsigned int>{1, 2}), t.Gamma.value.Red.Lut);
    EXPECT_EQ((std::vector<unsigned int>{3, 4}), t.Gamma.value.Red.Lut24);
    EXPECT_EQ("PQ_1000", t.Gamma.value.PQHLGClipping);
    EXPECT_EQ(120u, t.Gamma.value.HLGSystemGamma);
    EXPECT_EQ((std::vector<unsigned int>{9}), t.Gamma.value.Blue.Lut);

    // A Gamma element without channels does not count.
    TargetSetting noChannels;
    // Presence of Gamma needs a channel, but the number beside the missing channels is still
    // stored, as the second check below shows.
    ASSERT_TRUE(noChannels.parseXMLString(kRootOpen + "<Gamma><HLGSystemGamma>120</HLGSystemGamma></Gamma>"
                                                      "</TargetSetting>"));
    EXPECT_FALSE(noChannels.Gamma.present);
    EXPECT_EQ(120u, noChannels.Gamma.value.HLGSystemGamma);
}

TEST(TwdataTargetSetting, NativeGamutWritesNoPrimaries)
{
    TargetSetting t = filledTarget();
    // One zero coordinate is enough: Red and Blue keep valid values and are still not written.
    t.Gamut.value.Green.x = 0;
    // A clipping of 0 is written like any other number, so zero does not mean absent here.
    t.Gamut.value.GamutClipping = 0;
    EXPECT_TRUE(t.Gamut.value.isNative());
    const std::string text = t.toXMLString(false, false);
    EXPECT_NE(std::string::npos,
              text.find("<Gamut><ProfileName>sRGB IEC61966-2.1</ProfileName><GamutClipping><Value>0</Value>"
                        "</GamutClipping></Gamut>"))
        << text;

    // An empty profile name drops its element altogether, unlike an empty PresetMode or
    // CreationType, which is written as an empty pair of tags.
    t.Gamut.value.ProfileName.clear();
    EXPECT_NE(std::string::npos,
              t.toXMLString(false, false).find("<Gamut><GamutClipping><Value>0</Value></GamutClipping></Gamut>"));

    TargetSetting read;
    // A native gamut is written without primaries, so reading it back must leave these coordinates
    // alone. A caller that reuses a record would therefore still see the earlier primaries.
    read.Gamut.value.Red = {1, 2};
    ASSERT_TRUE(read.parseXMLString(t.toXMLString(true, true)));
    // The text holds nothing but GamutClipping inside Gamut, and that is enough for the part to
    // count as present.
    EXPECT_TRUE(read.Gamut.present);
    EXPECT_EQ(1u, read.Gamut.value.Red.x);
    EXPECT_EQ(2u, read.Gamut.value.Red.y);
    EXPECT_EQ(0u, read.Gamut.value.Green.x);
}

TEST(TwdataTargetSetting, GamutIsNativeWhenAnyCoordinateIsZero)
{
    for (int zeroed = 0; zeroed < 6; ++zeroed) {
        SCOPED_TRACE(zeroed);
        // A new gamut on each pass keeps the zero from the previous pass from hiding a coordinate
        // that isNative() does not look at.
        TargetSetting::gamut_t g;
        g.Red = {6400, 3300};
        g.Green = {3000, 6000};
        g.Blue = {1500, 600};
        // Maps the loop index to a coordinate: index 3, for example, clears Green.y.
        unsigned int* coordinates[] = {&g.Red.x, &g.Red.y, &g.Green.x, &g.Green.y, &g.Blue.x, &g.Blue.y};
        // Checks the starting point first, so that the change to native can only come from the one
        // coordinate cleared next.
        EXPECT_FALSE(g.isNative());
        *coordinates[zeroed] = 0;
        EXPECT_TRUE(g.isNative());
    }
}

TEST(TwdataTargetSetting, GrayBalanceAndTexts)
{
    TargetSetting t;
    // An empty text element counts as present in either form, the self-closing CreationType as
    // well as the open and close pair of PresetMode.
    ASSERT_TRUE(t.parseXMLString(kRootOpen + "<GrayBalance><Type>7</Type></GrayBalance><CreationType/>"
                                             "<PresetMode></PresetMode><Unknown>1</Unknown></TargetSetting>"));
    EXPECT_TRUE(t.GrayBalance.present);
    EXPECT_EQ(7u, t.GrayBalance.value);
    EXPECT_TRUE(t.CreationType.present);
    EXPECT_TRUE(t.PresetMode.present);
    EXPECT_FALSE(t.TintwiseVersion.present);
    // The writer uses its own order, not that of the input: PresetMode moves ahead of GrayBalance.
    // The Unknown element is not kept, and both empty texts come out as a pair of tags.
    EXPECT_EQ(kRootOpen + "<PresetMode></PresetMode><GrayBalance><Type>7</Type></GrayBalance>"
                          "<CreationType></CreationType></TargetSetting>",
              t.toXMLString(false, false));

    TargetSetting emptyCode;
    // GrayBalance holds a number, so an empty Type makes it absent, whereas an empty text part
    // stays present.
    ASSERT_TRUE(emptyCode.parseXMLString(kRootOpen + "<GrayBalance><Type></Type></GrayBalance></TargetSetting>"));
    EXPECT_FALSE(emptyCode.GrayBalance.present);
}

TEST(TwdataTargetSetting, RefusesOtherRecordsUnchanged)
{
    // The third text opens the right root but never closes it, so a correct name alone is not
    // enough. The last one differs only in letter case.
    for (const char* text : {"<ProfilePolicy Version=\"2\"/>", "", "<TargetSetting>", "<targetsetting/>"}) {
        SCOPED_TRACE(text);
        TargetSetting t = filledTarget();
        EXPECT_FALSE(t.parseXMLString(text));
        // The refused parse must leave the record untouched. Neither side sets supportsHDR, so
        // HLGSystemGamma is outside this comparison.
        EXPECT_EQ(filledTarget().toXMLString(true, true), t.toXMLString(true, true));
    }
}

TEST(TwdataTargetSetting, ChannelAccessors)
{
    TargetSetting::gamma_t::gamma_color c;
    // Without an argument the accessors convert the stored integers to fractions; with one they
    // store. An empty list gives an empty list.
    EXPECT_TRUE(c.lut_x().empty());
    EXPECT_TRUE(c.lut24_x().empty());
    // Each entry is multiplied by 65535 and rounded, so 0.5 gives 32767.5 and then 32768. The
    // negative entry is raised to 0, which matters because the stored type is unsigned.
    c.lut_x({0.5, -0.1, 1.0});
    EXPECT_EQ((std::vector<unsigned int>{32768, 0, 65535}), c.Lut);
    c.Lut = {0, 65535};
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), c.lut_x());

    // This list uses the scale up to 16777215 and has its own storage, so Lut must still hold the
    // two entries assigned before.
    c.lut24_x({-0.1, 1.0});
    EXPECT_EQ((std::vector<unsigned int>{0, 16777215}), c.Lut24);
    EXPECT_EQ((std::vector<unsigned int>{0, 65535}), c.Lut);
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), c.lut24_x());

    // Stored as 2.2 * 100 = 220 and divided again on reading. The result is compared with
    // EXPECT_DOUBLE_EQ, which allows for the last bits of floating-point arithmetic.
    c.formula_x(2.2);
    EXPECT_EQ(220u, c.Formula);
    EXPECT_DOUBLE_EQ(2.2, c.formula_x());

    TargetSetting::gamma_t g;
    // Uses the same factor of 100 as the channel formula: 1.2 becomes 120.
    g.hlgSystemGamma_x(1.2);
    EXPECT_EQ(120u, g.HLGSystemGamma);
    EXPECT_DOUBLE_EQ(1.2, g.hlgSystemGamma_x());
}

TEST(TwdataTargetSetting, ChromaticityAccessors)
{
    // The braces set all members to zero, so just the members assigned below carry data.
    colour in{};
    in.x = 0.3127;
    in.y = 0.329;
    in.X = 95.0; // not stored
    TargetSetting::white_point_t wp;
    // Each coordinate is multiplied by 10000: 0.3127 becomes 3127 and 0.329 becomes 3290.
    wp.coordinate_x(in);
    EXPECT_EQ(3127u, wp.x);
    EXPECT_EQ(3290u, wp.y);
    const colour out = wp.coordinate_x();
    EXPECT_DOUBLE_EQ(0.3127, out.x);
    EXPECT_DOUBLE_EQ(0.329, out.y);
    // The white point stores only x and y, so the 95.0 given for X cannot come back. The remaining
    // members of the result are zero rather than left unset.
    EXPECT_EQ(0.0, out.X);
    EXPECT_EQ(0.0, out.Y);
    EXPECT_EQ(0.0, out.L);
    EXPECT_EQ(0u, out.colourTemperature);

    TargetSetting::gamut_t g;
    colour red{};
    red.x = 0.64;
    red.y = 0.33;
    colour green{};
    green.x = 0.3;
    green.y = 0.6;
    colour blue{};
    blue.x = -0.15; // stored as 0
    blue.y = 0.06;
    // Each setter fills one primary. The different numbers for red, green and blue would reveal a
    // setter that wrote to the wrong one.
    g.red_x(red);
    g.green_x(green);
    g.blue_x(blue);
    EXPECT_EQ(6400u, g.Red.x);
    EXPECT_EQ(3300u, g.Red.y);
    EXPECT_EQ(3000u, g.Green.x);
    EXPECT_EQ(6000u, g.Green.y);
    // The negative input is clamped at 0 instead of wrapping round to a huge unsigned number. A
    // zero here also makes isNative() true, so such a gamut would be written without primaries.
    EXPECT_EQ(0u, g.Blue.x);
    EXPECT_EQ(600u, g.Blue.y);
    EXPECT_DOUBLE_EQ(0.64, g.red_x().x);
    EXPECT_DOUBLE_EQ(0.6, g.green_x().y);
    EXPECT_DOUBLE_EQ(0.06, g.blue_x().y);
    // As with the white point, a primary read back has only x and y filled in, and Z is zero.
    EXPECT_EQ(0.0, g.green_x().Z);
}

} // namespace
