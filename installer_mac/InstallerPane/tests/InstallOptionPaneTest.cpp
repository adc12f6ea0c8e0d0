/*
 * Drives the pane through its life cycle inside a PaneWorld, a temporary root with recorded alerts
 * and starts, and then checks the files, the log and the alerts. The first tests cover leaving the
 * pane: which option file ends up in place and what happens when that fails. The next ones cover
 * the warnings shown on entering, by system version and by place. The last one calls the file
 * search directly, without a pane.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "EnglishTexts.h"
#include "PaneFileSearch.h"
#include "PaneWorld.h"

namespace {

const std::string kOn = std::string(PaneWorld::kOptions) + "InstallOption_true.xml";
const std::string kOff = std::string(PaneWorld::kOptions) + "InstallOption_false.xml";
const std::string kChosen = std::string(PaneWorld::kOptions) + "InstallOption.xml";
const std::string kApp = "Tintwise QZ.app";

} // namespace

// Each row builds a fresh world, so no file left by one case can influence the next.
TEST(InstallOptionPane, LeavingPutsTheChosenVariantInPlaceRemovesTheOtherAndStartsTheApplication)
{
    struct Case {
        const char* what;
        bool checkUpdate;
        bool onThere, offThere, earlierChoice;
        const char* content; // of InstallOption.xml afterwards, "" for none
    };
    const Case cases[] = {
        {"on", true, true, true, false, "on"},
        {"off", false, true, true, false, "off"},
        {"on over an earlier off", true, true, true, true, "on"},
        {"off over an earlier on", false, true, true, true, "off"},
        {"chosen variant missing", true, false, true, false, ""},
        {"other variant missing", false, false, true, false, "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneWorld world;
        if (c.onThere)
            world.put(kOn, "on");
        if (c.offThere)
            world.put(kOff, "off");
        // The earlier choice holds the opposite content, so a file that was not replaced would
        // show up in the comparison below.
        if (c.earlierChoice)
            world.put(kChosen, c.checkUpdate ? "off" : "on");
        // The world's default version, 0x1060, is above the limit for warnings, so entering the
        // pane searches nothing that matters here.
        std::ostringstream log;
        InstallOptionPane pane = world.pane(log);
        pane.awakeFromNib();
        EXPECT_TRUE(pane.checkUpdate());
        EXPECT_EQ(pane.title(), EnglishTexts().text("InstallOptionPaneTitle"));
        EXPECT_EQ(pane.message(), EnglishTexts().text("CheckUpdateMessage"));
        EXPECT_EQ(pane.checkBoxTitle(), EnglishTexts().text("CheckUpdateCheckBoxTitle"));
        pane.didEnterPane();
        EXPECT_FALSE(pane.previousEnabled());
        pane.setCheckUpdate(c.checkUpdate);
        pane.didExitPane();

        // In the "chosen variant missing" row nothing is put in place, yet the other variant is
        // still removed.
        EXPECT_EQ(world.exists(kChosen), *c.content != '\0');
        if (*c.content) {
            EXPECT_EQ(world.read(kChosen), c.content);
        }
        EXPECT_FALSE(world.exists(kOn));
        EXPECT_FALSE(world.exists(kOff));
        // A missing variant is a normal state, not an error: the rows without one must leave the
        // log empty too.
        EXPECT_EQ(log.str(), "");
        // Comparing the whole list also proves that the application is started exactly once.
        EXPECT_EQ(world.opened, std::vector<std::string>{"/opt/twqz/bin/twqz_ovcore"});
    }
}

// The existing folder at the target makes the rename fail, as a file cannot replace a folder. Both
// variants must survive, so that the choice is not lost.
TEST(InstallOptionPane, AChoiceThatCannotBePutInPlaceIsLoggedAndKeepsBothVariants)
{
    PaneWorld world;
    world.put(kOn, "on");
    world.put(kOff, "off");
    // Something in the way that a rename cannot replace.
    world.put(kChosen + "/inside");
    std::ostringstream log;
    InstallOptionPane pane = world.pane(log);
    pane.awakeFromNib();
    // No choice is set here, so the variant for "on" is the one that is tried.
    pane.didExitPane();
    EXPECT_NE(log.str().find("cannot put"), std::string::npos) << log.str();
    EXPECT_TRUE(world.exists(kOn));
    EXPECT_TRUE(world.exists(kOff));
    // The failed choice does not hold up the start of the application.
    EXPECT_EQ(world.opened.size(), 1u);
}

TEST(InstallOptionPane, WarningsRunOnlyUpToTenFiveAndListOtherVolumesAndStrayCopies)
{
    // The last hexadecimal digit is the smallest part of the version: 0x105F is the highest value
    // of 10.5 and still warns, while 0x1060 is the first that does not.
    for (unsigned version : {0x1058u, 0x105Fu, 0x1060u, 0x10D0u}) {
        SCOPED_TRACE(version);
        PaneWorld world;
        world.systemVersion = version;
        world.volumes = {"/", "/media/Second Disk", "/media/Spare"};
        world.put("/Applications/" + kApp + "/x");                         // the startup volume's: never listed
        world.put("/media/Second Disk/Applications/Tools/" + kApp + "/x"); // in a subfolder: found
        world.put("/media/Spare/Applications/Other.app/" + kApp + "/x");   // inside a bundle: not found
        world.put("/home/user/Downloads/" + kApp + "/x");
        std::ostringstream log;
        InstallOptionPane pane = world.pane(log);
        pane.awakeFromNib();
        pane.didEnterPane();
        // The copies are in place for these versions as well, so an empty list means the warnings
        // were skipped, not that nothing was found.
        if (version > 0x105F) {
            EXPECT_TRUE(world.alerts.empty());
            continue;
        }
        // One alert for each kind of place, other volumes first. "Spare" must be absent from the
        // text because its only copy lies inside another bundle.
        ASSERT_EQ(world.alerts.size(), 2u);
        EnglishTexts texts;
        EXPECT_EQ(world.alerts[0].title, texts.text("OtherVolumeWarningTitle"));
        EXPECT_EQ(world.alerts[0].message, texts.text("OtherVolumeWarningMessage") + "* Second Disk\n");
        EXPECT_EQ(world.alerts[0].button, "OK");
        EXPECT_EQ(world.alerts[1].title, texts.text("LaunchVolumeWarningTitle"));
        EXPECT_EQ(world.alerts[1].message,
                  texts.text("LaunchVolumeWarningMessage") + "* /home/user/Downloads/" + kApp + "\n");
    }
}

TEST(InstallOptionPane, StrayCopiesAreListedInTheirSearchOrderWithTheTrashByItsName)
{
    // Creating the copies in reverse means that a list in creation order would fail the
    // comparison.
    PaneWorld world;
    world.systemVersion = 0x1058;
    // Made in the reverse of the search order.
    world.put("/home/user/.local/share/Trash/files/" + kApp + "/x");
    world.put("/home/user/Downloads/" + kApp + "/x");
    world.put("/home/user/Documents/Old/" + kApp + "/x");
    world.put("/home/user/Desktop/" + kApp + "/x");
    world.put("/Applications/Utilities/" + kApp + "/x");
    world.put("/Applications/Adobe/" + kApp + "/x");
    // A name that looks like a format stays as it is.
    world.volumes = {"/", "/media/50%@ off"};
    world.put("/media/50%@ off/Applications/" + kApp + "/x");
    std::ostringstream log;
    InstallOptionPane pane = world.pane(log);
    // Entering alone triggers both warnings; awakeFromNib is not needed for them.
    pane.didEnterPane();
    ASSERT_EQ(world.alerts.size(), 2u);
    EnglishTexts texts;
    EXPECT_EQ(world.alerts[0].message, texts.text("OtherVolumeWarningMessage") + "* 50%@ off\n");
    // The copy in "Documents/Old" shows its full path, and only the one in the Trash has its
    // prefix shortened.
    EXPECT_EQ(world.alerts[1].message, texts.text("LaunchVolumeWarningMessage") + "* /Applications/Adobe/" + kApp +
                                           "\n* /Applications/Utilities/" + kApp + "\n* /home/user/Desktop/" + kApp +
                                           "\n* /home/user/Documents/Old/" + kApp + "\n* /home/user/Downloads/" + kApp +
                                           "\n* /Trash/" + kApp + "\n");
}

TEST(PaneFileSearch, FindsEveryCopyBelowAFolderWithoutEnteringBundlesOrLinks)
{
    PaneWorld world;
    world.put("/A/" + kApp + "/x");
    world.put("/A/b/c/" + kApp + "/x");
    world.put("/A/Some.app/" + kApp + "/x");
    ::symlink(world.real("/A").c_str(), world.real("/A/loop").c_str());
    PanePorts ports = world.ports();
    std::vector<std::string> found = GetFileExistsPathsUnderPath(ports, "/A/", kApp);
    // The listing order depends on the file system, so the result is sorted before it is compared.
    std::sort(found.begin(), found.end());
    // Following "/A/loop" would add paths such as "/A/loop/b/c/" or never end.
    EXPECT_EQ(found, (std::vector<std::string>{"/A/" + kApp, "/A/b/c/" + kApp}));
    EXPECT_TRUE(GetFileExistsPathsUnderPath(ports, "/missing/", kApp).empty());
    // The world mounts only "/", which the first check skips, and "/A" is not among the folders of
    // the second, so both return 0 although copies exist.
    EXPECT_EQ(CheckOtherVolumeApplication(ports, kApp), 0);
    EXPECT_EQ(CheckLaunchVolumeApplication(ports, kApp), 0);
    EXPECT_TRUE(world.alerts.empty());
}
