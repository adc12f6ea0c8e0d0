// The patch server's request parser and the whole answer a request text gets, as a browser or a stranger
// on the network sends it, checked against what every answer must be.
//
// Input: a flag byte (bit 0: the text comes from a second address; bits 1-2: the measure status; bit 3:
// a patch is shown), then the request text, in which every "@" stands for the page's token.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MediaEmulation/HttpRequest.h"
#include "MediaEmulation/HttpServer.h"
#include "MediaEmulation/PageToken.h"

namespace {

void check(bool ok, const char* what, const std::string& detail)
{
    if (!ok) {
        std::fprintf(stderr, "http: %s\n%s\n", what, detail.c_str());
        std::abort();
    }
}

bool startsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// One server for the whole run: its page token and its bound client stay, as in a job.
HttpServer& server()
{
    static HttpServer* s = [] {
        auto* made = new HttpServer(nullptr);
        made->setPortNo(0);
        made->setTiming(1000, 300, 700);
        made->setClock([] { return std::int64_t{1} << 33; });
        if (!made->begin()) {
            std::fprintf(stderr, "http: the server does not start\n");
            std::abort();
        }
        return made;
    }();
    return *s;
}

void checkRequest(const std::string& text)
{
    const vora::http::request r(text);
    const std::string& url = r.url();
    // Only a valid first line has its query and headers read.
    if (!r.valid())
        return;
    // The URL splits at its first "?" into resource and query.
    const std::size_t mark = url.find('?');
    if (mark == std::string::npos) {
        check(r.resource() == url && r.query().empty(), "resource of a URL without a query", url);
        check(r.parameters().empty(), "parameters without a query", url);
    } else {
        check(r.resource() == url.substr(0, mark) && r.query() == url.substr(mark + 1), "resource and query", url);
    }
    for (const auto& p : r.parameters())
        check(p.first.find('&') == std::string::npos && p.first.find('=') == std::string::npos &&
                  p.second.find('&') == std::string::npos && p.second.find('=') == std::string::npos,
              "a parameter holds a separator", p.first + "=" + p.second);
    for (const auto& h : r.headers())
        check(h.first.find(':') == std::string::npos && h.first.find("\r\n") == std::string::npos &&
                  h.second.find("\r\n") == std::string::npos,
              "a header holds a separator", h.first + ":" + h.second);
}

void checkAnswer(const std::string& peer, const std::string& text)
{
    HttpServer& s = server();
    const std::string& token = s.pageToken();
    const std::string answer = s.answer(peer, text);
    const bool ok = startsWith(answer, "HTTP/1.1 200 OK\n");
    const bool forbidden = startsWith(answer, "HTTP/1.1 403 Forbidden\n");
    check(ok || forbidden || startsWith(answer, "HTTP/1.1 404 Not Found\n"), "status line", answer.substr(0, 80));
    static const std::string kHeaders =
        "Cache-Control:no-store; no-cache; must-revalidate\nPragma:no-cache\nServer:VORA\n\n";
    check(answer.compare(answer.find('\n') + 1, kHeaders.size(), kHeaders) == 0, "headers", answer.substr(0, 200));
    std::string rest;
    const vora::http::request r(text);
    if (!vora::http::stripPageToken(r.url(), token, &rest)) {
        // Whoever does not know the token learns nothing of it.
        check(forbidden, "a request without the token is served", r.url());
        check(answer.find(token) == std::string::npos, "the forbidden page tells the token", r.url());
    }
    if (peer != "127.0.0.1")
        check(!ok, "another address than the bound client's is served", r.url());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    HttpServer& s = server();
    // The first client is 127.0.0.1, bound by a real page load before any input.
    static const bool bound = [&s] {
        return startsWith(s.answer("127.0.0.1", "GET /" + s.pageToken() + "/ HTTP/1.1\r\n\r\n"), "HTTP/1.1 200");
    }();
    check(bound, "the page load does not bind its client", "");
    const std::uint8_t flags = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + s.pageToken().size()))
        text.replace(at, 1, s.pageToken());
    s.setMeasureStatus(static_cast<HttpServer::MeasureStatus>((flags >> 1) % 3));
    if (flags & 8)
        s.setPatchRGB(flags * 7 % 300, flags * 13 % 256, flags % 128);
    checkRequest(text);
    checkAnswer(flags & 1 ? "127.0.0.2" : "127.0.0.1", text);
    return 0;
}
