/*
 * Runs the logger against real files and the console and checks what arrives. Most tests install a
 * chain with SetupLogger, write through GetLogStream and read the file back line by line. With a
 * synchronous chain the file can be read straight after writing; the asynchronous one must be
 * released first. The logger is shared by the whole process, so the fixture releases it after each
 * test, and a chain from one test does not reach the next.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testworld/TestWorld.h"
#include "utils/Logger.h"

namespace {

// The expected head of a line: date, time with milliseconds, an optional zone offset, a tab, the
// level in brackets, a tab and the component in angle brackets. Only four level names are
// accepted.
const std::regex
    kLine(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\S*\t\[(Error|Warning|Information|Debug)\]\t<[A-Za-z]+> )");

// A file that cannot be opened gives no lines, so tests check the number of lines before they
// index into them.
std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Lists the folder without "." and ".."; a folder that cannot be opened gives an empty list.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

class LoggerTest : public ::testing::Test {
protected:
    // The initialisers build on each other, so the members must stay declared in the order world_,
    // folder_, path_.
    LoggerTest() : folder_(world_.setFolder("TWQZ_COMMON_DATA_DIR", "log")), path_(folder_ + "/tw_rizazoru.log") {}
    // Runs before the members are destroyed, so the logger lets go of its file while world_ still
    // exists.
    ~LoggerTest() override { tw::netagent::ReleaseLogger(); }

    twqz_test::TestWorld world_;
    std::string folder_;
    std::string path_;
};

TEST_F(LoggerTest, EveryLineCarriesTimeLevelAndComponent)
{
    tw::netagent::SetupLogger(path_, false, false);
    Poco::LogStream& log = tw::netagent::GetLogStream();
    log.error() << "<Config> broken" << std::endl;
    log.warning() << "<Config> odd" << std::endl;
    log.information() << "<Proxy> No proxy setting." << std::endl;
    // The level after SetupLogger is "information", so this line is dropped. The same stream shows
    // debug lines once the level changes, which makes four lines from five writes.
    log.debug() << "<Application> hidden" << std::endl;
    ASSERT_TRUE(tw::netagent::SetLogLevel("debug"));
    log.debug() << "<Application> shown" << std::endl;

    const std::vector<std::string> lines = linesOf(path_);
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_search(line, kLine)) << line;
    EXPECT_NE(lines[0].find("\t[Error]\t<Config> broken"), std::string::npos);
    EXPECT_NE(lines[1].find("\t[Warning]\t<Config> odd"), std::string::npos);
    EXPECT_NE(lines[2].find("\t[Information]\t<Proxy> No proxy setting."), std::string::npos);
    EXPECT_NE(lines[3].find("\t[Debug]\t<Application> shown"), std::string::npos);
}

TEST_F(LoggerTest, UnknownLevelWarnsAndKeepsTheLevel)
{
    tw::netagent::SetupLogger(path_, false, false);
    ASSERT_TRUE(tw::netagent::SetLogLevel("warning"));
    // "0" and "9" lie just outside the numeric levels, and "debug\n" shows that a known name with
    // something behind it is refused.
    for (const char* name : {"loud", "", "9", "0", "debugging", "debug\n"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tw::netagent::IsLogLevelName(name));
        EXPECT_FALSE(tw::netagent::SetLogLevel(name));
    }
    tw::netagent::GetLogStream().information() << "<Application> below warning" << std::endl;
    tw::netagent::GetLogStream().warning() << "<Application> at warning" << std::endl;

    const std::vector<std::string> lines = linesOf(path_);
    // Six refused names give one warning each from SetLogLevel, and the last write adds the
    // seventh line. IsLogLevelName logs nothing, and the information line falls below the level,
    // which the refused names left at "warning".
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::regex_search(lines[i], kLine)) << lines[i];
        EXPECT_NE(lines[i].find("[Warning]\t<Logger> Unknown log level"), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[6].find("<Application> at warning"), std::string::npos);
    for (const char* name : {"error", "information", "debug", "Debug", "trace", "1", "8"})
        EXPECT_TRUE(tw::netagent::IsLogLevelName(name)) << name;
}

TEST_F(LoggerTest, RotationKeepsAtMostFiveNumberedPlainArchives)
{
    tw::netagent::SetupLogger(path_, false, false);
    const std::string payload(1000, 'x');
    // Past six rotations of 10 MB, so the purge has had to act.
    for (int i = 0; i < 70 * 1024; ++i)
        tw::netagent::GetLogStream().information() << "<Bench> " << payload << std::endl;
    // Released before the folder is read, so no channel is still writing or rotating.
    tw::netagent::ReleaseLogger();

    const std::regex archive(R"(^tw_rizazoru\.log\.\d+$)");
    int archives = 0;
    for (const std::string& name : namesIn(folder_)) {
        if (name == "tw_rizazoru.log")
            continue;
        // The end of the pattern allows digits only, so a compressed archive with a further
        // extension would fail.
        EXPECT_TRUE(std::regex_match(name, archive)) << name;
        ++archives;
        const std::vector<std::string> lines = linesOf(folder_ + "/" + name);
        ASSERT_FALSE(lines.empty()) << name;
        // A whole first line shows that rotation happens between lines and does not cut one in
        // two.
        EXPECT_TRUE(std::regex_search(lines.front(), kLine)) << name;
    }
    EXPECT_GE(archives, 1);
    EXPECT_LE(archives, 5);
}

TEST_F(LoggerTest, EmptyPathWritesToTheConsoleOnly)
{
    // The console channel writes to standard error, so capturing starts before the chain is built
    // and ends after it is released.
    testing::internal::CaptureStderr();
    tw::netagent::SetupLogger("", false, true);
    tw::netagent::GetLogStream().information() << "<Application> to the console" << std::endl;
    tw::netagent::ReleaseLogger();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_search(console, kLine)) << console;
    EXPECT_NE(console.find("<Application> to the console"), std::string::npos);
    EXPECT_TRUE(namesIn(folder_).empty());
}

TEST_F(LoggerTest, AfterReleaseWritesDoNothingAndDoNotFail)
{
    tw::netagent::SetupLogger(path_, false, false);
    Poco::LogStream& log = tw::netagent::GetLogStream();
    log.information() << "<Application> Exit." << std::endl;
    tw::netagent::ReleaseLogger();
    // Uses the stream obtained before the release: the reference stays valid, and the line simply
    // reaches no channel.
    log.error() << "<Application> after release" << std::endl;
    // A stream in a failed state would swallow later lines without a word, so its state is checked
    // as well.
    EXPECT_TRUE(log.good());
    EXPECT_EQ(linesOf(path_).size(), 1u);
    // A second release must be harmless; the fixture's destructor adds a third.
    tw::netagent::ReleaseLogger();
}

TEST_F(LoggerTest, AnUnwritableLogFileNeitherThrowsNorSilencesTheStream)
{
    // The parent folders do not exist, so the file cannot be opened. Neither the set-up nor the
    // write may throw because of it.
    tw::netagent::SetupLogger(folder_ + "/no/such/folder/tw_rizazoru.log", false, false);
    Poco::LogStream& log = tw::netagent::GetLogStream();
    EXPECT_NO_THROW(log.error() << "<Application> lost" << std::endl);
    EXPECT_TRUE(log.good());
    // The new chain replaces the broken one, and logging works again. The file holds one line, as
    // the lost one is not delivered later.
    tw::netagent::SetupLogger(path_, false, false);
    tw::netagent::GetLogStream().error() << "<Application> kept" << std::endl;
    const std::vector<std::string> lines = linesOf(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("<Application> kept"), std::string::npos);
}

// The asynchronous chain hands lines to a thread of its own; releasing drains it and ends that thread.
TEST_F(LoggerTest, AsynchronousChainDeliversEveryLineBeforeItIsReleased)
{
    tw::netagent::SetupLogger(path_, true, false);
    for (int i = 0; i < 500; ++i)
        tw::netagent::GetLogStream().warning() << "<Application> queued " << i << std::endl;
    // The file is read only after this call; before it, lines could still be waiting in the queue.
    tw::netagent::ReleaseLogger();
    const std::vector<std::string> lines = linesOf(path_);
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_TRUE(std::regex_search(lines.back(), kLine));
    // With 500 lines and number 499 at the end, none is missing and the last one written came
    // last.
    EXPECT_NE(lines.back().find("<Application> queued 499"), std::string::npos);
}

TEST_F(LoggerTest, LinesOfTwoThreadsStayWhole)
{
    tw::netagent::SetupLogger(path_, false, false);
    const int perThread = 2000;
    // Each pass asks for the stream inside the writing thread, because every thread has its own;
    // one reference shared by both threads would mix their text.
    auto writer = [&](const std::string& component) {
        for (int i = 0; i < perThread; ++i)
            tw::netagent::GetLogStream().information()
                << "<" << component << "> line " << i << " of " << component << std::endl;
    };
    std::thread first(writer, "Application");
    std::thread second(writer, "Host");
    first.join();
    second.join();

    // The component stands at both ends of the message, so a line put together from two threads
    // shows up as two different names.
    const std::regex whole(R"(\t<(Application|Host)> line \d+ of (Application|Host)$)");
    const std::vector<std::string> lines = linesOf(path_);
    // Two threads with 2000 lines each must give exactly 4000; a lost or split line changes the
    // count.
    ASSERT_EQ(lines.size(), 2u * perThread);
    for (const std::string& line : lines) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_search(line, kLine)) << line;
        ASSERT_TRUE(std::regex_search(line, parts, whole)) << line;
        EXPECT_EQ(parts[1], parts[2]) << line;
    }
}

} // namespace
