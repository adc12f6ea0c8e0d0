/*
 * Serves one accepted socket on its own thread. begin() starts proc(), which lets serve() collect
 * the request text and send what HttpServer::answer() returns, then closes the socket and raises
 * finished_. The server may call cancel() meanwhile, so its shutdown and the close take turns
 * under socketLock_.
 */
#include "MediaEmulation/HttpConnection.h"

#include <chrono>
#include <string>
#include <vector>

#include "MediaEmulation/HttpServer.h"
#include "vora/Exception.h"

namespace {

// The blank line that ends a request's headers (a bare line feed is taken as well).
bool headersComplete(const std::string& text)
{
    return text.find("\r\n\r\n") != std::string::npos || text.find("\n\n") != std::string::npos;
}

} // namespace

HttpConnection::HttpConnection(HttpServer& server, std::unique_ptr<vora::Socket> socket)
    : server_(server), socket_(std::move(socket))
{
}

HttpConnection::~HttpConnection()
{
    // Wakes a receive that is still waiting, so that the join does not sit out the rest of the
    // time limit.
    cancel();
    end();
}

bool HttpConnection::begin() { return thread_.begin(this); }

void HttpConnection::cancel()
{
    cancelled_ = true;
    std::lock_guard<std::mutex> hold(socketLock_);
    socket_->shutdown();
}

void HttpConnection::end() { thread_.end(); }

int HttpConnection::proc()
{
    // Whatever goes wrong with one peer ends that connection only.
    try {
        serve();
    } catch (...) {
    }
    {
        std::lock_guard<std::mutex> hold(socketLock_);
        socket_->close();
    }
    // Set after the close, so the server's reapConnections() joins a thread that has only its
    // return left.
    finished_ = true;
    return 0;
}

void HttpConnection::serve()
{
    using Clock = std::chrono::steady_clock;
    const std::string peer = socket_->getRemoteAddress();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HttpServer::kReceiveTimeoutMs);
    std::string text;
    for (;;) {
        // One deadline covers the whole request: if earlier pieces took 400 ms, this receive may
        // wait the limit less 400, so a slow sender gains no extra time.
        long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        std::vector<unsigned char> bytes;
        try {
            bytes = socket_->receive(static_cast<unsigned long>(left));
        } catch (const vora::timeout_error&) {
            return;
        } catch (const vora::invalid_connection&) {
            // The peer finished sending: what it sent is its request.
            if (text.empty())
                return;
            break;
        }
        if (text.size() + bytes.size() > HttpServer::kMaxRequestBytes)
            return;
        text.append(bytes.begin(), bytes.end());
        if (headersComplete(text))
            break;
    }
    socket_->send(server_.answer(peer, text));
}
