// The configuration file's keys and readings, the measure-log lines, reloading and releasing under load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TWProcsConfig.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace {

// Answers an empty string for a missing file as well as for an empty one, so a test that must tell
// them apart uses stat.
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Channels are fractions from 0 to 1. The braces zero every other member, so no stray value
// reaches a log line.
colour patchRGB(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

colour measuredXYZ(double X, double Y, double Z, double x, double y)
{
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    c.x = x;
    c.y = y;
    return c;
}

// The configuration object is shared by the whole process, so settings from one test would leak
// into the next. The constructor therefore resets it inside a private folder.
class TWProcsConfigTest : public ::testing::Test {
protected:
    TWProcsConfigTest() : env_("TWQZ_COMMON_DATA_DIR", dir_.path())
    {
        // mkdir creates one level at a time, so the parent folder has to come first.
        mkdir(dir_.file("VORA").c_str(), 0755);
        mkdir(TWProcsConfig::configurationDirectory().c_str(), 0755);
        // A missing file keeps what an earlier load read: start each test from a
        // configuration with both settings off, then take the file away.
        writeConfig("<config><measureLog></measureLog><useSoftwarePatch>false</useSoftwarePatch></config>");
        config->load();
        // Release leaves the edition flag as it was, which is why the flag needs a reset of its
        // own on the next line.
        config->release();
        config->InitIsQZ(false);
        std::remove(configFile().c_str());
        logPath = dir_.file("measure.log");
    }

    std::string configFile() const { return TWProcsConfig::configurationDirectory() + "/config_twcore.xml"; }

    void writeConfig(const std::string& xml)
    {
        // Truncation drops the previous settings, and the stream closes when the function returns,
        // so a load() that follows reads the complete new text.
        std::ofstream out(configFile(), std::ios::trunc);
        out << xml;
    }

    // softwarePatch is the element's text, not a bool, and the new file is loaded at once.
    void configureLog(const std::string& path, const std::string& softwarePatch = "false")
    {
        writeConfig("<config><measureLog>" + path + "</measureLog><useSoftwarePatch>" + softwarePatch +
                    "</useSoftwarePatch></config>");
        config->load();
    }

    // Must stay declared before env_, whose initializer reads dir_.path(). Members go in reverse
    // order, so the variable is put back before the folder object is destroyed.
    twqz_test::TempDir dir_;
    twqz_test::ScopedEnv env_;
    TWProcsConfig* config = TWProcsConfig::Inst();
    std::string logPath;
};

TEST_F(TWProcsConfigTest, OneProcessWideInstanceInTheCommonSettingsFolder)
{
    EXPECT_EQ(config, TWProcsConfig::Inst());
    EXPECT_EQ(dir_.path() + "/VORA/Tintwise 6", TWProcsConfig::configurationDirectory());
}

TEST_F(TWProcsConfigTest, WithoutAFileNothingIsLoggedAndHardwarePatchesStayAllowed)
{
    config->load();
    config->measureLog("Measure Log", "Use Hardware Patch");
    EXPECT_FALSE(config->useSoftwarePatch());
    struct stat st;
    // stat fails for a missing path, so a non-zero result shows that no log was created.
    EXPECT_NE(0, stat(logPath.c_str(), &st));
}

TEST_F(TWProcsConfigTest, SoftwarePatchReadings)
{
    struct Case {
        const char* element; // null: no element at all
        bool expected;
    };
    // Blanks and line breaks around the text are ignored, and then just the exact words "true" and
    // "1" switch software patches on. "TRUE", "yes", "2" and empty text all read as off. A file
    // without the element also gives off, unlike a missing file, which keeps the earlier value.
    const Case cases[] = {
        {"<useSoftwarePatch>true</useSoftwarePatch>", true},
        {"<useSoftwarePatch>1</useSoftwarePatch>", true},
        {"<useSoftwarePatch> true </useSoftwarePatch>", true},
        {"<useSoftwarePatch>\n  1\n</useSoftwarePatch>", true},
        {"<useSoftwarePatch>false</useSoftwarePatch>", false},
        {"<useSoftwarePatch>0</useSoftwarePatch>", false},
        {"<useSoftwarePatch>yes</useSoftwarePatch>", false},
        {"<useSoftwarePatch>TRUE</useSoftwarePatch>", false},
        {"<useSoftwarePatch>2</useSoftwarePatch>", false},
        {"<useSoftwarePatch></useSoftwarePatch>", false},
        {"<useSoftwarePatch>true<!-- on --></useSoftwarePatch>", true}, // the comment is a child, not text
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element ? c.element : "(no element)");
        // Each case starts from software patches on.
        configureLog("", "true");
        // Proves the setting is on beforehand, so a false result below can come only from reading
        // the case's own file.
        ASSERT_TRUE(config->useSoftwarePatch());
        writeConfig(std::string("<config>") + (c.element ? c.element : "") + "</config>");
        config->load();
        EXPECT_EQ(c.expected, config->useSoftwarePatch());
    }
}

TEST_F(TWProcsConfigTest, MalformedFileKeepsTheEarlierSettings)
{
    configureLog(logPath, "true");
    // The closing config tag is left out. Although the measureLog element is itself complete, its
    // path must not replace the earlier one, as the log line checked below shows.
    writeConfig("<config><measureLog>elsewhere</measureLog>");
    config->load();
    EXPECT_TRUE(config->useSoftwarePatch());
    config->measureLog("Measure Log", "Use Software Patch");
    EXPECT_EQ("Measure Log\tUse Software Patch\n", contentsOf(logPath));
}

TEST_F(TWProcsConfigTest, LogPathIsTakenAsWrittenBlanksIncluded)
{
    // The two trailing blanks belong to the file name: the line lands in the file with blanks, and
    // the name without them stays unused.
    configureLog(logPath + "  ");
    config->measureLog("Measure Log", "Use Hardware Patch");
    EXPECT_EQ("Measure Log\tUse Hardware Patch\n", contentsOf(logPath + "  "));
    struct stat st;
    EXPECT_NE(0, stat(logPath.c_str(), &st));
}

TEST_F(TWProcsConfigTest, LogThatCannotBeOpenedWritesNothing)
{
    // The log's parent folder does not exist, and neither loading nor logging may create it.
    configureLog(dir_.file("no-such-folder/measure.log"));
    config->measureLog("Measure Log", "Use Hardware Patch"); // no failure, no file
    struct stat st;
    EXPECT_NE(0, stat(dir_.file("no-such-folder").c_str(), &st));
}

TEST_F(TWProcsConfigTest, MeasureLines)
{
    configureLog(logPath);
    // Each channel is scaled by 255 and rounded: 0.5 gives 127.5 and is logged as 128, while 1.0
    // gives 255.
    config->measureLogRGB(patchRGB(0.5, 1.0, 0.0), measuredXYZ(95.047, 100, 108.883, 0.3127, 0.329));
    // 0.001 gives 0.255 and is logged as 0, 0.999 gives 254.745 and becomes 255, and 0.25 gives
    // 63.75 and becomes 64. Measured values keep six significant digits, so 123.456789 is logged
    // as 123.457 and 1e-7 as 1e-07.
    config->measureLogRGB(patchRGB(0.001, 0.999, 0.25), measuredXYZ(123.456789, 1e-7, 0, 0.333333333, 2));
    colour cmyk{};
    cmyk.cyan = 0.333;
    cmyk.magenta = 1.0;
    cmyk.yellow = 0.0;
    cmyk.black = 0.5;
    // Inks are logged as whole percentages, not on the 255 scale: 0.333 becomes 33 and 0.5 becomes
    // 50.
    config->measureLogCMYK(cmyk, measuredXYZ(20.5, 21, 22.25, 0.32, 0.335));
    EXPECT_EQ("Measure RGB\t128\t255\t0\t95.047\t100\t108.883\t0.3127\t0.329\n"
              "Measure RGB\t0\t255\t64\t123.457\t1e-07\t0\t0.333333\t2\n"
              "Measure CMYK\t33\t100\t0\t50\t20.5\t21\t22.25\t0.32\t0.335\n",
              contentsOf(logPath));
}

TEST_F(TWProcsConfigTest, ReloadingAppendsToTheSameLog)
{
    configureLog(logPath);
    config->measureLog("Measure Log", "first");
    config->load();
    config->measureLog("Measure Log", "second");
    // Both lines survive, so a reload has to open the log for appending and not truncate it.
    EXPECT_EQ("Measure Log\tfirst\nMeasure Log\tsecond\n", contentsOf(logPath));
}

TEST_F(TWProcsConfigTest, ReleaseStopsTheLogAndSoftwarePatchesUntilTheNextLoad)
{
    configureLog(logPath, "true");
    config->InitIsQZ(true);
    config->release();
    config->measureLog("Measure Log", "after release");
    EXPECT_FALSE(config->useSoftwarePatch());
    EXPECT_TRUE(config->getIsQZ()); // the edition stays
    EXPECT_EQ("", contentsOf(logPath));

    // The file on disk was not touched by release(), so loading it again brings back both the log
    // path and the software patch setting.
    config->load();
    config->measureLog("Measure Log", "after load");
    EXPECT_TRUE(config->useSoftwarePatch());
    EXPECT_EQ("Measure Log\tafter load\n", contentsOf(logPath));
}

TEST_F(TWProcsConfigTest, WorkersLogWhileTheLogIsReleasedAndReloaded)
{
    configureLog(logPath, "true");
    std::atomic<bool> stop{false};
    // Counts finished rounds over all workers. The wait below ends once it reaches four, or after
    // 5000 sleeps of one millisecond, so workers that never start cannot hang the test.
    std::atomic<int> written{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([this, &stop, &written] {
            while (!stop) {
                config->measureLogRGB(patchRGB(0.5, 0.5, 0.5), measuredXYZ(1, 2, 3, 0.25, 0.5));
                // The answer is ignored: the call is there to read the setting while the main
                // thread is releasing and loading.
                config->useSoftwarePatch();
                ++written;
            }
        });
    }
    // On a busy machine the rounds below could end before any worker ran: let them start first.
    for (int waited = 0; written < 4 && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int round = 0; round < 200; ++round) {
        config->release();
        config->load();
    }
    stop = true;
    // The file is read only after every worker has ended, so no line can still be in the middle of
    // being written.
    for (auto& worker : workers)
        worker.join();

    // Every line whole: none cut into or mixed with another.
    std::istringstream lines(contentsOf(logPath));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // All workers log the same values, so any cut or mixed line differs from this text. 0.5 of
        // 255 is 127.5, logged as 128.
        ASSERT_EQ("Measure RGB\t128\t128\t128\t1\t2\t3\t0.25\t0.5", line) << "line " << count;
    }
    // Calls that fall between a release and the next load may log nothing, so the number of lines
    // is not fixed and cannot be compared with written.
    EXPECT_GT(count, 0);
}

} // namespace
