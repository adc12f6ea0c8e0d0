// The record base: whole-record text, version attributes, where records attach, and the fixed-point rules.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "FixedPoint.h"
#include "tw/DataObject.h"
#include "tw/XMLDocument.h"

namespace {

// Ends with a newline because toXMLString(true, true) puts the declaration on a line of its own;
// the tests add the expected root text directly behind it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

// The smallest record: one text child.
class SampleRecord : public tw::DataObject {
public:
    // The two arguments become the values of version and minorVersion, with both present flags
    // left false, as FreshRecord checks.
    SampleRecord() : tw::DataObject(3, 4) {}
    bool parseXMLElement(tw::XMLElement root) override
    {
        // The name check comes before any field is touched, so a refused root cannot leave a
        // half-changed record. The comparison is case-sensitive: "sample" is refused.
        if (root.elementName() != "Sample")
            return false;
        parseVersionAttribute(root);
        root.getStringValue("Name", Name);
        return true;
    }
    tw::XMLElement appendXMLElement(tw::XMLNode& parent) const override
    {
        // The two calls are nested so that the root is created first and then given its
        // attributes; Name below has to go into that same element.
        tw::XMLElement root = appendVersionAttribute(appendRootXMLElement("Sample", parent));
        // A Name whose present flag is false adds no child, which is why the fresh record comes
        // out as a self-closing root.
        root.appendChildString("Name", Name, false);
        return root;
    }
    tw::property<std::string> Name;
};

TEST(TwdataDataObject, FreshRecord)
{
    SampleRecord record;
    EXPECT_FALSE(record.supportsHDR);
    EXPECT_EQ(3u, record.version.value);
    EXPECT_EQ(4u, record.minorVersion.value);
    EXPECT_FALSE(record.version.present);
    EXPECT_FALSE(record.minorVersion.present);
    EXPECT_EQ(kDeclaration + "<Sample Version=\"3\" MinorVersion=\"4\"/>\n", record.toXMLString(true, true));
}

TEST(TwdataDataObject, RefusedTextsLeaveTheRecordUnchanged)
{
    // Each tag is closed and the root name is right, so nesting depth is the one thing that can
    // get this text refused.
    std::string tooDeep;
    for (int i = 0; i < 1000; ++i)
        tooDeep += "<Sample>";
    for (int i = 0; i < 1000; ++i)
        tooDeep += "</Sample>";
    // The Other entry carries a version and a Name on purpose: if fields were read before the root
    // name was checked, both would show up in the record.
    const std::string refused[] = {
        "",
        "not xml",
        "<Sample><Name>x</Name>",
        "<Sample></Other>",
        "<?xml version=\"1.0\"?>",
        "<!-- only a comment -->",
        "<Other Version=\"9\"><Name>x</Name></Other>",
        "<sample><Name>x</Name></sample>",
        tooDeep,
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 60));
        SampleRecord record;
        // The value and flag are set beforehand because a default record could not show whether a
        // failed parse had cleared them.
        record.Name.value = "kept";
        record.Name.present = true;
        EXPECT_FALSE(record.parseXMLString(text));
        EXPECT_EQ("kept", record.Name.value);
        EXPECT_TRUE(record.Name.present);
        EXPECT_EQ(3u, record.version.value);
        EXPECT_FALSE(record.version.present);
    }
}

TEST(TwdataDataObject, VersionAttributes)
{
    struct Case {
        const char* attributes;
        unsigned int version;
        bool versionPresent;
        unsigned int minor;
        bool minorPresent;
    };
    // An empty Version counts as absent and keeps the constructor's 3. "12abc" is read up to the
    // first character that is no digit, giving 12 and present. A written 0 is a real value, so its
    // flag is set.
    const Case cases[] = {
        {"", 3, false, 4, false},
        {" Version=\"7\" MinorVersion=\"0\"", 7, true, 0, true},
        {" Version=\"\" MinorVersion=\"12abc\"", 3, false, 12, true},
        {" MinorVersion=\"99\"", 3, false, 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        SampleRecord record;
        ASSERT_TRUE(record.parseXMLString(std::string("<Sample") + c.attributes + "/>"));
        EXPECT_EQ(c.version, record.version.value);
        EXPECT_EQ(c.versionPresent, record.version.present);
        EXPECT_EQ(c.minor, record.minorVersion.value);
        EXPECT_EQ(c.minorPresent, record.minorVersion.present);
    }
    // Both numbers are written whatever their flags.
    SampleRecord record;
    ASSERT_TRUE(record.parseXMLString("<Sample Version=\"\"/>"));
    EXPECT_EQ(kDeclaration + "<Sample Version=\"3\" MinorVersion=\"4\"/>\n", record.toXMLString(true, true));
}

TEST(TwdataDataObject, RoundTripAndFirstRootOnly)
{
    SampleRecord record;
    // The ampersand and angle brackets have to be escaped on writing and decoded on reading for
    // the copy to match.
    record.Name.value = "a & <b>";
    record.Name.present = true;
    SampleRecord copy;
    ASSERT_TRUE(copy.parseXMLString(record.toXMLString(true, true)));
    EXPECT_EQ("a & <b>", copy.Name.value);
    EXPECT_TRUE(copy.Name.present);
    // The source record's own flag was false. The copy has it set because the writer puts out the
    // version regardless and the reader then finds it.
    EXPECT_TRUE(copy.version.present);

    SampleRecord first;
    // A second root does not make the text invalid; it is ignored, so Name stays "one".
    EXPECT_TRUE(first.parseXMLString("<Sample><Name>one</Name></Sample><Sample><Name>two</Name></Sample>"));
    EXPECT_EQ("one", first.Name.value);
}

TEST(TwdataDataObject, AppendsUnderDocumentElementOrNothing)
{
    SampleRecord record;
    record.Name.present = true;
    record.Name.value = "n";

    tw::XMLDocument document;
    tw::XMLElement outer = document.appendChild("Outer");
    tw::XMLElement appended = record.appendXMLElement(outer);
    EXPECT_EQ("Sample", appended.elementName());
    EXPECT_EQ(kDeclaration + "<Outer>\n"
                             "    <Sample Version=\"3\" MinorVersion=\"4\">\n"
                             "        <Name>n</Name>\n"
                             "    </Sample>\n"
                             "</Outer>\n",
              document.toXMLString(true, true));

    // A default-constructed element belongs to no document, so there is nowhere to attach the
    // record. The call reports this through an invalid result.
    tw::XMLElement invalid;
    EXPECT_FALSE(record.appendXMLElement(invalid).isValid());
}

TEST(TwdataDataObject, CopyCarriesTheHdrFlag)
{
    SampleRecord record;
    record.supportsHDR = true;
    record.version.value = 8;
    SampleRecord copy(record);
    EXPECT_TRUE(copy.supportsHDR);
    EXPECT_EQ(8u, copy.version.value);
}

TEST(TwdataFixedPoint, UnsignedRoundingRule)
{
    struct Case {
        double x;
        double scale;
        unsigned int stored;
    };
    // The rule is scale, add one half, cut off, and clamp to the unsigned range. 0.5 * 65535 =
    // 32767.5 becomes 32768, -0.1 becomes 0, and 5000 * 1e6 = 5e9 does not fit and becomes
    // 4294967295.
    const Case cases[] = {
        {-0.1, 1e6, 0},         {0.0000005, 1e6, 1},       {0.0000004, 1e6, 0},
        {0.5, 65535, 32768},    {1.0, 65535, 65535},       {2.2, 100, 220},
        {0.3127, 10000, 3127},  {1.0, 16777215, 16777215}, {5000.0, 1e6, 4294967295u},
        {1e300, 1e9, UINT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " at " << c.scale);
        EXPECT_EQ(c.stored, tw::fixed_point::toUnsigned(c.x, c.scale));
    }
    // NaN compares false with both bounds, so it needs its own outcome, which is 0.
    EXPECT_EQ(0u, tw::fixed_point::toUnsigned(std::nan(""), 100));
    EXPECT_DOUBLE_EQ(2.2, tw::fixed_point::fromUnsigned(220, 100));
}

TEST(TwdataFixedPoint, SignedRule)
{
    struct Case {
        double x;
        int stored;
    };
    // Truncation toward zero after adding one half: not symmetric for negative values.
    const Case cases[] = {{-0.0000024, -1}, {-0.0000026, -2},  {-0.0000007, 0},
                          {1.25, 1250000},  {-1e300, INT_MIN}, {1e300, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // At scale 1e6, -0.0000024 gives -2.4 + 0.5 = -1.9 and is cut to -1, while -0.0000026
        // gives -2.1 and is cut to -2. Values outside the int range stop at INT_MIN or INT_MAX.
        EXPECT_EQ(c.stored, tw::fixed_point::toSigned(c.x, 1e6));
    }
    EXPECT_EQ(0, tw::fixed_point::toSigned(std::nan(""), 1e6));
    EXPECT_DOUBLE_EQ(-0.000001, tw::fixed_point::fromSigned(-1, 1e6));
}

} // namespace
