// The real core host as a child process in a private tree: bin/ with its own copy, plugins/, home and world.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "twqz_test/TempDir.h"

class CoreProcess {
public:
    // The tree: <root>/bin/twqz_ovcore, <root>/plugins/<name> for each plug-in
    // (copied under the given name), <root>/home, <root>/sim with the default
    // world in virtual time.
    explicit CoreProcess(const std::map<std::string, std::string>& plugins);
    // Stops the core if it still runs.
    ~CoreProcess();

    // Starts it with the arguments and waits for "mediatorPort:%d"; the port, 0 on failure.
    unsigned short start(const std::vector<std::string>& arguments = {});
    // The signal (SIGTERM unless given), then the exit status (-1 when it did
    // not exit normally in time).
    int stop(int signal = 15);

    std::string root() const { return dir_.path(); }
    // The running core's process id, -1 when it does not run.
    pid_t pid() const { return pid_; }
    std::string binFolder() const { return dir_.file("bin"); }
    std::string simFolder() const { return dir_.file("sim"); }
    std::string journalPath() const { return dir_.file("journal"); }
    std::string portFilePath() const { return dir_.file("home") + "/.org.twqz.twqz_ovcore"; }
    // Waits until the journal has a line equal to `line` (10 s at most).
    bool waitForJournal(const std::string& line) const;
    std::vector<std::string> journal() const;
    const std::string& output() const { return output_; }

private:
    twqz_test::TempDir dir_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

// A free loopback port right now.
unsigned short FreePort();
