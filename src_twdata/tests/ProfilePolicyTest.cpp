// The profile policy record: the update rule and its texts, the root texts and the switches.
#include <gtest/gtest.h>

#include <string>

#include "tw/ProfilePolicy.h"

namespace {

using tw::ProfilePolicy;

// Stands before the root only in the true, true form of toXMLString; the compact expectations
// below start directly with the root.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
const std::string kRootOpen = "<ProfilePolicy Version=\"2\" MinorVersion=\"0\">";

// Marks each property present and makes one switch false, so that a lost value can be told from a
// lost present flag.
ProfilePolicy filledPolicy()
{
    ProfilePolicy p;
    // This value is written as the Type attribute of the UpdateRule element, not as its text. The
    // next three members become child elements of it, although they sit side by side with it in
    // the record.
    p.UpdateRule = {"Always", true};
    p.ProfileDescription = {"Studio & print", true};
    p.ProfileName = {"Studio.icc", true};
    p.Content = {"Default", true};
    p.ProfileVersion = {"4.2", true};
    p.ToneCurve = {"Parametric", true};
    p.ReflectBlackLevels = {true, true};
    // False but present: it has to be written as "false", not left out.
    p.Create3DLut = {false, true};
    p.CreateLuminanceTag = {true, true};
    return p;
}

TEST(TwdataProfilePolicy, FreshRecord)
{
    ProfilePolicy p;
    EXPECT_EQ(kDeclaration + "<ProfilePolicy Version=\"2\" MinorVersion=\"0\"/>\n", p.toXMLString(true, true));
    EXPECT_FALSE(p.UpdateRule.present || p.ReflectBlackLevels.present);
    // Checks that the switch starts as a defined false, since its value can be read even while it
    // is absent.
    EXPECT_FALSE(p.ReflectBlackLevels.value);
}

TEST(TwdataProfilePolicy, FullDocumentExactText)
{
    // Fixes the nesting and the order: description, name and content inside the rule, then
    // version, tone curve and the three switches at the root.
    EXPECT_EQ(kDeclaration + kRootOpen +
                  "\n"
                  "    <UpdateRule Type=\"Always\">\n"
                  "        <ProfileDescription>Studio &amp; print</ProfileDescription>\n"
                  "        <ProfileName>Studio.icc</ProfileName>\n"
                  "        <Content>Default</Content>\n"
                  "    </UpdateRule>\n"
                  "    <ProfileVersion>4.2</ProfileVersion>\n"
                  "    <ToneCurve>Parametric</ToneCurve>\n"
                  "    <ReflectBlackLevels>true</ReflectBlackLevels>\n"
                  "    <Create3DLut>false</Create3DLut>\n"
                  "    <CreateLuminanceTag>true</CreateLuminanceTag>\n"
                  "</ProfilePolicy>\n",
              filledPolicy().toXMLString(true, true));
}

TEST(TwdataProfilePolicy, RoundTripOfAFullRecord)
{
    const ProfilePolicy written = filledPolicy();
    ProfilePolicy read;
    ASSERT_TRUE(read.parseXMLString(written.toXMLString(true, true)));
    // Pointers to members let one loop run the same two checks on the six texts. A new text
    // property has to be added to this list to be checked here.
    const tw::property<std::string> ProfilePolicy::*texts[] = {
        &ProfilePolicy::UpdateRule, &ProfilePolicy::ProfileDescription, &ProfilePolicy::ProfileName,
        &ProfilePolicy::Content,    &ProfilePolicy::ProfileVersion,     &ProfilePolicy::ToneCurve};
    for (auto text : texts) {
        EXPECT_TRUE((read.*text).present);
        EXPECT_EQ((written.*text).value, (read.*text).value);
    }
    const tw::property<bool> ProfilePolicy::*switches[] = {
        &ProfilePolicy::ReflectBlackLevels, &ProfilePolicy::Create3DLut, &ProfilePolicy::CreateLuminanceTag};
    for (auto s : switches) {
        EXPECT_TRUE((read.*s).present);
        // Compared with the written value and not simply expected true, because Create3DLut is
        // false in the filled record.
        EXPECT_EQ((written.*s).value, (read.*s).value);
    }
    EXPECT_EQ(written.toXMLString(true, true), read.toXMLString(true, true));
}

TEST(TwdataProfilePolicy, TextsBelongToTheUpdateRule)
{
    // Without the rule its texts are not written, so they are lost on a round trip.
    ProfilePolicy noRule = filledPolicy();
    // Only the rule's own flag is cleared. Description, name and content are still marked present,
    // yet they disappear from the text because their parent element is not written.
    noRule.UpdateRule.present = false;
    EXPECT_EQ(kRootOpen + "<ProfileVersion>4.2</ProfileVersion><ToneCurve>Parametric</ToneCurve>"
                          "<ReflectBlackLevels>true</ReflectBlackLevels><Create3DLut>false</Create3DLut>"
                          "<CreateLuminanceTag>true</CreateLuminanceTag></ProfilePolicy>",
              noRule.toXMLString(false, false));
    ProfilePolicy reread;
    ASSERT_TRUE(reread.parseXMLString(noRule.toXMLString(true, true)));
    EXPECT_FALSE(reread.ProfileName.present);

    // At the root the three texts are ignored.
    ProfilePolicy atRoot;
    // These names are recognised only inside UpdateRule. At the root they count as unknown
    // elements: the parse succeeds and nothing is stored.
    ASSERT_TRUE(atRoot.parseXMLString(kRootOpen + "<ProfileName>x.icc</ProfileName><Content>c</Content>"
                                                  "</ProfilePolicy>"));
    EXPECT_FALSE(atRoot.ProfileName.present);
    EXPECT_FALSE(atRoot.Content.present);
    EXPECT_EQ("", atRoot.ProfileName.value);

    // A rule with some texts writes only those.
    ProfilePolicy partial;
    // Empty values with the flag set show that presence, not content, decides what is written: an
    // empty Type attribute and an empty ProfileName element both appear.
    partial.UpdateRule = {"", true};
    partial.ProfileName = {"", true};
    EXPECT_EQ(kRootOpen + "<UpdateRule Type=\"\"><ProfileName></ProfileName></UpdateRule></ProfilePolicy>",
              partial.toXMLString(false, false));
    ProfilePolicy partialRead;
    ASSERT_TRUE(partialRead.parseXMLString(partial.toXMLString(true, true)));
    // Reading keeps the same distinction: an empty attribute or an empty text element still counts
    // as present, while the description, which had no element, stays absent.
    EXPECT_TRUE(partialRead.UpdateRule.present);
    EXPECT_TRUE(partialRead.ProfileName.present);
    EXPECT_FALSE(partialRead.ProfileDescription.present);
}

TEST(TwdataProfilePolicy, SwitchesFollowTheBooleanRule)
{
    ProfilePolicy p;
    // Holds true without being present, so a value left alone can be told apart from one that was
    // read as false.
    p.Create3DLut = {true, false};
    // Three spellings, three outcomes: "True" is present but false, an empty element counts as
    // absent, and "TRUE" is true. Together with the lower-case "true" of the round trip, this
    // shows that mixed case is not accepted as true.
    ASSERT_TRUE(p.parseXMLString(kRootOpen + "<ReflectBlackLevels>True</ReflectBlackLevels>"
                                             "<Create3DLut></Create3DLut>"
                                             "<CreateLuminanceTag>TRUE</CreateLuminanceTag></ProfilePolicy>"));
    EXPECT_TRUE(p.ReflectBlackLevels.present);
    EXPECT_FALSE(p.ReflectBlackLevels.value);
    EXPECT_FALSE(p.Create3DLut.present);
    // Still the value set before parsing; the empty element did not reset it.
    EXPECT_TRUE(p.Create3DLut.value);
    EXPECT_TRUE(p.CreateLuminanceTag.value);
}

TEST(TwdataProfilePolicy, RefusesOtherRecordsUnchanged)
{
    // The last text has the right root and breaks only further in, at the unclosed UpdateRule.
    // Even then nothing of the record may have changed.
    for (const char* text : {"<TargetSetting/>", "", "<ProfilePolicy><UpdateRule></ProfilePolicy>"}) {
        SCOPED_TRACE(text);
        ProfilePolicy p = filledPolicy();
        EXPECT_FALSE(p.parseXMLString(text));
        EXPECT_EQ(filledPolicy().toXMLString(true, true), p.toXMLString(true, true));
    }
}

} // namespace
