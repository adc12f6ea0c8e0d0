// One browser connection of the patch server: reads a request within a time limit, answers, closes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "vora/Socket.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class HttpServer;

class HttpConnection : public vora::ThreadDelegateInterface {
public:
    HttpConnection(HttpServer& server, std::unique_ptr<vora::Socket> socket);
    ~HttpConnection() override;

    // Starts serving on a thread of its own; false when no thread could be made.
    bool begin();
    // Makes a waiting receive return, so the connection ends without an answer.
    void cancel();
    // Joins the thread (the connection has finished or was cancelled).
    void end();
    bool finished() const { return finished_.load(); }
    // Finished or cancelled: it no longer counts against the server's limit.
    bool closing() const { return cancelled_.load() || finished_.load(); }

    int proc() override;

private:
    // Reads one request and sends its answer; returns quietly on a time-out, an early close or a
    // request past the size limit.
    void serve();

    HttpServer& server_;
    std::unique_ptr<vora::Socket> socket_;
    // cancel() comes from the server's thread while this connection may be closing its socket.
    std::mutex socketLock_;
    vora::Thread thread_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
};
