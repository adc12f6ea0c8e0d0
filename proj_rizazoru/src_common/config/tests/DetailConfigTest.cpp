/*
 * Checks how the agent's options are read from a file or from arguments, completed with defaults
 * and saved. Each test works in the fixture's private folder and compares the option values, their
 * presence flags, the file text and the last log line. Some tests use the shared instance, which
 * the fixture resets around each test, and others a local record. Log lines are mostly compared by
 * their beginning, with rfind(prefix, 0) == 0, so that the rest of the message may vary.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/Application.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/tests/ConfigFixture.h"
#include "utils/Logger.h"

namespace {

using tw::netagent::config::DetailConfig;

// Serves both as the head of the input files and as the exact first line expected from save, so
// its line break counts in the comparison.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

class DetailConfigTest : public ConfigFixture {
protected:
    // Puts the elements on one line without indentation, unlike what save writes, so loading is
    // also shown not to depend on the layout.
    std::string optionFile(const std::string& body) const
    {
        return std::string(kDeclaration) + "<DetailConfig Version=\"1\">" + body + "</DetailConfig>";
    }
};

TEST_F(DetailConfigTest, MissingFileGivesTheDefaults)
{
    DetailConfig& options = DetailConfig::Inst();
    // A value set beforehand shows that load starts from the defaults: without a reset,
    // "/somewhere" would survive the missing file.
    options.LogFile = {"/somewhere", true};
    EXPECT_TRUE(options.load(file("detail_config.xml")));
    EXPECT_EQ(logLines().back().rfind("[Debug]\t<DetailConfig> ", 0), 0u);

    // Version keeps the value 1 but counts as absent, which tells a default record from one that
    // was read from a file.
    EXPECT_FALSE(options.Version.present);
    EXPECT_EQ(options.Version.value, 1u);
    // Path options stay absent and empty after load; it is validate that fills in the default
    // paths.
    for (const tw::property<std::string>* path :
         {&options.ConnectionFile, &options.ConfigFile, &options.ProxyFile, &options.LogFile, &options.ProfileDirectory,
          &options.CertificateFile, &options.AdjustmentDataPath}) {
        EXPECT_FALSE(path->present);
        EXPECT_EQ(path->value, "");
    }
    EXPECT_EQ(options.LogLevel.value, "information");
    EXPECT_EQ(options.Application.value, 1u);
    EXPECT_EQ(options.ApplicationVersion.value, "1.0.13.0");
    EXPECT_EQ(options.PollingInterval.value, 180u);
    EXPECT_EQ(options.ColorModeCheckInterval.value, 1u);
    EXPECT_EQ(options.ProfileCheckInterval.value, 60u);
    EXPECT_EQ(options.SignalCheckInterval.value, 60u);
    EXPECT_FALSE(options.RunWithoutConnectionFile.value);
    EXPECT_TRUE(options.EnableMonitorManagement.value);
    EXPECT_TRUE(options.HttpsVerification.value);
    // Unlike the paths, these defaults count as present although no file supplied them.
    for (bool present : {options.LogLevel.present, options.Application.present, options.ApplicationVersion.present,
                         options.PollingInterval.present, options.RunWithoutConnectionFile.present,
                         options.EnableMonitorManagement.present, options.HttpsVerification.present})
        EXPECT_TRUE(present);
    // Loading also hands the application version on to Application, here with the default value.
    EXPECT_EQ(tw::netagent::Application::Version(), "1.0.13.0");

    // Text that is not XML is treated like a missing file: load still succeeds, and the reason is
    // logged at debug level only.
    write(file("detail_config.xml"), "not xml");
    EXPECT_TRUE(options.load(file("detail_config.xml")));
    EXPECT_EQ(logLines().back(), "[Debug]\t<DetailConfig> Cannot parse xml string");
}

TEST_F(DetailConfigTest, FileOptionsAreRead)
{
    const std::string path = file("detail_config.xml");
    write(path, optionFile("<ConnectionFile>/c.xml</ConnectionFile><ConfigFile>/g.xml</ConfigFile>"
                           "<ProxyFile>/p.xml</ProxyFile><LogFile>/l.log</LogFile><LogLevel>debug</LogLevel>"
                           "<HttpsVerification>false</HttpsVerification><CertificateFile>/ca.pem</CertificateFile>"
                           "<AdjustmentDataPath>/adj</AdjustmentDataPath>"));
    // The mode is set explicitly because the umask could leave the new file group-writable, and
    // then HttpsVerification and CertificateFile would not be taken from it.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    DetailConfig& options = DetailConfig::Inst();
    ASSERT_TRUE(options.load(path));
    EXPECT_EQ(options.ConnectionFile.value, "/c.xml");
    EXPECT_EQ(options.ConfigFile.value, "/g.xml");
    EXPECT_EQ(options.ProxyFile.value, "/p.xml");
    EXPECT_EQ(options.LogFile.value, "/l.log");
    EXPECT_EQ(options.LogLevel.value, "debug");
    EXPECT_FALSE(options.HttpsVerification.value);
    EXPECT_EQ(options.CertificateFile.value, "/ca.pem");
    EXPECT_EQ(options.AdjustmentDataPath.value, "/adj");
    EXPECT_TRUE(options.Version.present);
}

// Loosening the server check is taken only from a file nobody else can have written.
TEST_F(DetailConfigTest, UntrustedFileCannotLoosenTheCertificateCheck)
{
    const std::string path = file("detail_config.xml");
    const std::string body = "<LogFile>/l.log</LogFile><HttpsVerification>false</HttpsVerification>"
                             "<CertificateFile>/ca.pem</CertificateFile>";
    write(path, optionFile(body));
    DetailConfig& options = DetailConfig::Inst();
    // 0664 lets the group write and 0646 lets others write; either bit alone is enough to refuse
    // the two options. A failing case is traced in decimal, as 436 or 422.
    for (mode_t loose : {0664, 0646}) {
        SCOPED_TRACE(loose);
        ASSERT_EQ(::chmod(path.c_str(), loose), 0);
        ASSERT_TRUE(options.load(path));
        EXPECT_TRUE(options.HttpsVerification.value);
        EXPECT_FALSE(options.CertificateFile.present);
        // Only the options that bear on the server check are dropped; the rest of the same file
        // still applies.
        EXPECT_EQ(options.LogFile.value, "/l.log");
        EXPECT_EQ(logLines().back().rfind("[Warning]\t<DetailConfig> ", 0), 0u);
    }
    // Giving a file to another user needs root, so the ownership case runs only then. The mode
    // goes back to 0644 first, so that the foreign owner is the only reason left for the refusal.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(options.load(path));
        EXPECT_TRUE(options.HttpsVerification.value);
        EXPECT_FALSE(options.CertificateFile.present);
    }
    // A file that only keeps the check on needs no trust.
    write(file("strict.xml"), optionFile("<HttpsVerification>TRUE</HttpsVerification>"));
    ASSERT_EQ(::chmod(file("strict.xml").c_str(), 0666), 0);
    // The unchanged line count shows that no warning is logged, although the file is writable by
    // everyone. The upper-case TRUE also has to be understood as true.
    const std::size_t before = logLines().size();
    ASSERT_TRUE(options.load(file("strict.xml")));
    EXPECT_TRUE(options.HttpsVerification.value);
    EXPECT_EQ(logLines().size(), before);
}

TEST_F(DetailConfigTest, UnknownLogLevelIsRefusedWhereverItComesFrom)
{
    DetailConfig& options = DetailConfig::Inst();
    write(file("detail_config.xml"), optionFile("<LogLevel>loud</LogLevel>"));
    ASSERT_TRUE(options.load(file("detail_config.xml")));
    // A bad level in the file does not fail the load; the default level takes its place and a
    // warning names the option record.
    EXPECT_EQ(options.LogLevel.value, "information");
    EXPECT_EQ(logLines().back().rfind("[Warning]\t<DetailConfig> ", 0), 0u);

    // Warning differs from both the default level and the fixture's debug level, so a wrongly
    // changed logger level would show up below.
    ASSERT_TRUE(tw::netagent::SetLogLevel("warning"));
    EXPECT_TRUE(options.loadFromArguments({"-LogLevel", "loud"}));
    EXPECT_EQ(options.LogLevel.value, "information");
    // For arguments the refusal is logged by the logger itself, not by the option record as for a
    // file.
    EXPECT_EQ(logLines().back().rfind("[Warning]\t<Logger> ", 0), 0u);
    // The level stayed at warning: information lines still do not reach the file.
    const std::size_t before = logLines().size();
    tw::netagent::GetLogStream().information() << "<Test> hidden" << std::endl;
    EXPECT_EQ(logLines().size(), before);

    // A known level takes effect on the logger at once, without a further SetLogLevel call, as the
    // debug line below proves.
    EXPECT_TRUE(options.loadFromArguments({"-LogLevel", "debug"}));
    EXPECT_EQ(options.LogLevel.value, "debug");
    tw::netagent::GetLogStream().debug() << "<Test> shown" << std::endl;
    EXPECT_EQ(logLines().back(), "[Debug]\t<Test> shown");
}

// Arguments are read from left to right as a key with a leading hyphen followed by its value. Bad
// input is skipped and never makes the call fail.
TEST_F(DetailConfigTest, ArgumentsArePairsOfKeyAndValue)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* logFile;
        const char* proxyFile;
        bool httpsVerification;
    };
    // In the first case "-LogFile" takes "-LogLevel" as its value, which leaves "debug" as a stray
    // text and the level unchanged. In the last case the unknown "-Colour" uses up "-LogFile", so
    // "-ProxyFile" is again read as a key. A bare hyphen uses up nothing, otherwise it would
    // swallow the "-LogFile" after it.
    const Case cases[] = {
        {"value taken although it starts with a hyphen", {"-LogFile", "-LogLevel", "debug"}, "-LogLevel", "", true},
        {"TRUE is true", {"-HttpsVerification", "TRUE"}, "", "", true},
        {"yes is false", {"-HttpsVerification", "yes"}, "", "", false},
        {"key in last place ignored", {"-ProxyFile", "/p", "-LogFile"}, "", "/p", true},
        {"later pair wins", {"-ProxyFile", "/p", "-ProxyFile", "/q"}, "", "/q", true},
        {"stray texts and bare hyphen skipped", {"stray", "-", "-LogFile", "/l"}, "/l", "", true},
        {"unknown key ignored with its value", {"-Colour", "-LogFile", "-ProxyFile", "/p"}, "", "/p", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case keeps values of an earlier case from passing for results of
        // this one.
        DetailConfig options;
        EXPECT_TRUE(options.loadFromArguments(c.arguments));
        EXPECT_EQ(options.LogFile.value, c.logFile);
        EXPECT_EQ(options.LogFile.present, std::string(c.logFile) != "");
        EXPECT_EQ(options.ProxyFile.value, c.proxyFile);
        EXPECT_EQ(options.HttpsVerification.value, c.httpsVerification);
        EXPECT_EQ(options.LogLevel.value, "information");
    }
}

TEST_F(DetailConfigTest, SaveWritesOnlyWhatDiffersFromTheDefaults)
{
    const std::string path = file("detail_config.xml");
    DetailConfig options;
    // With nothing to store, save succeeds without making a file, so true does not mean that a
    // file exists.
    EXPECT_TRUE(options.save(path));
    EXPECT_FALSE(exists(path));

    // A changed log level alone is not enough to make a file. It is written below, once other
    // options call for one.
    options.LogLevel = {"debug", true};
    EXPECT_TRUE(options.save(path));
    EXPECT_FALSE(exists(path));

    // Paths equal to their defaults stay out of the file.
    options.ConnectionFile = {tw::netagent::config::Connection::DefaultFilePath(false), true};
    options.AdjustmentDataPath = {DetailConfig::DefaultAdjustmentDataFileDirectoryPath(false), true};
    EXPECT_TRUE(options.save(path));
    EXPECT_FALSE(exists(path));

    options.HttpsVerification = {false, true};
    options.LogFile = {"/var/log/agent.log", true};
    ASSERT_TRUE(options.save(path));
    // The two paths equal to their defaults are still set in the record but do not appear in the
    // text.
    EXPECT_EQ(read(path), std::string(kDeclaration) + "<DetailConfig Version=\"1\">\n"
                                                      "    <LogFile>/var/log/agent.log</LogFile>\n"
                                                      "    <LogLevel>debug</LogLevel>\n"
                                                      "    <HttpsVerification>false</HttpsVerification>\n"
                                                      "</DetailConfig>\n");
    // Everyone may read the file but only its owner may write it, which load requires before it
    // accepts the disabled check.
    EXPECT_EQ(modeOf(path), 0644u);

    // What was saved reads back, the check stays off since the file is the agent's own.
    DetailConfig loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_FALSE(loaded.HttpsVerification.value);
    EXPECT_EQ(loaded.LogFile.value, "/var/log/agent.log");
    EXPECT_EQ(loaded.LogLevel.value, "debug");

    EXPECT_FALSE(options.save(world_.root() + "/no/such/folder/detail_config.xml"));
    EXPECT_EQ(logLines().back().rfind("[Error]\t<DetailConfig> ", 0), 0u);
}

TEST_F(DetailConfigTest, ValidateFillsTheDefaultPathsAndMakesTheFolders)
{
    // Sends the default profile folder into the test's root, so validate does not point at the
    // user's real one.
    world_.setFolder("TWQZ_USER_ICC_DIR", "icc");
    DetailConfig options;
    // A path already given must come through validate unchanged, while the absent ones are filled
    // in and marked present.
    options.ProxyFile = {"/kept/Proxy.xml", true};
    options.validate();

    EXPECT_EQ(modeOf(dataFolder()), 0755u);
    EXPECT_EQ(modeOf(dataFolder() + "/log"), 0755u);
    EXPECT_EQ(modeOf(dataFolder() + "/Adjustmentdata"), 0755u);
    EXPECT_EQ(options.ConnectionFile.value, dataFolder() + "/Connection.xml");
    EXPECT_EQ(options.ConfigFile.value, dataFolder() + "/config.xml");
    EXPECT_EQ(options.ProxyFile.value, "/kept/Proxy.xml");
    EXPECT_EQ(options.LogFile.value, dataFolder() + "/log/tw_rizazoru.log");
    EXPECT_EQ(options.AdjustmentDataPath.value, dataFolder() + "/Adjustmentdata");
    EXPECT_EQ(options.ProfileDirectory.value, world_.root() + "/icc");
    for (bool present : {options.ConnectionFile.present, options.ConfigFile.present, options.LogFile.present,
                         options.AdjustmentDataPath.present, options.ProfileDirectory.present})
        EXPECT_TRUE(present);
    // validate makes the folders but does not write the option file itself.
    EXPECT_FALSE(exists(dataFolder() + "/detail_config.xml"));
    EXPECT_EQ(DetailConfig::DefaultFilePath(false), dataFolder() + "/detail_config.xml");
}

// The folder and file name are joined with exactly one slash, whether or not the folder ends in
// one, and brackets in the name are kept as they are.
TEST_F(DetailConfigTest, ProfilePathIsAbsoluteInTheProfileFolder)
{
    DetailConfig options;
    options.ProfileDirectory = {"/profiles/agent", true};
    EXPECT_EQ(options.profilePath("M(1).icc"), "/profiles/agent/M(1).icc");
    options.ProfileDirectory = {"/profiles/agent/", true};
    EXPECT_EQ(options.profilePath("M(1).icc"), "/profiles/agent/M(1).icc");
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    // A relative folder is resolved against the current working directory, so the result no longer
    // depends on a later change of directory.
    options.ProfileDirectory = {"relative", true};
    EXPECT_EQ(options.profilePath("M.icc"), std::string(here) + "/relative/M.icc");
}

} // namespace
