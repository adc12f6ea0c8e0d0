// The profile data record: measured colours, target curves and their accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tw/ProfileData.h"

namespace {

using tw::ProfileData;

// Expected only where toXMLString gets true, true. With false, false the text begins at the root
// and has no line breaks, so those expectations leave this constant out.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
// Kept as an open start tag so that tests can append child elements. Where a self-closed root is
// expected, the last character is cut off and "/>" added.
const std::string kRootOpen = "<ProfileData Version=\"2\" MinorVersion=\"0\">";

// Gives each of the three curves a different Type, so one record runs through the three ways a
// curve is written. Numbers are held as millionths: 41240000 stands for 41.24 and a Formula of
// 2200000 for 2.2.
ProfileData filledProfileData()
{
    ProfileData d;
    // The ampersand is there to prove escaping: it must leave as &amp; and come back as a plain
    // character.
    d.Description = {"Display & mode 1", true};
    d.MeasuredXYZ.present = true;
    d.MeasuredXYZ.value.Red = {41240000, 21260000, 1930000};
    d.MeasuredXYZ.value.Green = {35760000, 71520000, 11920000};
    d.MeasuredXYZ.value.Blue = {18050000, 7220000, 95050000};
    d.MeasuredXYZ.value.White = {95050000, 100000000, 108900000};
    d.MeasuredXYZ.value.Black = {100000, 110000, 120000};
    d.RedTargetCurve.present = true;
    d.RedTargetCurve.value.Type = "Formula";
    d.RedTargetCurve.value.Formula = 2200000;
    d.GreenTargetCurve.present = true;
    d.GreenTargetCurve.value.Type = "Lut";
    d.GreenTargetCurve.value.Lut = {0, 500000, 1000000};
    d.BlueTargetCurve.present = true;
    d.BlueTargetCurve.value.Type = "LStar";
    // This table must not reach the text, because an LStar curve is written by its Type alone. The
    // round trip relies on it being filled here and empty after reading.
    d.BlueTargetCurve.value.Lut = {1, 2, 3};
    return d;
}

TEST(TwdataProfileData, FreshRecordWritesOnlyTheRoot)
{
    // No property is marked present, so nothing is written below the root and it closes itself.
    EXPECT_EQ(kDeclaration + "<ProfileData Version=\"2\" MinorVersion=\"0\"/>\n",
              ProfileData().toXMLString(true, true));
}

TEST(TwdataProfileData, FullDocumentExactText)
{
    // Pins element order as well as content. The single present flag of MeasuredXYZ yields five
    // elements, told apart by their Color attribute. For the curves Type picks the text: the
    // Formula number, the Lut entries joined by bars, or no text at all for LStar.
    EXPECT_EQ(kDeclaration + kRootOpen +
                  "\n"
                  "    <Description>Display &amp; mode 1</Description>\n"
                  "    <MeasuredXYZ Color=\"Red\">41240000|21260000|1930000</MeasuredXYZ>\n"
                  "    <MeasuredXYZ Color=\"Green\">35760000|71520000|11920000</MeasuredXYZ>\n"
                  "    <MeasuredXYZ Color=\"Blue\">18050000|7220000|95050000</MeasuredXYZ>\n"
                  "    <MeasuredXYZ Color=\"White\">95050000|100000000|108900000</MeasuredXYZ>\n"
                  "    <MeasuredXYZ Color=\"Black\">100000|110000|120000</MeasuredXYZ>\n"
                  "    <RedTargetCurve Type=\"Formula\">2200000</RedTargetCurve>\n"
                  "    <GreenTargetCurve Type=\"Lut\">0|500000|1000000</GreenTargetCurve>\n"
                  "    <BlueTargetCurve Type=\"LStar\"/>\n"
                  "</ProfileData>\n",
              filledProfileData().toXMLString(true, true));
}

TEST(TwdataProfileData, RoundTripOfAFullRecord)
{
    const ProfileData written = filledProfileData();
    ProfileData read;
    // Asserted rather than expected, since the comparisons below would say nothing about reading
    // if the parse had failed.
    ASSERT_TRUE(read.parseXMLString(written.toXMLString(true, true)));
    EXPECT_EQ(written.Description.value, read.Description.value);
    EXPECT_TRUE(read.MeasuredXYZ.present);
    EXPECT_EQ(written.MeasuredXYZ.value.White, read.MeasuredXYZ.value.White);
    EXPECT_EQ(written.MeasuredXYZ.value.Black, read.MeasuredXYZ.value.Black);
    EXPECT_EQ(2200000u, read.RedTargetCurve.value.Formula);
    EXPECT_EQ(written.GreenTargetCurve.value.Lut, read.GreenTargetCurve.value.Lut);
    EXPECT_TRUE(read.BlueTargetCurve.present);
    EXPECT_EQ("LStar", read.BlueTargetCurve.value.Type);
    EXPECT_TRUE(read.BlueTargetCurve.value.Lut.empty()); // only the curve's name travels
    // Covers the fields not compared one by one above, such as Red and Green. The lost LStar table
    // does not disturb it, because neither record writes that table.
    EXPECT_EQ(written.toXMLString(true, true), read.toXMLString(true, true));
}

TEST(TwdataProfileData, MeasuredColoursNeedAllFiveComplete)
{
    ProfileData d;
    // White is missing. An unknown Color such as Cyan, or an element with no Color, does not fill
    // the gap, yet neither makes the parse fail.
    ASSERT_TRUE(d.parseXMLString(kRootOpen + "<MeasuredXYZ Color=\"Red\">1|2|3</MeasuredXYZ>"
                                             "<MeasuredXYZ Color=\"Green\">4|5|6</MeasuredXYZ>"
                                             "<MeasuredXYZ Color=\"Blue\">7|8|9</MeasuredXYZ>"
                                             "<MeasuredXYZ Color=\"Black\">10|11|12</MeasuredXYZ>"
                                             "<MeasuredXYZ Color=\"Cyan\">13|14|15</MeasuredXYZ>"
                                             "<MeasuredXYZ>16|17|18</MeasuredXYZ></ProfileData>"));
    EXPECT_FALSE(d.MeasuredXYZ.present);
    // Four colours are now stored, but with the present flag off none of them is written and the
    // root closes itself.
    EXPECT_EQ(kRootOpen.substr(0, kRootOpen.size() - 1) + "/>", d.toXMLString(false, false));
    // The getter does not depend on the present flag. It divides the stored entries by one
    // million, so Blue's 9 becomes 0.000009, and a colour with no stored list, here White, reads
    // as zeros.
    const PrimaryColours c = d.measuredXYZ_x();
    EXPECT_DOUBLE_EQ(0.000001, c.red.X);
    EXPECT_DOUBLE_EQ(0.000009, c.blue.Z);
    EXPECT_DOUBLE_EQ(0.000011, c.black.Y);
    EXPECT_EQ(0.0, c.white.X);
    EXPECT_EQ(0.0, c.white.Y);
    EXPECT_EQ(0.0, c.white.Z);

    // A later element of the same colour wins; White completes the set.
    ASSERT_TRUE(d.parseXMLString(kRootOpen + "<MeasuredXYZ Color=\"White\">1|1|1</MeasuredXYZ>"
                                             "<MeasuredXYZ Color=\"White\">95|100|108</MeasuredXYZ></ProfileData>"));
    // The same record is parsed again, so Red, Green, Blue and Black are still held from the first
    // text and White alone makes the set complete.
    EXPECT_TRUE(d.MeasuredXYZ.present);
    // The second White replaces 1|1|1; entries of repeated elements are not joined into one list.
    EXPECT_EQ((std::vector<unsigned int>{95, 100, 108}), d.MeasuredXYZ.value.White);
}

TEST(TwdataProfileData, LongListMakesTheColoursAbsentAndTheGetterUsesThreeEntries)
{
    // Starts from a complete, present record, so the test shows that a later parse can take the
    // present flag away again.
    ProfileData d = filledProfileData();
    ASSERT_TRUE(d.parseXMLString(kRootOpen + "<MeasuredXYZ Color=\"Red\">1000000|2000000|3000000|4000000"
                                             "</MeasuredXYZ></ProfileData>"));
    EXPECT_FALSE(d.MeasuredXYZ.present);
    // Reading through the getter is more lenient than the present flag: 1000000 to 3000000 give
    // 1.0 to 3.0 and the fourth entry, 4000000, is passed over.
    const PrimaryColours c = d.measuredXYZ_x();
    EXPECT_DOUBLE_EQ(1.0, c.red.X);
    EXPECT_DOUBLE_EQ(3.0, c.red.Z);
    EXPECT_EQ(0.0, c.red.x);
    EXPECT_DOUBLE_EQ(95.05, c.white.X); // kept from before
}

TEST(TwdataProfileData, MeasuredSetterClampsAndMarksPresent)
{
    // The empty braces start the members at zero. The black list expected below relies on that, as
    // only its Y is set here.
    PrimaryColours colours{};
    colours.red.X = 0.4124;
    colours.red.Y = 0.2126;
    colours.red.Z = 0.0193;
    colours.red.x = 0.64; // not stored
    // Would scale to -1000, but the stored entries are unsigned, so the setter has to stop at 0.
    colours.black.Y = -0.001;
    ProfileData d;
    d.measuredXYZ_x(colours);
    EXPECT_TRUE(d.MeasuredXYZ.present);
    // Each component is multiplied by one million, for example 0.0193 to 19300. Going through the
    // setter also marks the colours present, which writing to the value directly does not.
    EXPECT_EQ((std::vector<unsigned int>{412400, 212600, 19300}), d.MeasuredXYZ.value.Red);
    EXPECT_EQ((std::vector<unsigned int>{0, 0, 0}), d.MeasuredXYZ.value.Black);
    const PrimaryColours back = d.measuredXYZ_x();
    EXPECT_DOUBLE_EQ(0.4124, back.red.X);
    // The 0.64 given to the setter has no place in the three stored entries, so it comes back as
    // zero.
    EXPECT_EQ(0.0, back.red.x);
}

TEST(TwdataProfileData, CurveAccessors)
{
    ProfileData::target_curve c;
    c.formula_x(2.2);
    EXPECT_EQ(2200000u, c.Formula);
    EXPECT_DOUBLE_EQ(2.2, c.formula_x());
    // Entries are scaled by one million one at a time, and a negative one becomes 0 without
    // shortening the list: -0.5 turns into 0 between 1000000 and 250000.
    c.lut_x({1.0, -0.5, 0.25});
    EXPECT_EQ((std::vector<unsigned int>{1000000, 0, 250000}), c.Lut);
    EXPECT_EQ((std::vector<double>{1.0, 0.0, 0.25}), c.lut_x());
    // Neither setter chooses a Type. A caller has to set it as well, because Type decides whether
    // Formula or Lut is written.
    EXPECT_TRUE(c.Type.empty());
}

TEST(TwdataProfileData, CurveReading)
{
    // Without a Type the curve is absent and its text ignored.
    ProfileData fresh;
    ASSERT_TRUE(fresh.parseXMLString(kRootOpen + "<RedTargetCurve>2200000</RedTargetCurve></ProfileData>"));
    EXPECT_FALSE(fresh.RedTargetCurve.present);
    // With no attribute and no Type held before, there is no way to tell a number from a table, so
    // the stored Formula keeps its initial 0.
    EXPECT_EQ(0u, fresh.RedTargetCurve.value.Formula);

    // A named curve keeps its stored table.
    ProfileData named;
    // Put in beforehand to show whether reading an LStar curve touches the table; the text 1|2
    // below must not replace it.
    named.RedTargetCurve.value.Lut = {4, 5};
    ASSERT_TRUE(named.parseXMLString(kRootOpen + "<RedTargetCurve Type=\"LStar\">1|2</RedTargetCurve></ProfileData>"));
    EXPECT_TRUE(named.RedTargetCurve.present);
    EXPECT_EQ("LStar", named.RedTargetCurve.value.Type);
    EXPECT_EQ((std::vector<unsigned int>{4, 5}), named.RedTargetCurve.value.Lut);

    // A missing attribute reads by the Type held before.
    ProfileData earlier;
    // Type is set but present is not, which separates the two: the held Type decides how the text
    // is read, while present follows the attribute.
    earlier.GreenTargetCurve.value.Type = "Lut";
    ASSERT_TRUE(earlier.parseXMLString(kRootOpen + "<GreenTargetCurve>7||8</GreenTargetCurve></ProfileData>"));
    EXPECT_FALSE(earlier.GreenTargetCurve.present);
    // The empty part between the two bars is skipped and does not become a 0, so 7||8 gives two
    // entries.
    EXPECT_EQ((std::vector<unsigned int>{7, 8}), earlier.GreenTargetCurve.value.Lut);

    // An empty Lut curve is written with an empty text and reads back present with the old table.
    ProfileData empty;
    // The inner braces hold Type, Formula and Lut in that order; the last value is the present
    // flag.
    empty.BlueTargetCurve = {{"Lut", 0, {}}, true};
    // An empty Lut gives a start and an end tag, unlike LStar, which gives a self-closed element.
    EXPECT_EQ(kRootOpen + "<BlueTargetCurve Type=\"Lut\"></BlueTargetCurve></ProfileData>",
              empty.toXMLString(false, false));
}

TEST(TwdataProfileData, RefusesOtherRecordsUnchanged)
{
    // Three ways to fail: a well-formed text with another root, no text at all, and the right root
    // left unclosed.
    for (const char* text : {"<MonitorParameter/>", "", "<ProfileData>"}) {
        SCOPED_TRACE(text);
        // Built anew for each text, so a change made by one failed parse could not hide in the
        // next round.
        ProfileData d = filledProfileData();
        EXPECT_FALSE(d.parseXMLString(text));
        EXPECT_EQ(filledProfileData().toXMLString(true, true), d.toXMLString(true, true));
    }
}

} // namespace
