// The value rules of the XML handles: numbers, booleans, lists, presence, appenders and printing.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "tw/XMLDocument.h"
#include "tw/XMLElement.h"
#include "tw/split_string.h"

namespace {

// Expected first line of print-outs made with both toXMLString flags true, including its line
// break. Expectations for other flag values must leave it out.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

// A parsed document whose root holds the given children.
class ParsedRoot {
public:
    // The root handle is fetched even when parsing failed, so a test asserts ok before it uses
    // root. The handle is declared after document and therefore goes away before the document it
    // came from.
    explicit ParsedRoot(const std::string& children)
    {
        ok = document.parseXMLString("<Root>" + children + "</Root>");
        root = document.rootElement();
    }
    tw::XMLDocument document;
    tw::XMLElement root;
    bool ok = false;
};

// Reads one text through both the signed and the unsigned getter. Leading blanks and a sign are
// accepted, and conversion stops at the first character that is not a digit, so "12abc" gives 12
// and "0042" is decimal 42.
TEST(TwdataXmlNumbers, TextToNumberRule)
{
    struct Case {
        const char* text;
        int asInt;
        unsigned int asUInt;
    };
    // Out of range, the two getters differ: the signed one clamps, the unsigned one wraps modulo
    // 2^32. So "4294967295" reads as 2147483647 signed, and "-4294967295" reads as 4294967296 -
    // 4294967295 = 1 unsigned. The smallest int is spelled -2147483647 - 1 because 2147483648 does
    // not fit an int literal.
    const Case cases[] = {
        {"12abc", 12, 12u},
        {" 7 ", 7, 7u},
        {"-1", -1, 4294967295u},
        {"+5", 5, 5u},
        {"0042", 42, 42u},
        {"-2147483648", -2147483647 - 1, 2147483648u},
        {"4294967295", 2147483647, 4294967295u},
        {"-4294967295", -2147483647 - 1, 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedRoot doc(std::string("<N>") + c.text + "</N>");
        ASSERT_TRUE(doc.ok);
        tw::property<int> i;
        tw::property<unsigned int> u;
        EXPECT_TRUE(doc.root.getIntValue("N", i).isValid());
        EXPECT_TRUE(doc.root.getUIntValue("N", u).isValid());
        EXPECT_TRUE(i.present);
        EXPECT_TRUE(u.present);
        EXPECT_EQ(c.asInt, i.value);
        EXPECT_EQ(c.asUInt, u.value);
    }
}

// Presence depends on there being text, not on the text being a number. In " - 3" the blank after
// the sign ends the conversion before a digit is seen, so the result is 0 and not -3.
TEST(TwdataXmlNumbers, TextWithoutDigitsIsStillPresent)
{
    ParsedRoot doc("<N>abc</N><M> - 3</M>");
    ASSERT_TRUE(doc.ok);
    tw::property<unsigned int> n;
    tw::property<int> m;
    doc.root.getUIntValue("N", n);
    doc.root.getIntValue("M", m);
    EXPECT_TRUE(n.present);
    EXPECT_TRUE(m.present);
    EXPECT_EQ(0u, n.value);
    EXPECT_EQ(0, m.value);
}

// Numeric attributes convert like element text, and an empty attribute is treated like a missing
// one: the returned handle is invalid, present is false and value keeps what it had.
TEST(TwdataXmlNumbers, AttributesFollowTheSameRule)
{
    ParsedRoot doc("<E A=\"12abc\" B=\"-1\" C=\"\"/>");
    ASSERT_TRUE(doc.ok);
    tw::XMLElement e = doc.root.getElement("E");
    tw::property<int> a;
    tw::property<unsigned int> b;
    tw::property<unsigned int> c;
    // A starting value other than 0 tells "left alone" apart from "converted to 0".
    c.value = 9;
    tw::property<unsigned int> missing;
    missing.value = 8;
    // Starts as true so that the check below proves a failed read clears the flag, rather than
    // merely not setting it.
    missing.present = true;
    EXPECT_TRUE(e.getAttributeInt("A", a).isValid());
    EXPECT_TRUE(e.getAttributeUInt("B", b).isValid());
    EXPECT_FALSE(e.getAttributeUInt("C", c).isValid());
    EXPECT_FALSE(e.getAttributeUInt("D", missing).isValid());
    EXPECT_EQ(12, a.value);
    EXPECT_TRUE(a.present);
    EXPECT_EQ(4294967295u, b.value);
    EXPECT_TRUE(b.present);
    EXPECT_EQ(9u, c.value);
    EXPECT_FALSE(c.present);
    EXPECT_EQ(8u, missing.value);
    EXPECT_FALSE(missing.present);

    // An empty attribute still counts for a text property.
    tw::property<std::string> s;
    // Must be overwritten with the empty string. String elements differ here: an empty element
    // leaves the old value in place.
    s.value = "kept";
    EXPECT_TRUE(e.getAttributeString("C", s).isValid());
    EXPECT_TRUE(s.present);
    EXPECT_EQ("", s.value);
}

// The comparison is exact. Mixed case, "1" and even a leading blank give false, although numbers
// do skip leading blanks. Unknown words are not an error: the handle is valid and the property is
// present.
TEST(TwdataXmlBooleans, OnlyTrueInLowerOrUpperCaseIsTrue)
{
    struct Case {
        const char* text;
        bool value;
    };
    const Case cases[] = {{"true", true}, {"TRUE", true},   {"True", false}, {"1", false},
                          {"yes", false}, {"false", false}, {" true", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedRoot doc(std::string("<B>") + c.text + "</B>");
        ASSERT_TRUE(doc.ok);
        tw::property<bool> b;
        // Starts from the opposite of the expected result, so a getter that forgot to assign would
        // fail in every case.
        b.value = !c.value;
        EXPECT_TRUE(doc.root.getBoolValue("B", b).isValid());
        EXPECT_TRUE(b.present);
        EXPECT_EQ(c.value, b.value);
    }
}

// Runs the same reads on an open-and-close pair, a self-closing element and a missing one. The
// first two must behave alike.
TEST(TwdataXmlPresence, EmptyAndMissingElements)
{
    ParsedRoot doc("<E></E><F/>");
    ASSERT_TRUE(doc.ok);
    for (const char* name : {"E", "F", "Missing"}) {
        SCOPED_TRACE(name);
        const bool exists = std::string(name) != "Missing";
        tw::property<std::string> s;
        s.value = "before";
        tw::property<int> i;
        i.value = 3;
        // The flags of the non-string properties start as true and their values are distinctive,
        // so the checks can see that present is cleared while value survives.
        i.present = true;
        tw::property<unsigned int> u;
        u.value = 4;
        u.present = true;
        tw::property<bool> b;
        b.value = true;
        b.present = true;
        tw::property<std::vector<int>> list;
        list.value = {1, 2};
        list.present = true;

        // Only the string getter tells an empty element from a missing one. For "E" and "F" it
        // reports present yet leaves "before" in value, so a caller that reuses a property cannot
        // take present as proof that value is fresh.
        EXPECT_EQ(exists, doc.root.getStringValue(name, s).isValid());
        EXPECT_EQ(exists, s.present);
        EXPECT_EQ("before", s.value);
        EXPECT_FALSE(doc.root.getIntValue(name, i).isValid());
        EXPECT_FALSE(doc.root.getUIntValue(name, u).isValid());
        EXPECT_FALSE(doc.root.getBoolValue(name, b).isValid());
        EXPECT_FALSE(doc.root.getIntArray(name, list, "|").isValid());
        // A single flag left standing makes this fail, so it covers all four getters at once.
        EXPECT_FALSE(i.present || u.present || b.present || list.present);
        EXPECT_EQ(3, i.value);
        EXPECT_EQ(4u, u.value);
        EXPECT_TRUE(b.value);
        EXPECT_EQ((std::vector<int>{1, 2}), list.value);
    }
}

// Blanks around the text are kept and entities are resolved, so the value is " a & b " with both
// outer blanks.
TEST(TwdataXmlPresence, StringReadsTextAndEntities)
{
    ParsedRoot doc("<S> a &amp; b </S><T><X/>text</T>");
    ASSERT_TRUE(doc.ok);
    tw::property<std::string> s;
    doc.root.getStringValue("S", s);
    EXPECT_EQ(" a & b ", s.value);
    // Text that is not the first child does not count as the element's text.
    tw::property<std::string> t;
    t.value = "old";
    // The first child of T is the element X, so T reads like an empty element: present, with the
    // old value untouched.
    EXPECT_TRUE(doc.root.getStringValue("T", t).isValid());
    EXPECT_TRUE(t.present);
    EXPECT_EQ("old", t.value);
}

// The number of pieces is the number of separators plus one: "1||2|" has three separators and
// gives four pieces. Even an empty text gives one empty piece, not an empty vector.
TEST(TwdataXmlLists, SplitKeepsEmptyPieces)
{
    EXPECT_EQ((std::vector<std::string>{""}), tw::split_string("", "|"));
    EXPECT_EQ((std::vector<std::string>{"1", "", "2", ""}), tw::split_string("1||2|", "|"));
    EXPECT_EQ((std::vector<std::string>{"", "a"}), tw::split_string("|a", "|"));
    EXPECT_EQ((std::vector<std::string>{"abc"}), tw::split_string("abc", "|"));
}

// List getters drop the empty pieces that split_string keeps, so "1||2|" becomes 1 and 2. The old
// content 9, 9, 9 is replaced, not extended.
TEST(TwdataXmlLists, ReadingSkipsEmptyPiecesAndReplacesTheList)
{
    ParsedRoot doc("<L>1||2|</L><U>-1|12abc| 3</U><E></E>");
    ASSERT_TRUE(doc.ok);
    tw::property<std::vector<int>> ints;
    ints.value = {9, 9, 9};
    EXPECT_TRUE(doc.root.getIntArray("L", ints, "|").isValid());
    EXPECT_TRUE(ints.present);
    EXPECT_EQ((std::vector<int>{1, 2}), ints.value);

    tw::property<std::vector<unsigned int>> uints;
    // Each piece follows the number rule by itself: -1 wraps to 4294967295, "12abc" stops at 12
    // and " 3" loses its blank.
    doc.root.getUIntArray("U", uints, "|");
    EXPECT_EQ((std::vector<unsigned int>{4294967295u, 12u, 3u}), uints.value);

    std::vector<unsigned int> plain{5};
    // An empty element counts as absent, so a plain vector keeps its 5 and the returned handle is
    // the only sign that nothing was read.
    EXPECT_FALSE(doc.root.getUIntArray("E", plain, "|").isValid());
    EXPECT_EQ((std::vector<unsigned int>{5}), plain);
}

// Separators may be longer than one character. Split at "ab", "1ab2abab3" gives 1, 2, an empty
// piece and 3, and the empty piece is dropped. The vector is reused without clearing, which works
// because each successful read replaces its content.
TEST(TwdataXmlLists, OtherSeparatorsSplitTheSameWay)
{
    ParsedRoot doc("<L>5, 6,,-7 </L><M>1ab2abab3</M><S>4 5  6</S><D>10203</D>");
    ASSERT_TRUE(doc.ok);
    std::vector<int> values;
    doc.root.getIntArray("L", values, ",");
    EXPECT_EQ((std::vector<int>{5, 6, -7}), values);
    doc.root.getIntArray("M", values, "ab");
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values);
    doc.root.getIntArray("S", values, " ");
    EXPECT_EQ((std::vector<int>{4, 5, 6}), values);
    // Splitting comes before conversion, so even a digit can separate: "10203" gives 1, 2 and 3
    // instead of one number.
    doc.root.getIntArray("D", values, "0");
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values);
}

// The text "||" is not empty, so the list is present, but its three pieces are all empty and no
// number remains. An element without text would be absent and keep the old list.
TEST(TwdataXmlLists, OnlySeparatorsGiveAPresentEmptyList)
{
    ParsedRoot doc("<L>||</L>");
    ASSERT_TRUE(doc.ok);
    tw::property<std::vector<int>> list;
    list.value = {1};
    doc.root.getIntArray("L", list, "|");
    EXPECT_TRUE(list.present);
    EXPECT_TRUE(list.value.empty());
}

// Calls on an invalid handle return another invalid handle or an empty result and leave output
// arguments alone. Callers can therefore chain calls and check only the last handle.
TEST(TwdataXmlHandles, InvalidHandlesChainToNothing)
{
    tw::XMLElement invalid;
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(0, invalid.type());
    EXPECT_EQ("", invalid.elementName());
    EXPECT_FALSE(invalid.getElement("A").getElement("B").isValid());
    EXPECT_TRUE(invalid.getElements("A").empty());
    EXPECT_FALSE(invalid.appendChild("A").isValid());
    EXPECT_FALSE(invalid.appendChildString("A", "x").isValid());
    EXPECT_FALSE(invalid.setAttributeString("A", "x").isValid());
    std::string s = "same";
    EXPECT_FALSE(invalid.getStringValue(s).isValid());
    EXPECT_EQ("same", s);

    // The cast gives the null a type, so the constructor taking a tinyxml2 document pointer is
    // chosen.
    tw::XMLDocument invalidDocument(static_cast<tinyxml2::XMLDocument*>(nullptr));
    EXPECT_FALSE(invalidDocument.parseXMLString("<A/>"));
    EXPECT_EQ("", invalidDocument.toXMLString(true, true));
    EXPECT_FALSE(invalidDocument.rootElement().isValid());
    EXPECT_FALSE(invalidDocument.appendChild("A").isValid());
}

// Pins the type numbers: 1 for a document, 2 for an element, 0 for anything that cannot act as an
// element. The leading comment node must not be mistaken for the root.
TEST(TwdataXmlHandles, NodeKindsAndNonElementNodes)
{
    tw::XMLDocument document;
    ASSERT_TRUE(document.parseXMLString("<!--note--><A>text<B/></A>"));
    EXPECT_EQ(1, document.type());
    tw::XMLElement root = document.rootElement();
    EXPECT_EQ(2, root.type());
    EXPECT_EQ("A", root.elementName());

    // A handle on a text node is valid but acts as an invalid element.
    tw::XMLElement text(root.get()->FirstChild());
    // isValid only says that the handle points at a node. Code that needs an element has to look
    // at type() as well.
    EXPECT_TRUE(text.isValid());
    EXPECT_EQ(0, text.type());
    EXPECT_EQ("", text.elementName());
    EXPECT_FALSE(text.getElement("B").isValid());
    EXPECT_FALSE(text.appendChild("C").isValid());
}

// Other names in between do not end the search, and "i" is not "I", so 3 is missing from the
// result.
TEST(TwdataXmlHandles, GetElementsInDocumentOrderAndNamesAreCaseSensitive)
{
    ParsedRoot doc("<I>1</I><J>x</J><I>2</I><i>3</i><I>4</I>");
    ASSERT_TRUE(doc.ok);
    std::vector<unsigned int> values;
    for (tw::XMLElement e : doc.root.getElements("I")) {
        unsigned int v = 0;
        // Without a name argument the getter reads the handle's own text instead of a child's.
        e.getUIntValue(v);
        values.push_back(v);
    }
    EXPECT_EQ((std::vector<unsigned int>{1, 2, 4}), values);
    EXPECT_EQ("I", doc.root.getElement("I").elementName());
    EXPECT_FALSE(doc.root.getElement("j").isValid());
}

// Builds one document with each kind of appender, prints it in both styles and reads part of it
// back.
TEST(TwdataXmlWriting, AppendersAndPresenceFlags)
{
    tw::XMLDocument document;
    tw::XMLElement root = document.appendChild("Root");
    // Setters return a valid handle to the same element, which allows the chain. Setting B again
    // changes its value in place, so B still prints before A.
    root.setAttributeString("B", "first").setAttributeInt("A", -3).setAttributeUInt("B", 7u);
    root.setAttributeString("Q", "<\"&>");

    // Present with an empty value must still produce an element, unlike the absent property below.
    tw::property<std::string> presentEmpty;
    presentEmpty.present = true;
    tw::property<std::string> absent;
    // Holds text while present is false, so the print-out shows that the flag decides and not the
    // value.
    absent.value = "never written";
    tw::property<int> absentInt;
    tw::property<bool> presentBool;
    presentBool.present = true;
    presentBool.value = true;
    tw::property<std::vector<unsigned int>> absentList;
    absentList.value = {1};
    tw::property<std::vector<int>> presentList;
    presentList.present = true;
    presentList.value = {-1, 0, 25};

    // The last argument matters only for absent properties: true writes a self-closing element,
    // false writes nothing and returns an invalid handle.
    EXPECT_TRUE(root.appendChildString("Empty", presentEmpty, false).isValid());
    EXPECT_TRUE(root.appendChildString("SelfClosing", absent, true).isValid());
    EXPECT_FALSE(root.appendChildString("Skipped", absent, false).isValid());
    EXPECT_FALSE(root.appendChildInt("SkippedInt", absentInt, false).isValid());
    root.appendChildInt("Int", -42);
    root.appendChildUInt("UInt", 4294967295u);
    root.appendChildBool("Bool", presentBool, false);
    root.appendChildBool("False", false);
    EXPECT_FALSE(root.appendChildUIntArray("SkippedList", absentList, "|").isValid());
    root.appendChildIntArray("List", presentList, "|");
    // A plain vector has no presence flag, so an empty one is still written, as an element with
    // empty text.
    root.appendChildUIntArray("EmptyList", std::vector<unsigned int>{}, "|");
    root.appendChildString("Reserved", "a<b & \"c\"");

    // Empty text prints as an opening and a closing tag, while an element without a text node
    // prints self-closing. Quotes are escaped in attributes but stay as they are in text.
    EXPECT_EQ(kDeclaration + "<Root B=\"7\" A=\"-3\" Q=\"&lt;&quot;&amp;&gt;\">\n"
                             "    <Empty></Empty>\n"
                             "    <SelfClosing/>\n"
                             "    <Int>-42</Int>\n"
                             "    <UInt>4294967295</UInt>\n"
                             "    <Bool>true</Bool>\n"
                             "    <False>false</False>\n"
                             "    <List>-1|0|25</List>\n"
                             "    <EmptyList></EmptyList>\n"
                             "    <Reserved>a&lt;b &amp; \"c\"</Reserved>\n"
                             "</Root>\n",
              document.toXMLString(true, true));
    // With both flags false the declaration, indentation and line breaks disappear. The content is
    // the same, so printing the first time did not alter the document.
    EXPECT_EQ("<Root B=\"7\" A=\"-3\" "
              "Q=\"&lt;&quot;&amp;&gt;\"><Empty></Empty><SelfClosing/><Int>-42</Int><UInt>4294967295</UInt>"
              "<Bool>true</Bool><False>false</False><List>-1|0|25</List><EmptyList></EmptyList>"
              "<Reserved>a&lt;b &amp; \"c\"</Reserved></Root>",
              document.toXMLString(false, false));

    // An empty list written and read back is absent.
    tw::XMLDocument reread;
    // The round trip is not symmetric for lists: an empty list is written as an element, but
    // reading that element reports it absent. Reserved characters do come back unchanged.
    ASSERT_TRUE(reread.parseXMLString(document.toXMLString(true, true)));
    tw::property<std::vector<unsigned int>> list;
    EXPECT_FALSE(reread.rootElement().getUIntArray("EmptyList", list, "|").isValid());
    EXPECT_FALSE(list.present);
    std::string reserved;
    reread.rootElement().getStringValue("Reserved", reserved);
    EXPECT_EQ("a<b & \"c\"", reserved);
}

// appendChild returns the new child, so each call in the chain goes one level deeper. Each level
// adds four blanks, which puts D, three levels down, at twelve.
TEST(TwdataXmlWriting, NestedIndentation)
{
    tw::XMLDocument document;
    document.appendChild("A").appendChild("B").appendChild("C").appendChildUInt("D", 1u);
    EXPECT_EQ(kDeclaration + "<A>\n"
                             "    <B>\n"
                             "        <C>\n"
                             "            <D>1</D>\n"
                             "        </C>\n"
                             "    </B>\n"
                             "</A>\n",
              document.toXMLString(true, true));
}

// A refused text makes parseXMLString return false. The cases cover blank input, unclosed and
// crossed tags, text without a root and an unquoted attribute.
TEST(TwdataXmlParsing, RefusesBadTexts)
{
    // Every tag is closed, so the nesting depth of 5000 is the only reason to refuse this text.
    std::string tooDeep;
    for (int i = 0; i < 5000; ++i)
        tooDeep += "<a>";
    for (int i = 0; i < 5000; ++i)
        tooDeep += "</a>";
    const char* const bad[] = {"", "   ", "<A>", "<A></B>", "text only", "<A x=1/>", "<A><B></A></B>"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // A fresh document for each text keeps one failure from influencing the next.
        tw::XMLDocument document;
        EXPECT_FALSE(document.parseXMLString(text));
    }
    tw::XMLDocument document;
    EXPECT_FALSE(document.parseXMLString(tooDeep));
}

// A failed parse does not fall back to the earlier content: the root A from the first parse is
// gone as well.
TEST(TwdataXmlParsing, RefusesTooLongTextAndForgetsTheOldContent)
{
    tw::XMLDocument document;
    ASSERT_TRUE(document.parseXMLString("<A/>"));
    std::string huge = "<A>";
    // The blanks alone reach the limit, and the two tags add seven characters, so the text is just
    // over it.
    huge.append(tw::XMLDocument::maxTextSize, ' ');
    huge += "</A>";
    EXPECT_FALSE(document.parseXMLString(huge));
    EXPECT_FALSE(document.rootElement().isValid());
}

// Parsing again must not append a second root beside the first; the print-out would show a
// leftover A.
TEST(TwdataXmlParsing, ReparsingReplacesTheContent)
{
    tw::XMLDocument document;
    ASSERT_TRUE(document.parseXMLString("<A><X>1</X></A>"));
    ASSERT_TRUE(document.parseXMLString("<B/>"));
    EXPECT_EQ("B", document.rootElement().elementName());
    EXPECT_EQ(kDeclaration + "<B/>\n", document.toXMLString(true, true));
}

// A wrapper built from a pointer only borrows the document, so the owner must keep it alive while
// the wrapper is used.
TEST(TwdataXmlParsing, WrappedDocumentIsNotFreed)
{
    tinyxml2::XMLDocument owned;
    {
        tw::XMLDocument wrapper(&owned);
        ASSERT_TRUE(wrapper.parseXMLString("<W/>"));
    }
    // Read after the wrapper is destroyed: the content parsed through it has to remain in the
    // owner's document.
    ASSERT_NE(nullptr, owned.RootElement());
    EXPECT_STREQ("W", owned.RootElement()->Name());
}

} // namespace
