// The plain functions: version, installs and running releases, launches, and the codes without a controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "BridgeFixture.h"
#include "twqz_test/ResultCodeAssert.h"
#include "ypl/AcrobatController.h"
#include "ypl/YPL.h"

namespace {

using YPLInterface = BridgeFixture;

// Compared byte for byte with the recorded script, so its tabs and line breaks matter. It
// addresses the application by its bundle name, not by the name of its folder.
const char* const kVersionScriptOfPro = "tell application \"Adobe Acrobat Pro\"\n\treturn version\nend tell\n";

} // namespace

TEST_F(YPLInterface, GeneralFunctions)
{
    EXPECT_EQ(YPLVersion(), 0x01001500u);
    EXPECT_EQ(YPLInitialize(), YPL_OK);
    EXPECT_EQ(YPLRelease(), YPL_OK);
    void* context = YPLInitializeForThread();
    EXPECT_NE(context, nullptr);
    YPLReleaseForThread(context);
    // A null context must be accepted as well as one from YPLInitializeForThread.
    YPLReleaseForThread(nullptr);
    // None of the calls above may send a script to an application.
    EXPECT_TRUE(takeScripts().empty());
}

// Detection goes by folder name alone: the folders made here are empty, and the order in which a
// row lists them must not change the result. A row with no recognised release expects 0, as the
// last one does with the bare names "Adobe Acrobat" and "Photoshop".
TEST_F(YPLInterface, TheNewestInstalledFolderGivesTheCode)
{
    const struct {
        std::vector<const char*> folders;
        uint32_t acrobat, photoshop;
    } cases[] = {
        {{}, 0, 0},
        {{"Adobe Acrobat XI Pro", "Adobe Acrobat DC"}, YPL_ACROBAT_DC, 0},
        {{"Adobe Acrobat XI Pro", "Adobe Acrobat 7.0 Professional"}, YPL_ACROBAT_XI_PRO, 0},
        {{"Adobe Acrobat 8 Professional", "Adobe Photoshop CS"}, YPL_ACROBAT_8_PROFESSIONAL, YPL_PHOTOSHOP_CS},
        {{"Adobe Photoshop CS5.1", "Adobe Photoshop CS5", "Adobe Acrobat 9 Pro"},
         YPL_ACROBAT_9_PRO,
         YPL_PHOTOSHOP_CS5_1},
        {{"Adobe Photoshop CS", "Adobe Photoshop CC 2018", "Adobe Photoshop CC 2015.5"}, 0, YPL_PHOTOSHOP_CC_2018},
        {{"Adobe Acrobat", "Photoshop"}, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts each row from an empty applications folder; a release left over from an earlier
        // row could otherwise win as the newest.
        std::filesystem::remove_all(apps_);
        std::filesystem::create_directories(apps_);
        for (const char* folder : c.folders)
            std::filesystem::create_directories(apps_ + "/" + folder);
        EXPECT_EQ(YPLAcrobatIsInstalled(), c.acrobat) << c.folders.size();
        EXPECT_EQ(YPLPhotoshopIsInstalled(), c.photoshop) << c.folders.size();
    }
}

// The caller's pointer decides whether the application is asked: with null the running state is
// enough and no script goes out, while with a code to fill exactly one version script is sent.
TEST_F(YPLInterface, ARunningProAsksItsVersionOnlyForACode)
{
    // The row 10.11.0 expects the XI code and 10.1.16 the X code, so a change in how the version
    // text is matched shows up here.
    const struct {
        const char* version;
        uint32_t code;
    } cases[] = {{"11.0.23", YPL_ACROBAT_XI_PRO},
                 {"10.1.16", YPL_ACROBAT_X_PRO},
                 {"10.11.0", YPL_ACROBAT_XI_PRO},
                 {"9.5.5", YPL_ACROBAT_9_PRO}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(apps_);
        // The folder says XI Pro in every row while the reported version varies. The row with
        // 9.5.5 expects the 9 Pro code, which shows that the answer comes from the running
        // application and not from the folder name.
        installApplication("Adobe Acrobat XI Pro", "Adobe Acrobat Pro", c.version);
        ASSERT_TRUE(host_->startApplication("Adobe Acrobat Pro"));
        // Empties the recorded scripts, so the checks below see only what YPLAcrobatIsExisting
        // sends.
        takeScripts();
        EXPECT_EQ(YPLAcrobatIsExisting(nullptr), 1);
        EXPECT_TRUE(takeScripts().empty()) << c.version;
        YPLAcrobatVersion code = 0;
        EXPECT_EQ(YPLAcrobatIsExisting(&code), 1);
        EXPECT_EQ(code, c.code) << c.version;
        EXPECT_EQ(takeScripts(), std::vector<std::string>{kVersionScriptOfPro}) << c.version;
        // Quits the application so that the next row starts one with its own version.
        EXPECT_TRUE(host_->run("quit application \"Adobe Acrobat Pro\"\n").ok);
    }
}

// Bundle names such as "Adobe Acrobat" and "Adobe Photoshop CS6" settle the release by themselves,
// so unlike a running Acrobat Pro these need no version script.
TEST_F(YPLInterface, RunningReleasesAreFoundByTheirBundleName)
{
    YPLAcrobatVersion acrobat = 0;
    YPLPhotoshopVersion photoshop = 0;
    EXPECT_EQ(YPLAcrobatIsExisting(&acrobat), 0);
    EXPECT_EQ(YPLPhotoshopIsExisting(&photoshop), 0);

    // An unrelated running application must not be taken for either product.
    installApplication("Tools", "Other Viewer");
    installApplication("Adobe Photoshop CS6", "Adobe Photoshop CS6");
    installApplication("Adobe Acrobat DC", "Adobe Acrobat");
    for (const char* name : {"Other Viewer", "Adobe Photoshop CS6", "Adobe Acrobat"})
        ASSERT_TRUE(host_->startApplication(name));
    takeScripts();
    EXPECT_EQ(YPLAcrobatIsExisting(&acrobat), 1);
    EXPECT_EQ(acrobat, YPL_ACROBAT_DC);
    EXPECT_EQ(YPLPhotoshopIsExisting(&photoshop), 1);
    EXPECT_EQ(photoshop, YPL_PHOTOSHOP_CS6);
    EXPECT_TRUE(takeScripts().empty());
}

TEST_F(YPLInterface, LaunchingByVersionCode)
{
    installApplication("Adobe Acrobat X Pro", "Adobe Acrobat Pro", "10.0");
    installApplication("Adobe Photoshop CS3", "Adobe Photoshop CS3");

    // This code is refused before any script is sent.
    EXPECT_CODE(YPL_E_FAILURE, YPLAcrobatLaunchWithVersion(0x0C000001));
    EXPECT_TRUE(takeScripts().empty());
    EXPECT_CODE(YPL_OK, YPLAcrobatLaunchWithVersion(YPL_ACROBAT_X_PRO));
    EXPECT_EQ(takeScripts(), std::vector<std::string>{"tell application \"Adobe Acrobat Pro\"\nactivate\nend tell"});
    // The return value carries the count itself, so 0 here means a live controller with no open
    // documents.
    EXPECT_CODE(0, YPLAcrobatGetDocsCount());
    takeScripts();

    // The Photoshop launch answers this code with YPL_OK but starts nothing: no script is
    // recorded, and the document count that follows fails because there is no controller.
    EXPECT_CODE(YPL_OK, YPLPhotoshopLaunchWithVersion(0x0C020000));
    EXPECT_TRUE(takeScripts().empty());
    EXPECT_CODE(YPL_E_FAILURE, YPLPhotoshopGetDocsCount());
    EXPECT_CODE(YPL_OK, YPLPhotoshopLaunchWithVersion(YPL_PHOTOSHOP_CS3));
    EXPECT_CODE(0, YPLPhotoshopGetDocsCount());

    // Not installed: the launch fails and leaves no controller.
    EXPECT_CODE(YPL_E_FAILURE, YPLPhotoshopLaunchWithVersion(YPL_PHOTOSHOP_CC));
    EXPECT_CODE(YPL_E_FAILURE, YPLPhotoshopGetDocsCount());
    // The Acrobat X Pro controller from the launch above is gone after this failed launch too,
    // which the null g_acro confirms.
    EXPECT_CODE(YPL_E_FAILURE, YPLAcrobatLaunch("Adobe Acrobat"));
    EXPECT_EQ(g_acro, nullptr);
    // A controller built directly for an application that is not installed counts 0 documents
    // instead of reporting a failure.
    EXPECT_EQ(AcrobatController("Adobe Acrobat").docsCount(), 0);
}

// No launch comes first, so each call has to fail for want of a controller, and it has to do so
// before sending a script.
TEST_F(YPLInterface, WithoutAControllerEveryFunctionFails)
{
    colour c{};
    // The arguments avoid values that are refused for their own sake: fill mode 3 and canvas
    // position 5 are used, not the modes 0, 1 and 4 or the position 10 that the next test expects
    // to be turned down with a controller in place.
    const struct {
        const char* label;
        std::function<int32_t()> call;
    } calls[] = {
        {"AcrobatActivate", [] { return YPLAcrobatActivate(); }},
        {"AcrobatExit", [] { return YPLAcrobatExit(); }},
        {"AcrobatOpenDoc", [] { return YPLAcrobatOpenDoc("/x.pdf"); }},
        {"AcrobatCloseDoc", [] { return YPLAcrobatCloseDoc(); }},
        {"AcrobatGetDocsCount", [] { return YPLAcrobatGetDocsCount(); }},
        {"AcrobatGotoNextPage", [] { return YPLAcrobatGotoNextPage(); }},
        {"AcrobatGotoPreviousPage", [] { return YPLAcrobatGotoPreviousPage(); }},
        {"AcrobatGotoPage", [] { return YPLAcrobatGotoPage(2); }},
        {"AcrobatBringToFront", [] { return YPLAcrobatBringToFront(); }},
        {"AcrobatMaximizeDoc", [] { return YPLAcrobatMaximizeDoc(1); }},
        {"AcrobatZoomFitPage", [] { return YPLAcrobatZoomFitPage(); }},
        {"AcrobatSetFrameDoc", [] { return YPLAcrobatSetFrameDoc(1, 2, 3, 4); }},
        {"AcrobatCropPage", [] { return YPLAcrobatCropPage(1, 2, 3, 4); }},
        {"PhotoshopActivate", [] { return YPLPhotoshopActivate(); }},
        {"PhotoshopExit", [] { return YPLPhotoshopExit(); }},
        {"PhotoshopCreateDoc", [] { return YPLPhotoshopCreateDoc(10, 10, "P", 2); }},
        {"PhotoshopCreateDocEx", [] { return YPLPhotoshopCreateDocEx(10, 10, 72, "P", 3, 1, 1.0, 8, nullptr); }},
        {"PhotoshopCloseDoc", [] { return YPLPhotoshopCloseDoc(); }},
        {"PhotoshopCloseDocWithIndex", [] { return YPLPhotoshopCloseDocWithIndex(0); }},
        {"PhotoshopCloseDocsWithName", [] { return YPLPhotoshopCloseDocsWithName("P"); }},
        {"PhotoshopGetDocsCount", [] { return YPLPhotoshopGetDocsCount(); }},
        {"PhotoshopFillColorWithCMYK", [] { return YPLPhotoshopFillColorWithCMYK(1, 2, 3, 4); }},
        {"PhotoshopFillColorWithRGB", [] { return YPLPhotoshopFillColorWithRGB(1, 2, 3); }},
        {"PhotoshopFillColorWithColour mode 3", [c] { return YPLPhotoshopFillColorWithColour(c, 3); }},
        {"PhotoshopEnableSoftProof", [] { return YPLPhotoshopEnableSoftProof("P"); }},
        {"PhotoshopResizeCanvas", [] { return YPLPhotoshopResizeCanvas(10, 10, 5); }},
    };
    for (const auto& call : calls)
        EXPECT_CODE(YPL_E_FAILURE, call.call()) << call.label;
    EXPECT_TRUE(takeScripts().empty());
}

// Separates three kinds of refusal: operations that are not supported whatever their arguments,
// colour modes with a code of their own, and plain failures.
TEST_F(YPLInterface, UnsupportedOperationsAndModes)
{
    // No Acrobat has been launched here, yet the code is YPL_E_NOT_SUPPORTED and not the
    // YPL_E_FAILURE of a missing controller.
    for (char flag : {0, 1})
        EXPECT_CODE(YPL_E_NOT_SUPPORTED, YPLAcrobatMaximize(flag));
    EXPECT_CODE(YPL_E_NOT_SUPPORTED, YPLAcrobatSetFrame(0, 0, 0, 0));
    EXPECT_CODE(YPL_E_NOT_SUPPORTED, YPLAcrobatSetFrame(-5, 10, 800, 600));

    installApplication("Adobe Photoshop CC 2017", "Adobe Photoshop CC 2017");
    ASSERT_CODE(YPL_OK, YPLPhotoshopLaunch("Adobe Photoshop CC 2017"));
    ASSERT_CODE(YPL_OK, YPLPhotoshopCreateDoc(20, 20, "P", 2));
    // Drops the scripts of the launch and the new document, so the check after the refused calls
    // can demand an empty list.
    takeScripts();
    colour c{};
    c.red = 0.5;
    for (int mode : {0, 1, 4})
        EXPECT_CODE(YPL_E_UNSUPPORTED_MODE, YPLPhotoshopFillColorWithColour(c, mode)) << mode;
    // The last argument, 10, is refused without a script even though the document exists.
    EXPECT_CODE(YPL_E_FAILURE, YPLPhotoshopResizeCanvas(10, 10, 10));
    EXPECT_TRUE(takeScripts().empty());
    // Mode 2 fills as RGB and scales the 0 to 1 components to 255, so red 0.5 becomes 127.500000
    // in the script. The fill addresses the document by the name kept from its creation.
    EXPECT_CODE(YPL_OK, YPLPhotoshopFillColorWithColour(c, 2));
    EXPECT_EQ(takeScripts(), std::vector<std::string>{"tell application \"Adobe Photoshop CC 2017\"\n"
                                                      "\t\tfill selection of document \"P\" with contents {class:RGB "
                                                      "color, red:127.500000, green:0.000000, blue:0.000000}\n"
                                                      "end tell\n"});

    // A refused mode still keeps the new name, which then names no document.
    EXPECT_CODE(YPL_E_FAILURE, YPLPhotoshopCreateDoc(20, 20, "P", 4));
    EXPECT_CODE(YPL_E_FAILURE, YPLPhotoshopCreateDoc(20, 20, nullptr, 2));
    // The two failed creations together send a single script.
    EXPECT_EQ(takeScripts().size(), 1u);
    // The same fill worked above; it fails now because the kept name no longer matches an open
    // document. The first document is still there, as the count of 1 shows.
    EXPECT_CODE(YPL_E_FAILURE, YPLPhotoshopFillColorWithColour(c, 2));
    EXPECT_CODE(1, YPLPhotoshopGetDocsCount());
}

// Exit ends the application but not the controller object, so later calls still reach a controller
// and fail for a different reason than in the test without one.
TEST_F(YPLInterface, ExitQuitsAndKeepsTheController)
{
    installApplication("Adobe Acrobat DC", "Adobe Acrobat");
    ASSERT_CODE(YPL_OK, YPLAcrobatLaunch("Adobe Acrobat"));
    const std::string path = documentFile("a.pdf");
    EXPECT_CODE(YPL_OK, YPLAcrobatOpenDoc(path.c_str()));
    EXPECT_CODE(1, YPLAcrobatGetDocsCount());
    EXPECT_CODE(YPL_OK, YPLAcrobatExit());
    EXPECT_TRUE(host_->runningApplications().empty());
    EXPECT_NE(g_acro, nullptr);
    // The document went with the application.
    EXPECT_CODE(YPL_E_FAILURE, YPLAcrobatCloseDoc());
}
