/*
 * Checks the PC description sent to the server: which elements appear for a registration, a report
 * or a codes-only message, and how the address, OS version, language and time zone are found. The
 * fixture puts fixed values in place of the machine's own through PlatformValues and environment
 * variables, so the expected text does not depend on the host. Settings live in singletons shared
 * by the whole process, which the tests set directly and which are cleared again afterwards.
 */
#include <gtest/gtest.h>

#include <Poco/Environment.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "data/PCInfo.h"
#include "data/PlatformValues.h"
#include "testworld/TestWorld.h"
#include "tw/XMLDocument.h"
#include "twqz_test/ScopedEnv.h"

namespace {

using tw::netagent::data::PCInfo;
using tw::netagent::data::PlatformValues;

// ProductName and ProductVersion are joined to "Mac OS X 10.11.6"; the build number 15G31 appears
// in no expected text.
const char* const kPlist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                           "<key>ProductBuildVersion</key><string>15G31</string>"
                           "<key>ProductName</key><string>Mac OS X</string>"
                           "<key>ProductVersion</key><string>10.11.6</string>"
                           "</dict></plist>";

class PCInfoTest : public ::testing::Test {
protected:
    PCInfoTest()
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is handed over below.
        std::ofstream(plist()) << kPlist;
        PlatformValues::setNodeName(std::string("studio-pc"));
        // The loopback, wildcard and IPv6 entries are passed over, which leaves 192.168.10.5.
        PlatformValues::setAddresses(
            std::vector<std::string>{"127.0.0.1", "0.0.0.0", "::1", "fe80::1", "192.168.10.5"});
        PlatformValues::setSystemVersionPlist(plist());
        // Tokyo is nine hours ahead of UTC, hence the 540 minutes in the expected text.
        env_.push_back(std::make_unique<twqz_test::ScopedEnv>("TZ", "Asia/Tokyo"));
        // LC_ALL and LC_MESSAGES are emptied so that LANG decides the language; a value from the
        // surrounding shell would win over it.
        env_.push_back(std::make_unique<twqz_test::ScopedEnv>("LC_ALL", ""));
        env_.push_back(std::make_unique<twqz_test::ScopedEnv>("LC_MESSAGES", ""));
        env_.push_back(std::make_unique<twqz_test::ScopedEnv>("LANG", "ja_JP.UTF-8"));
        tw::netagent::config::Connection::Inst().ConnectionCode = {"CODE", true};
    }
    // PlatformValues and the two singletons outlive the fixture; without the resets one test's
    // codes would reach the next.
    ~PCInfoTest() override
    {
        PlatformValues::reset();
        tw::netagent::config::Connection::Inst().reset();
        tw::netagent::config::Config::Inst().reset();
    }

    std::string plist() const { return world_.root() + "/SystemVersion.plist"; }

    // Stores a PC code together with the connection code it belongs to. What gets written depends
    // on whether that connection code equals the current one, which the fixture sets to "CODE".
    static void registerAs(const std::string& pcCode, const std::string& connectionCode)
    {
        tw::netagent::config::Config::Inst().PCCode = {pcCode, true};
        tw::netagent::config::Config::Inst().ConnectionCode = {connectionCode, true};
    }

    static std::string written(bool registration, bool codesOnly)
    {
        tw::XMLDocument document;
        PCInfo().appendXMLElement(document, registration, codesOnly);
        return document.toXMLString(false, false);
    }

    twqz_test::TestWorld world_;
    std::vector<std::unique_ptr<twqz_test::ScopedEnv>> env_;
};

const std::string kTail = "<ClientSoftware>1</ClientSoftware><ClientVersion>1.0.13.0</ClientVersion>"
                          "<RizAzoruVersion>1.0.13.0</RizAzoruVersion></PCInfo>";
const std::string kHead = "<PCInfo><Name>studio-pc</Name><OSName>Mac</OSName><OSVersion>Mac OS X 10.11.6</OSVersion>"
                          "<ConnectionCode>CODE</ConnectionCode>";
const std::string kMachine = "<IPAddress>192.168.10.5</IPAddress><MACAddress>Unknown</MACAddress>"
                             "<TimezoneOffset>540</TimezoneOffset><Language>ja_JP</Language>";

TEST_F(PCInfoTest, RegistrationLeavesThePCCodeOutUnderTheSameConnectionCode)
{
    registerAs("PC-1", "CODE");
    EXPECT_EQ(written(true, false), kHead + kMachine + kTail);
    tw::XMLDocument document;
    // Called without the two flags, it must write the same text as a registration.
    PCInfo().appendXMLElement(document);
    EXPECT_EQ(document.toXMLString(false, false), kHead + kMachine + kTail);
}

TEST_F(PCInfoTest, RegistrationUnderANewConnectionCodeSendsTheOldPCCode)
{
    registerAs("PC-OLD", "OLD");
    // The stored connection code OLD differs from the current CODE, and that difference brings the
    // PCCode element in.
    EXPECT_EQ(written(true, false), kHead + "<PCCode>PC-OLD</PCCode>" + kMachine + kTail);
    // Without a registration there is nothing to send again.
    tw::netagent::config::Config::Inst().reset();
    EXPECT_EQ(written(true, false), kHead + kMachine + kTail);
}

TEST_F(PCInfoTest, ReportsAlwaysCarryThePCCodeAndCodesOnlyCarriesJustTheCodes)
{
    // No PC code is stored yet, and a report still writes the element, empty.
    EXPECT_EQ(written(false, false), kHead + "<PCCode></PCCode>" + kMachine + kTail);
    registerAs("PC-1", "CODE");
    EXPECT_EQ(written(false, false), kHead + "<PCCode>PC-1</PCCode>" + kMachine + kTail);
    // Codes-only drops the name, OS and machine values and puts PCCode before ConnectionCode.
    EXPECT_EQ(written(false, true), "<PCInfo><PCCode>PC-1</PCCode><ConnectionCode>CODE</ConnectionCode>" + kTail);
    tw::netagent::config::DetailConfig::Inst().Application = {4u, true};
    EXPECT_NE(written(false, true).find("<ClientSoftware>4</ClientSoftware>"), std::string::npos);
    // The fixture does not reset DetailConfig, so it has to happen here, or ClientSoftware 4 would
    // leak into later tests.
    tw::netagent::config::DetailConfig::Inst().reset();
}

TEST_F(PCInfoTest, PollingIntervalIsRead)
{
    tw::XMLDocument document;
    ASSERT_TRUE(document.parseXMLString("<PCInfo><PollingInterval>300</PollingInterval></PCInfo>"));
    PCInfo info;
    EXPECT_TRUE(info.parseXMLElement(document.rootElement()));
    EXPECT_TRUE(info.PollingInterval.present);
    EXPECT_EQ(info.PollingInterval.value, 300u);
    ASSERT_TRUE(document.parseXMLString("<PCInfo/>"));
    PCInfo none;
    // A missing interval is no error: parsing succeeds and the present flag stays false.
    EXPECT_TRUE(none.parseXMLElement(document.rootElement()));
    EXPECT_FALSE(none.PollingInterval.present);
}

TEST_F(PCInfoTest, OSVersionComesFromThePlistElseFromTheSystem)
{
    EXPECT_EQ(PCInfo::GetOSVersion(), "Mac OS X 10.11.6");
    const std::string fallback = Poco::Environment::osName() + " " + Poco::Environment::osVersion();
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"not XML", "<plist><dict>"},
        {"a key without its string", "<plist><dict><key>ProductName</key><string>Mac OS X</string>"
                                     "<key>ProductVersion</key></dict></plist>"},
        {"no version", "<plist><dict><key>ProductName</key><string>Mac OS X</string></dict></plist>"},
        {"no dict", "<plist><array/></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(plist()) << c.text;
        // Setting the path again drops the remembered version; rewriting the file alone changes
        // nothing, as the last check shows.
        PlatformValues::setSystemVersionPlist(plist());
        EXPECT_EQ(PCInfo::GetOSVersion(), fallback);
    }
    PlatformValues::setSystemVersionPlist(world_.root() + "/missing.plist");
    EXPECT_EQ(PCInfo::GetOSVersion(), fallback);
    // Worked out once: a changed file is not read again.
    std::ofstream(plist()) << kPlist;
    EXPECT_EQ(PCInfo::GetOSVersion(), fallback);
}

TEST_F(PCInfoTest, IPAddressSkipsLoopbackAndWildcard)
{
    const struct {
        std::vector<std::string> addresses;
        const char* expected;
    } cases[] = {
        {{"127.0.0.1", "10.0.0.7", "192.168.10.5"}, "10.0.0.7"},
        {{"::1", "2001:db8::5", "172.16.0.2"}, "172.16.0.2"},
        {{"127.0.0.1", "0.0.0.0", "::", "::1", "fe80::1"}, "Unknown"},
        {{}, "Unknown"},
        {{"not an address", "10.1.2.3"}, "10.1.2.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        PlatformValues::setAddresses(c.addresses);
        EXPECT_EQ(PCInfo::GetIPAddress(), c.expected);
    }
}

// LC_ALL wins over LC_MESSAGES, and that over LANG, with an empty variable treated as unset. The
// text is cut at the first dot or at sign, so "sr_RS.UTF-8@latin" gives "sr_RS", while a value of
// 256 characters gives an empty answer.
TEST_F(PCInfoTest, LanguageComesFromTheLocaleVariables)
{
    const struct {
        const char* all;
        const char* messages;
        std::string lang;
        std::string expected;
    } cases[] = {
        {"", "", "ja_JP.UTF-8", "ja_JP"},
        {"", "", "de_DE@euro", "de_DE"},
        {"", "", "sr_RS.UTF-8@latin", "sr_RS"},
        {"", "fr_FR.UTF-8", "ja_JP.UTF-8", "fr_FR"},
        {"en_GB.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "en_GB"},
        {"", "", "C", "C"},
        {"", "", "", ""},
        {"", "", std::string(256, 'x'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        twqz_test::ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(PCInfo::GetLanguage(), c.expected);
    }
}

// The standard offset holds in summer too: Berlin gives 60, not 120, whatever the date of the run.
// St. John's, three and a half hours behind UTC, gives -210.
TEST_F(PCInfoTest, TimezoneOffsetIsTheStandardOffsetInMinutes)
{
    for (const auto& zone : {std::make_pair("Europe/Berlin", "60"), std::make_pair("Asia/Kolkata", "330"),
                             std::make_pair("America/St_Johns", "-210"), std::make_pair("UTC", "0")}) {
        SCOPED_TRACE(zone.first);
        twqz_test::ScopedEnv tz("TZ", zone.first);
        EXPECT_EQ(PCInfo::GetTimezoneOffset(), zone.second);
    }
    EXPECT_EQ(PCInfo::GetMACAddress(), "Unknown");
    EXPECT_EQ(PCInfo::GetOSName(), "Mac");
    EXPECT_EQ(PCInfo::GetNodeName(), "studio-pc");
}

} // namespace
