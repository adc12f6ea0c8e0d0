// Another process using the lock library, driven line by line over pipes.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

class PeerProcess {
public:
    PeerProcess();  // starts the peer with this process's environment
    ~PeerProcess(); // ends it (end of input) and reaps it
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Sends one command and waits for its result.
    int32_t call(const std::string& command);
    // Sends a command whose answer is collected later with result().
    void send(const std::string& command);
    int32_t result();
    // True when an answer is ready now.
    bool hasResult();
    // Kills the peer without giving it a chance to unlock anything.
    void kill();

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string buffer_;
};
