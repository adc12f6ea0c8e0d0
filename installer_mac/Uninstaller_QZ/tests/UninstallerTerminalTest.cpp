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
#include "twqz_test/TempDir.h"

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
    twqz_test::TempDir dir_;
};

bool canRun() { return ::getuid() == 0 && std::system("command -v tmux >/dev/null 2>&1") == 0; }

} // namespace

TEST(UninstallerTerminal, ShowsItsMessageAndQuitsOnCancelEndOfInputOrCtrlCRunningNothing)
{
    if (!canRun())
        GTEST_SKIP() << "needs tmux and root (the script must belong to root)";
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

TEST(UninstallerTerminal, ARefusalAsksAgainAndAGrantRunsTheScriptOnceAndQuitsAfterItsFirstLine)
{
    if (!canRun())
        GTEST_SKIP() << "needs tmux and root (the script must belong to root)";
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"first line, then more work", "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\necho Removing\nsleep 2\n"},
        {"prints nothing and ends", "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\n"},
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
        EXPECT_EQ(readAll(t.file("share/twqz/ran")), "ran\n");
        const std::string script = fs::canonical(t.file("share/twqz/uninstall")).string();
        EXPECT_EQ(readAll(t.calls()), script + "\n" + script + "\n");
    }
}
