// The two viewers behind one interface: ids and releases, the chart crop, the editor's document, and leaving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CmykWorld.h"
#include "clock/Clock.h"
#include "validation/ViewerApplication.h"
#include "validation/ViewerApplicationImplAcrobat.h"
#include "ypl/YPL.h"
#include "ypl/YPLAcrobatController.h"

namespace {

class ViewerApplicationTest : public CmykWorld {
protected:
    // One CMYK patch, no chart path and a zero grid, so index 0 is the only patch this viewer can
    // show.
    ViewerApplication editor(unsigned id) { return ViewerApplication(id, {cmyk(20, 40, 60, 10)}, "", 0, 0, 0, 0); }
    bool running(const std::string& name)
    {
        for (const auto& app : stage_.host().runningApplications())
            if (app.name == name)
                return true;
        return false;
    }
};

} // namespace

TEST_F(ViewerApplicationTest, IdsChooseTheViewer)
{
    // 198 and 199 are the two sides of the boundary: the ids through 198 answer as the editor,
    // those from 199 do not.
    const struct {
        unsigned id;
        bool editor;
    } cases[] = {{100, true}, {104, true}, {150, true}, {198, true}, {199, false}, {206, false}, {250, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ViewerApplication(c.id, {}, chart_, 1, 1, 1, 1).isPhotoshop(), c.editor) << c.id;
}

TEST_F(ViewerApplicationTest, AnUnlistedEditorIdLaunchesTheNewestInstalledRelease)
{
    ViewerApplication v = editor(100);
    ASSERT_TRUE(v.launch());
    EXPECT_TRUE(running("Adobe Photoshop CC 2018"));
    // The id comes from the release found running, so a viewer made with 100 reports 113, the id
    // of CC 2018.
    EXPECT_EQ(v.getRunningApplicationID(), 113u);
}

TEST_F(ViewerApplicationTest, WithNoReleaseInstalledTheEditorIsLaunchedByName)
{
    std::filesystem::remove_all(stage_.applications() + "/Adobe Photoshop CC 2018");
    stage_.installApplication("Adobe Photoshop", "Adobe Photoshop");
    // The unversioned bundle just installed must not count as a release, otherwise the launch
    // below would not take the by-name path.
    ASSERT_EQ(YPLPhotoshopIsInstalled(), 0u);
    ViewerApplication v = editor(100);
    ASSERT_TRUE(v.launch());
    EXPECT_TRUE(running("Adobe Photoshop"));
}

TEST_F(ViewerApplicationTest, TheRunningReleaseNamesItsId)
{
    // The viewer's own id only picks which application is looked for; the running name decides the
    // result. A viewer made with 104 still gives 113 when CC 2018 runs, and 300 gives 0 although
    // Acrobat runs.
    const struct {
        const char* name;
        unsigned viewerId;
        unsigned expected;
    } cases[] = {
        {"Adobe Photoshop CS4", 100, 104},     {"Adobe Photoshop CS5", 100, 105},
        {"Adobe Photoshop CS5.1", 100, 106},   {"Adobe Photoshop CS6", 100, 107},
        {"Adobe Photoshop CC 2017", 150, 112}, {"Adobe Photoshop CC 2018", 104, 113},
        {"Adobe Acrobat", 250, 206},           {"Adobe Acrobat", 300, 0},
    };
    for (const auto& c : cases) {
        stage_.installApplication(c.name, c.name);
        ASSERT_TRUE(stage_.host().startApplication(c.name)) << c.name;
        EXPECT_EQ(ViewerApplication(c.viewerId, {}, chart_, 1, 1, 1, 1).getRunningApplicationID(), c.expected)
            << c.name << " as " << c.viewerId;
        // Each application is quit before the next case, so a lookup finds one release at most and
        // the checks after the loop start with none running.
        ASSERT_TRUE(stage_.host().run("quit application \"" + std::string(c.name) + "\"\n").ok) << c.name;
    }
    // Nothing runs.
    EXPECT_EQ(editor(100).getRunningApplicationID(), 0u);
    EXPECT_EQ(ViewerApplication(206, {}, chart_, 1, 1, 1, 1).getRunningApplicationID(), 0u);
}

TEST_F(ViewerApplicationTest, AChartCellIsCroppedByItsColumnAndItsRowFromTheTop)
{
    double left = 0, top = 0;
    // Cells count from 0 along rows of 4: cell 5 is column 5 % 4 = 1, row 5 / 4 = 1. Its top edge
    // is measured from the page bottom, hence 3 rows less 1, times 0.75, which is 1.5.
    ViewerApplicationImplAcrobat::cellOrigin(5, 3, 4, 1.5, 0.75, &left, &top);
    EXPECT_EQ(left, 1 * 1.5);
    EXPECT_EQ(top, (3 - 1) * 0.75);

    ViewerApplication v(206, {}, chart_, 1.5, 0.75, 3, 4);
    ASSERT_TRUE(v.launch());
    ASSERT_TRUE(v.setup(0, 0, 1920, 1200));
    // Drops the scripts of launch and setup, leaving only what showing the patch runs.
    stage_.takeScripts();
    ASSERT_TRUE(v.showColorPatch(5));
    const std::vector<std::string> crop = scriptsWith("set bounds of page");
    ASSERT_EQ(crop.size(), 1u);
    // Inches to points: left 1.5, top 1.5, right 3.0, bottom 0.75.
    EXPECT_NE(crop[0].find("{108.000000, 108.000000, 216.000000, 54.000000}"), std::string::npos) << crop[0];
    // No cell, no crop.
    EXPECT_FALSE(v.showColorPatch(12));
    // Index 12 is one past the 3 x 4 grid's last cell, 11. The check also relies on the crop of
    // cell 5 having left the transcript when it was looked up above.
    EXPECT_TRUE(scriptsWith("set bounds of page").empty());
}

TEST_F(ViewerApplicationTest, ThePlacedViewerWindowIsCentredInTheArea)
{
    ViewerApplication v(206, {}, chart_, 1, 1, 1, 1);
    ASSERT_TRUE(v.launch());
    stage_.takeScripts();
    // The braces hold edges, not a size: right is 200 + 800 = 1000 and bottom is 150 + 600 = 750.
    ASSERT_TRUE(v.setup(100, 50, 1000, 800));
    // Left 100 + 500 - 400, top 50 + 400 - 300, 800 x 600.
    EXPECT_EQ(scriptsWith("to {200, 150, 1000, 750}").size(), 1u);
    EXPECT_EQ(stage_.host().documents("Adobe Acrobat"), std::vector<std::string>{chart_});
}

TEST_F(ViewerApplicationTest, LeavingWithAnotherDocumentOpenKeepsTheViewerRunning)
{
    const std::string other = stage_.documentFile("other.pdf");
    ViewerApplication v(206, {}, chart_, 1, 1, 1, 1);
    ASSERT_TRUE(v.launch());
    // The user's own document, opened apart from the validation.
    YPLAcrobatController user("Adobe Acrobat");
    ASSERT_TRUE(user.openDoc(other));
    ASSERT_TRUE(v.setup(0, 0, 1920, 1200));
    // The chart comes second because setup opens it, not launch; the user's document was already
    // there by then.
    EXPECT_EQ(stage_.host().documents("Adobe Acrobat"), (std::vector<std::string>{other, chart_}));

    // Without force only the chart is closed, and the remaining document keeps the viewer alive.
    // With true, below, the viewer quits although that document is still open.
    EXPECT_TRUE(v.exit(false));
    EXPECT_TRUE(v.isRunning());
    EXPECT_EQ(stage_.host().documents("Adobe Acrobat"), std::vector<std::string>{other});

    EXPECT_TRUE(v.exit(true));
    EXPECT_FALSE(v.isRunning());
}

TEST_F(ViewerApplicationTest, AChartPathThatIsNoFileNeverReachesTheViewer)
{
    // An empty path, a folder and a missing file: launch accepts all three, and the refusal comes
    // from setup and launchSafty before any open script is run.
    for (const std::string& path : {std::string(), dir_.path(), dir_.path() + "/missing.pdf"}) {
        ViewerApplication v(206, {}, path, 1, 1, 1, 1);
        ASSERT_TRUE(v.launch());
        stage_.takeScripts();
        EXPECT_FALSE(v.setup(0, 0, 1920, 1200)) << path;
        EXPECT_FALSE(v.launchSafty()) << path;
        EXPECT_TRUE(scriptsWith("open").empty()) << path;
        // Quits the viewer so that the next path starts from a fresh launch.
        EXPECT_TRUE(v.exit(true));
    }
}

TEST_F(ViewerApplicationTest, TheEditorDocumentIsCreatedAgainOnceAfterThreeSeconds)
{
    ViewerApplication v = editor(113);
    ASSERT_TRUE(v.launch());
    stage_.takeScripts();
    // One failure hits the first attempt only, so the retry succeeds and setup still returns true.
    stage_.failScripts("make new document", 1);
    const double before = twqz::clock::nowMs();
    ASSERT_TRUE(v.setup(0, 0, 1920, 1200));
    EXPECT_GE(twqz::clock::nowMs() - before, 3000.0);
    EXPECT_EQ(stage_.host().documents("Adobe Photoshop CC 2018"), std::vector<std::string>{"VORA Validation"});
    const std::vector<std::string> made = scriptsWith("make new document");
    // One script, not two, since the failed attempt never reaches the simulated host that keeps
    // the transcript.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0].find("{name:\"VORA Validation\", width:600, height:600, mode:CMYK}"), std::string::npos)
        << made[0];

    // A second failure is the answer; leaving then closes the document, and any of that name.
    stage_.failScripts("make new document", 2);
    // Two ordered failures use up both the first attempt and its single retry.
    EXPECT_FALSE(v.setup(0, 0, 1920, 1200));
    stage_.takeScripts();
    EXPECT_TRUE(v.exit(true));
    // The transcript was emptied just before exit, so both matches are closing scripts and none
    // comes from the attempts to create the document.
    EXPECT_EQ(scriptsWith("VORA Validation").size(), 2u);
    EXPECT_FALSE(v.isRunning());
}

TEST_F(ViewerApplicationTest, TheEditorFillsOnlyPatchesOfItsList)
{
    ViewerApplication v = editor(113);
    ASSERT_TRUE(v.launch());
    ASSERT_TRUE(v.setup(0, 0, 1920, 1200));
    stage_.takeScripts();
    EXPECT_TRUE(v.showColorPatch(0));
    EXPECT_EQ(scriptsWith("fill selection").size(), 1u);
    // The list holds one patch, so index 1 is the first one outside it and must fail without
    // running a fill script.
    EXPECT_FALSE(v.showColorPatch(1));
    EXPECT_TRUE(scriptsWith("fill selection").empty());
}
