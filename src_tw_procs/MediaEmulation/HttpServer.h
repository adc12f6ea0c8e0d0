// The embedded HTTP server whose page, in a browser on another device, shows the patch colour set here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "vora/CriticalSection.h"
#include "vora/Socket.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class HttpConnection;

class HttpServer : public vora::ThreadDelegateInterface {
public:
    enum MeasureStatus { kMeasureSetup = 0, kMeasureRunning = 1, kMeasureFinished = 2 };
    // Milliseconds of a steady clock; only differences matter.
    using SteadyClock = std::function<std::int64_t()>;

    static constexpr std::size_t kMaxMessageLength = 1023;
    // A connection that has not sent a whole request by then is closed unanswered.
    static constexpr long kReceiveTimeoutMs = 2000;
    static constexpr std::size_t kMaxRequestBytes = 16384;
    // Beyond this many open connections the oldest is closed to make room for the next.
    static constexpr std::size_t kDefaultConnectionLimit = 128;

    explicit HttpServer(void* context);
    // Stops the server and joins every thread it started.
    ~HttpServer() override;

    // The connection context it was made with (its job's messages go there).
    void* context() const { return context_; }

    // Before begin(); port 0 lets the system choose (portNo() tells which after begin()).
    void setPortNo(int port);
    int portNo() const { return port_; }
    void setTiming(int refreshMs, int delayMs, int windowMs);
    // Replaces the request clock (tests); the default is the system's steady clock.
    void setClock(SteadyClock clock);
    // Before begin(); at least 1.
    void setConnectionLimit(std::size_t limit) { connectionLimit_ = limit ? limit : 1; }

    // Draws a fresh page token, listens on every interface at the port and starts the accept
    // thread; false, with no thread running and no address, when the port cannot be bound.
    bool begin();
    // Ends a waiting accept, closes every open connection and joins all threads.
    void stop();

    void setPatchRGB(int r, int g, int b);
    void setMeasureStatus(MeasureStatus status);
    // Keeps at most kMaxMessageLength bytes (whole characters) and stops showing the patch.
    void setWebPageMessage(const char* message);

    // "http://<local IPv4 address>:<port>/<token>", under which every address of the page lies;
    // empty when the machine has no such address or the server does not run.
    std::string getPatchHTTPAddress() const;
    // The page itself: the base address and "/"; empty as above.
    std::string getPageAddress() const;
    // The secret segment of the page's addresses while the server runs (tests).
    const std::string& pageToken() const { return token_; }
    // The address the page fetches next: the patch URL while a patch shows, else "prepare.html".
    std::string getHTTPAddressForRefresh() const;
    // The page has asked for the current patch colour by its own URL, and the last request lies
    // more than the delay and less than delay plus window in the past.
    bool canMeasureTiming() const;

    // The whole HTTP answer to one request text that came from the peer address. A request whose
    // URL does not lie under the page token is forbidden, binds nothing and does not count as the
    // page's request.
    std::string answer(const std::string& peer, const std::string& requestText);

    // The accept loop.
    int proc() override;

private:
    enum class UrlKind { PatchPage, Json, NotFound };

    // Notes the colour a patch URL names; the answer the URL gets.
    UrlKind classifyUrl(const std::string& url);
    std::string createJsonFile() const;
    std::string createAjaxPatchFile() const;
    std::string createNotFoundFile() const;
    std::string createForbiddenFile() const;
    // Joins the connections that have finished.
    void reapConnections();
    // At the limit, cancels the oldest connection still open.
    void makeRoom();

    void* context_;
    // Written by begin() before the accept thread starts and cleared by stop() after it ends.
    std::string token_;
    vora::Thread thread_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    vora::Socket listener_;
    int port_ = 8080;
    std::string message_ = "VORA HTTP PAGE for Measurement";
    bool showingPatch_ = false;
    MeasureStatus measureStatus_ = kMeasureSetup;
    bool hasRequestedColour_ = false;
    int requestedR_ = 0, requestedG_ = 0, requestedB_ = 0;
    int patchR_ = 0, patchG_ = 0, patchB_ = 0;
    int refreshMs_ = 15000;
    int delayMs_ = 2000;
    int windowMs_ = 2000;
    bool hasRequestTime_ = false;
    std::int64_t lastRequestMs_ = 0;
    SteadyClock clock_;
    // Guards everything the page and the timing read; the connections and the measurement meet here.
    mutable vora::CriticalSection lock_;
    std::string client_;
    // Only the accept thread touches the list while it runs; stop() after joining it.
    std::list<std::unique_ptr<HttpConnection>> connections_;
    std::size_t connectionLimit_ = kDefaultConnectionLimit;
};
