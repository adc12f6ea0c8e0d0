// Calibration-mode and standard-mode results: basic data, measurement lists and the per-mode result list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tw/BasicData.h"
#include "tw/CalibrationModeResult.h"
#include "tw/MeasurementData.h"
#include "tw/StandardModeResult.h"

namespace {

using tw::BasicData;
using tw::CalibrationModeResult;
using tw::CalibrationModeResultObject;
using tw::MeasurementData;
using tw::MeasurementDataObject;
using tw::StandardModeResult;

// Shared by the four kinds of record below. Their root tags are spelled out in each expectation,
// since StandardModeResult has Version 1 and the others Version 2.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

// The values differ from one another, so two fields swapped in writing or reading would show up in
// the exact text.
BasicData filledBasicData()
{
    BasicData b;
    b.UsageHours = {1200, true};
    b.UsageMinutes = {30, true};
    b.ColorSensorID = {301, true};
    b.ColorSensorName = {"Built-In", true};
    b.ColorSensorSerial = {"S1", true};
    b.ColorSensorCorrection = {2, true};
    b.ReferenceColorSensorID = {17, true};
    b.ReferenceColorSensorName = {"Reference", true};
    b.ReferenceColorSensorSerial = {"R9", true};
    b.ColorSensorCorrelationID = {5, true};
    // Exactly three entries in millionths, 95047000 for 95.047. Another length would keep the
    // element out of the text.
    b.CorrelationTargetWhite = {{95047000, 100000000, 108883000}, true};
    b.JustCalibratedWhite = {{95000000, 99900000, 108800000}, true};
    b.BackLightLightingTime = {4000, true};
    b.Software = {"3.1.0", true};
    return b;
}

// Makes a patch whose five lists all have the length needed for writing: four entries for CMYK,
// three for the others. The argument ends up in the last entry of RGB and XYZ, which makes patches
// distinguishable. It must not be negative, as RGB is unsigned.
MeasurementDataObject fullPatch(int k)
{
    MeasurementDataObject m;
    // The cast is needed because a braced list does not accept a narrowing conversion from a
    // non-constant int to unsigned int.
    m.RGB = {255, 128, static_cast<unsigned int>(k)};
    m.CMYK = {0, 10, 20, 30};
    // Negative entries appear in XYZ, CIELAB and PQR, whose lists are signed; the other two hold
    // unsigned numbers.
    m.XYZ = {95047000, -1, k};
    m.CIELAB = {100000000, -2400, 3};
    m.PQR = {1, 2, -3};
    return m;
}

TEST(TwdataResultRecords, FreshRecordsWriteOnlyTheirRoots)
{
    EXPECT_EQ(kDeclaration + "<BasicData Version=\"2\" MinorVersion=\"0\"/>\n", BasicData().toXMLString(true, true));
    EXPECT_EQ(kDeclaration + "<MeasurementData Version=\"2\" MinorVersion=\"0\"/>\n",
              MeasurementData().toXMLString(true, true));
    EXPECT_EQ(kDeclaration + "<StandardModeResult Version=\"1\" MinorVersion=\"0\"/>\n",
              StandardModeResult().toXMLString(true, true));
    EXPECT_EQ(kDeclaration + "<CalibrationModeResult Version=\"2\" MinorVersion=\"0\"/>\n",
              CalibrationModeResult().toXMLString(true, true));
}

TEST(TwdataBasicData, FullDocumentExactTextAndRoundTrip)
{
    const BasicData b = filledBasicData();
    const std::string text = b.toXMLString(true, true);
    EXPECT_EQ(kDeclaration + "<BasicData Version=\"2\" MinorVersion=\"0\">\n"
                             "    <UsageHours>1200</UsageHours>\n"
                             "    <UsageMinutes>30</UsageMinutes>\n"
                             "    <ColorSensorID>301</ColorSensorID>\n"
                             "    <ColorSensorName>Built-In</ColorSensorName>\n"
                             "    <ColorSensorSerial>S1</ColorSensorSerial>\n"
                             "    <ColorSensorCorrection>2</ColorSensorCorrection>\n"
                             "    <ReferenceColorSensorID>17</ReferenceColorSensorID>\n"
                             "    <ReferenceColorSensorName>Reference</ReferenceColorSensorName>\n"
                             "    <ReferenceColorSensorSerial>R9</ReferenceColorSensorSerial>\n"
                             "    <ColorSensorCorrelationID>5</ColorSensorCorrelationID>\n"
                             "    <CorrelationTargetWhite>95047000|100000000|108883000</CorrelationTargetWhite>\n"
                             "    <JustCalibratedWhite>95000000|99900000|108800000</JustCalibratedWhite>\n"
                             "    <BackLightLightingTime>4000</BackLightLightingTime>\n"
                             "    <Software>3.1.0</Software>\n"
                             "</BasicData>\n",
              text);
    BasicData read;
    ASSERT_TRUE(read.parseXMLString(text));
    // Writing the reread record must give the same text, which covers the fourteen fields without
    // comparing them one by one.
    EXPECT_EQ(text, read.toXMLString(true, true));
    EXPECT_TRUE(read.JustCalibratedWhite.present && read.Software.present && read.UsageHours.present);
}

TEST(TwdataBasicData, WhitesNeedExactlyThreeEntriesToBeWritten)
{
    BasicData b;
    // Both whites are marked present but have the wrong length, one too long and one too short.
    // The flag alone is therefore not enough to get a white written.
    b.CorrelationTargetWhite = {{1, 2, 3, 4}, true};
    b.JustCalibratedWhite = {{1, 2}, true};
    EXPECT_EQ("<BasicData Version=\"2\" MinorVersion=\"0\"/>", b.toXMLString(false, false));

    BasicData read;
    // Reading is more lenient than writing: four entries are stored and marked present, although a
    // white of that length would be left out when the record is written again.
    ASSERT_TRUE(read.parseXMLString("<BasicData><CorrelationTargetWhite>1000000|2000000|3000000|4000000"
                                    "</CorrelationTargetWhite></BasicData>"));
    EXPECT_TRUE(read.CorrelationTargetWhite.present);
    EXPECT_EQ(4u, read.CorrelationTargetWhite.value.size());
    // Takes the first three entries divided by one million and ignores the fourth, so Z is 3.0.
    const colour c = read.correlationTargetWhite_x();
    EXPECT_DOUBLE_EQ(1.0, c.X);
    EXPECT_DOUBLE_EQ(3.0, c.Z);
    // A white that was never set reads as zeros, so a caller who must tell it from a real zero has
    // to look at the present flag.
    EXPECT_EQ(0.0, read.justCalibratedWhite_x().X);
}

TEST(TwdataBasicData, WhiteAccessors)
{
    colour white{};
    white.X = -0.2;
    white.Y = 100.0;
    white.Z = 108.883;
    white.x = 0.3127; // not stored
    BasicData b;
    b.correlationTargetWhite_x(white);
    EXPECT_TRUE(b.CorrelationTargetWhite.present);
    // The negative X is clamped to 0 because the list is unsigned; 108.883 becomes 108883000.
    EXPECT_EQ((std::vector<unsigned int>{0, 100000000, 108883000}), b.CorrelationTargetWhite.value);
    b.justCalibratedWhite_x(white);
    EXPECT_TRUE(b.JustCalibratedWhite.present);
    const colour back = b.justCalibratedWhite_x();
    EXPECT_DOUBLE_EQ(100.0, back.Y);
    EXPECT_EQ(0.0, back.x);
    // Two entries are too few for a colour. The getter then returns zeros and does not fill in the
    // two it has.
    b.JustCalibratedWhite.value = {1, 2};
    EXPECT_EQ(0.0, b.justCalibratedWhite_x().X);
}

TEST(TwdataMeasurementData, OnlyCompleteListsAreWritten)
{
    MeasurementData d;
    // The RGB list is one entry short and is dropped, but the complete CMYK list keeps the item
    // alive.
    MeasurementDataObject partial;
    partial.RGB = {1, 2};
    partial.CMYK = {1, 2, 3, 4};
    MeasurementDataObject incomplete;
    // One list too long and one too short: nothing in this item can be written, so its
    // Measurements element is left out altogether.
    incomplete.RGB = {1, 2, 3, 4};
    incomplete.XYZ = {1};
    // Only the value is assigned, not the present flag; the list is written all the same. Of the
    // four items two reach the text.
    d.items.value = {fullPatch(7), partial, MeasurementDataObject(), incomplete};
    const std::string text = d.toXMLString(true, true);
    EXPECT_EQ(kDeclaration + "<MeasurementData Version=\"2\" MinorVersion=\"0\">\n"
                             "    <Measurements>\n"
                             "        <RGB>255|128|7</RGB>\n"
                             "        <CMYK>0|10|20|30</CMYK>\n"
                             "        <XYZ>95047000|-1|7</XYZ>\n"
                             "        <CIELAB>100000000|-2400|3</CIELAB>\n"
                             "        <PQR>1|2|-3</PQR>\n"
                             "    </Measurements>\n"
                             "    <Measurements>\n"
                             "        <CMYK>1|2|3|4</CMYK>\n"
                             "    </Measurements>\n"
                             "</MeasurementData>\n",
              text);
    MeasurementData read;
    ASSERT_TRUE(read.parseXMLString(text));
    ASSERT_EQ(2u, read.items.value.size());
    EXPECT_EQ(fullPatch(7).XYZ, read.items.value[0].XYZ);
    // The two RGB entries were not in the text, so they are gone after the round trip.
    EXPECT_TRUE(read.items.value[1].RGB.empty());
}

TEST(TwdataMeasurementData, ReadingKeepsOnlyItemsWithData)
{
    MeasurementData d;
    // An item from before, to show that a parse replaces the list and does not append to it.
    d.items.value = {fullPatch(1)};
    // The first Measurements has no children and the second only empty texts, so both are dropped.
    // The third has one usable list and is kept, while the unknown element is passed over.
    ASSERT_TRUE(d.parseXMLString("<MeasurementData><Measurements/><Measurements><RGB></RGB><XYZ></XYZ>"
                                 "</Measurements><Measurements><PQR>-1|2|3|4</PQR></Measurements><Other/>"
                                 "</MeasurementData>"));
    EXPECT_TRUE(d.items.present);
    ASSERT_EQ(1u, d.items.value.size());
    const MeasurementDataObject& m = d.items.value[0];
    // The length is not checked on reading: the fourth entry is kept as it came.
    EXPECT_EQ((std::vector<int>{-1, 2, 3, 4}), m.PQR);
    EXPECT_TRUE(m.RGB.empty() && m.CMYK.empty() && m.XYZ.empty() && m.CIELAB.empty());

    MeasurementData empty;
    empty.items.value = {fullPatch(1)};
    ASSERT_TRUE(empty.parseXMLString("<MeasurementData/>"));
    // A successful parse marks the list present even when the root has no children, so present
    // here does not mean that there is data. The earlier item is cleared.
    EXPECT_TRUE(empty.items.present);
    EXPECT_TRUE(empty.items.value.empty());
}

TEST(TwdataMeasurementData, PatchAccessors)
{
    // The setters use different scales: RGB times 255, CMYK times 100, and XYZ, CIELAB and PQR
    // times one million.
    MeasurementDataObject m;
    colour c{};
    c.red = 1.0;
    c.green = 0.5;
    c.blue = -0.1;
    c.cyan = 0.25;
    c.magenta = 1.0;
    c.yellow = 0.0;
    c.black = 0.005;
    c.X = -0.0000024;
    c.Y = -0.0000026;
    c.Z = 0.0000026;
    c.L = 50.0;
    c.a = -0.0000007;
    c.b = 12.5;
    m.RGB_x(c);
    m.CMYK_x(c);
    m.XYZ_x(c);
    m.CIELAB_x(c);
    m.PQR_x(c);
    // 0.5 times 255 is 127.5, which rounds up to 128; the negative blue is clamped to 0.
    EXPECT_EQ((std::vector<unsigned int>{255, 128, 0}), m.RGB);
    // 0.005 times 100 is 0.5 and rounds up to 1, the last entry, since black follows cyan, magenta
    // and yellow.
    EXPECT_EQ((std::vector<unsigned int>{25, 100, 0, 1}), m.CMYK);
    // These numbers fit adding one half and then cutting off the fraction: -2.4 becomes -1.9 and
    // so -1, -2.6 becomes -2.1 and so -2, and 2.6 becomes 3.1 and so 3. Signed lists are not
    // clamped at zero.
    EXPECT_EQ((std::vector<int>{-1, -2, 3}), m.XYZ);
    // The middle entry follows the same steps: -0.7 plus one half is -0.2, which ends as 0.
    EXPECT_EQ((std::vector<int>{50000000, 0, 12500000}), m.CIELAB);
    // PQR_x takes its numbers from the same X, Y and Z members as XYZ_x, so one input gives two
    // equal lists.
    EXPECT_EQ(m.XYZ, m.PQR);

    const colour rgb = m.RGB_x();
    EXPECT_DOUBLE_EQ(1.0, rgb.red);
    // Storing in whole steps loses precision: 0.5 went in and 128/255, about 0.502, comes back. In
    // the same way a black of 0.005 returns as 0.01.
    EXPECT_DOUBLE_EQ(128.0 / 255.0, rgb.green);
    // Each getter fills just the members of its own list, so the result of RGB_x carries no XYZ
    // numbers.
    EXPECT_EQ(0.0, rgb.X);
    EXPECT_DOUBLE_EQ(0.25, m.CMYK_x().cyan);
    EXPECT_DOUBLE_EQ(0.01, m.CMYK_x().black);
    EXPECT_DOUBLE_EQ(-0.000001, m.XYZ_x().X);
    EXPECT_DOUBLE_EQ(50.0, m.CIELAB_x().L);
    EXPECT_EQ(0.0, m.CIELAB_x().X);
    EXPECT_DOUBLE_EQ(0.000003, m.PQR_x().Z);

    // Short lists read as the zero colour; extra entries are ignored.
    MeasurementDataObject odd;
    odd.RGB = {255, 255};
    odd.CMYK = {1, 2, 3};
    odd.XYZ = {1000000, 0};
    EXPECT_EQ(0.0, odd.RGB_x().red);
    EXPECT_EQ(0.0, odd.CMYK_x().cyan);
    EXPECT_EQ(0.0, odd.XYZ_x().X);
    odd.RGB = {51, 102, 153, 204};
    // 153 / 255 is 0.6; the fourth entry, 204, has no effect.
    EXPECT_DOUBLE_EQ(0.6, odd.RGB_x().blue);
}

TEST(TwdataStandardModeResult, MeasurementsOnlyWhenPresent)
{
    StandardModeResult r;
    // The nested list has data but the member is not marked present, so the result is written as a
    // bare root. Filling the value is not enough here.
    r.MeasurementData.value.items.value = {fullPatch(1)};
    EXPECT_EQ("<StandardModeResult Version=\"1\" MinorVersion=\"0\"/>", r.toXMLString(false, false));
    r.MeasurementData.present = true;
    const std::string text = r.toXMLString(false, false);
    // The nested record brings its own version attributes. Only the beginning is compared, up to
    // the first RGB list; the rest is left to the parse below.
    EXPECT_NE(std::string::npos, text.find("<StandardModeResult Version=\"1\" MinorVersion=\"0\"><MeasurementData "
                                           "Version=\"2\" MinorVersion=\"0\"><Measurements><RGB>255|128|1</RGB>"));
    StandardModeResult read;
    ASSERT_TRUE(read.parseXMLString(text));
    EXPECT_TRUE(read.MeasurementData.present);
    ASSERT_EQ(1u, read.MeasurementData.value.items.value.size());

    StandardModeResult missing;
    ASSERT_TRUE(missing.parseXMLString("<StandardModeResult/>"));
    // Contrast with MeasurementData read on its own, where an empty root still sets the list's
    // flag: here the flag needs the element itself.
    EXPECT_FALSE(missing.MeasurementData.present);
}

// The index goes into both Index and Name, so entries in a list can be told apart after a round
// trip. Nested records carry a present flag of their own, apart from the flags of the fields
// inside them.
CalibrationModeResultObject filledMode(unsigned int index)
{
    CalibrationModeResultObject m;
    m.Type = {"Calibration", true};
    m.Index = {index, true};
    m.Name = {"Cal" + std::to_string(index), true};
    m.CalibratedTime = {"2026-12-21 10:00:00", true};
    m.BasicData = {filledBasicData(), true};
    m.MeasurementData.present = true;
    m.MeasurementData.value.items.value = {fullPatch(1), fullPatch(2)};
    m.MonitorParameter.present = true;
    m.MonitorParameter.value.Brightness = {100, true};
    // An identity matrix of nine numbers. The setter marks the matrix present, which the round
    // trip below checks.
    m.MonitorParameter.value.emulationMatrix_x({1, 0, 0, 0, 1, 0, 0, 0, 1});
    m.ProfileData.present = true;
    m.ProfileData.value.Description = {"Cal", true};
    // The inner values are Availability, Index and Name, in that order.
    m.EmulationLUT = {{1, 2, "Film"}, true};
    return m;
}

TEST(TwdataCalibrationModeResult, ExactTextOfASmallEntry)
{
    CalibrationModeResult r;
    // Has just an index and a lookup table entry, to show what is written for members that are not
    // present.
    CalibrationModeResultObject untyped;
    untyped.Index = {4, true};
    untyped.EmulationLUT = {{0, 3, ""}, true};
    r.items.value = {untyped};
    // Two things appear although their flags are off: the Type attribute, empty, and a bare
    // ProfileData element. The other absent records are left out, and so is the empty Name inside
    // EmulationLUT.
    EXPECT_EQ(kDeclaration + "<CalibrationModeResult Version=\"2\" MinorVersion=\"0\">\n"
                             "    <ColorMode Type=\"\">\n"
                             "        <Index>4</Index>\n"
                             "        <ProfileData Version=\"2\" MinorVersion=\"0\"/>\n"
                             "        <EmulationLUT>\n"
                             "            <Availability>0</Availability>\n"
                             "            <Index>3</Index>\n"
                             "        </EmulationLUT>\n"
                             "    </ColorMode>\n"
                             "</CalibrationModeResult>\n",
              r.toXMLString(true, true));

    CalibrationModeResult read;
    ASSERT_TRUE(read.parseXMLString(r.toXMLString(true, true)));
    ASSERT_EQ(1u, read.items.value.size());
    const CalibrationModeResultObject& m = read.items.value[0];
    // The round trip changes the flags: Type and ProfileData were absent in the original entry but
    // present after reading, because both were written anyway.
    EXPECT_TRUE(m.Type.present);
    EXPECT_EQ("", m.Type.value);
    EXPECT_TRUE(m.ProfileData.present);
    EXPECT_FALSE(m.BasicData.present || m.MeasurementData.present || m.MonitorParameter.present);
    EXPECT_TRUE(m.EmulationLUT.present);
    EXPECT_EQ(3u, m.EmulationLUT.value.Index);
}

TEST(TwdataCalibrationModeResult, RoundTripOfFilledEntries)
{
    CalibrationModeResult r;
    for (unsigned int i = 0; i < 3; ++i)
        r.items.value.push_back(filledMode(i));
    // Switched off in the middle entry only, so its neighbours show that one absent member does
    // not affect the others.
    r.items.value[1].MonitorParameter.present = false; // not written, so absent after reading
    const std::string text = r.toXMLString(true, true);
    CalibrationModeResult read;
    ASSERT_TRUE(read.parseXMLString(text));
    // Compares the complete nested content; the checks below then pick one value from each level
    // of the last entry.
    EXPECT_EQ(text, read.toXMLString(true, true));
    ASSERT_EQ(3u, read.items.value.size());
    const CalibrationModeResultObject& m = read.items.value[2];
    EXPECT_EQ("Cal2", m.Name.value);
    EXPECT_EQ("2026-12-21 10:00:00", m.CalibratedTime.value);
    EXPECT_EQ(301u, m.BasicData.value.ColorSensorID.value);
    EXPECT_EQ(2u, m.MeasurementData.value.items.value.size());
    EXPECT_TRUE(m.MonitorParameter.value.EmulationMatrix.present);
    EXPECT_EQ("Cal", m.ProfileData.value.Description.value);
    EXPECT_EQ("Film", m.EmulationLUT.value.Name);
    EXPECT_FALSE(read.items.value[1].MonitorParameter.present);
    EXPECT_TRUE(read.items.value[1].BasicData.present);
}

TEST(TwdataCalibrationModeResult, EveryColorModeElementGivesAnItem)
{
    CalibrationModeResult r;
    // An old entry that must be gone afterwards, as a successful parse replaces the list.
    r.items.value = {filledMode(9)};
    // An empty ColorMode still makes an item, unlike an empty Measurements, which is dropped. The
    // unknown element between the two makes none.
    ASSERT_TRUE(r.parseXMLString("<CalibrationModeResult><ColorMode/><Other/><ColorMode Type=\"Standard\">"
                                 "<BasicData/><EmulationLUT><Name>x</Name></EmulationLUT></ColorMode>"
                                 "</CalibrationModeResult>"));
    ASSERT_EQ(2u, r.items.value.size());
    EXPECT_FALSE(r.items.value[0].Type.present);
    EXPECT_FALSE(r.items.value[0].ProfileData.present);
    // An empty BasicData element is enough to mark the member present, even though none of its
    // fields were given.
    EXPECT_TRUE(r.items.value[1].BasicData.present);
    EXPECT_TRUE(r.items.value[1].EmulationLUT.present);
    // The text has no Availability, so the number reads as 0 while the EmulationLUT as a whole is
    // present.
    EXPECT_EQ(0u, r.items.value[1].EmulationLUT.value.Availability);
    EXPECT_EQ("x", r.items.value[1].EmulationLUT.value.Name);
}

TEST(TwdataResultRecords, RefuseOtherRecordsUnchanged)
{
    // Each text is given to four kinds of record. The third is cut off inside the start tag of
    // BasicData, and the fourth has the MeasurementData root but an unclosed child, so a matching
    // root name alone is not enough.
    const char* const texts[] = {"", "<Other/>", "<BasicData", "<MeasurementData><X></MeasurementData>"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        BasicData b = filledBasicData();
        EXPECT_FALSE(b.parseXMLString(text));
        EXPECT_EQ(filledBasicData().toXMLString(true, true), b.toXMLString(true, true));
        MeasurementData d;
        d.items.value = {fullPatch(1)};
        EXPECT_FALSE(d.parseXMLString(text));
        EXPECT_EQ(1u, d.items.value.size());
        // A successful parse would have set this flag, so it also shows that a refused text leaves
        // the flags alone, not just the items.
        EXPECT_FALSE(d.items.present);
        StandardModeResult s;
        s.MeasurementData.present = true;
        EXPECT_FALSE(s.parseXMLString(text));
        EXPECT_TRUE(s.MeasurementData.present);
        CalibrationModeResult c;
        c.items.value = {filledMode(1)};
        EXPECT_FALSE(c.parseXMLString(text));
        EXPECT_EQ(1u, c.items.value.size());
    }
}

} // namespace
