// The viewer and editor controllers send exactly their scripts, with every inserted text escaped, and the stand-ins
// follow.
#include <gtest/gtest.h>

#include <functional>

#include "BridgeFixture.h"
#include "ypl/YPLAcrobatController.h"
#include "ypl/YPLPhotoshopController.h"

namespace {

const char* const kViewer = "Adobe Acrobat";
const char* const kEditor = "Adobe Photoshop CC 2018";

// Each line passed in must end with its own newline, because "end tell" is joined straight on.
std::string tell(const std::string& app, const std::string& lines)
{
    return "tell application \"" + app + "\"\n" + lines + "end tell\n";
}

// The colon form of a POSIX path without special characters.
std::string colonPath(std::string path)
{
    // The leading slash turns into a colon too: /tmp/x becomes :tmp:x, so a disk name can be put
    // directly in front to form an alias.
    for (char& c : path)
        if (c == '/')
            c = ':';
    return path;
}

// Starts each test with one document open in viewer_. The base fixture is built first, so the main
// loop and the script host are in place before the first script is sent.
class ViewerScripts : public BridgeFixture {
protected:
    ViewerScripts()
    {
        installApplication("Adobe Acrobat DC", kViewer, "15.0");
        path_ = documentFile("chart \"1\" \\ a.pdf");
        EXPECT_TRUE(viewer_.launch());
        EXPECT_TRUE(viewer_.openDoc(path_));
        // The stand-in's alias of the file, as the index query must quote it.
        alias_ = "Sim Disk" + colonPath(dir_.path()) + ":chart \\\"1\\\" \\\\ a.pdf";
        // Drops the launch and open scripts, so a test's first takeScripts() holds just what the
        // test itself caused.
        takeScripts();
    }

    // The query that document operations send first. It returns the 1-based index of the document
    // with this alias, or 0 when none matches. alias_ is stored already escaped, so it goes in
    // unchanged.
    std::string indexScript() const
    {
        return "tell application \"Adobe Acrobat\"\n"
               "\t\trepeat with docIndex from 1 to count of documents\n"
               "\t\t\tif file alias of document docIndex as string is \"" +
               alias_ +
               "\" then return docIndex\n"
               "\t\tend repeat\n"
               "end tell\n"
               "return 0\n";
    }

    YPLAcrobatController viewer_{kViewer};
    std::string path_, alias_;
};

class EditorScripts : public BridgeFixture {
protected:
    EditorScripts()
    {
        installApplication(kEditor, kEditor, "19.1");
        EXPECT_TRUE(editor_.launch());
        takeScripts();
    }

    // The query sent before a document is created: it appends "x" to the wanted name if an open
    // document already has it, and returns the name to use. The argument must already be escaped
    // for a script literal.
    static std::string nameScript(const std::string& quoted)
    {
        return tell(kEditor, "\t\tset docName to \"" + quoted +
                                 "\"\n"
                                 "\t\trepeat with docIndex from 1 to count of documents\n"
                                 "\t\t\tif name of document docIndex is docName then\n"
                                 "\t\t\t\tset docName to docName & \"x\"\n"
                                 "\t\t\t\tset docIndex to 1\n"
                                 "\t\t\tend if\n"
                                 "\t\tend repeat\n"
                                 "\t\treturn docName\n");
    }
    // The last argument holds the properties after the name. The ruler units are set first so that
    // the bare width and height numbers count as pixels.
    static std::string createScript(const std::string& quoted, const char* rest)
    {
        return tell(kEditor, "\t\tset ruler units of settings to pixel units\n"
                             "\t\tmake new document with properties {name:\"" +
                                 quoted + "\", " + rest + "}\n");
    }

    YPLPhotoshopController editor_{kEditor};
};

} // namespace

TEST_F(ViewerScripts, OpeningSendsTheColonPathEscapedAndKeepsTheAlias)
{
    YPLAcrobatController second(kViewer);
    const std::string other = documentFile("line\nbreak.pdf");
    EXPECT_TRUE(second.openDoc(other));
    // The line break in the file name is expected as the two characters \n. The path sent has no
    // disk name in front; that appears in the alias the script returns.
    EXPECT_EQ(takeScripts(), std::vector<std::string>{tell(kViewer, "\t\topen \"" + colonPath(dir_.path()) +
                                                                        ":line\\nbreak.pdf\"\n"
                                                                        "\t\tset docIndex to count of documents\n"
                                                                        "\t\treturn file alias of document docIndex "
                                                                        "as string\n")});
    EXPECT_EQ(host_->documents(kViewer), (std::vector<std::string>{path_, other}));

    // The quoted name still finds its own document, which is now the first of two.
    EXPECT_TRUE(viewer_.closeDoc());
    // The first script finds the index from the alias and the second uses it. Looking it up again
    // each time matters because closing another document can shift it.
    EXPECT_EQ(takeScripts(),
              (std::vector<std::string>{indexScript(), tell(kViewer, "\t\tclose document 1 saving no\n")}));
    EXPECT_EQ(host_->documents(kViewer), std::vector<std::string>{other});

    // A failed open keeps no alias: the next operation's script names document 0 and fails.
    EXPECT_FALSE(viewer_.openDoc(dir_.file("missing.pdf")));
    takeScripts();
    EXPECT_FALSE(viewer_.bringToFront());
    // No index query comes first: without an alias there is nothing to search for.
    EXPECT_EQ(takeScripts(), std::vector<std::string>{tell(kViewer, "\t\tbring to front document 0\n")});
}

// Each row pairs a call with the lines it must put inside the tell block. Just one document is
// open, so its index is 1 throughout.
TEST_F(ViewerScripts, DocumentOperationsAskForTheIndexAndSendTheirLine)
{
    const struct {
        const char* label;
        std::function<bool(YPLAcrobatController&)> op;
        std::string lines;
    } cases[] = {
        {"zoom", [](YPLAcrobatController& v) { return v.zoomFitPage(); },
         "\t\tset zoom type of PDF Window of document 1 to fit page\n"},
        {"maximize with", [](YPLAcrobatController& v) { return v.maximizeDoc(true); },
         "\t\tmaximize document 1 with max size\n"},
        {"maximize without", [](YPLAcrobatController& v) { return v.maximizeDoc(false); },
         "\t\tmaximize document 1 without max size\n"},
        {"front", [](YPLAcrobatController& v) { return v.bringToFront(); }, "\t\tbring to front document 1\n"},
        {"next", [](YPLAcrobatController& v) { return v.gotoNextPage(); }, "\t\tgoto next PDF Window of document 1\n"},
        {"previous", [](YPLAcrobatController& v) { return v.gotoPreviousPage(); },
         "\t\tgoto previous PDF Window of document 1\n"},
        {"page", [](YPLAcrobatController& v) { return v.gotoPage(1); }, "\t\tgoto PDF Window of document 1 page 1\n"},
        {"frame",
         [](YPLAcrobatController& v) {
             // Bounds are left, top, right, bottom, and each number is cut to an integer before
             // adding: right is 10 + 100 = 110 and bottom 20 + 50 = 70. Adding first would give
             // 111.3 and 71.1, hence 111 and 71.
             return v.setFrameDoc({10.7f, 20.2f, 100.6f, 50.9f});
         },
         "\t\tset bounds of document 1 to {10, 20, 110, 70}\n"},
        {"crop",
         [](YPLAcrobatController& v) {
             // Inches become points, 72 to the inch, with y growing upwards: left 1 * 72 = 72, top
             // 11 * 72 = 792, right (1 + 2) * 72 = 216, bottom (11 - 3) * 72 = 576. The height is
             // subtracted from y, unlike in the frame case.
             return v.cropPage({1, 11, 2, 3});
         },
         "\t\tset currentPageNum to page number of PDF Window of document 1\n"
         "\t\tset bounds of page currentPageNum of document 1 to {72.000000, 792.000000, 216.000000, 576.000000}\n"},
        {"close", [](YPLAcrobatController& v) { return v.closeDoc(); }, "\t\tclose document 1 saving no\n"},
    };
    // The rows share one document, so the closing row has to stay last; after it the index query
    // would find nothing.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.op(viewer_)) << c.label;
        EXPECT_EQ(takeScripts(), (std::vector<std::string>{indexScript(), tell(kViewer, c.lines)})) << c.label;
    }
}

TEST_F(ViewerScripts, FramesAreReadBackAndMovedKeepingTheirSize)
{
    YPLRect frame{};
    EXPECT_TRUE(viewer_.setFrameDoc({10.7f, 20.2f, 100.6f, 50.9f}));
    EXPECT_TRUE(viewer_.getFrameDoc(frame));
    EXPECT_EQ(frame.x, 10);
    EXPECT_EQ(frame.y, 20);
    EXPECT_EQ(frame.width, 100);
    EXPECT_EQ(frame.height, 50);
    EXPECT_TRUE(viewer_.setPositionDoc({300, 400}));
    EXPECT_TRUE(viewer_.getFrameDoc(frame));
    EXPECT_EQ(frame.x, 300);
    EXPECT_EQ(frame.width, 100);
    EXPECT_EQ(viewer_.docsCount(), 1);

    // Two scripts each for setFrameDoc and both getFrameDoc calls, four for setPositionDoc, which
    // must read the old bounds before it writes new ones, and one for docsCount, which needs no
    // index. That puts the first read at 3, the move at 7 and the count at 10.
    const auto scripts = takeScripts();
    ASSERT_EQ(scripts.size(), 11u);
    EXPECT_EQ(scripts[3], tell(kViewer, "\t\treturn bounds of document 1\n"));
    // The old size of 100 by 50 is added to the new corner: 300 + 100 = 400 and 400 + 50 = 450.
    EXPECT_EQ(scripts[7], tell(kViewer, "\t\tset bounds of document 1 to {300, 400, 400, 450}\n"));
    EXPECT_EQ(scripts[10], tell(kViewer, "\t\treturn count of documents\n"));
}

TEST_F(EditorScripts, ASecondDocumentOfTheSameNameGetsAnX)
{
    EXPECT_TRUE(editor_.createDoc(300.9, 200.2, "Patch", 3, nullptr));
    EXPECT_TRUE(editor_.createDoc(100, 50, 300, "Patch", 2, 3, 2.0, 16, "Profile"));
    // The name query runs before each creation, and its answer goes into the create script, so the
    // second document becomes Patchx. Mode 3 gives CMYK and 2 gives RGB; the second call's
    // resolution, fill, aspect ratio, depth and profile do not appear.
    EXPECT_EQ(takeScripts(), (std::vector<std::string>{
                                 nameScript("Patch"),
                                 createScript("Patch", "width:300, height:200, mode:CMYK"),
                                 nameScript("Patch"),
                                 createScript("Patchx", "width:100, height:50, mode:RGB"),
                             }));
    EXPECT_EQ(host_->documents(kEditor), (std::vector<std::string>{"Patch", "Patchx"}));

    // A mode other than RGB or CMYK asks for the name and creates nothing.
    EXPECT_FALSE(editor_.createDoc(10, 10, "Patch", 4, nullptr));
    EXPECT_EQ(takeScripts(), std::vector<std::string>{nameScript("Patch")});
    EXPECT_EQ(editor_.docsCount(), 2);
}

TEST_F(EditorScripts, InsertedNamesAreEscapedAndStillFindTheirDocument)
{
    // The raw name, then its form inside a script literal: a quote gains a backslash, a backslash
    // is doubled and a line break becomes \n.
    const std::string name = "Patch \"A\" \\ 1\n2";
    const std::string quoted = "Patch \\\"A\\\" \\\\ 1\\n2";
    EXPECT_TRUE(editor_.createDoc(64, 64, name, 2, nullptr));
    EXPECT_EQ(host_->documents(kEditor), std::vector<std::string>{name});
    takeScripts();

    EXPECT_TRUE(editor_.fillColorWithRGB(255, 0, 12.5));
    EXPECT_TRUE(editor_.resizeCanvas({128.5f, 96}, 5));
    EXPECT_TRUE(editor_.closeDoc());
    // Numbers are printed with six decimals, so 12.5 is expected as 12.500000. The document is
    // addressed by name, with no index query beforehand.
    EXPECT_EQ(takeScripts(),
              (std::vector<std::string>{
                  tell(kEditor, "\t\tfill selection of document \"" + quoted +
                                    "\" with contents {class:RGB color, red:255.000000, green:0.000000, "
                                    "blue:12.500000}\n"),
                  tell(kEditor, "\t\tresize canvas document \"" + quoted +
                                    "\" width 128.500000 height 96.000000 anchor position middle center\n"),
                  tell(kEditor, "\t\tclose document \"" + quoted + "\" saving no\n"),
              }));
    EXPECT_TRUE(host_->documents(kEditor).empty());
}

TEST_F(EditorScripts, ClosingByIndexAndByName)
{
    // The third creation finds B" taken, so the open documents are A, B" and B"x.
    for (const char* name : {"A", "B\"", "B\""})
        EXPECT_TRUE(editor_.createDoc(10, 10, name, 2, nullptr));
    takeScripts();
    // This index counts from 0 and the script's from 1, so 0 closes document 1, which is A.
    EXPECT_TRUE(editor_.closeDocWithIndex(0));
    EXPECT_TRUE(editor_.closeDocsWithName("B\""));
    EXPECT_EQ(host_->documents(kEditor), std::vector<std::string>{"B\"x"});
    // The second script counts exact matches before it closes any, since closing inside the first
    // loop would shift the indexes it walks. It counts one here, so B"x stays open.
    EXPECT_EQ(takeScripts(), (std::vector<std::string>{tell(kEditor, "\t\tclose document 1 saving no\n"),
                                                       tell(kEditor, "\t\tset docName to \"B\\\"\"\n"
                                                                     "\t\tset docCount to 0\n"
                                                                     "\t\trepeat with docIndex from 1 to count of "
                                                                     "documents\n"
                                                                     "\t\t\tif name of document docIndex is docName "
                                                                     "then\n"
                                                                     "\t\t\t\tset docCount to docCount + 1\n"
                                                                     "\t\t\tend if\n"
                                                                     "\t\tend repeat\n"
                                                                     "\t\trepeat with i from 1 to docCount\n"
                                                                     "\t\t\tclose document docName saving no\n"
                                                                     "\t\tend repeat\n")}));
    // Closes the last document; the next call finds no document 1 and reports failure.
    EXPECT_TRUE(editor_.closeDocWithIndex(0));
    EXPECT_FALSE(editor_.closeDocWithIndex(0));
}

TEST_F(EditorScripts, FillsByColourRecordAndMode)
{
    EXPECT_TRUE(editor_.createDoc(10, 10, "P", 3, nullptr));
    takeScripts();
    colour c{};
    c.red = 0.5;
    c.green = 1;
    c.cyan = 0.25;
    c.black = 0.015;
    // Components run from 0 to 1 and are scaled to 255 for RGB and to 100 for CMYK: red 0.5 * 255
    // = 127.5, cyan 0.25 * 100 = 25, black 0.015 * 100 = 1.5.
    EXPECT_TRUE(editor_.fillColorWithColour(c, 2));
    EXPECT_TRUE(editor_.fillColorWithColour(c, 3));
    // Mode 1 is refused without a script, so the transcript holds just two.
    EXPECT_FALSE(editor_.fillColorWithColour(c, 1));
    EXPECT_EQ(takeScripts(), (std::vector<std::string>{
                                 tell(kEditor, "\t\tfill selection of document \"P\" with contents {class:RGB color, "
                                               "red:127.500000, green:255.000000, blue:0.000000}\n"),
                                 tell(kEditor, "\t\tfill selection of document \"P\" with contents {class:CMYK color, "
                                               "cyan:25.000000, magenta:0.000000, yellow:0.000000, black:1.500000}\n"),
                             }));
}

TEST_F(EditorScripts, TheSoftProofNamesItsProfileInBothLiterals)
{
    // The name passes through two literals. In the single-quoted JavaScript one, ' becomes \', a
    // backslash doubles and the line break becomes \n. In the AppleScript one around it, each
    // backslash doubles again and " becomes \". So the apostrophe ends as \\' and the one
    // backslash as four.
    const std::string profile = "It's \"x\"\\y\nz";
    EXPECT_TRUE(editor_.enableSoftProof(profile, true, 1, true, false, true));
    // Equality with the raw name shows that neither escape was missed or applied twice.
    EXPECT_EQ(host_->softProofProfile(kEditor), profile);
    EXPECT_EQ(
        takeScripts(),
        std::vector<std::string>{
            "set jsSource to \"\"\n"
            "set jsSource to jsSource & \"var proofDesc = new ActionDescriptor();\"\n"
            "set jsSource to jsSource & \"var profileID = stringIDToTypeID('profile');\"\n"
            "set jsSource to jsSource & \"proofDesc.putString(profileID, 'It\\\\'s \\\"x\\\"\\\\\\\\y\\\\nz');\"\n"
            "set jsSource to jsSource & \"var inteID = charIDToTypeID('Inte');\"\n"
            "set jsSource to jsSource & \"var matchingID = charIDToTypeID('Img ');\"\n"
            "set jsSource to jsSource & \"proofDesc.putEnumerated(inteID, inteID, matchingID);\"\n"
            "set jsSource to jsSource & \"var blackPtID = charIDToTypeID('MpBl');\"\n"
            "set jsSource to jsSource & \"proofDesc.putBoolean(blackPtID, false);\"\n"
            "set jsSource to jsSource & \"var paperWhiteID = stringIDToTypeID('paperWhite');\"\n"
            "set jsSource to jsSource & \"proofDesc.putBoolean(paperWhiteID, true);\"\n"
            "set jsSource to jsSource & \"var proofID = stringIDToTypeID('proofSetup');\"\n"
            "set jsSource to jsSource & \"executeAction(proofID, proofDesc, DialogModes.NO);\"\n"
            "tell application \"Adobe Photoshop CC 2018\"\n"
            "\t\tdo javascript jsSource\n"
            "end tell\n"});
}

TEST_F(EditorScripts, AnAnchorOutsideOneToNineSendsNoScript)
{
    EXPECT_TRUE(editor_.createDoc(10, 10, "P", 2, nullptr));
    takeScripts();
    // Anchors number a three by three grid row by row from the top left. The centre, 5, is covered
    // by the escaping test above.
    const struct {
        int anchor;
        const char* name;
    } anchors[] = {{1, "top left"},     {2, "top center"},  {3, "top right"},     {4, "middle left"},
                   {6, "middle right"}, {7, "bottom left"}, {8, "bottom center"}, {9, "bottom right"}};
    for (const auto& a : anchors) {
        EXPECT_TRUE(editor_.resizeCanvas({20, 30}, a.anchor)) << a.anchor;
        EXPECT_EQ(takeScripts(), std::vector<std::string>{tell(kEditor, std::string("\t\tresize canvas document \"P\" "
                                                                                    "width 20.000000 height "
                                                                                    "30.000000 anchor position ") +
                                                                            a.name + "\n")});
    }
    // Just below the range, just above it, and negative: the call must return false without
    // sending anything.
    for (int anchor : {0, 10, -1}) {
        EXPECT_FALSE(editor_.resizeCanvas({20, 30}, anchor)) << anchor;
        EXPECT_TRUE(takeScripts().empty()) << anchor;
    }
}
