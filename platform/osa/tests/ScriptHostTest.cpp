// The stand-in script host: what compiles, what a run answers, the process table and the applications folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "osa/SimScriptHost.h"
#include "testworld/TestWorld.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

using twqz::osa::Descriptor;
using twqz::osa::SimScriptHost;

namespace {

// Each test gets its own applications folder with two bundles: Viewer, one level down in Suite and
// with a version file, and Editor, at the top and without one.
class SimHost : public ::testing::Test {
protected:
    SimHost()
    {
        sim_.install(twqz_test::WorldBuilder().display(1, 0, 1920, 1200, true));
        // host_ is already constructed when this body runs, so the bundles have to be found after
        // construction.
        std::filesystem::create_directories(apps_ + "/Suite/Viewer.app/Contents");
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a test reads it.
        std::ofstream(apps_ + "/Suite/Viewer.app/Contents/version") << "3.2\n";
        std::filesystem::create_directories(apps_ + "/Editor.app");
    }

    // Declaration order matters: sim_ and apps_ take their paths from dir_, and host_ takes apps_.
    // Destruction runs in reverse, so dir_ outlives them.
    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
    std::string apps_ = dir_.file("Applications");
    SimScriptHost host_{apps_};
};

} // namespace

// Item indexes start at 1: 0 and 4 both lie outside a list of three and give None, as does
// indexing a plain integer. Text converts when it is a number, so "12" gives 12 and "x" gives 0.
TEST(Descriptor, IntegerTextAndItemViews)
{
    const Descriptor list = Descriptor::list({Descriptor::integer(4), Descriptor::text("12"), Descriptor::text("x")});
    EXPECT_EQ(list.numberOfItems(), 3);
    EXPECT_EQ(list.descriptorAtIndex(1).int32Value(), 4);
    EXPECT_EQ(list.descriptorAtIndex(2).int32Value(), 12);
    EXPECT_EQ(list.descriptorAtIndex(3).int32Value(), 0);
    EXPECT_EQ(list.descriptorAtIndex(1).stringValue(), "4");
    EXPECT_EQ(list.descriptorAtIndex(0).kind(), Descriptor::Kind::None);
    EXPECT_EQ(list.descriptorAtIndex(4).kind(), Descriptor::Kind::None);
    EXPECT_EQ(Descriptor::integer(-3).descriptorAtIndex(1).kind(), Descriptor::Kind::None);
    EXPECT_EQ(Descriptor().int32Value(), 0);
    EXPECT_EQ(Descriptor().stringValue(), "");
}

// Compiling does not look the application up: the name with escaped quotes has no bundle here and
// still compiles. A missing application fails at run time, as the next test shows.
TEST_F(SimHost, OnlyTheKnownStatementsCompile)
{
    const struct {
        const char* source;
        bool compiles;
    } cases[] = {
        {"return 0\n", true},
        {"", true},
        {"tell application \"Viewer\"\nactivate\nend tell", true},
        {"tell application \"A \\\"q\\\" \\\\ \\n\\t\"\n\treturn version\nend tell\n", true},
        {"tell application \"Viewer\"\n\t\tmake new document with properties {name:\"P\", width:10, height:20, "
         "mode:RGB}\nend tell\n",
         true},
        {"tell application \"Viewer\"\n\t\tset bounds of document 1 to {1.5, 2, 3, 4}\nend tell\n", false},
        {"tell application \"Viewer\"\nactivate\n", false},
        {"end tell\n", false},
        {"tell application \"Viewer\"\ntell application \"Viewer\"\nend tell\nend tell\n", false},
        {"return \"unterminated\n", false},
        {"activate application \"bad \\q escape\"\n", false},
        {"do shell script \"rm -rf /\"\n", false},
        {"tell application \"Viewer\"\n\t\trepeat with docIndex from 1 to count of documents\nend tell\n", false},
        {"return 1 # comment\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_.compile(c.source), c.compiles) << c.source;
}

TEST_F(SimHost, ATellStartsAnInstalledApplicationAndQuitEndsIt)
{
    EXPECT_FALSE(host_.run("tell application \"Missing\"\nactivate\nend tell").ok);
    const auto version = host_.run("tell application \"Viewer\"\n\treturn version\nend tell\n");
    EXPECT_TRUE(version.ok);
    EXPECT_EQ(version.result.stringValue(), "3.2");
    EXPECT_TRUE(host_.startApplication("Editor"));
    EXPECT_FALSE(host_.startApplication("Suite"));
    // Taken as a path, this would lead back to the Editor bundle; it is refused because only a
    // plain application name is accepted.
    EXPECT_FALSE(host_.startApplication("../Applications/Editor"));

    // Entries come in starting order: the version script started Viewer, then startApplication
    // started Editor. The failed starts left nothing behind.
    const auto running = host_.runningApplications();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].name, "Viewer");
    EXPECT_EQ(running[0].bundlePath, apps_ + "/Suite/Viewer.app");
    EXPECT_EQ(running[1].bundlePath, apps_ + "/Editor.app");

    // A return inside the tell block ends the whole script with 1; the last line is reached only
    // when the process is absent.
    const std::string exists = "tell application \"System Events\"\n"
                               "\tif exists application process \"Viewer\" then return 1\n"
                               "end tell\n"
                               "return 0\n";
    EXPECT_EQ(host_.run(exists).result.int32Value(), 1);
    EXPECT_TRUE(host_.run("quit application \"Viewer\"\n").ok);
    // Quitting an application that is no longer running still succeeds.
    EXPECT_TRUE(host_.run("quit application \"Viewer\"\n").ok);
    const auto after = host_.run(exists);
    EXPECT_TRUE(after.ok);
    EXPECT_EQ(after.result.int32Value(), 0);
    // Editor alone is left: asking System Events about Viewer neither restarts Viewer nor adds an
    // entry of its own.
    EXPECT_EQ(host_.runningApplications().size(), 1u);

    // Statements of another application are run errors, after what ran before them.
    EXPECT_FALSE(host_.run("tell application \"Editor\"\n\t\treturn count of documents\nend tell\n").ok);
    // Seven matches the number of run calls above, failed ones included; the three
    // startApplication calls add nothing.
    EXPECT_EQ(host_.transcript().size(), 7u);
}

TEST_F(SimHost, TheApplicationsFolderComesFromTheEnvironment)
{
    twqz_test::ScopedEnv env("TWQZ_APPLICATIONS_DIR", apps_);
    // No folder is passed to this host, so the answer has to come from the variable.
    EXPECT_EQ(SimScriptHost().applicationsFolder(), apps_);
    twqz_test::ScopedEnv unset("TWQZ_APPLICATIONS_DIR", "");
    EXPECT_EQ(SimScriptHost().applicationsFolder(), "/Applications");
}
