/*
 * Runs the small web server whose page shows the measurement patch and follows it by polling.
 * begin() makes a token, binds the port and starts the accept thread; proc() gives each socket to
 * an HttpConnection, whose thread calls answer(). The setters change the state that the next poll
 * picks up, and canMeasureTiming() tells whether the browser asked for the current colour at the
 * right time before now. lock_ guards the patch, status, message and timing state; connections_
 * belongs to the accept thread until stop() has joined it.
 */
#include "MediaEmulation/HttpServer.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "MediaEmulation/HttpConnection.h"
#include "MediaEmulation/HttpRequest.h"
#include "MediaEmulation/HttpResponse.h"
#include "MediaEmulation/JsonString.h"
#include "MediaEmulation/PageToken.h"
#include "vora/ScopedCriticalSection.h"

namespace {

const char* const kCopyrightText = "Copyright Vora. All rights reserved.";
const char* const kPageHead = "<!DOCTYPE html>\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                              "<head>\n"
                              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n";

// Taken from the steady clock, so setting the system time does not move the measuring window. Just
// the difference of two readings has a meaning.
std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string hexColour(int r, int g, int b)
{
    // Seven characters and the terminator fit exactly, which holds for channels from 0 to 255:
    // (255, 128, 0) gives "#ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
    return text;
}

bool digitsAt(const std::string& text, std::size_t at, int* value)
{
    *value = 0;
    // Reads exactly three digits without a bounds check, so the caller must have tested the
    // length; "012" gives 12.
    for (std::size_t i = at; i < at + 3; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

// "Patch(ddd.ddd.ddd)" at position p, as the refresh address spells a colour.
bool parsePatch(const std::string& url, std::size_t p, int rgb[3])
{
    // The length test comes first because the fixed offsets are indexed directly. "Patch(" takes 6
    // characters, the numbers start at 6, 10 and 14, the dots sit at 9 and 13 and the bracket at
    // 17, which makes 18. Numbers up to 999 pass here.
    if (url.size() < p + 18 || url.compare(p, 6, "Patch(") != 0 || url[p + 9] != '.' || url[p + 13] != '.' ||
        url[p + 17] != ')')
        return false;
    return digitsAt(url, p + 6, &rgb[0]) && digitsAt(url, p + 10, &rgb[1]) && digitsAt(url, p + 14, &rgb[2]);
}

// The meta elements and title of the two error pages.
std::string errorPageHead(const std::string& title)
{
    std::string head = kPageHead;
    for (const char* name : {"description", "application-name", "author"})
        head += std::string("<meta name=\"") + name + "\" content=\"Tintwise\" />\n";
    head += "<meta name=\"robots\" content=\"noindex,nofollow\" />\n";
    head += std::string("<meta name=\"copyright\" content=\"") + kCopyrightText + "\" />\n";
    head += "<title>" + title + "</title>\n</head>\n";
    return head;
}

} // namespace

HttpServer::HttpServer(void* context) : context_(context), clock_(steadyMilliseconds) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::setPortNo(int port) { port_ = port; }

void HttpServer::setTiming(int refreshMs, int delayMs, int windowMs)
{
    vora::ScopedCriticalSection hold(lock_);
    refreshMs_ = refreshMs;
    delayMs_ = delayMs;
    windowMs_ = windowMs;
}

void HttpServer::setClock(SteadyClock clock)
{
    vora::ScopedCriticalSection hold(lock_);
    clock_ = clock ? std::move(clock) : SteadyClock(steadyMilliseconds);
}

bool HttpServer::begin()
{
    // The range test keeps the cast to unsigned short from wrapping: 65536 would turn into port 0.
    if (running_ || port_ < 0 || port_ > 0xFFFF)
        return false;
    stop_ = false;
    // Without a token anyone on the network could take the page: no server then.
    token_ = vora::http::newPageToken();
    if (token_.empty())
        return false;
    unsigned short bound = listener_.bind(static_cast<unsigned short>(port_));
    if (bound == 0) {
        token_.clear();
        return false;
    }
    // Keeps the port that was really bound, because the page address is built from port_.
    port_ = bound;
    if (!thread_.begin(this)) {
        // Undoes the earlier steps: with an empty token getPatchHTTPAddress() returns an empty
        // text, and begin() can be tried again.
        listener_.close();
        token_.clear();
        return false;
    }
    running_ = true;
    return true;
}

void HttpServer::stop()
{
    if (!running_)
        return;
    // The flag first, so the accept that the shutdown wakes sees it.
    stop_ = true;
    listener_.shutdown();
    // Once this thread is joined, connections_ no longer changes. Cancelling all connections
    // before clearing the list lets their waits end together, not one after another in the
    // destructors. The token goes last, since answer() reads it without the lock.
    thread_.end();
    for (auto& connection : connections_)
        connection->cancel();
    connections_.clear();
    listener_.close();
    token_.clear();
    running_ = false;
}

int HttpServer::proc()
{
    while (!stop_) {
        std::unique_ptr<vora::Socket> socket = listener_.accept();
        if (stop_)
            break;
        if (!socket) {
            // Out of descriptors, say: do not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Finished connections are joined and removed before room is made. A connection whose
        // thread does not start is not listed and is destroyed at the end of this pass.
        reapConnections();
        makeRoom();
        auto connection = std::make_unique<HttpConnection>(*this, std::move(socket));
        if (connection->begin())
            connections_.push_back(std::move(connection));
    }
    return 0;
}

void HttpServer::reapConnections()
{
    for (auto it = connections_.begin(); it != connections_.end();) {
        // Just finished threads are joined, so a peer that is still sending does not hold up the
        // accept loop.
        if ((*it)->finished()) {
            (*it)->end();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpServer::makeRoom()
{
    std::size_t open = 0;
    for (const auto& connection : connections_)
        open += connection->closing() ? 0 : 1;
    // One cancel is enough, because one connection is added per accept. With a limit of 4 and 4
    // open, the oldest is cancelled, 3 still count and the new one makes 4. The cancelled one
    // stays listed until it has finished.
    if (open < connectionLimit_)
        return;
    for (const auto& connection : connections_) {
        if (!connection->closing()) {
            connection->cancel();
            return;
        }
    }
}

void HttpServer::setPatchRGB(int r, int g, int b)
{
    vora::ScopedCriticalSection hold(lock_);
    patchR_ = r;
    patchG_ = g;
    patchB_ = b;
    showingPatch_ = true;
}

void HttpServer::setMeasureStatus(MeasureStatus status)
{
    vora::ScopedCriticalSection hold(lock_);
    measureStatus_ = status;
    // Running shows the last patch that was set; the other states switch back to text.
    showingPatch_ = status == kMeasureRunning;
}

void HttpServer::setWebPageMessage(const char* message)
{
    std::string text = message ? message : "";
    if (text.size() > kMaxMessageLength) {
        // text[cut] is the first byte to be dropped. If it is a continuation byte, the cut moves
        // back to the lead byte, so a two-byte character across the limit goes entirely.
        std::size_t cut = kMaxMessageLength;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    vora::ScopedCriticalSection hold(lock_);
    message_ = text;
    showingPatch_ = false;
}

std::string HttpServer::getPatchHTTPAddress() const
{
    char address[64] = {0};
    unsigned length = sizeof address;
    if (token_.empty() || !vora::Socket::GetLocalAddress(address, &length))
        return "";
    return "http://" + std::string(address) + ":" + std::to_string(port_) + "/" + token_;
}

std::string HttpServer::getPageAddress() const
{
    const std::string base = getPatchHTTPAddress();
    // An empty base stays empty, so a caller can still tell that there is no page.
    return base.empty() ? base : base + "/";
}

std::string HttpServer::getHTTPAddressForRefresh() const
{
    // answer() already holds lock_ when the page and JSON builders get here, so lock_ must be a
    // lock that one thread can take twice.
    vora::ScopedCriticalSection hold(lock_);
    std::string base = getPatchHTTPAddress();
    if (!showingPatch_)
        return base + "/prepare.html";
    char patch[64];
    // The three-digit form is what parsePatch() expects back: (255, 0, 128) gives
    // "/Patch(255.000.128).html".
    std::snprintf(patch, sizeof patch, "/Patch(%03d.%03d.%03d).html", patchR_, patchG_, patchB_);
    return base + patch;
}

bool HttpServer::canMeasureTiming() const
{
    vora::ScopedCriticalSection hold(lock_);
    if (!hasRequestTime_ || !hasRequestedColour_)
        return false;
    // The browser polls the address from its previous answer. After a change from red to blue its
    // next request still names red but receives blue; the request after that names blue, and from
    // then on this test passes.
    if (patchR_ != requestedR_ || patchG_ != requestedG_ || patchB_ != requestedB_)
        return false;
    std::int64_t elapsed = clock_() - lastRequestMs_;
    // Both ends are excluded: a delay of 300 and a window of 700 accept 301 to 999 ms. The cast
    // makes the sum 64-bit, so large settings do not overflow an int.
    return delayMs_ < elapsed && elapsed < static_cast<std::int64_t>(delayMs_) + windowMs_;
}

std::string HttpServer::answer(const std::string& peer, const std::string& requestText)
{
    vora::http::response out;
    out.version = vora::http::Version::Http11;
    // The page polls the same address while a patch stays up. A cached answer would keep that
    // request from the server and leave lastRequestMs_ old.
    out.headers["Cache-Control"] = "no-store; no-cache; must-revalidate";
    out.headers["Pragma"] = "no-cache";
    out.headers["Server"] = "VORA";
    const vora::http::request request(requestText);
    // Only a browser that was given the page's address knows the token; the rest of the network
    // neither binds the server nor moves its timing.
    std::string url;
    if (!vora::http::stripPageToken(request.url(), token_, &url)) {
        out.status = 403;
        out.body = createForbiddenFile();
        return out.str();
    }

    vora::ScopedCriticalSection hold(lock_);
    if (client_.empty()) {
        // Only the page itself binds its browser; a stray or junk first request binds nobody.
        if (!request.valid() || url != "/") {
            out.status = 404;
            out.body = createNotFoundFile();
            return out.str();
        }
        client_ = peer;
    }
    if (peer != client_) {
        out.status = 403;
        out.body = createForbiddenFile();
        return out.str();
    }
    // Each request of the bound browser restarts the delay, so canMeasureTiming() counts from the
    // latest fetch, even one answered with 404.
    lastRequestMs_ = clock_();
    hasRequestTime_ = true;
    switch (classifyUrl(url)) {
    case UrlKind::Json:
        out.status = 200;
        out.body = createJsonFile();
        break;
    case UrlKind::PatchPage:
        out.status = 200;
        out.body = createAjaxPatchFile();
        break;
    case UrlKind::NotFound:
        out.status = 404;
        out.body = createNotFoundFile();
        break;
    }
    return out.str();
}

HttpServer::UrlKind HttpServer::classifyUrl(const std::string& url)
{
    // Loading the page itself leaves the last requested colour as it was.
    if (url.empty() || url == "/")
        return UrlKind::PatchPage;
    std::size_t patch = url.find("Patch");
    if (patch != std::string::npos && patch > 0) {
        int rgb[3];
        if (parsePatch(url, patch, rgb)) {
            requestedR_ = rgb[0];
            requestedG_ = rgb[1];
            requestedB_ = rgb[2];
            hasRequestedColour_ = true;
            return UrlKind::Json;
        }
    }
    // -1 equals no channel from 0 to 255, so after a prepare or unknown address canMeasureTiming()
    // stays false for such patches until a patch address is requested.
    requestedR_ = requestedG_ = requestedB_ = -1;
    hasRequestedColour_ = true;
    // A malformed patch address such as "/Patch(25.0.0).html" skips this branch and ends as not
    // found.
    if (patch == std::string::npos || patch == 0) {
        std::size_t prepare = url.find("prepare");
        if (prepare != std::string::npos && prepare > 0)
            return UrlKind::Json;
    }
    return UrlKind::NotFound;
}

std::string HttpServer::createJsonFile() const
{
    std::string backColor = "#FFFFFF", textColor = "#000000", showText;
    if (showingPatch_) {
        int r = patchR_, g = patchG_, b = patchB_;
        auto outside = [](int v) { return v < 0 || v > 255; };
        // One channel out of range turns the whole patch white, which keeps hexColour() within its
        // buffer: (300, 0, 0) is shown as (255, 255, 255).
        if (outside(r) || outside(g) || outside(b))
            r = g = b = 255;
        backColor = hexColour(r, g, b);
        // One channel below 128 is enough for white text: (200, 200, 100) gets white, (128, 128,
        // 128) black.
        bool dark = patchR_ < 128 || patchG_ < 128 || patchB_ < 128;
        textColor = dark ? hexColour(255, 255, 255) : hexColour(0, 0, 0);
        showText = "RGB=(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
    } else {
        // The text from setWebPageMessage() appears just while the status is kMeasureSetup.
        showText = measureStatus_ != kMeasureSetup ? "Measurements finished." : message_;
    }
    using vora::http::jsonString;
    // The four names must match the ones repeatProcess() reads in the page's script; reqAddress is
    // what the browser polls next.
    return "{" + jsonString("backColor") + " : " + jsonString(backColor) + "," + jsonString("textColor") + " : " +
           jsonString(textColor) + "," + jsonString("reqAddress") + " : " + jsonString(getHTTPAddressForRefresh()) +
           "," + jsonString("showText") + " : " + jsonString(showText) + "}";
}

std::string HttpServer::createAjaxPatchFile() const
{
    std::string page = kPageHead;
    page += "<meta http-equiv=\"Pragma\" content=\"no-cache\" />\n"
            "<meta http-equiv=\"Cache-Control\" content=\"no-cache\" />\n"
            "<meta http-equiv=\"Expires\" content=\"Thu, 01 Dec 1994 16:00:00 GMT\" />\n"
            "<title>Tintwise</title>\n"
            "</head>\n"
            "<body>\n"
            "<div id=\"display\">Now Loading...</div>\n"
            "<script type=\"text/javascript\">\n"
            "//<![CDATA[\n"
            "var backColor = \"#FFFFFF\";\n"
            "var textColor = \"#000000\";\n";
    page += "var reqAddress = " + vora::http::jsonString(getHTTPAddressForRefresh()) + ";\n";
    page += "var showText = \"Loading...\";\n"
            "var request = null;\n"
            "try { request = new XMLHttpRequest(); } catch (e1) {\n"
            "  try { request = new ActiveXObject(\"Msxml2.XMLHTTP\"); } catch (e2) {\n"
            "    try { request = new ActiveXObject(\"Microsoft.XMLHTTP\"); } catch (e3) { request = null; }\n"
            "  }\n"
            "}\n"
            "function repeatProcess() {\n"
            "  if (request.readyState != 4 || request.status != 200) return;\n"
            "  var answer;\n"
            "  try { answer = JSON.parse(request.responseText); } catch (e) { return; }\n"
            "  var display = document.getElementById(\"display\");\n"
            "  showText = answer.showText;\n"
            "  backColor = answer.backColor;\n"
            "  textColor = answer.textColor;\n"
            "  display.textContent = showText;\n"
            "  document.bgColor = backColor;\n"
            "  display.style.color = textColor;\n"
            "  reqAddress = answer.reqAddress;\n"
            "}\n"
            "request.onreadystatechange = repeatProcess;\n"
            "setInterval(function () {\n"
            "  request.open(\"GET\", reqAddress, true);\n"
            "  request.onreadystatechange = repeatProcess;\n"
            "  request.send(null);\n"
            "}, ";
    // The interval is fixed when the page is loaded, so a later setTiming() changes the polling of
    // newly loaded pages only.
    page += std::to_string(refreshMs_) + ");\n"
                                         "//]]>\n"
                                         "</script>\n"
                                         "</body>\n"
                                         "</html>\n";
    return page;
}

std::string HttpServer::createNotFoundFile() const
{
    std::string base = getPatchHTTPAddress();
    // The link carries the token, without which answer() would send the 403 page; with no address
    // it falls back to "/".
    return errorPageHead("404 Not found: HTTP for Device Emulation") +
           "<body>  The URL you entered is wrong. Click <a href=\"" + (base.empty() ? "/" : base + "/") +
           "\">here</a></body>\n</html>\n";
}

std::string HttpServer::createForbiddenFile() const
{
    // Unlike the 404 page this one gives no page address, as it goes to peers without the token or
    // other than the bound one.
    return errorPageHead("403 Forbidden: HTTP for Device Emulation") +
           "<body>You don't have permission to access on this server. If you want to measure this device, restart "
           "device measurement wizard.</body>\n</html>\n";
}
