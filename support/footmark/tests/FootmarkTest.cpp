// Trace lines: their form, the size rule, the trace file's modes, concurrent writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "FootmarkFile.h"
#include "StdoutCapture.h"
#include "footmark/footmark.h"
#include "twqz_test/TempDir.h"

namespace {

// "YYYY-MM-DD\tHH:MM:SS" with every field in its range.
bool isStamp(const std::string& s)
{
    // A 'd' stands for any digit; other characters must match exactly.
    const std::string shape = "dddd-dd-dd\tdd:dd:dd";
    if (s.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i])
            return false;
    // In "2024-03-05\t07:08:09" the month is at 5, the day at 8, the hour at 11, the minute at 14
    // and the second at 17.
    auto field = [&](std::size_t at) { return std::stoi(s.substr(at, 2)); };
    // Hours, minutes and seconds need no lower bound, as two digits cannot be negative. Second 60
    // allows for a leap second.
    return field(5) >= 1 && field(5) <= 12 && field(8) >= 1 && field(8) <= 31 && field(11) <= 23 && field(14) <= 59 &&
           field(17) <= 60;
}

class FootmarkTest : public testing::Test {
protected:
    // The trace file is global, so one left open would carry over into the next test.
    void TearDown() override { g_logf.close(); }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Checks one whole trace line and returns its message.
    static std::string messageOf(const std::string& line, const std::string& before, const std::string& after)
    {
        // Ten characters of date, a tab and eight of time.
        const std::size_t stampLength = 19;
        EXPECT_GT(line.size(), stampLength + 1);
        EXPECT_EQ(line.back(), '\n');
        const std::string stamp = line.substr(0, stampLength);
        EXPECT_TRUE(isStamp(stamp)) << stamp;
        // Every field is zero-padded and the largest unit comes first, so comparing the text
        // compares the times. Both limits are inclusive because a test usually runs within one
        // second.
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        EXPECT_EQ(line[stampLength], '\t');
        // Drops the 19 characters of stamp, the tab and the final newline: a line of 24 characters
        // has a message of 24 - 19 - 2 = 3.
        return line.substr(stampLength + 1, line.size() - stampLength - 2);
    }

    twqz_test::TempDir dir_;
};

TEST_F(FootmarkTest, VersionAndDateTimeText)
{
    EXPECT_EQ(footmark_libversion(), 0x01000200u);
    EXPECT_TRUE(isStamp(GetDateTimeString())) << GetDateTimeString();
}

TEST_F(FootmarkTest, LineIsDateTimeTabMessageNewlineWithPercentSignsKept)
{
    const std::string traceFile = dir_.file("trace.txt");
    footmark_init(traceFile.c_str(), 0);
    StdoutCapture out(dir_.file("stdout"));
    const std::string before = GetDateTimeString();
    // The percent signs are in an argument, not in the format, so "100%%" must come out with both
    // signs.
    cfootmark("%s", "50% done, 100%% sure");
    cffootmark("%d-%s|%5.2f|%s", 7, "x", 2.5, "9% left");
    const std::string after = GetDateTimeString();
    const std::string console = out.finish();

    std::istringstream lines(console);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // getline removed the newline that messageOf checks for, so it is put back.
    EXPECT_EQ(messageOf(first + "\n", before, after), "50% done, 100%% sure");
    EXPECT_EQ(messageOf(second + "\n", before, after), "7-x| 2.50|9% left");
    // The two newlines account for the last bytes, so nothing else reached the console.
    EXPECT_EQ(console.size(), first.size() + second.size() + 2);
    // Only cffootmark reaches the file, with the very same line.
    EXPECT_EQ(read(traceFile), second + "\n");
}

// A message length, and whether a message that long survives formatting.
struct SizeCase {
    std::size_t length;
    bool kept;
};

TEST_F(FootmarkTest, MessageThatDoesNotFitSixteenTimesTheFormatRoomIsEmptied)
{
    const std::string traceFile = dir_.file("trace.txt");
    footmark_init(traceFile.c_str(), 0);
    // The first buffer for the format "%s": 2 + 100 = 102 bytes, including the terminating zero.
    const std::size_t room = std::strlen("%s") + 100;
    // These sit on the edges of the doubling: 101 characters fit the first buffer, 102 need the
    // second, 510 need the fourth (816 bytes), 1631 just fit the fifth (1632 bytes), and 1632 do
    // not fit.
    const SizeCase cases[] = {
        {room - 1, true}, {room, true}, {5 * room, true}, {16 * room - 1, true}, {16 * room, false}, {40 * room, false},
    };
    for (const auto& c : cases) {
        const std::string message(c.length, 'm');
        const std::string before = GetDateTimeString();
        ffootmark("%s", message.c_str());
        const std::string after = GetDateTimeString();
        const std::string line = read(traceFile);
        // Even an emptied message must leave a well-formed line, which messageOf checks.
        EXPECT_EQ(messageOf(line, before, after), c.kept ? message : "") << c.length;
        // Reopening in emptying mode means the next round reads back a single line.
        footmark_init(traceFile.c_str(), 0x10000);
    }
}

TEST_F(FootmarkTest, WithoutTraceFileOnlyStandardOutputIsWritten)
{
    ASSERT_FALSE(g_logf.is_open());
    StdoutCapture out(dir_.file("stdout"));
    ffootmark("%s", "to the file only");
    EXPECT_EQ(out.finish(), "");

    // The first capture has already restored standard output, so its destructor will not disturb
    // this one.
    StdoutCapture again(dir_.file("stdout2"));
    const std::string before = GetDateTimeString();
    cffootmark("%s", "console");
    const std::string after = GetDateTimeString();
    EXPECT_EQ(messageOf(again.finish(), before, after), "console");
    // The two entries are the capture files, so no trace file was created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()),
              2);
}

// One footmark_init call: whether the file exists beforehand, whether it gets opened, and whether
// its old text survives. keepsOld is also false where there was no old text.
struct ModeCase {
    const char* what;
    bool existing;
    unsigned int mode;
    bool opens;
    bool keepsOld;
};

TEST_F(FootmarkTest, OpenModesChooseExistingOnlyEmptyOrAppend)
{
    // The halves of the mode act independently: 0x10001 asks for an existing file and empties it.
    // Only a high half of exactly 1 empties, so 0x20000 appends.
    const ModeCase cases[] = {
        {"existing only, missing", false, 0x00001, false, false},
        {"existing only, present", true, 0x00001, true, true},
        {"empty", true, 0x10000, true, false},
        {"existing only and empty", true, 0x10001, true, false},
        {"empty, missing", false, 0x10000, true, false},
        {"append", true, 0x00000, true, true},
        {"append, missing", false, 0x00000, true, false},
        {"other high bits append", true, 0x20000, true, true},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.file("trace.txt");
        // Removes the previous case's file; a missing one is no error here.
        std::filesystem::remove(path);
        if (c.existing)
            write(path, "old\n");
        footmark_init(path.c_str(), c.mode);
        EXPECT_EQ(g_logf.is_open(), c.opens) << c.what;
        // This runs even when the open was refused: the line must then be dropped without creating
        // the file.
        ffootmark("%s", "new");
        g_logf.close();
        if (!c.opens) {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
            continue;
        }
        const std::string text = read(path);
        const std::string old = c.keepsOld ? "old\n" : "";
        // Stops the test before the substr calls below work on a text that is too short.
        ASSERT_GE(text.size(), old.size()) << c.what;
        EXPECT_EQ(text.substr(0, old.size()), old) << c.what;
        // Only the end is compared, because the line starts with a stamp that changes from run to
        // run.
        EXPECT_EQ(text.substr(text.size() - 4), "new\n") << c.what;
        // The count shows that exactly one line was added, after the old one if that was kept.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.keepsOld ? 2 : 1) << c.what;
    }
}

TEST_F(FootmarkTest, NullPathKeepsTheOpenFileAndANewPathReplacesIt)
{
    const std::string first = dir_.file("first.txt");
    const std::string second = dir_.file("second.txt");
    footmark_init(first.c_str(), 0);
    // The mode asks for emptying, but a null path must make the whole call do nothing, so "one"
    // still lands in the first file.
    footmark_init(nullptr, 0x10000);
    ffootmark("%s", "one");
    footmark_init(second.c_str(), 0);
    ffootmark("%s", "two");
    g_logf.close();
    // The tab before and the newline after show that the message stands whole in its line.
    EXPECT_NE(read(first).find("\tone\n"), std::string::npos);
    EXPECT_EQ(read(first).find("two"), std::string::npos);
    EXPECT_NE(read(second).find("\ttwo\n"), std::string::npos);
    EXPECT_EQ(read(second).find("one"), std::string::npos);
}

TEST_F(FootmarkTest, LinesOfConcurrentWritersNeverMix)
{
    const std::string traceFile = dir_.file("trace.txt");
    footmark_init(traceFile.c_str(), 0);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    // Long enough to need formatting retries: the format has 20 characters, so the buffers are
    // 120, 240 and 480 bytes, and a message of about 318 characters fits only the third.
    const std::string filler(300, 'f');
    std::string console;
    {
        // The capture ends before the checks run, so their failure messages go to the real
        // standard output.
        StdoutCapture out(dir_.file("stdout"));
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([t, &filler] {
                for (int i = 0; i < kLines; ++i) {
                    cffootmark("writer %d line %d %s", t, i, filler.c_str());
                    ffootmark("writer %d file %d", t, i);
                }
            });
        for (auto& w : writers)
            w.join();
        console = out.finish();
    }
    // "<stamp>\twriter <t> line <i> <filler>" or "<stamp>\twriter <t> file <i>".
    auto check = [&](const std::string& text, std::size_t expected) {
        std::istringstream in(text);
        std::set<std::string> seen;
        std::string l;
        while (std::getline(in, l)) {
            // Guards the substr(20) below. The assertion leaves only this lambda, not the test.
            ASSERT_GT(l.size(), 20u);
            EXPECT_TRUE(isStamp(l.substr(0, 19))) << l.substr(0, 80);
            std::istringstream fields(l.substr(20));
            std::string word, kind, rest;
            int t = -1, i = -1;
            fields >> word >> t >> kind >> i;
            // What is left after the number: a space and the filler for "line", nothing for
            // "file". A piece of another thread's line would show up here.
            std::getline(fields, rest);
            EXPECT_EQ(word, "writer") << l.substr(0, 80);
            EXPECT_TRUE(kind == "line" || kind == "file") << l.substr(0, 80);
            EXPECT_EQ(rest, kind == "line" ? " " + filler : "") << l.substr(0, 80);
            // Keys such as "3line17" are unique to a thread, kind and index, so a lost line makes
            // the set too small.
            seen.insert(std::to_string(t) + kind + std::to_string(i));
        }
        EXPECT_EQ(seen.size(), expected);
    };
    check(console, kThreads * kLines);
    g_logf.close();
    // The file gets both kinds of line, 2 * 8 * 200 = 3200, while the console gets only the 1600
    // from cffootmark.
    check(read(traceFile), 2 * kThreads * kLines);
}

} // namespace
