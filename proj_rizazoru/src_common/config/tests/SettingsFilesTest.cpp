/*
 * Checks the connection, proxy and registration files from writing through to loading: their exact
 * text, permission bits, log lines and behaviour on failure. Files are made by the host's writer
 * functions, by a record's save or as raw text, then loaded into the shared records. The
 * registration is compared with the connection code held by the shared Connection, so tests that
 * load a registration load the connection file first. Tests of failed saves also check that the
 * earlier file survives.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "config/Config.h"
#include "config/Connection.h"
#include "config/Proxy.h"
#include "config/SettingsFileWriters.h"
#include "config/tests/ConfigFixture.h"
#include "twqz_test/UnwritableFolder.h"

namespace {

using tw::netagent::config::Config;
using tw::netagent::config::Connection;
using tw::netagent::config::Proxy;

// Output is compared byte for byte, so the attribute order and the closing line break matter.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

// Leaves out the group name and ID, which a connection file may lack and still load. An empty
// argument gives an element that is there but empty.
std::string connectionFile(const std::string& url, const std::string& code)
{
    return std::string(kDeclaration) + "<Connection Version=\"1\">\n    <URL>" + url + "</URL>\n    <ConnectionCode>" +
           code + "</ConnectionCode>\n</Connection>\n";
}

class SettingsFilesTest : public ConfigFixture {};

TEST_F(SettingsFilesTest, ConnectionWriterWritesTheWholeDocumentAndItLoadsBack)
{
    const std::string path = file("Connection.xml");
    ASSERT_TRUE(tw::netagent::WriteConnectionFile(path.c_str(), "https://s/x", "CODE", "G", 7));
    // Fixes the element order, the four-space indentation and the final line break, not just the
    // values.
    EXPECT_EQ(read(path), std::string(kDeclaration) + "<Connection Version=\"1\">\n"
                                                      "    <URL>https://s/x</URL>\n"
                                                      "    <ConnectionCode>CODE</ConnectionCode>\n"
                                                      "    <GroupName>G</GroupName>\n"
                                                      "    <GroupID>7</GroupID>\n"
                                                      "</Connection>\n");
    // It holds the connection code: owner-only, also when an earlier file was readable by everyone.
    EXPECT_EQ(modeOf(path), 0600u);
    // Loosening the mode first shows that a rewrite sets the permissions anew and does not take
    // over those of the file it replaces.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(tw::netagent::WriteConnectionFile(path.c_str(), "https://s/x", "CODE", "G", 7));
    EXPECT_EQ(modeOf(path), 0600u);

    Connection& connection = Connection::Inst();
    ASSERT_TRUE(connection.load(path));
    EXPECT_TRUE(connection.loaded);
    EXPECT_EQ(connection.Version.value, 1u);
    EXPECT_TRUE(connection.Version.present);
    EXPECT_EQ(connection.URL.value, "https://s/x");
    EXPECT_EQ(connection.ConnectionCode.value, "CODE");
    EXPECT_EQ(connection.GroupName.value, "G");
    EXPECT_EQ(connection.GroupID.value, 7u);
    // The log is captured down to debug level, so an empty log means that neither the writes nor
    // the load reported anything.
    EXPECT_TRUE(logLines().empty());
}

// URL and ConnectionCode are both required, and an empty element counts the same as a missing one.
TEST_F(SettingsFilesTest, ConnectionLoadFailuresLeaveTheRecordResetAndLogAnError)
{
    struct Case {
        const char* name;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"empty URL", connectionFile("", "CODE"), "[Error]\t<Connection> URL tag is not found."},
        {"no URL",
         std::string(kDeclaration) + "<Connection Version=\"1\"><ConnectionCode>C</ConnectionCode></Connection>",
         "[Error]\t<Connection> URL tag is not found."},
        {"empty code", connectionFile("https://s/x", ""), "[Error]\t<Connection> ConnectionCode tag is not found."},
        {"no code", std::string(kDeclaration) + "<Connection Version=\"1\"><URL>https://s/x</URL></Connection>",
         "[Error]\t<Connection> ConnectionCode tag is not found."},
        {"not XML", "<Connection><URL>", "[Error]\t<Connection> Cannot parse xml string."},
    };
    Connection& connection = Connection::Inst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("Connection.xml");
        write(path, c.text);
        // Counting the lines before the load shows that each failure logs exactly one line, which
        // a look at the last line alone would not.
        const std::size_t before = logLines().size();
        EXPECT_FALSE(connection.load(path));
        EXPECT_FALSE(connection.loaded);
        // Both values must be absent even when only one was bad: with an empty URL, the valid
        // "CODE" from the file is not kept either.
        EXPECT_FALSE(connection.URL.present);
        EXPECT_FALSE(connection.ConnectionCode.present);
        const std::vector<std::string> lines = logLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.line);
    }
    EXPECT_FALSE(connection.load(file("missing.xml")));
    EXPECT_FALSE(connection.loaded);
    // For a missing file only the start of the line is compared, since the rest of the text is not
    // fixed here.
    EXPECT_EQ(logLines().back().rfind("[Error]\t<Connection> ", 0), 0u);
}

TEST_F(SettingsFilesTest, ProxyWithoutHostOrPortIsWrittenEmptyAndLoadsAsNoProxy)
{
    struct Case {
        const char* host;
        unsigned port;
    };
    // One half of the setting is missing in each case. The port 8080 is not written without a
    // host, nor the host "h" without a port.
    for (const Case& c : {Case{nullptr, 8080}, Case{"h", 0}}) {
        SCOPED_TRACE(c.port);
        const std::string path = file("Proxy.xml");
        ASSERT_TRUE(tw::netagent::WriteProxyFile(path.c_str(), c.host, c.port));
        EXPECT_EQ(read(path),
                  std::string(kDeclaration) + "<Proxy Version=\"1\">\n    <Host/>\n    <Port/>\n</Proxy>\n");
        // A proxy file with empty elements is a valid way to say that there is no proxy, so load
        // succeeds.
        EXPECT_TRUE(Proxy::Inst().load(path));
        EXPECT_EQ(logLines().back(), "[Information]\t<Proxy> No proxy setting.");
    }

    const std::string path = file("Proxy.xml");
    ASSERT_TRUE(tw::netagent::WriteProxyFile(path.c_str(), "proxy.local", 3128));
    ASSERT_TRUE(Proxy::Inst().load(path));
    EXPECT_EQ(Proxy::Inst().Host.value, "proxy.local");
    EXPECT_EQ(Proxy::Inst().Port.value, 3128u);
    EXPECT_EQ(logLines().back(), "[Information]\t<Proxy> proxy.local:3128");

    // A missing file makes load return false but logs the same information line as an empty
    // setting, not an error. The values checked next show that proxy.local and 3128 from the load
    // before are gone.
    EXPECT_FALSE(Proxy::Inst().load(file("missing.xml")));
    EXPECT_EQ(logLines().back(), "[Information]\t<Proxy> No proxy setting.");
    EXPECT_FALSE(Proxy::Inst().Host.present);
    EXPECT_EQ(Proxy::Inst().Port.value, 0u);
    EXPECT_FALSE(tw::netagent::WriteProxyFile((world_.root() + "/no/such/folder/Proxy.xml").c_str(), "h", 1));
}

TEST_F(SettingsFilesTest, RegistrationLoadsAgainstTheConnectionCode)
{
    write(file("Connection.xml"), connectionFile("https://s/x", "CODE"));
    // Must come before any registration load, because config.load compares its code with the one
    // held here.
    ASSERT_TRUE(Connection::Inst().load(file("Connection.xml")));
    Config& config = Config::Inst();
    const std::string path = file("config.xml");

    // An empty PCCode element is accepted as a present value, unlike the empty URL or code of a
    // connection file. Only a missing element is refused.
    write(path, std::string(kDeclaration) +
                    "<Config Version=\"1\"><PCCode></PCCode><ConnectionCode>CODE</ConnectionCode></Config>");
    EXPECT_TRUE(config.load(path));
    EXPECT_TRUE(config.PCCode.present);
    EXPECT_EQ(config.PCCode.value, "");

    // "OLD" does not match the loaded "CODE", so load fails and deletes the file. The values read
    // from it stay in the record, where the caller can still see them.
    write(path, std::string(kDeclaration) +
                    "<Config Version=\"1\"><PCCode>PC-1</PCCode><ConnectionCode>OLD</ConnectionCode></Config>");
    EXPECT_FALSE(config.load(path));
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(config.PCCode.value, "PC-1");
    EXPECT_EQ(config.ConnectionCode.value, "OLD");
    EXPECT_EQ(logLines().back(), "[Warning]\t<Config> Connection code is different from Connection file.");

    const struct {
        const char* body;
        const char* line;
    } missing[] = {
        {"<ConnectionCode>CODE</ConnectionCode>", "[Warning]\t<Config> PCCode tag is not found."},
        {"<PCCode>PC-1</PCCode>", "[Warning]\t<Config> ConnectionCode tag is not found."},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.line);
        // With an element missing, load fails too but leaves the file in place; only a differing
        // code removes it. The text has no XML declaration, which load does not need.
        write(path, std::string("<Config Version=\"1\">") + c.body + "</Config>");
        EXPECT_FALSE(config.load(path));
        EXPECT_TRUE(exists(path));
        EXPECT_EQ(logLines().back(), c.line);
    }
    EXPECT_FALSE(config.load(file("missing.xml")));
    // A missing registration file is logged as an error, whereas the incomplete and mismatched
    // ones above give warnings.
    EXPECT_EQ(logLines().back().rfind("[Error]\t<Config> ", 0), 0u);
}

TEST_F(SettingsFilesTest, RegistrationIsSavedForTheOwnerOnly)
{
    write(file("Connection.xml"), connectionFile("https://s/x", "CODE"));
    // The load at the end of the test needs this code to match the saved one, otherwise it would
    // fail and remove the file.
    ASSERT_TRUE(Connection::Inst().load(file("Connection.xml")));
    const std::string path = file("config.xml");
    // A file left readable by everyone is tightened, not kept as it was.
    write(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

    // A separate record is saved and the shared one loads it, so the values checked afterwards can
    // only have come through the file.
    Config record;
    record.Version = {1u, true};
    record.PCCode = {"PC-9", true};
    record.ConnectionCode = {"CODE", true};
    ASSERT_TRUE(record.save(path));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(read(path), std::string(kDeclaration) + "<Config Version=\"1\">\n    <PCCode>PC-9</PCCode>\n"
                                                      "    <ConnectionCode>CODE</ConnectionCode>\n</Config>\n");
    ASSERT_TRUE(Config::Inst().load(path));
    EXPECT_EQ(Config::Inst().PCCode.value, "PC-9");
    // save does not make missing parent folders; it returns false and logs an error.
    EXPECT_FALSE(record.save(world_.root() + "/no/such/folder/config.xml"));
    EXPECT_EQ(logLines().back().rfind("[Error]\t<Config> ", 0), 0u);
}

TEST_F(SettingsFilesTest, InAFolderSharedWithItsGroupTheRegistrationAndConnectionAreTheGroupsAndNobodyElses)
{
    write(file("Connection.xml"), connectionFile("https://s/x", "CODE"));
    ASSERT_TRUE(Connection::Inst().load(file("Connection.xml")));
    const std::string shared = file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0770), 0);
    // The umask can clear bits passed to mkdir, so the mode is set again here, together with the
    // setgid bit that makes new files take the folder's group.
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    Config record;
    record.Version = {1u, true};
    record.PCCode = {"PC-9", true};
    record.ConnectionCode = {"CODE", true};
    ASSERT_TRUE(record.save(shared + "/config.xml"));
    // Group write permission on the folder turns the usual 0600 into 0660; others still get no
    // access.
    EXPECT_EQ(modeOf(shared + "/config.xml"), 0660u);
    struct stat folder {
    }, saved{};
    ASSERT_EQ(::stat(shared.c_str(), &folder), 0);
    ASSERT_EQ(::stat((shared + "/config.xml").c_str(), &saved), 0);
    // The mode 0660 helps the agents only if the file carries the folder's group, so the group is
    // compared as well.
    EXPECT_EQ(saved.st_gid, folder.st_gid);
    // The connection file the agents of that group read is kept the same way.
    ASSERT_TRUE(tw::netagent::WriteConnectionFile((shared + "/Connection.xml").c_str(), "https://s/x", "CODE", "G", 7));
    EXPECT_EQ(modeOf(shared + "/Connection.xml"), 0660u);
    ASSERT_EQ(::stat((shared + "/Connection.xml").c_str(), &saved), 0);
    EXPECT_EQ(saved.st_gid, folder.st_gid);
}

// Replacing a file must either succeed completely or leave the old one untouched. Each kind of
// file goes through the same three steps: a refused save, a save into a missing folder and a
// successful save.
TEST_F(SettingsFilesTest, AFailedSaveLeavesTheLastFileWholeAndSaysSo)
{
    struct Case {
        const char* name;
        // Gives the record's save and the two writer functions one signature, so that a single
        // loop can drive them. Each stores the text "NEW" for the later search.
        std::function<bool(const std::string&)> save;
        const char* logged;
    };
    // The proxy case has a null log text, so its log line is not checked.
    const Case cases[] = {
        {"config.xml",
         [](const std::string& path) {
             Config record;
             record.PCCode = {"NEW", true};
             return record.save(path);
         },
         "[Error]\t<Config> Cannot write file "},
        {"Connection.xml",
         [](const std::string& path) { return tw::netagent::WriteConnectionFile(path.c_str(), "u", "NEW", "", 0); },
         "[Error]\t<Connection> Cannot write file "},
        {"Proxy.xml", [](const std::string& path) { return tw::netagent::WriteProxyFile(path.c_str(), "NEW", 1); },
         nullptr},
    };
    const std::string folder = file("kept");
    // With 0755 the folder is not writable by its group, so the files in it are kept for the owner
    // only.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        write(path, "<Old>OLD</Old>");
        {
            // Nothing can be made beside the file, as on a full or read-only disk.
            twqz_test::UnwritableFolder unwritable(folder);
            // Stops the test if the folder can still be written to, since the save below would
            // then prove nothing.
            ASSERT_TRUE(unwritable.holds());
            EXPECT_FALSE(c.save(path));
        }
        // The old text must be complete, which rules out a save that empties or overwrites the
        // file before it knows that it can finish.
        EXPECT_EQ(read(path), "<Old>OLD</Old>");
        if (c.logged) {
            EXPECT_EQ(logLines().back().rfind(c.logged, 0), 0u) << logLines().back();
        }
        EXPECT_FALSE(c.save(folder + "/no/such/folder/" + c.name));
        // The same save works once the guard's block has ended, so the failure before came from
        // the folder and not from the record.
        ASSERT_TRUE(c.save(path));
        EXPECT_NE(read(path).find("NEW"), std::string::npos);
    }
    // Nothing but the files themselves is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
}

TEST_F(SettingsFilesTest, DefaultPathsLieInTheDataFolder)
{
    // These calls pass false and come before the check that the folder is missing, which shows
    // that asking for a path makes nothing on disk.
    EXPECT_EQ(Connection::DefaultFilePath(false), dataFolder() + "/Connection.xml");
    EXPECT_EQ(Config::DefaultFilePath(false), dataFolder() + "/config.xml");
    EXPECT_EQ(Proxy::DefaultFilePath(false), dataFolder() + "/Proxy.xml");
    EXPECT_FALSE(exists(dataFolder()));
    // Passing true returns the same path but also makes the data folder, with mode 0755.
    EXPECT_EQ(Proxy::DefaultFilePath(true), dataFolder() + "/Proxy.xml");
    EXPECT_EQ(modeOf(dataFolder()), 0755u);
}

} // namespace
