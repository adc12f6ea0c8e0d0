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

// The uninstaller installed in a private tree (bin/, share/twqz/uninstall), run in a detached tmux session.
class Terminal {
public:
    explicit Terminal(const std::string& script)
    {
        fs::create_directories(dir_.file("bin"));
        fs::create_directories(dir_.file("share/twqz"));
        fs::copy_file(UNINSTALLER_PATH, dir_.file("bin/Uninstaller"));
        write(dir_.file("share/twqz/uninstall"), script, 0755);
        // Refuses once for each line of refusals, else runs the program; every call is recorded.
        write(dir_.file("authorise"),
              "#!/bin/sh\necho \"$@\" >> " + quoted(calls()) + "\nif [ -s " + quoted(refusals()) +
                  " ]; then sed -i 1d " + quoted(refusals()) + "; exit 126; fi\nexec \"$@\"\n",
              0755);
        write(dir_.file("tmux.conf"), "set -g remain-on-exit on\n", 0644);
        tmux("-f " + quoted(dir_.file("tmux.conf")) + " new-session -d -x 150 -y 40 " +
             quoted("env TWQZ_PKEXEC=" + dir_.file("authorise") + " " + dir_.file("bin/Uninstaller")));
    }
    ~Terminal() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) const
    {
        return output("tmux -S " + quoted(dir_.file("sock")) + " " + arguments + " 2>&1");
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

    std::string calls() const { return dir_.file("calls"); }
    std::string refusals() const { return dir_.file("refusals"); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    static void write(const std::string& path, const std::string& text, mode_t mode)
    {
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
    }
    TrustedDir dir_;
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
    TrustedDir dir;
    fs::create_directories(dir.file("bin"));
    fs::create_directories(dir.file("share/twqz"));
    fs::copy_file(UNINSTALLER_PATH, dir.file("bin/Uninstaller"));
    // A record any user could write, so that a call as that user would show.
    fs::create_directories(dir.file("record"));
    ::chmod(dir.file("record").c_str(), 0777);
    const std::string calls = dir.file("record/calls");
    std::ofstream(dir.file("share/twqz/uninstall")) << "#!/bin/sh\n";
    std::ofstream(dir.file("authorise")) << "#!/bin/sh\necho \"$@\" >> " + quoted(calls) + "\nexec \"$@\"\n";
    ::chmod(dir.file("share/twqz/uninstall").c_str(), 0755);
    ::chmod(dir.file("authorise").c_str(), 0755);
    const std::string shown =
        output("printf 'u\\nc\\n' | runuser -u nobody -- env TWQZ_PKEXEC=" + quoted(dir.file("authorise")) + " " +
               quoted(dir.file("bin/Uninstaller")));
    EXPECT_NE(shown.find("[U] Uninstall"), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(calls)) << shown;
}
