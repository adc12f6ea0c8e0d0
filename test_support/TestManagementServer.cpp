/*
 * Runs an HTTP or HTTPS server for client tests that records requests and answers them from a
 * script. libmicrohttpd calls onRequest on a thread per connection; it gathers the request in an
 * Exchange, passes it to record, and answer sends the next queued reply or the default. A stalled
 * server runs no HTTP daemon and holds a plain listener whose clients get no reply. mutex_ guards
 * the script, the records and the flags shared between threads, and changed_ wakes those waiting
 * on them.
 */
#include "twqz_test/TestManagementServer.h"

#include "twqz_test/LoopbackSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace twqz_test {

// State of one request between the library's calls: created by the first onRequest call and
// deleted in onCompleted. recorded keeps the request from being stored twice if the handler is
// called again after its body is complete.
struct TestManagementServer::Exchange {
    RecordedRequest request;
    bool recorded = false;
};

namespace {

struct TruncatedBody {
    std::string body;
    std::size_t limit;
};

// Delivers the first limit bytes and then reports an error. The response has declared the full
// size, so with limit 10 and a 30-byte body the client gets ten bytes and then a broken
// connection.
ssize_t readTruncated(void* cls, uint64_t pos, char* buf, size_t max)
{
    auto* source = static_cast<TruncatedBody*>(cls);
    if (pos >= source->limit)
        return MHD_CONTENT_READER_END_WITH_ERROR;
    const std::size_t n = std::min<std::size_t>(max, source->limit - static_cast<std::size_t>(pos));
    std::memcpy(buf, source->body.data() + pos, n);
    return static_cast<ssize_t>(n);
}

void freeTruncated(void* cls) { delete static_cast<TruncatedBody*>(cls); }

struct DrippedBody {
    TestManagementServer* server;
    std::string body;
    int everyMs;
};

// Hands out one byte per call after a pause, so 20 bytes at 50 ms take about a second. Closing the
// server cuts the pause short and ends the body with an error, so destruction need not wait for
// the rest.
ssize_t readDripped(void* cls, uint64_t pos, char* buf, size_t max)
{
    auto* source = static_cast<DrippedBody*>(cls);
    if (max == 0 || pos >= source->body.size() || source->server->pauseUnlessClosing(source->everyMs))
        return MHD_CONTENT_READER_END_WITH_ERROR;
    buf[0] = source->body[static_cast<std::size_t>(pos)];
    return 1;
}

void freeDripped(void* cls) { delete static_cast<DrippedBody*>(cls); }

MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    static_cast<RecordedRequest*>(cls)->headers.emplace_back(key != nullptr ? key : "", value != nullptr ? value : "");
    return MHD_YES;
}

// The library calls this several times per request: first with the headers, when *state is still
// null, then for each piece of the body, and finally with an empty upload. Setting *uploadSize to
// 0 marks a piece as consumed. Only the final call may record and answer, because the body is
// complete only then.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char* version,
                     const char* upload, size_t* uploadSize, void** state)
{
    auto* server = static_cast<TestManagementServer*>(cls);
    auto* exchange = static_cast<TestManagementServer::Exchange*>(*state);
    if (exchange == nullptr) {
        exchange = new TestManagementServer::Exchange;
        exchange->request.method = method;
        exchange->request.target = url;
        exchange->request.version = version;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &exchange->request);
        *state = exchange;
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        exchange->request.body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (!exchange->recorded) {
        exchange->recorded = true;
        server->record(*exchange);
    }
    // MHD_NO makes the library drop the connection without a response.
    return server->answer(*exchange, connection) ? MHD_YES : MHD_NO;
}

// Also called for requests that broke off early, so the Exchange is freed whether or not an answer
// went out.
void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
{
    delete static_cast<TestManagementServer::Exchange*>(*state);
    *state = nullptr;
}

bool sameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

} // namespace

// Names match regardless of case and the first match wins. An absent header and an empty one both
// give an empty string; hasHeader tells them apart.
std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& entry : headers)
        if (sameName(entry.first, name))
            return entry.second;
    return std::string();
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    for (const auto& entry : headers)
        if (sameName(entry.first, name))
            return true;
    return false;
}

TestManagementServer::TestManagementServer() { start(nullptr, std::string()); }

TestManagementServer::TestManagementServer(const Tls& tls, const std::string& address) { start(&tls, address); }

TestManagementServer::TestManagementServer(Stall stall) { startStalled(stall); }

TestManagementServer::~TestManagementServer()
{
    {
        // Both flags must be set before the daemon is stopped: stopping waits for the connection
        // threads, and one that is hanging in answer or pausing would hold it up.
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        hanging_ = false;
    }
    changed_.notify_all();
    if (daemon_ != nullptr)
        MHD_stop_daemon(daemon_);
    if (stallThread_.joinable()) {
        // poll in takeConnections has no timeout, so a byte in the pipe is what ends that thread.
        // Joining comes before the closing below because the thread uses held_ and the listener
        // without a lock.
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
        stallThread_.join();
    }
    for (const int fd : held_)
        ::close(fd);
    for (const int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

void TestManagementServer::start(const Tls* tls, const std::string& host)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An empty host keeps the loopback address. A given one is also stored for url(), so clients
    // connect to the address that was bound.
    if (!host.empty()) {
        if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
            throw std::runtime_error("the test management server takes an IPv4 address, not " + host);
        host_ = host;
    }
    unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG;
    if (tls != nullptr) {
        tls_ = true;
        flags |= MHD_USE_TLS;
        daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                                   MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr, MHD_OPTION_HTTPS_MEM_KEY,
                                   tls->keyPem.c_str(), MHD_OPTION_HTTPS_MEM_CERT, tls->certificatePem.c_str(),
                                   MHD_OPTION_END);
    } else {
        daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                                   MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr, MHD_OPTION_END);
    }
    if (daemon_ == nullptr)
        throw std::runtime_error("the test management server did not start");
    // The bind asked for port 0, so the port the system chose has to be read back for url().
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : 0;
}

// Connect keeps further connections from being established, Handshake announces https in url() but
// never answers the TLS greeting, and Unread accepts connections without reading from them, so a
// client that sends enough will block.
void TestManagementServer::startStalled(Stall stall)
{
    tls_ = stall == Stall::Handshake;
    // With no room in its queue the listener drops every further connection attempt unanswered.
    listener_ = ListenOnLoopback(stall == Stall::Connect ? 0 : 16, port_);
    if (listener_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("the stalled test server did not start");
    // Set before the thread starts, since takeConnections reads it without a lock.
    reading_ = stall != Stall::Unread;
    if (stall == Stall::Connect) {
        // A backlog of 0 still leaves room for one connection on Linux. This one occupies it for
        // good, because no thread is started to accept it.
        const int filler = ConnectToLoopback(port_);
        if (filler < 0)
            throw std::runtime_error("the stalled test server could not fill its queue");
        held_.push_back(filler);
        return;
    }
    stallThread_ = std::thread([this] { takeConnections(); });
}

void TestManagementServer::takeConnections()
{
    for (;;) {
        // Rebuilt every round because held_ changes. Entries 0 and 1 are the wake pipe and the
        // listener; held connections start at 2.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        // With no events requested, poll still reports errors and hang-ups, so in Unread mode a
        // broken connection is noticed while waiting data stays unread.
        for (const int fd : held_)
            watched.push_back({fd, static_cast<short>(reading_ ? POLLIN : 0), 0});
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents != 0)
            return;
        if (watched[1].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                held_.push_back(fd);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++connections_;
                }
                changed_.notify_all();
            }
        }
        // Whatever the client sends is taken in and left unanswered; a closed one is let go.
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            char scratch[4096];
            if (::read(watched[i].fd, scratch, sizeof scratch) <= 0) {
                ::close(watched[i].fd);
                // The loop walks watched, not held_, so erasing here does not disturb it. A
                // connection accepted in this round is not in watched yet and is first polled in
                // the next.
                held_.erase(std::find(held_.begin(), held_.end(), watched[i].fd));
            }
        }
    }
}

std::size_t TestManagementServer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

// Returns false if the count is not reached in time. The count is of accepted connections and does
// not fall when one closes.
bool TestManagementServer::waitForConnections(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return connections_ >= count; });
}

// True means the server is closing and the caller should give up; false means the full time has
// passed. Waiting on changed_ instead of sleeping lets the destructor end the pause, and other
// notifications merely recheck the flag.
bool TestManagementServer::pauseUnlessClosing(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return closing_; });
}

std::string TestManagementServer::url(const std::string& path) const
{
    return std::string(tls_ ? "https" : "http") + "://" + host_ + ":" + std::to_string(port_) + path;
}

void TestManagementServer::queueReply(ScriptedReply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.push_back(std::move(reply));
}

void TestManagementServer::setDefaultReply(ScriptedReply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    defaultReply_ = std::move(reply);
}

// Requests are recorded before they reach the hang, so waitForRequests sees them while their
// answers are held. Clearing the flag releases all held answers.
void TestManagementServer::hang(bool hanging)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hanging_ = hanging;
    }
    changed_.notify_all();
}

// Returns a copy, so a test can examine it while connection threads go on recording.
std::vector<RecordedRequest> TestManagementServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t TestManagementServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool TestManagementServer::waitForRequests(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

void TestManagementServer::record(const Exchange& exchange)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(exchange.request);
    }
    changed_.notify_all();
}

// Queued replies are used once, in order. The default is copied rather than moved, so it can serve
// any number of requests.
ScriptedReply TestManagementServer::nextReply()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (replies_.empty())
        return defaultReply_;
    ScriptedReply reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
}

bool TestManagementServer::answer(Exchange&, void* connection)
{
    {
        // Each connection has a thread of its own, so a hung answer holds only its own.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !hanging_; });
        if (closing_)
            return false;
    }
    // Taken only after the hang ends, so a reply queued in the meantime can still be used.
    ScriptedReply reply = nextReply();
    if (reply.delayMs > 0 && pauseUnlessClosing(reply.delayMs))
        return false;
    MHD_Response* response = nullptr;
    // dripMs takes precedence over sendOnly. In both callback branches the response owns the heap
    // object, which its free function deletes once the library is done with it.
    if (reply.dripMs > 0) {
        response = MHD_create_response_from_callback(reply.body.size(), 1, &readDripped,
                                                     new DrippedBody{this, reply.body, reply.dripMs}, &freeDripped);
    } else if (reply.sendOnly < reply.body.size()) {
        const uint64_t size = reply.body.size();
        response = MHD_create_response_from_callback(size, 4096, &readTruncated,
                                                     new TruncatedBody{reply.body, reply.sendOnly}, &freeTruncated);
    } else {
        // The library must copy the body, because reply is gone before the sending ends.
        response = MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    if (response == nullptr)
        return false;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    const MHD_Result queued = MHD_queue_response(static_cast<MHD_Connection*>(connection), reply.status, response);
    // Gives up only this method's reference; a queued response lives on until it has been sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

} // namespace twqz_test
