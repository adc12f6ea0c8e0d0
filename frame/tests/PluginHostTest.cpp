// Plug-in loading and the per-connection delegate: which files are kept, the hook order, consumed commands, contexts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "CustomFlexMediatorDelegate.h"
#include "JournalFile.h"
#include "PluginHost.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary plug-in folder and journal file. Tests copy plug-ins in, load
// them, drive a delegate by hand and compare the journal, which records the calls in the order
// they reached the plug-ins.
class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(folder_); }
    // The loaded list belongs to the process and not to the fixture, so without this the next test
    // would start with these plug-ins.
    void TearDown() override { ReleasePlugins(); }

    void copy(const char* from, const std::string& name) { fs::copy_file(from, folder_ + "/" + name); }
    std::vector<std::string> journal() { return readJournal(dir_.file("journal")); }

    // Declared first because journal_ and folder_ are built from it; it is also destroyed last,
    // after the variable has been put back.
    twqz_test::TempDir dir_;
    twqz_test::ScopedEnv journal_{"TWQZ_TEST_PLUGIN_JOURNAL", dir_.file("journal")};
    std::string folder_ = dir_.file("plugins");
    // The delegate hands the mediator through unseen; no connection is needed
    // (and the consumer's reply is refused for want of one).
    vora::FlexMediator* const mediator_ = nullptr;
};

} // namespace

TEST_F(PluginHostTest, KeepsPluginsWithAnEntryPointInNameOrderAndSkipsTheRest)
{
    // Copied out of order on purpose: 20 before 10 shows that the load order comes from the names
    // and not from the order of creation.
    copy(TEST_PLUGIN_B, "20-b.so");
    copy(TEST_PLUGIN_A, "10-a.so");
    copy(TEST_PLUGIN_CREATE, "30-create.so");
    copy(TEST_PLUGIN_NONE, "40-none.so");
    copy(TEST_PLUGIN_A, "50-a.so.disabled");
    std::ofstream(folder_ + "/05-text.so") << "not a library\n";
    copy(TEST_PLUGIN_B, "60-shared.so");
    // The same library as 20-b.so, so the write permission for others is the one reason left to
    // skip it.
    fs::permissions(folder_ + "/60-shared.so", fs::perms::others_write, fs::perm_options::add);
    fs::create_directory(folder_ + "/70-folder.so");

    LoadPluginsFrom(folder_);
    auto plugins = GetPluginDlls();
    // Kept are 10-a, 20-b and 30-create. Left out are the text file, the library without an entry
    // point, the name not ending in .so, the file others can write and the folder.
    ASSERT_EQ(plugins.size(), 3u);
    EXPECT_TRUE(plugins[0].willProc && plugins[0].didProcBytes);
    EXPECT_TRUE(plugins[1].willProc && plugins[1].deleteProcs);
    EXPECT_TRUE(plugins[2].createProcs);
    // A plug-in is kept with its create entry alone; the entry points it does not export stay
    // null, so callers must test each pointer before use.
    EXPECT_FALSE(plugins[2].deleteProcs || plugins[2].willProc || plugins[2].willProcBytes || plugins[2].didProc ||
                 plugins[2].didProcBytes);
    ReleasePlugins();
    EXPECT_TRUE(GetPluginDlls().empty());
}

TEST_F(PluginHostTest, AFolderOthersCanWriteLoadsNothing)
{
    copy(TEST_PLUGIN_A, "a.so");
    // Write permission for the group is enough to refuse the whole folder, although a.so itself
    // would be accepted.
    fs::permissions(folder_, fs::perms::group_write, fs::perm_options::add);
    LoadPluginsFrom(folder_);
    EXPECT_TRUE(GetPluginDlls().empty());
    // A missing folder is no error; it leaves the list empty.
    LoadPluginsFrom(dir_.file("missing"));
    EXPECT_TRUE(GetPluginDlls().empty());
}

TEST_F(PluginHostTest, EveryHookRunsInLoadOrderAroundACommandNobodyConsumes)
{
    copy(TEST_PLUGIN_A, "1.so");
    copy(TEST_PLUGIN_B, "2.so");
    LoadPluginsFrom(folder_);
    {
        // The inner block ends the delegate before the journal is read, because its destructor is
        // what makes the two delete lines.
        CustomFlexMediatorDelegate delegate(mediator_, GetPluginDlls());
        EXPECT_TRUE(delegate.willProc(std::string("Version"), mediator_, {"x", "y"}));
        delegate.didProc(std::string("Version"), mediator_, {"x", "y"});
        const unsigned char data[] = {9, 9};
        EXPECT_TRUE(delegate.willProc("Bytes", mediator_, data, 2));
        delegate.didProc("Bytes", mediator_, data, 2);
    }
    // Plug-in A comes before B in every phase, the did and delete hooks included; the order is not
    // reversed on the way out. Both say ctx1 because each library keeps its own counter.
    EXPECT_EQ(journal(), (std::vector<std::string>{"A create ctx1", "B create ctx1", "A will ctx1 Version 2 x y",
                                                   "B will ctx1 Version 2 x y", "A did ctx1 Version 2 x y",
                                                   "B did ctx1 Version 2 x y", "A willBytes ctx1 Bytes 2",
                                                   "B willBytes ctx1 Bytes 2", "A didBytes ctx1 Bytes 2",
                                                   "B didBytes ctx1 Bytes 2", "A delete ctx1", "B delete ctx1"}));
}

TEST_F(PluginHostTest, ACommandTheFirstConsumesStillReachesTheSecondsWillHook)
{
    copy(TEST_PLUGIN_A, "1.so");
    copy(TEST_PLUGIN_B, "2.so");
    LoadPluginsFrom(folder_);
    CustomFlexMediatorDelegate delegate(mediator_, GetPluginDlls());
    // One plug-in consuming the command makes the combined answer false, but the loop over the
    // plug-ins does not stop there, as the journal below shows.
    EXPECT_FALSE(delegate.willProc(std::string("FlexEcho"), mediator_, {}));
    EXPECT_FALSE(delegate.willProc("FlexEcho", mediator_, nullptr, 0));
    // An empty argument list reaches the hooks as a null array with count 0. There are no delete
    // lines because the delegate is still alive here.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"A create ctx1", "B create ctx1", "A will ctx1 FlexEcho 0 (no array)",
                                        "B will ctx1 FlexEcho 0 (no array)", "A willBytes ctx1 FlexEcho 0 (no data)",
                                        "B willBytes ctx1 FlexEcho 0 (no data)"}));
}

TEST_F(PluginHostTest, APluginWithOnlyItsCreateEntryGetsAContextPerConnectionAndNoHook)
{
    copy(TEST_PLUGIN_CREATE, "c.so");
    LoadPluginsFrom(folder_);
    // Each pass stands for one connection: a new delegate asks the plug-in for a new context, so
    // its counter goes from ctx1 to ctx2.
    for (int connection = 0; connection < 2; ++connection) {
        CustomFlexMediatorDelegate delegate(mediator_, GetPluginDlls());
        EXPECT_TRUE(delegate.willProc(std::string("Version"), mediator_, {}));
        delegate.didProc(std::string("Version"), mediator_, {});
    }
    // The missing will, did and delete entries are passed over without a line, and a missing will
    // hook counts as consent.
    EXPECT_EQ(journal(), (std::vector<std::string>{"C create ctx1", "C create ctx2"}));
}
