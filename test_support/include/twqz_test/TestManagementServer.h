// A management server for the agent's tests: HTTP or HTTPS on 127.0.0.1, scripted answers, a record of every request.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace twqz_test {

// One request as it arrived: the request line, the headers in order and the body.
struct RecordedRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (any case); empty when there is none.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

// One answer. With `sendOnly` below the body's size, the answer announces the whole body and the
// connection ends after that many bytes.
struct ScriptedReply {
    unsigned int status = 200;
    std::string body;
    std::string contentType = "text/xml; charset=utf-8";
    std::size_t sendOnly = std::string::npos;
    // Real time the server takes before it answers (a slow server); the server's end cuts it short.
    int delayMs = 0;
    // Above zero, the body goes out one byte every that many milliseconds (a server that drips).
    int dripMs = 0;
};

class TestManagementServer {
public:
    struct Tls {
        std::string certificatePem;
        std::string keyPem;
    };

    // A server that never gets as far as HTTP.
    enum class Stall {
        // An https URL whose server takes every connection and all it is sent, and never answers
        // the TLS handshake.
        Handshake,
        // Takes no connection in: its queue is kept full, so a connect waits for ever.
        Connect,
        // An http URL whose server takes every connection in and reads nothing from it: a request
        // larger than the sockets' buffers is never sent whole.
        Unread,
    };

    // Plain HTTP.
    TestManagementServer();
    // HTTPS; on `address` (a local IPv4 address) in place of 127.0.0.1 when given.
    explicit TestManagementServer(const Tls& tls, const std::string& address = std::string());
    explicit TestManagementServer(Stall stall);
    ~TestManagementServer();
    TestManagementServer(const TestManagementServer&) = delete;
    TestManagementServer& operator=(const TestManagementServer&) = delete;

    unsigned short port() const { return port_; }
    // "http://127.0.0.1:<port><path>" (https with TLS, and for a stalled handshake).
    std::string url(const std::string& path = "/") const;

    // Answers in the order queued; once they are used up, the default answer (200, empty body).
    void queueReply(ScriptedReply reply);
    void setDefaultReply(ScriptedReply reply);
    // Takes every request in but answers none until hang(false) or the server goes.
    void hang(bool hanging);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // Waits (real time) until that many requests arrived; false when the time ran out.
    bool waitForRequests(std::size_t count, int timeoutMs) const;
    // Connections a stalled server took in.
    std::size_t connectionCount() const;
    bool waitForConnections(std::size_t count, int timeoutMs) const;

    // What the daemon calls; not for tests.
    struct Exchange;
    bool answer(Exchange& exchange, void* connection);
    void record(const Exchange& exchange);

    // Waits up to `ms` of real time; true when the server is going.
    bool pauseUnlessClosing(int ms);

private:
    void start(const Tls* tls, const std::string& address);
    void startStalled(Stall stall);
    void takeConnections();
    ScriptedReply nextReply();

    MHD_Daemon* daemon_ = nullptr;
    unsigned short port_ = 0;
    bool tls_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<ScriptedReply> replies_;
    ScriptedReply defaultReply_;
    std::vector<RecordedRequest> requests_;
    bool hanging_ = false;
    bool closing_ = false;
    std::string host_ = "127.0.0.1";
    // The stalled server: its listening socket, the connections it holds, the wake-up pipe of its thread.
    bool reading_ = true;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<int> held_;
    std::size_t connections_ = 0;
    std::thread stallThread_;
};

} // namespace twqz_test
