// The self-calibration schedule: which fields each kind writes, and how every field is read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tw/SelfCalibrationSchedule.h"

namespace {

using tw::SelfCalibrationSchedule;

// The tests expect this prologue and its line break from toXMLString(true, true), and leave it out
// of the text they expect from toXMLString(false, false).
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

// Sets the flag with the value because the writer goes by the flag: a field that holds a value but
// is not marked present stays out of the text.
void set(tw::property<unsigned int>& field, unsigned int value)
{
    field.value = value;
    field.present = true;
}

// Every field present with a distinct value, so a written field shows which one it is.
SelfCalibrationSchedule filled(unsigned int kind)
{
    // The kind is the caller's choice, since it alone decides which of the present fields are
    // written. filled(3), for example, yields only IntervalHour and Timing. The numbers are
    // markers, not a plausible date: MonthOfQuarter is 11 and is expected in the text unchanged.
    SelfCalibrationSchedule s;
    set(s.Type, kind);
    set(s.IntervalMonth, 1);
    set(s.IntervalWeek, 2);
    set(s.IntervalHour, 3);
    set(s.ThWeek, 4);
    set(s.Weekday, 5);
    set(s.Hour, 6);
    set(s.Minute, 7);
    set(s.Year, 2026);
    set(s.Month, 9);
    set(s.Day, 10);
    set(s.MonthOfQuarter, 11);
    set(s.MonthOfBiannual, 12);
    // Timing holds text, so set(), which takes a numeric property, cannot fill it.
    s.Timing.value = "PowerSave";
    s.Timing.present = true;
    return s;
}

// Wraps one Type element in the indented root. The argument must bring its own four-space
// indentation and closing line break, because nothing is added around it here.
std::string document(const std::string& typeElement)
{
    return kDeclaration + "<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\">\n" + typeElement +
           "</SelfCalibrationSchedule>\n";
}

TEST(TwdataSelfCalibrationSchedule, FreshRecordWritesOnlyTheRoot)
{
    SelfCalibrationSchedule fresh;
    EXPECT_EQ(kDeclaration + "<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"/>\n",
              fresh.toXMLString(true, true));
    SelfCalibrationSchedule read;
    // Gives the record a value without marking it present, so the parse below can show whether it
    // resets values or only flags.
    read.Hour.value = 5;
    ASSERT_TRUE(read.parseXMLString(fresh.toXMLString(true, true)));
    EXPECT_FALSE(read.Type.present || read.Hour.present || read.Timing.present);
    // The text has no Hour, so the 5 from before the parse must still be there. A caller therefore
    // has to check present before using a value.
    EXPECT_EQ(5u, read.Hour.value);
    // Even the shortest text carries Version="1" on its root, so version counts as present after
    // the parse.
    EXPECT_TRUE(read.version.present);
}

TEST(TwdataSelfCalibrationSchedule, EachKindWritesItsFields)
{
    struct Case {
        unsigned int kind;
        const char* fields;
    };
    // Each row pairs a kind with the exact run of elements expected inside Type, in writing order:
    // kind 51 puts MonthOfQuarter before ThWeek. The last three kinds select no field of their
    // own, and 4294967295 also checks that the number is written as unsigned.
    const Case cases[] = {
        {1, "<IntervalMonth>1</IntervalMonth><ThWeek>4</ThWeek><Weekday>5</Weekday><Hour>6</Hour><Minute>7</Minute>"},
        {2, "<IntervalWeek>2</IntervalWeek><Weekday>5</Weekday><Hour>6</Hour><Minute>7</Minute>"},
        {3, "<IntervalHour>3</IntervalHour>"},
        {17, "<Year>2026</Year><Month>9</Month><Day>10</Day><Hour>6</Hour><Minute>7</Minute>"},
        {31, "<IntervalHour>3</IntervalHour>"},
        {32, "<Hour>6</Hour><Minute>7</Minute>"},
        {33, "<Weekday>5</Weekday><Hour>6</Hour><Minute>7</Minute>"},
        {50, "<ThWeek>4</ThWeek><Weekday>5</Weekday><Hour>6</Hour><Minute>7</Minute>"},
        {51, "<MonthOfQuarter>11</MonthOfQuarter><ThWeek>4</ThWeek><Weekday>5</Weekday><Hour>6</Hour>"
             "<Minute>7</Minute>"},
        {52, "<MonthOfBiannual>12</MonthOfBiannual><ThWeek>4</ThWeek><Weekday>5</Weekday><Hour>6</Hour>"
             "<Minute>7</Minute>"},
        {53, "<Month>9</Month><ThWeek>4</ThWeek><Weekday>5</Weekday><Hour>6</Hour><Minute>7</Minute>"},
        {0, ""},
        {99, ""},
        {4294967295u, ""},
    };
    for (const Case& c : cases) {
        // Adds the kind to a failure message, which otherwise would not show the row of the table
        // it came from.
        SCOPED_TRACE(c.kind);
        const SelfCalibrationSchedule s = filled(c.kind);
        // Comparing the whole text catches a surplus or misplaced field as well as a missing one.
        // Timing follows the kind's own fields and is expected for the unknown kinds too.
        EXPECT_EQ("<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"><Type Type=\"" + std::to_string(c.kind) +
                      "\">" + c.fields + "<Timing>PowerSave</Timing></Type></SelfCalibrationSchedule>",
                  s.toXMLString(false, false));
    }
}

TEST(TwdataSelfCalibrationSchedule, MonthlyScheduleExactText)
{
    SelfCalibrationSchedule s;
    set(s.Type, 1);
    set(s.IntervalMonth, 2);
    set(s.ThWeek, 3);
    set(s.Weekday, 4);
    set(s.Hour, 5);
    set(s.Minute, 6);
    s.Timing.value = "PowerSave";
    s.Timing.present = true;
    // The kind is an attribute of Type and the fields are its children, indented four spaces per
    // level. The numbers differ from those in filled(), so here IntervalMonth is 2 and Hour is 5.
    EXPECT_EQ(document("    <Type Type=\"1\">\n"
                       "        <IntervalMonth>2</IntervalMonth>\n"
                       "        <ThWeek>3</ThWeek>\n"
                       "        <Weekday>4</Weekday>\n"
                       "        <Hour>5</Hour>\n"
                       "        <Minute>6</Minute>\n"
                       "        <Timing>PowerSave</Timing>\n"
                       "    </Type>\n"),
              s.toXMLString(true, true));
}

TEST(TwdataSelfCalibrationSchedule, AbsentFieldsAreLeftOut)
{
    // A field is written only if the kind uses it and it is marked present. Here Hour meets the
    // first condition and fails the second; the daily record below has a Year with the opposite
    // case.
    SelfCalibrationSchedule weekly;
    set(weekly.Type, 2);
    set(weekly.IntervalWeek, 1);
    set(weekly.Weekday, 3);
    set(weekly.Minute, 30);
    weekly.Hour.value = 8; // absent: not written although the kind uses it
    EXPECT_EQ(document("    <Type Type=\"2\">\n"
                       "        <IntervalWeek>1</IntervalWeek>\n"
                       "        <Weekday>3</Weekday>\n"
                       "        <Minute>30</Minute>\n"
                       "    </Type>\n"),
              weekly.toXMLString(true, true));

    // Year is present but kind 32 has no use for it, so it is dropped. Timing was not set, so the
    // Type element ends after Minute.
    SelfCalibrationSchedule daily;
    set(daily.Type, 32);
    set(daily.Year, 2026);
    set(daily.Hour, 1);
    set(daily.Minute, 2);
    EXPECT_EQ(document("    <Type Type=\"32\">\n"
                       "        <Hour>1</Hour>\n"
                       "        <Minute>2</Minute>\n"
                       "    </Type>\n"),
              daily.toXMLString(true, true));

    // Kind 99 selects no schedule field, which removes Hour, while Timing depends only on its own
    // flag and stays.
    SelfCalibrationSchedule unknown;
    set(unknown.Type, 99);
    set(unknown.Hour, 1);
    unknown.Timing.value = "Immediate";
    unknown.Timing.present = true;
    EXPECT_EQ(document("    <Type Type=\"99\">\n"
                       "        <Timing>Immediate</Timing>\n"
                       "    </Type>\n"),
              unknown.toXMLString(true, true));

    // Without a kind nothing but the root is written.
    SelfCalibrationSchedule noKind = filled(1);
    // Only the flag is cleared and the value 1 remains, which shows that the flag decides. Timing
    // goes as well, although present, because it is written inside the Type element.
    noKind.Type.present = false;
    EXPECT_EQ(kDeclaration + "<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"/>\n",
              noKind.toXMLString(true, true));
}

TEST(TwdataSelfCalibrationSchedule, ReadsEveryFieldWhateverTheKind)
{
    SelfCalibrationSchedule s;
    // Kind 3 writes just IntervalHour and Timing, so finding the other fields filled proves that
    // reading does not filter by kind. The Unknown element is skipped and does not make the parse
    // fail.
    ASSERT_TRUE(
        s.parseXMLString("<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"><Type Type=\"3\">"
                         "<IntervalMonth>1</IntervalMonth><IntervalWeek>2</IntervalWeek><IntervalHour>3</IntervalHour>"
                         "<ThWeek>4</ThWeek><Weekday>5</Weekday><Hour>6</Hour><Minute>7</Minute><Year>2026</Year>"
                         "<Month>9</Month><Day>10</Day><MonthOfQuarter>11</MonthOfQuarter>"
                         "<MonthOfBiannual>12</MonthOfBiannual><Timing>PowerSave</Timing><Unknown>1</Unknown>"
                         "</Type></SelfCalibrationSchedule>"));
    // filled() uses the same numbers as the text above, so the two must be changed together.
    const SelfCalibrationSchedule expected = filled(3);
    // Pointers to members let one loop check both flag and value of the thirteen numeric fields. A
    // new numeric field needs an entry here as well as in filled() and in the text. Timing is of
    // another type and is checked separately.
    const tw::property<unsigned int> SelfCalibrationSchedule::*fields[] = {&SelfCalibrationSchedule::Type,
                                                                           &SelfCalibrationSchedule::IntervalMonth,
                                                                           &SelfCalibrationSchedule::IntervalWeek,
                                                                           &SelfCalibrationSchedule::IntervalHour,
                                                                           &SelfCalibrationSchedule::ThWeek,
                                                                           &SelfCalibrationSchedule::Weekday,
                                                                           &SelfCalibrationSchedule::Hour,
                                                                           &SelfCalibrationSchedule::Minute,
                                                                           &SelfCalibrationSchedule::Year,
                                                                           &SelfCalibrationSchedule::Month,
                                                                           &SelfCalibrationSchedule::Day,
                                                                           &SelfCalibrationSchedule::MonthOfQuarter,
                                                                           &SelfCalibrationSchedule::MonthOfBiannual};
    for (auto field : fields) {
        EXPECT_TRUE((s.*field).present);
        EXPECT_EQ((expected.*field).value, (s.*field).value);
    }
    EXPECT_TRUE(s.Timing.present);
    EXPECT_EQ("PowerSave", s.Timing.value);
    // Written back, only what kind 3 uses survives.
    EXPECT_EQ("<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"><Type Type=\"3\">"
              "<IntervalHour>3</IntervalHour><Timing>PowerSave</Timing></Type></SelfCalibrationSchedule>",
              s.toXMLString(false, false));
}

TEST(TwdataSelfCalibrationSchedule, RoundTripOfEveryKind)
{
    // These are the kinds that select at least one field in the table of EachKindWritesItsFields.
    for (unsigned int kind : {1u, 2u, 3u, 17u, 31u, 32u, 33u, 50u, 51u, 52u, 53u}) {
        SCOPED_TRACE(kind);
        const SelfCalibrationSchedule written = filled(kind);
        const std::string text = written.toXMLString(true, true);
        SelfCalibrationSchedule read;
        ASSERT_TRUE(read.parseXMLString(text));
        // Texts are compared rather than records, because fields the kind does not use are lost on
        // writing: after kind 32, Year is present in written but not in read.
        EXPECT_EQ(text, read.toXMLString(true, true));
        EXPECT_EQ(kind, read.Type.value);
        EXPECT_EQ("PowerSave", read.Timing.value);
        // Kinds 3 and 31 write an hour interval without a time of day, so they are the two for
        // which Minute may be absent.
        EXPECT_TRUE(read.Minute.present || kind == 3 || kind == 31);
    }
}

TEST(TwdataSelfCalibrationSchedule, MisplacedOrOddElements)
{
    // Timing beside Type instead of inside it is not read.
    SelfCalibrationSchedule beside;
    // The root has no Version attribute here, and the parse still succeeds.
    ASSERT_TRUE(beside.parseXMLString("<SelfCalibrationSchedule><Type Type=\"32\"><Hour>1</Hour></Type>"
                                      "<Timing>PowerSave</Timing></SelfCalibrationSchedule>"));
    EXPECT_FALSE(beside.Timing.present);
    EXPECT_TRUE(beside.Hour.present);

    // An unreadable kind is present; an empty one is absent and nothing below the root is written.
    SelfCalibrationSchedule unreadable;
    // Only presence is checked for the text "abc"; the number it turns into is left open.
    ASSERT_TRUE(unreadable.parseXMLString("<SelfCalibrationSchedule><Type Type=\"abc\"/></SelfCalibrationSchedule>"));
    EXPECT_TRUE(unreadable.Type.present);

    SelfCalibrationSchedule empty;
    ASSERT_TRUE(empty.parseXMLString(
        "<SelfCalibrationSchedule><Type Type=\"\"><Hour>4</Hour></Type></SelfCalibrationSchedule>"));
    EXPECT_FALSE(empty.Type.present);
    // Children are read even when the kind is absent. Hour is present here, yet the text written
    // next has no trace of it, because without a kind there is no Type element to hold it.
    EXPECT_TRUE(empty.Hour.present);
    EXPECT_EQ("<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"/>", empty.toXMLString(false, false));

    // Without a Type element every field turns absent but keeps its value.
    SelfCalibrationSchedule none = filled(1);
    // The record starts with its flags set, so the parse has to clear them actively, not just
    // leave them alone.
    ASSERT_TRUE(none.parseXMLString("<SelfCalibrationSchedule Version=\"1\" MinorVersion=\"0\"/>"));
    EXPECT_FALSE(none.Type.present || none.Hour.present || none.Timing.present);
    EXPECT_EQ(6u, none.Hour.value);
    EXPECT_EQ("PowerSave", none.Timing.value);
}

TEST(TwdataSelfCalibrationSchedule, RefusesOtherRecordsUnchanged)
{
    // The refused texts are another record's root, an empty string, a tag that breaks off, and a
    // root name that differs only in the case of its first letter, so names are matched
    // case-sensitively.
    for (const char* text : {"<TargetSetting Version=\"2\"><Type Type=\"1\"/></TargetSetting>", "", "<Self",
                             "<selfCalibrationSchedule/>"}) {
        SCOPED_TRACE(text);
        SelfCalibrationSchedule s = filled(17);
        EXPECT_FALSE(s.parseXMLString(text));
        // A refused text must not leave the record half changed: the fields kind 17 writes, from
        // Year to Minute, and Timing still give the same text as a newly filled record.
        EXPECT_EQ(filled(17).toXMLString(true, true), s.toXMLString(true, true));
        EXPECT_TRUE(s.Type.present);
    }
}

} // namespace
