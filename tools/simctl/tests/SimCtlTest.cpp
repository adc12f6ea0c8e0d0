/*
 * Drives the simctl commands in process through SimCtl::run and checks the exit code, the text
 * printed and the state of the simulated world behind them. The fixture sets up a world for the
 * test and keeps the output of the latest command. Commands in one test build on each other,
 * because every run acts on the same current world, which some tests also read directly through
 * World::current(). Tests that depend on time first set the clock scale to 0 and then move the
 * clock by hand.
 */
#include "SimCtl.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <tinyxml2.h>

#include "sim/DefaultWorld.h"
#include "sim/Hooks.h"
#include "sim/SimResultCodes.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "twqz_test/ResultCodeAssert.h"

using twqz::simctl::SimCtl;

// Googletest constructs a new fixture for each test, so useFresh() runs ahead of every test body
// and a test can't rely on changes made by an earlier one.
class SimCtlTest : public ::testing::Test {
protected:
    SimCtlTest() { sim_.useFresh(); }

    // Both streams are emptied first, so out_ and err_ hold the text of the latest command alone.
    // Copy out_.str() before the next run if it is needed later.
    int run(std::vector<std::string> args)
    {
        out_.str("");
        err_.str("");
        return SimCtl::run(args, out_, err_);
    }

    twqz_test::TestWorld sim_;
    std::ostringstream out_, err_;
};

TEST_F(SimCtlTest, ListsTheDefaultWorld)
{
    ASSERT_EQ(run({"list"}), 0) << err_.str();
    std::string s = out_.str();
    EXPECT_NE(s.find("display 2  3840x2160"), std::string::npos) << s;
    EXPECT_NE(s.find("monitor 10000001  RK122  display 2  plugged"), std::string::npos) << s;
    EXPECT_NE(s.find("sensor SIM000001  device 1"), std::string::npos) << s;
    EXPECT_NE(s.find("built into 10000001"), std::string::npos) << s;
}

TEST_F(SimCtlTest, HelpWorldNamesEveryFieldOfTheDefaultWorld)
{
    ASSERT_EQ(run({"help", "world"}), 0) << err_.str();
    const std::string help = out_.str();
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(twqz::sim::DefaultWorld::xml().c_str()), tinyxml2::XML_SUCCESS);
    // A std::function rather than auto, because the lambda calls itself through the captured name
    // to go down the element tree.
    std::function<void(const tinyxml2::XMLElement&)> check = [&](const tinyxml2::XMLElement& e) {
        EXPECT_NE(help.find(std::string("<") + e.Name()), std::string::npos) << "element " << e.Name();
        // Attribute names are matched as whole words, so that a short one such as id isn't found
        // inside a longer word of the help text.
        for (const auto* a = e.FirstAttribute(); a; a = a->Next())
            EXPECT_TRUE(std::regex_search(help, std::regex(std::string("\\b") + a->Name() + "\\b")))
                << e.Name() << " attribute " << a->Name();
        for (const auto* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
            check(*c);
    };
    check(*doc.RootElement());
    // The walk above reaches only elements that the default world holds; this line requires the
    // fault element in the help whatever that world contains.
    EXPECT_NE(help.find("<fault function"), std::string::npos) << help;
}

TEST_F(SimCtlTest, LoadChecksAWorldFileAndGivesItsMonitorsTheirStores)
{
    // The common start of a world file, with the world element still open: each case that uses it
    // adds its monitors and the closing tag.
    const std::string panel = R"(<world version="1"><models><model product="RK101" presets="7 10">
        <luminance steps="0 1000" cd="40 400"/><features>Brightness Gain</features></model></models>
        <displays><display id="1" main="1"/></displays>)";
    // The accepted file has to stay last. Loading it replaces the world and monitor 10000001 is
    // gone, so a refused case after it would fail the check that this monitor is still there.
    const struct {
        const char* what;
        std::string text;
        int code;
        const char* named; // in the refusal
    } cases[] = {
        {"a monitor of no model", panel + R"(<monitors><monitor serial="1" product="RK999"/></monitors></world>)", 1,
         "no model 'RK999'"},
        {"a model without its product", R"(<world version="1"><models><model/></models></world>)", 1, "product"},
        {"not XML", "<world", 1, "not valid XML"},
        {"a panel as the calibration tests describe it",
         panel + R"(<monitors><monitor serial="40000001" product="RK101" display="1"/></monitors></world>)", 0, ""},
    };
    ASSERT_EQ(run({"list"}), 0) << err_.str();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = sim_.root() + "/candidate.xml";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // completely written before load opens it.
        std::ofstream(file) << c.text;
        EXPECT_EQ(run({"load", file}), c.code) << err_.str();
        EXPECT_NE(err_.str().find(c.named), std::string::npos) << err_.str();
        // A refused file leaves the world as it was.
        EXPECT_EQ(twqz::sim::World::current()->config()->monitor("10000001") != nullptr, c.code != 0);
    }
    // The loaded world's monitor answers at once: its store was made with the world.
    ASSERT_EQ(run({"get", "40000001", "BrightnessForStep"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "1000\n");
}

TEST_F(SimCtlTest, PlugSetFaultAndClockChangeTheWorld)
{
    // With scale 0 the clock stands still between commands, which lets the end of this test expect
    // a difference of exactly 1000.
    ASSERT_EQ(run({"clock", "scale", "0"}), 0) << err_.str();
    ASSERT_EQ(run({"unplug", "20000001"}), 0) << err_.str();
    EXPECT_FALSE(twqz::sim::World::current()->config()->monitor("20000001")->plugged);
    ASSERT_EQ(run({"plug", "20000001"}), 0);
    ASSERT_EQ(run({"add-monitor", "20000002", "RK111", "1"}), 0) << err_.str();
    ASSERT_EQ(run({"get", "20000002", "PanelRevision"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "17\n");

    ASSERT_EQ(run({"set", "10000001", "Gain", "1", "2", "3", "--scope", "p28"}), 0) << err_.str();
    ASSERT_EQ(run({"get", "10000001", "Gain", "--scope", "p28"}), 0);
    EXPECT_EQ(out_.str(), "1 2 3\n");
    ASSERT_EQ(run({"set", "10000001", "SelfCalibrationResultTime", "ea07010c1e00", "--scope", "s28.0"}), 0)
        << err_.str();
    // No get runs in between: this is the text that set itself printed, the value as stored.
    EXPECT_EQ(out_.str(), "ea07010c1e00\n");

    ASSERT_EQ(run({"fault", "DxCtrlSetGain", "2", twqz_test::hexCode(twqz::sim::kBadArgument)}), 0) << err_.str();
    auto& hooks = twqz::sim::World::current()->hooks();
    // Calls are counted from 1 and the fault names call 2, so the first enter passes and the
    // second returns the code.
    EXPECT_FALSE(hooks.enter("DxCtrlSetGain"));
    EXPECT_EQ(hooks.enter("DxCtrlSetGain"), twqz::sim::kBadArgument);
    // A call that never comes back, for as long as the fault is listed.
    for (const char* action : {"hang", "spin"}) {
        // Clearing first leaves one fault in the list on each round, so faults[0] is the one just
        // added.
        ASSERT_EQ(run({"fault", "clear"}), 0);
        ASSERT_EQ(run({"fault", "DxCtrlGetGain", "3", action}), 0) << err_.str();
        const auto faults = twqz::sim::World::current()->config()->faults;
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_STREQ(twqz::sim::FaultSpec::actionName(faults[0].action), action);
        EXPECT_EQ(faults[0].call, 3);
    }
    ASSERT_EQ(run({"fault", "clear"}), 0);

    ASSERT_EQ(run({"clock"}), 0);
    std::string before = out_.str();
    ASSERT_EQ(run({"clock", "advance", "1000"}), 0);
    // Both clock and clock advance print the time, so the two outputs can be subtracted.
    EXPECT_EQ(std::stod(out_.str()), std::stod(before) + 1000);
}

TEST_F(SimCtlTest, ShowsWhatADisplayShowsAndWhatASensorReads)
{
    ASSERT_EQ(run({"clock", "scale", "0"}), 0);
    ASSERT_EQ(run({"background", "1", "1", "1", "1"}), 0) << err_.str();
    ASSERT_EQ(run({"show", "1"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("at 960,600  signal 1 1 1"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("sensor SIM000001 reads"), std::string::npos) << out_.str();
    ASSERT_EQ(run({"measure", "SIM000001"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("reading  X "), std::string::npos);
}

TEST_F(SimCtlTest, RunsASelfCalibration)
{
    ASSERT_EQ(run({"clock", "scale", "0"}), 0);
    ASSERT_EQ(run({"selfcal", "10000001", "start"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "state 1\n");
    // The clock is stopped, so the calibration stays in state 1 until this step carries it past
    // its end.
    ASSERT_EQ(run({"clock", "advance", "60000"}), 0);
    ASSERT_EQ(run({"selfcal", "10000001", "status"}), 0);
    EXPECT_EQ(out_.str(), "state 0\n");
    ASSERT_EQ(run({"get", "10000001", "SelfCalResultV5.Error", "--scope", "s28.0"}), 0);
    EXPECT_EQ(out_.str(), "0\n");
}

TEST_F(SimCtlTest, BadCommandsSayWhyAndChangeNothing)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Code 2 goes with words that can't be taken as the command's arguments, such as x for a
    // number or one value where Gain takes three. Code 1 goes with a command that was understood
    // but refused, such as a Gain of 5000 or an unknown monitor.
    std::vector<Case> cases = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"plug"}, 2, "usage"},
        {{"plug", "NOPE"}, 1, "no monitor or external sensor NOPE"},
        {{"set", "10000001", "Gain", "1", "2", "x"}, 2, "not a number"},
        {{"set", "10000001", "Gain", "5000", "0", "0"}, 1, "out of range"},
        {{"set", "10000001", "Gain", "7"}, 2, "takes 3 values"},
        {{"set", "20000001", "FrontLUT", "1"}, 1, "has no FrontLUT"},
        {{"get", "99999999", "Gain"}, 1, "no monitor 99999999"},
        {{"fault", "F", "0", "1"}, 1, "call number"},
        {{"clock", "scale", "-1"}, 1, "0 or more"},
        {{"show", "7"}, 1, "no display 7"},
        {{"background", "7", "1", "1", "1"}, 1, "no display 7"},
        {{"background", "1", "1", "1.5", "1"}, 2, "from 0 to 1"},
        {{"add-monitor", "10000001", "RK122", "2"}, 1, "exists already"},
    };
    for (const auto& c : cases) {
        // The first case has no arguments at all, hence the test for empty before args[0] is
        // printed.
        EXPECT_EQ(run(c.args), c.code) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
    }
    // One refused set began with the good values 1 and 2 before x. Gain still reading 1023 three
    // times shows that no part of it was stored.
    ASSERT_EQ(run({"get", "10000001", "Gain"}), 0);
    EXPECT_EQ(out_.str(), "1023 1023 1023\n");
}

TEST_F(SimCtlTest, ListsAndChangesLightBoxesAndLaysASensorOnOne)
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    // Brightness 25 percent of a maximum of 1000 gives the 250.00 cd/m2 expected in the listing.
    b.lightBox("ABCD", "serial", {{"brightness1", "25"}, {"maxCd", "1000"}});
    sim_.install(b);
    ASSERT_EQ(run({"list"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("lightbox ABCD  type 1  serial  normal  brightness 25 100  counters 0 0  250.00 cd/m2  "
                              "plugged\n"),
              std::string::npos)
        << out_.str();

    // The steps add up, so their order matters: the mode step expects the 70 and 5 set before it,
    // and the first step changes only the first brightness, leaving the second at 100.
    struct Step {
        std::vector<std::string> args;
        const char* shows;
    } steps[] = {
        {{"lightbox", "ABCD", "brightness", "60"}, "normal  brightness 60 100  counters 0 0  replies ok"},
        {{"lightbox", "ABCD", "brightness", "70", "5"}, "brightness 70 5"},
        {{"lightbox", "ABCD", "mode", "remote"}, "remote  brightness 70 5"},
        {{"lightbox", "ABCD", "counters", "12", "99999"}, "counters 12 99999"},
        {{"lightbox", "ABCD", "reply", "short"}, "replies short"},
        {{"unplug", "ABCD"}, "ABCD unplugged"},
        {{"place", "SIM000001", "lightbox", "ABCD"}, "SIM000001 placed on light box ABCD"},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(run(s.args), 0) << s.args[2] << ": " << err_.str();
        EXPECT_NE(out_.str().find(s.shows), std::string::npos) << out_.str();
    }
    ASSERT_EQ(run({"measure", "SIM000001"}), 0) << err_.str();
    // 70 percent of 1000 is 700. The box was unplugged two commands earlier and still gives its
    // light to the sensor.
    EXPECT_NE(out_.str().find("Y 700.0000"), std::string::npos) << out_.str();
    ASSERT_EQ(run({"list"}), 0);
    EXPECT_NE(out_.str().find("remote  brightness 70 5  counters 12 99999  700.00 cd/m2  replies short  unplugged"),
              std::string::npos)
        << out_.str();

    // The numbers lie just outside the ranges: 101 and -1 for brightness, 100000 for a counter
    // where 99999 was accepted above. An unknown box gives 1, a bad argument 2.
    struct Bad {
        std::vector<std::string> args;
        int code;
    } bad[] = {
        {{"lightbox", "ABCD", "brightness", "101"}, 2}, {{"lightbox", "ABCD", "brightness", "-1"}, 2},
        {{"lightbox", "ABCD", "mode", "odd"}, 2},       {{"lightbox", "ABCD", "counters", "1", "100000"}, 2},
        {{"lightbox", "ABCD", "reply", "never"}, 2},    {{"lightbox", "ABCD", "counters", "1"}, 2},
        {{"lightbox", "NONE", "mode", "remote"}, 1},    {{"place", "SIM000001", "lightbox", "NONE"}, 1},
    };
    // Copied now because each run empties out_. The whole listing is compared afterwards, so a
    // refused command that altered anything listed would show.
    const std::string before = out_.str();
    for (const Bad& c : bad) {
        EXPECT_EQ(run(c.args), c.code) << c.args[1] << " " << c.args[2] << " " << c.args[3];
        EXPECT_FALSE(err_.str().empty());
    }
    ASSERT_EQ(run({"list"}), 0);
    EXPECT_EQ(out_.str(), before);
}
