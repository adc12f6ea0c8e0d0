// The installed uninstaller as a new user meets it: in a terminal (tmux), with an authoriser that records its
// calls in place of polkit's agent.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "EnglishTexts.h"
#include "TrustedDir.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            text.append(buffer, n);
        ::pclose(p);
    }
    return text;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const std::string& path, const std::string& text, mode_t mode)
{
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

// The uninstaller installed in a private tree (bin/Uninstaller, share/twqz/uninstall), with an authoriser in
// pkexec's place that refuses once for each line of refusals, else runs the program, and records every call.
class Installed {
public:
    explicit Installed(const std::string& script)
    {
        fs::create_directories(dir_.file("bin"));
        fs::create_directories(dir_.file("share/twqz"));
        fs::copy_file(UNINSTALLER_PATH, dir_.file("bin/Uninstaller"));
        write(dir_.file("share/twqz/uninstall"), script, 0755);
        // Any user may write the record, so that a call as another user would show too.
        fs::create_directories(dir_.file("record"));
        ::chmod(dir_.file("record").c_str(), 0777);
        write(dir_.file("authorise"),
              "#!/bin/sh\necho \"$@\" >> " + quoted(calls()) + "\nif [ -s " + quoted(refusals()) +
                  " ]; then sed -i 1d " + quoted(refusals()) + "; exit 126; fi\nexec \"$@\"\n",
              0755);
    }

    // The command line that starts it with the authoriser.
    std::string command() const
    {
        return "env TWQZ_PKEXEC=" + quoted(file("authorise")) + " " + quoted(file("bin/Uninstaller"));
    }
    std::string calls() const { return dir_.file("record/calls"); }
    std::string refusals() const { return dir_.file("refusals"); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    TrustedDir dir_;
};

// The installed uninstaller run in a detached tmux session.
class Terminal : public Installed {
public:
    explicit Terminal(const std::string& script) : Installed(script)
    {
        write(file("tmux.conf"), "set -g remain-on-exit on\n", 0644);
        tmux("-f " + quoted(file("tmux.conf")) + " new-session -d -x 150 -y 40 " + quoted(command()));
    }
    ~Terminal() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) const
    {
        return output("tmux -S " + quoted(file("sock")) + " " + arguments + " 2>&1");
    }
    void keys(const std::string& keys) const { tmux("send-keys " + keys); }
    std::string screen() const { return tmux("capture-pane -p"); }
    bool ended() const { return tmux("display -p '#{pane_dead}'").find('1') == 0; }
    int exitStatus() const { return std::atoi(tmux("display -p '#{pane_dead_status}'").c_str()); }
    // Waits up to 10 s for the condition.
    template <typename F>
    bool waitFor(F condition) const
    {
        for (int i = 0; i < 1000; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool shows(const std::string& text) const
    {
        return waitFor([&] { return screen().find(text) != std::string::npos; });
    }
    std::size_t prompts() const
    {
        const std::string s = screen();
        std::size_t n = 0;
        for (std::size_t at = s.find("\n>"); at != std::string::npos; at = s.find("\n>", at + 1))
            ++n;
        return n;
    }
};

// Empty when the terminal tests can run, else why not.
std::string cannotRun()
{
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        return "needs tmux";
    return TrustedDir::unusable();
}

} // namespace

TEST(UninstallerTerminal, ShowsItsMessageAndQuitsOnCancelEndOfInputOrCtrlCRunningNothing)
{
    if (!cannotRun().empty())
        GTEST_SKIP() << cannotRun();
    for (const char* keys : {"c Enter", "Cancel Enter", "C-d", "C-c"}) {
        SCOPED_TRACE(keys);
        Terminal t("#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\n");
        ASSERT_TRUE(t.shows(EnglishTexts().text("MessageInitial"))) << t.screen();
        ASSERT_TRUE(t.shows("[U] Uninstall    [C] Cancel")) << t.screen();
        t.keys(keys);
        EXPECT_TRUE(t.waitFor([&] { return t.ended(); })) << t.screen();
        EXPECT_FALSE(fs::exists(t.calls()));
    }
}

TEST(UninstallerTerminal, ARefusalAsksAgainAndAGrantRunsTheScriptOnceToItsEndAndSaysHowItWent)
{
    if (!cannotRun().empty())
        GTEST_SKIP() << cannotRun();
    struct Case {
        const char* what;
        const char* script;
        const char* ran;
        const char* lastMessage;
        int status;
    };
    const Case cases[] = {
        {"first line, then more work and much more output",
         "#!/bin/sh\nran=\"$(dirname \"$0\")/ran\"\necho ran >> \"$ran\"\necho Removing\nsleep 0.5\nseq 1 50000\n"
         "echo finished >> \"$ran\"\n",
         "ran\nfinished\n", "Tintwise QZ was removed.", 0},
        {"prints nothing and ends", "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\n", "ran\n",
         "Tintwise QZ was removed.", 0},
        {"fails", "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\necho 'dpkg: error' >&2\nexit 4\n", "ran\n",
         "The removal failed: the uninstall script ended with status 4.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Terminal t(c.script);
        std::ofstream(t.refusals()) << "refuse\n";
        ASSERT_TRUE(t.shows("[C] Cancel")) << t.screen();
        t.keys("u Enter");
        ASSERT_TRUE(t.waitFor([&] { return t.prompts() == 2; })) << t.screen();
        EXPECT_FALSE(t.ended());
        EXPECT_FALSE(fs::exists(t.file("share/twqz/ran")));
        t.keys("u Enter");
        EXPECT_TRUE(t.waitFor([&] { return t.ended(); })) << t.screen();
        EXPECT_EQ(readAll(t.file("share/twqz/ran")), c.ran);
        EXPECT_NE(t.screen().find(c.lastMessage), std::string::npos) << t.screen();
        EXPECT_EQ(t.exitStatus(), c.status);
        const std::string script = fs::canonical(t.file("share/twqz/uninstall")).string();
        EXPECT_EQ(readAll(t.calls()), script + "\n" + script + "\n");
    }
}

// Another authorising program is root's choice alone: for any other user the uninstaller asks polkit.
TEST(UninstallerTerminal, AnotherUsersAuthoriserSettingIsIgnored)
{
    if (!cannotRun().empty())
        GTEST_SKIP() << cannotRun();
    if (std::system("command -v runuser >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs runuser to run as another user";
    Installed installed("#!/bin/sh\n");
    const std::string shown = output("printf 'u\\nc\\n' | runuser -u nobody -- " + installed.command());
    EXPECT_NE(shown.find("[U] Uninstall"), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(installed.calls())) << shown;
}

// A reader of the uninstaller's output that stops early (a closed terminal, "| head") ends neither the
// uninstaller nor, through it, the removal.
TEST(UninstallerTerminal, AReaderThatStopsEarlyDoesNotStopTheRemoval)
{
    if (!cannotRun().empty())
        GTEST_SKIP() << cannotRun();
    Installed installed(
        "#!/bin/sh\necho Removing\nsleep 0.3\nseq 1 100000\necho finished > \"$(dirname \"$0\")/ran\"\n");
    output("printf 'u\\n' | " + installed.command() + " | head -c 1 >/dev/null");
    EXPECT_EQ(readAll(installed.file("share/twqz/ran")), "finished\n");
}
