// The command-line client against a real server: handshake, both argument
// forms, the reply check, the handshake gate, and its argument syntax.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "ArgumentSyntax.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexMediatorManager.h"

namespace {

// The status stays -1 when the pipe cannot be opened or the command did not exit normally. No test
// expects -1, so either case shows up as a failed status check.
struct ClientRun {
    int status = -1;
    std::string output;
};

// The arguments go through a shell, which splits them at blanks, so a caller must quote anything
// the shell would interpret. Standard error is merged into the output so that a failed expectation
// can print the client's own message.
ClientRun runClient(const std::string& arguments)
{
    ClientRun run;
    FILE* out = ::popen((std::string(FLEXCLIENT_PATH) + " " + arguments + " 2>&1").c_str(), "r");
    if (!out)
        return run;
    char buffer[4096];
    size_t n;
    // Reading until fread returns 0 drains the pipe before pclose waits, so a long output cannot
    // leave the client blocked on a full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        run.output.append(buffer, n);
    int status = ::pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class FlexClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager_.run(true, 0, "flexclienttest"));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Port 0 leaves the choice of port to the system, so the real number is known once the
        // server has bound. After ten seconds the loop gives up, port_ becomes "0" and the client
        // runs fail instead of the fixture hanging.
        while (!manager_.getBoundPort() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        port_ = std::to_string(manager_.getBoundPort());
    }
    void TearDown() override { manager_.exit(); }

    // The declaration order matters. The directory must exist before the variables that point into
    // it, and the variables must be set before the manager is constructed. Destruction runs in
    // reverse, so the manager goes first and the directory last.
    twqz_test::TempDir dir_;
    twqz_test::ScopedEnv home_{"TWQZ_HOME", dir_.path()};
    twqz_test::ScopedEnv data_{"XDG_DATA_HOME", dir_.file("data")};
    twqz_test::ScopedEnv common_{"TWQZ_COMMON_DATA_DIR", dir_.file("common")};
    vora::FlexMediatorManager manager_{vora::FlexMediatorParamsFactory::DefaultFactory()};
    std::string port_;
};

TEST_F(FlexClientTest, StringsCommandPrintsTheHandshakeAndTheReply)
{
    ClientRun run = runClient("--port " + port_ + " Version");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("< bytes Permit"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("< strings Return \"Version\" \"ovframe\" \"65536\""), std::string::npos) << run.output;
}

TEST_F(FlexClientTest, PortComesFromThePortFileOfTheModule)
{
    // The port file is published right before the first accept.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bound is not yet published: SetUp waits for the port number, while this client finds the
    // port through the file, so the test waits for the file as well.
    while (::access(manager_.getConfigFilePath().c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ClientRun run = runClient("--module flexclienttest Version");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(FlexClientTest, BytesCommandSendsTypedArgumentsAndDecodesTheEcho)
{
    // The --decode list names the types in the order of the arguments. In d:0.5:2 the last part is
    // the number of decimals, and it does not appear in the decoded text.
    ClientRun run = runClient("--port " + port_ + " --decode i,s,d,b -b FlexEcho i:42 s:text d:0.5:2 b:1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("< bytes ReturnFlexEcho (21 bytes): i:42 s:\"text\" d:0.5 b:1"), std::string::npos)
        << run.output;
}

TEST_F(FlexClientTest, WithoutTheHandshakeNothingComesBack)
{
    ClientRun run = runClient("--port " + port_ + " --no-auth --timeout 300 Version");
    // Status 1 separates a missing reply from the usage errors, which give 2. The search for "< "
    // covers both kinds of received line, since strings and bytes lines begin with it.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("< "), std::string::npos) << run.output;
}

TEST_F(FlexClientTest, BadArgumentsAndMissingServerAreUsageErrors)
{
    // The empty string runs the client with no arguments at all, and d:0.5 lacks its decimals
    // part.
    for (const char* bad : {"", "-b FlexEcho i:notanumber", "-b FlexEcho q:1", "-b FlexEcho d:0.5", "--port 0 Version",
                            "--port-file /nonexistent/port Version"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(runClient(bad).status, 2);
    }
}

TEST(ArgumentSyntaxTest, ItemsEncodeAsTheCodecWritesThem)
{
    // The expected bytes are written straight through FlexByteArray, so the test compares the item
    // syntax with the codec and holds no byte layout of its own.
    vora::FlexByteArray expected;
    expected.writeInt(-7);
    expected.writeShort(300);
    expected.writeByte(255);
    expected.writeBool(false);
    expected.writeDouble(1.25, 3);
    expected.writeString("a:b");
    const unsigned char raw[] = {0x0a, 0xff};
    expected.writeBytes(raw, 2);
    vora::FlexByteArray written;
    std::string error;
    // The order must match the writes above because the two buffers are compared whole. The item
    // s:a:b shows that the text after the first colon is kept as it is, including further colons.
    for (const char* item : {"i:-7", "h:300", "c:255", "b:false", "d:1.25:3", "s:a:b", "x:0aff"})
        ASSERT_TRUE(flexclient::appendArgument(item, written, error)) << item << ": " << error;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data()), written.size()),
              std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));
}

TEST(ArgumentSyntaxTest, BadItemsAreRefusedWithAReason)
{
    // Several items sit just outside a type: 256 is one more than a byte holds, 40000 exceeds the
    // signed 16-bit maximum of 32767, and x:abc has an odd number of hex digits.
    for (const char* item : {"42", "i:", "i:99999999999", "h:40000", "c:256", "b:yes", "d:1.5", "d:x:2", "d:1e12:3",
                             "x:abc", "x:zz", "q:1"}) {
        SCOPED_TRACE(item);
        vora::FlexByteArray out;
        std::string error;
        EXPECT_FALSE(flexclient::appendArgument(item, out, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
