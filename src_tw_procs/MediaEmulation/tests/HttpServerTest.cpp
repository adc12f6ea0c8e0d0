// The patch server over loopback, as the measured device's browser and a stray peer meet it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HttpTestClient.h"
#include "MediaEmulation/HttpServer.h"
#include "twqz_test/ThreadGuard.h"
#include "vora/Socket.h"

namespace {

// Lines end in a bare line feed and the names are in sorted order. The last "\n\n" closes the
// Server line and adds the empty line, which splitAnswer keeps as part of the headers.
const char* const kHeaderBlock = "Cache-Control:no-store; no-cache; must-revalidate\nPragma:no-cache\nServer:VORA\n\n";

// A part that did not arrive stays empty, so a connection closed without an answer shows up as an
// empty statusLine.
struct Answer {
    std::string statusLine; // with its line feed
    std::string headers;    // up to and with the empty line
    std::string body;
};

// Cuts a raw answer without losing a byte, so the tests can compare exactly. For "HTTP/1.1 200
// OK\nA:b\n\nxy" lineEnd is 15 and headEnd is 19: the headers are the 5 bytes from 16, "A:b\n\n",
// and the body starts at 21.
Answer splitAnswer(const std::string& raw)
{
    Answer a;
    std::size_t lineEnd = raw.find('\n');
    if (lineEnd == std::string::npos)
        return a;
    a.statusLine = raw.substr(0, lineEnd + 1);
    // The search starts at the line feed of the status line itself, so an answer without headers
    // is split as well; its headers are then the single "\n" of the empty line.
    std::size_t headEnd = raw.find("\n\n", lineEnd);
    if (headEnd == std::string::npos)
        return a;
    a.headers = raw.substr(lineEnd + 1, headEnd + 2 - (lineEnd + 1));
    a.body = raw.substr(headEnd + 2);
    return a;
}

// The address every URL of the page lies under, its token included.
std::string baseAddress(const HttpServer& server)
{
    char address[64] = {0};
    // The length goes in as the size of the buffer. When no local address can be found the
    // function returns an empty string, which callers can test for.
    unsigned length = sizeof address;
    if (!vora::Socket::GetLocalAddress(address, &length))
        return "";
    // There is no slash at the end, so callers append paths that begin with one, such as
    // "/prepare.html".
    return "http://" + std::string(address) + ":" + std::to_string(server.portNo()) + "/" + server.pageToken();
}

// Returns an empty string for a body without a title, which is also what the JSON answers give.
std::string title(const std::string& body)
{
    std::size_t start = body.find("<title>");
    std::size_t end = body.find("</title>");
    if (start == std::string::npos || end == std::string::npos)
        return "";
    // 7 is the length of "<title>", taken off both the start and the count.
    return body.substr(start + 7, end - start - 7);
}

// Spells out the JSON byte for byte, with blanks around the colons and none after the commas.
// Nothing is escaped here, so a caller has to pass the text to show in its escaped form.
std::string jsonAnswer(const std::string& back, const std::string& text, const std::string& address,
                       const std::string& show)
{
    return "{\"backColor\" : \"" + back + "\",\"textColor\" : \"" + text + "\",\"reqAddress\" : \"" + address +
           "\",\"showText\" : \"" + show + "\"}";
}

// The line feed belongs to these texts because splitAnswer leaves it on the status line.
const char* const kOk = "HTTP/1.1 200 OK\n";
const char* const kForbidden = "HTTP/1.1 403 Forbidden\n";
const char* const kNotFound = "HTTP/1.1 404 Not Found\n";

// Gives every test a running server of its own, with a fresh token, no client bound yet and a
// clock that moves only when the test sets it. Requests go through real loopback sockets, and
// different 127.0.0.x source addresses play different peers.
class HttpServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port; portNo() reports the real one after begin(),
        // which is why port is read below it.
        server.setPortNo(0);
        // With these values the page asks again every 1000 ms, and a measurement is allowed from
        // 301 to 999 ms after the confirming request. The times in the tests below are chosen
        // around those limits.
        server.setTiming(1000, 300, 700);
        // The server reads the test's time through this function, so the timing tests need no
        // sleeping. It is set before begin(), so the first request already sees it.
        server.setClock([this] { return now.load(); });
        ASSERT_TRUE(server.begin());
        port = static_cast<unsigned short>(server.portNo());
        ASSERT_NE(port, 0);
    }
    void TearDown() override { server.stop(); }

    // The path of a page URL under the server's token.
    std::string page(const std::string& url) const { return "/" + server.pageToken() + url; }
    // A GET of the page URL, token and all, as the page's own requests are.
    Answer get(const std::string& url, const std::string& source = "127.0.0.1")
    {
        return splitAnswer(HttpTestClient::get(port, page(url), source));
    }
    // Sends the text as it stands. Unlike get() it adds neither token nor request line, so a
    // caller that wants a page must build its URL with page().
    Answer send(const std::string& text, const std::string& source = "127.0.0.1")
    {
        return splitAnswer(HttpTestClient::exchange(port, text, source));
    }
    // The browser on 127.0.0.1 loads the page and becomes the client.
    void bindClient() { ASSERT_EQ(get("/").statusLine, kOk); }

    // Atomic because the server's thread may read the time while the test changes it. It is
    // declared before the server and so destroyed after it, which keeps the clock function valid
    // until the server is gone.
    std::atomic<std::int64_t> now{100000};
    HttpServer server{nullptr};
    unsigned short port = 0;
};

TEST_F(HttpServerTest, EveryAnswerIsStatusLineThreeHeadersBlankLineBodyThenClose)
{
    struct Case {
        const char* source;
        const char* url;
        const char* statusLine;
    } cases[] = {
        {"127.0.0.1", "/", kOk},
        {"127.0.0.1", "/Patch(012.034.056).html", kOk},
        {"127.0.0.1", "/prepare.html", kOk},
        {"127.0.0.1", "/favicon.ico", kNotFound},
        {"127.0.0.2", "/", kForbidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.url);
        // readUntilClosed returns only at the server's close, so a whole answer proves the close.
        HttpTestClient client(port, c.source);
        ASSERT_TRUE(client.send("GET " + page(c.url) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        std::string raw = client.readUntilClosed();
        Answer a = splitAnswer(raw);
        EXPECT_EQ(a.statusLine, c.statusLine);
        // The same three headers are expected with 200, 403 and 404.
        EXPECT_EQ(a.headers, kHeaderBlock);
        EXPECT_FALSE(a.body.empty());
        // No length is announced, so the close of the connection is what marks the end of the
        // body.
        EXPECT_EQ(raw.find("Content-Length"), std::string::npos);
        EXPECT_EQ(raw.find('\r'), std::string::npos);
        EXPECT_TRUE(client.closedWithin(0));
    }
}

TEST_F(HttpServerTest, RootServesPatchPageAndBindsItsPeerOthersAreForbidden)
{
    Answer page = get("/");
    ASSERT_EQ(page.statusLine, kOk);
    EXPECT_EQ(title(page.body), "Tintwise");
    EXPECT_EQ(page.body.rfind("<!DOCTYPE html>", 0), 0u);
    // Fragments the page must contain before any patch or message is set: white background, black
    // text, and prepare.html as the first address its script asks. The closing "}, 1000);" carries
    // the interval given in SetUp.
    for (std::string expected :
         {std::string("<html xmlns=\"http://www.w3.org/1999/xhtml\">"),
          std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"),
          std::string("<meta http-equiv=\"Expires\" content=\"Thu, 01 Dec 1994 16:00:00 GMT\" />"),
          std::string("<div id=\"display\">Now Loading...</div>"), std::string("var backColor = \"#FFFFFF\";\n"),
          std::string("var textColor = \"#000000\";\n"),
          "var reqAddress = \"" + baseAddress(server) + "/prepare.html\";\n",
          std::string("var showText = \"Loading...\";\n"), std::string("JSON.parse(request.responseText)"),
          std::string("}, 1000);\n")}) {
        EXPECT_NE(page.body.find(expected), std::string::npos) << expected;
    }
    // The answer is data, never code, and a message never becomes markup.
    EXPECT_EQ(page.body.find("eval("), std::string::npos);
    EXPECT_EQ(page.body.find("innerHTML"), std::string::npos);

    // The URL is right and holds the token; only the source address differs, so the refusal comes
    // from the binding.
    Answer stranger = get("/", "127.0.0.2");
    EXPECT_EQ(stranger.statusLine, kForbidden);
    EXPECT_EQ(title(stranger.body), "403 Forbidden: HTTP for Device Emulation");
    EXPECT_NE(stranger.body.find("restart device measurement wizard."), std::string::npos);
    EXPECT_NE(stranger.body.find("<meta name=\"robots\" content=\"noindex,nofollow\" />"), std::string::npos);
    // The client stays bound.
    EXPECT_EQ(get("/").statusLine, kOk);
}

TEST_F(HttpServerTest, OnlyURLsUnderThePageTokenAreServedTheRestBindNothingAndMoveNoTime)
{
    const std::string token = server.pageToken();
    // 128 bits of the system's random source, fresh for every server.
    ASSERT_EQ(token.size(), 32u);
    // 32 lowercase hex digits of 4 bits each make the 128 bits.
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    HttpServer other(nullptr);
    other.setPortNo(0);
    ASSERT_TRUE(other.begin());
    EXPECT_NE(other.pageToken(), token);
    other.stop();
    // stop() drops the token and with it the page address, so neither can be handed out for a
    // server that no longer runs.
    EXPECT_EQ(other.pageToken(), "");
    EXPECT_EQ(other.getPageAddress(), "");
    // Without a usable local address there is nothing to compare with, so the check is left out.
    if (!baseAddress(server).empty()) {
        EXPECT_EQ(server.getPageAddress(), baseAddress(server) + "/");
    }

    std::string upper = token;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Changes the last digit alone: a '0' becomes '1' and any other digit becomes '0', so the
    // result always differs from the token in exactly one place.
    const std::string wrong = token.substr(0, 31) + (token[31] == '0' ? "1" : "0");
    // Besides URLs with no token these hold near misses: one digit wrong, one digit short, one
    // character too many, a query where the slash belongs, the token deeper in the path or behind
    // a double slash, upper case, no leading slash, an absolute URL and an empty one.
    const std::string urls[] = {"/",
                                "/prepare.html",
                                "/Patch(001.002.003).html",
                                "/favicon.ico",
                                "/" + wrong + "/",
                                "/" + wrong + "/Patch(001.002.003).html",
                                "/" + token.substr(0, 31) + "/",
                                "/" + token + "x/",
                                "/" + token + "?/",
                                "/x/" + token + "/",
                                "//" + token + "/",
                                "/" + upper + "/",
                                token + "/",
                                "http://127.0.0.1/" + token + "/",
                                ""};
    // Before any client: none of them binds the server.
    for (const std::string& url : urls) {
        SCOPED_TRACE("before binding: " + url);
        // Sent from a third address. Had one of these URLs bound it, the bindClient() below would
        // be answered with 403.
        Answer a = splitAnswer(HttpTestClient::get(port, url, "127.0.0.3"));
        EXPECT_EQ(a.statusLine, kForbidden);
        EXPECT_EQ(title(a.body), "403 Forbidden: HTTP for Device Emulation");
        // A refused peer must not learn the token from the answer.
        EXPECT_EQ(a.body.find(token), std::string::npos);
    }
    // The first client with the token is the page's.
    bindClient();
    EXPECT_EQ(get("/", "127.0.0.3").statusLine, kForbidden);
    // A confirmed colour: requests without the token, even from the client, do not restart its time.
    server.setPatchRGB(1, 2, 3);
    now = 300000;
    ASSERT_EQ(get("/Patch(001.002.003).html").statusLine, kOk);
    for (const std::string& url : urls) {
        SCOPED_TRACE("from the client: " + url);
        // The confirming request came at 300000. At 300400 it is 400 ms old and the window is
        // open; had the refused request at 300100 restarted the time, only 300 ms would have
        // passed and the window would still be closed.
        now = 300100;
        EXPECT_EQ(splitAnswer(HttpTestClient::get(port, url)).statusLine, kForbidden);
        now = 300400;
        EXPECT_TRUE(server.canMeasureTiming());
    }
    // The token alone is the page as well.
    EXPECT_EQ(title(splitAnswer(HttpTestClient::get(port, "/" + token)).body), "Tintwise");
}

TEST_F(HttpServerTest, UrlDecidesTheAnswerAndTheColourThePageConfirms)
{
    // After each request the patch is set to `patch`; the timing then says whether the request
    // named that colour (its request time being the one that counts).
    struct Case {
        // A URL that names no colour is remembered as -1, -1, -1, so that patch counts as
        // confirmed, while black after prepare.html does not. The colour in a URL is compared as
        // written: 300 matches a patch of 300, although the JSON shows it as 255.
        const char* url;
        const char* statusLine;
        bool json;
        int patch[3];
        bool confirmed;
    } cases[] = {
        {"/Patch(012.034.056).html", kOk, true, {12, 34, 56}, true},
        {"/Patch(012.034.056).html", kOk, true, {12, 34, 57}, false},
        {"/x/Patch(300.010.010).html?t=1", kOk, true, {300, 10, 10}, true},
        {"/prepare.html", kOk, true, {-1, -1, -1}, true},
        {"/prepare.html", kOk, true, {0, 0, 0}, false},
        {"/favicon.ico", kNotFound, false, {-1, -1, -1}, true},
        // Only the whole "Patch(ddd.ddd.ddd)" names a colour; the rest is an unknown URL.
        {"/Patch(12.34.56).html", kNotFound, false, {-1, -1, -1}, true},
        {"/Patch(012.034.05", kNotFound, false, {-1, -1, -1}, true},
        {"/Patch", kNotFound, false, {-1, -1, -1}, true},
        {"/Patch(01a.034.056).html", kNotFound, false, {-1, -1, -1}, true},
        {"/Patch(012,034,056).html", kNotFound, false, {-1, -1, -1}, true},
        {"/Patch(-01.034.056).html", kNotFound, false, {-1, -1, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // All cases share one server. The page load happens at 100000 and is far too old by
        // 200500, so only the request at 200000 can open the window.
        now = 100000;
        bindClient();
        now = 200000;
        Answer a = get(c.url);
        EXPECT_EQ(a.statusLine, c.statusLine);
        // rfind with position 0 looks at the start alone, so this asks whether the body begins as
        // the JSON does.
        EXPECT_EQ(a.body.rfind("{\"backColor\" : ", 0) == 0, c.json);
        if (a.statusLine == kNotFound) {
            EXPECT_EQ(title(a.body), "404 Not found: HTTP for Device Emulation");
        }
        // The patch is set after the request. Confirmation compares the remembered colour with the
        // present patch, so a colour asked for in advance counts too.
        server.setPatchRGB(c.patch[0], c.patch[1], c.patch[2]);
        now = 200500;
        EXPECT_EQ(server.canMeasureTiming(), c.confirmed);
    }
}

TEST_F(HttpServerTest, IconRequestRestartsTheTimeAndClearsTheColour)
{
    bindClient();
    server.setPatchRGB(12, 34, 56);
    now = 200000;
    ASSERT_EQ(get("/Patch(012.034.056).html").statusLine, kOk);
    // 500 ms after the patch request, inside the window.
    now = 200500;
    EXPECT_TRUE(server.canMeasureTiming());
    ASSERT_EQ(get("/favicon.ico").statusLine, kNotFound);
    EXPECT_FALSE(server.canMeasureTiming());
    // Now 500 ms have passed since the icon request, which would be inside the window. The answer
    // is still false because that request cleared the colour.
    now = 201000;
    EXPECT_FALSE(server.canMeasureTiming());
    // The page asks by the patch URL again: confirmed once the delay has passed.
    ASSERT_EQ(get("/Patch(012.034.056).html").statusLine, kOk);
    // 400 ms after the patch request at 201000.
    now = 201400;
    EXPECT_TRUE(server.canMeasureTiming());
    // The root page keeps the colour but restarts the time.
    ASSERT_EQ(get("/").statusLine, kOk);
    EXPECT_FALSE(server.canMeasureTiming());
    // The root was loaded at 201400, so this is 301 ms later, the first millisecond of the window.
    // That it opens without another patch request shows the colour was kept.
    now = 201701;
    EXPECT_TRUE(server.canMeasureTiming());
}

TEST_F(HttpServerTest, JsonMembersAreByteExact)
{
    // The first two rows differ only in blue, 130 against 100, and lie on either side of the
    // switch from black to white text. A component above 255 is shown as 255 in the colour and the
    // text but stays as set in the URL, so 300 gives "/Patch(300.010.010).html".
    struct Case {
        int rgb[3];
        const char* back;
        const char* text;
        const char* patchUrl;
        const char* show;
    } cases[] = {
        {{200, 200, 130}, "#c8c882", "#000000", "/Patch(200.200.130).html", "RGB=(200, 200, 130)"},
        {{200, 200, 100}, "#c8c864", "#ffffff", "/Patch(200.200.100).html", "RGB=(200, 200, 100)"},
        {{300, 10, 10}, "#ffffff", "#ffffff", "/Patch(300.010.010).html", "RGB=(255, 255, 255)"},
        {{0, 0, 0}, "#000000", "#ffffff", "/Patch(000.000.000).html", "RGB=(0, 0, 0)"},
        {{128, 128, 128}, "#808080", "#000000", "/Patch(128.128.128).html", "RGB=(128, 128, 128)"},
    };
    bindClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patchUrl);
        server.setPatchRGB(c.rgb[0], c.rgb[1], c.rgb[2]);
        EXPECT_EQ(server.getHTTPAddressForRefresh(), baseAddress(server) + c.patchUrl);
        // The answer to prepare.html names the patch URL as the next address. The page's request
        // for that URL is what confirms the colour.
        EXPECT_EQ(get("/prepare.html").body, jsonAnswer(c.back, c.text, baseAddress(server) + c.patchUrl, c.show));
    }
}

TEST_F(HttpServerTest, JsonWithoutPatchShowsTheMessageOrTheEnd)
{
    bindClient();
    const std::string prepare = baseAddress(server) + "/prepare.html";
    // With neither patch nor message set, a built-in text is shown and the page is sent back to
    // prepare.html.
    EXPECT_EQ(get("/prepare.html").body, jsonAnswer("#FFFFFF", "#000000", prepare, "VORA HTTP PAGE for Measurement"));

    server.setWebPageMessage("Hold the sensor \"here\"");
    EXPECT_EQ(get("/prepare.html").body, jsonAnswer("#FFFFFF", "#000000", prepare, "Hold the sensor \\\"here\\\""));

    // A running measurement without a patch shows black and not the message set before.
    server.setMeasureStatus(HttpServer::kMeasureRunning);
    EXPECT_EQ(get("/prepare.html").body,
              jsonAnswer("#000000", "#ffffff", baseAddress(server) + "/Patch(000.000.000).html", "RGB=(0, 0, 0)"));

    // The finished state brings its own text, which also takes precedence over the message that
    // was set.
    server.setMeasureStatus(HttpServer::kMeasureFinished);
    EXPECT_EQ(get("/prepare.html").body, jsonAnswer("#FFFFFF", "#000000", prepare, "Measurements finished."));

    // A new message ends the patch display.
    server.setMeasureStatus(HttpServer::kMeasureSetup);
    server.setPatchRGB(1, 2, 3);
    server.setWebPageMessage("again");
    EXPECT_EQ(get("/prepare.html").body, jsonAnswer("#FFFFFF", "#000000", prepare, "again"));
}

TEST_F(HttpServerTest, MessageCannotBreakOutOfTheJsonOrThePage)
{
    bindClient();
    // Combines what could end the JSON string, the script block or a line: quote, backslash, line
    // feed, angle brackets, ampersand, single quotes and U+2028. In the expected text each appears
    // escaped, while the brace and the slash stay as they are.
    server.setWebPageMessage("\"}</script><script>alert('x')</script>\\\n&\xE2\x80\xA8");
    std::string body = get("/prepare.html").body;
    EXPECT_EQ(body, jsonAnswer("#FFFFFF", "#000000", baseAddress(server) + "/prepare.html",
                               "\\\"}\\u003c/script\\u003e\\u003cscript\\u003ealert(\\u0027x\\u0027)\\u003c/script"
                               "\\u003e\\\\\\n\\u0026\\u2028"));

    // A message is cut to 1023 bytes, never inside a character.
    std::string longMessage = std::string(1022, 'm') + "\xC3\xA9" + "tail";
    server.setWebPageMessage(longMessage.c_str());
    EXPECT_EQ(get("/prepare.html").body,
              jsonAnswer("#FFFFFF", "#000000", baseAddress(server) + "/prepare.html", std::string(1022, 'm')));
}

TEST_F(HttpServerTest, TimingIsTrueOnlyInsideTheWindowAfterTheConfirmingRequest)
{
    bindClient();
    server.setPatchRGB(12, 34, 56);
    EXPECT_FALSE(server.canMeasureTiming()); // the page has not asked for it yet
    now = 500000;
    ASSERT_EQ(get("/Patch(012.034.056).html").statusLine, kOk);
    // Both limits are exclusive: 300 ms is still too early and 1000 ms already too late.
    struct Case {
        std::int64_t after;
        bool expected;
    } cases[] = {{0, false},  {150, false}, {300, false},  {301, true},
                 {650, true}, {999, true},  {1000, false}, {5000, false}};
    for (const Case& c : cases) {
        now = 500000 + c.after;
        EXPECT_EQ(server.canMeasureTiming(), c.expected) << c.after << " ms after the request";
    }
    // A new patch colour is not confirmed by the old request.
    now = 500500;
    server.setPatchRGB(12, 34, 57);
    EXPECT_FALSE(server.canMeasureTiming());
}

TEST_F(HttpServerTest, TimingDifferencesHoldPastThe32BitRange)
{
    // Far past the range of a 32-bit millisecond count: differences still count.
    const std::int64_t start = (std::int64_t{1} << 40) + 123;
    now = start;
    bindClient();
    server.setPatchRGB(1, 2, 3);
    ASSERT_EQ(get("/Patch(001.002.003).html").statusLine, kOk);
    now = start + 301;
    EXPECT_TRUE(server.canMeasureTiming());
    // Cut to 32 bits this difference would be 400 ms and lie inside the window; in 64 bits it is
    // about 49 days and lies far outside.
    now = start + (std::int64_t{1} << 32) + 400;
    EXPECT_FALSE(server.canMeasureTiming());
}

TEST_F(HttpServerTest, RequestLinesAreReadLeniently)
{
    const std::string forbidden = "403 Forbidden: HTTP for Device Emulation";
    struct Case {
        std::string request;
        const char* statusLine;
        std::string titleText;
    } cases[] = {
        {"get " + page("/") + " http/1.1\r\nHost: x\r\n\r\n", kOk, "Tintwise"},
        {"GeT " + page("/prepare.html") + " hTTp/1.0\r\n\r\n", kOk, ""},
        // Two tokens or an unknown method leave the URL empty: it names no page, not even the client's.
        {"GET " + page("/") + "\r\n\r\n", kForbidden, forbidden},
        {"PUT " + page("/prepare.html") + " HTTP/1.1\r\n\r\n", kForbidden, forbidden},
        {"junk\r\n\r\n", kForbidden, forbidden},
        // A wrong version keeps the URL.
        {"GET " + page("/favicon.ico") + " HTTP/2.0\r\n\r\n", kNotFound, "404 Not found: HTTP for Device Emulation"},
    };
    // The client is bound first, so a 403 below is caused by the request line and not by the
    // sender.
    bindClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Answer a = send(c.request);
        EXPECT_EQ(a.statusLine, c.statusLine);
        EXPECT_EQ(title(a.body), c.titleText);
    }
}

TEST_F(HttpServerTest, OnlyAValidRequestForTheRootBindsTheClient)
{
    struct Case {
        // While no client is bound, a URL under the token other than the root is answered with 404
        // and not 403; the same prepare.html gives 200 once its sender is the client.
        const char* first; // what 127.0.0.1 sends first, "%s" the token; null: connects and sends nothing
        const char* statusLine;
    } cases[] = {
        {nullptr, ""},
        {"junk\r\n\r\n", kForbidden},
        {"GET /%s/\r\n\r\n", kForbidden},
        {"GET /%s/ HTTP/2.0\r\n\r\n", kNotFound},
        {"GET /%s/favicon.ico HTTP/1.1\r\n\r\n", kNotFound},
        {"GET /%s/prepare.html HTTP/1.1\r\n\r\n", kNotFound},
        {"GET /%s/Patch(001.002.003).html HTTP/1.1\r\n\r\n", kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first ? c.first : "(nothing)");
        // A client stays bound once it is accepted, so every case needs a new server.
        HttpServer fresh(nullptr);
        fresh.setPortNo(0);
        fresh.setClock([this] { return now.load(); });
        ASSERT_TRUE(fresh.begin());
        unsigned short freshPort = static_cast<unsigned short>(fresh.portNo());
        const std::string root = "/" + fresh.pageToken() + "/";
        if (c.first) {
            std::string text = c.first;
            // The mark is replaced by hand and not by a format function. The junk line has none
            // and is sent unchanged.
            const std::size_t mark = text.find("%s");
            if (mark != std::string::npos)
                text.replace(mark, 2, fresh.pageToken());
            EXPECT_EQ(splitAnswer(HttpTestClient::exchange(freshPort, text)).statusLine, c.statusLine);
        } else {
            // Ending the input without a byte sent makes the server close with no answer, so there
            // is no need to wait for a time-out.
            HttpTestClient idle(freshPort);
            idle.finishSending();
            EXPECT_EQ(idle.readUntilClosed(), "");
        }
        // Nothing of that counts as a request of the page.
        fresh.setPatchRGB(1, 2, 3);
        EXPECT_FALSE(fresh.canMeasureTiming());
        // The first real page load binds its peer.
        EXPECT_EQ(splitAnswer(HttpTestClient::get(freshPort, root, "127.0.0.2")).statusLine, kOk);
        EXPECT_EQ(splitAnswer(HttpTestClient::get(freshPort, root, "127.0.0.1")).statusLine, kForbidden);
        fresh.stop();
    }
}

TEST_F(HttpServerTest, IdleOrJunkConnectionsNeitherStallNorStay)
{
    bindClient();
    HttpTestClient idle(port);
    HttpTestClient slow(port);
    // The header is left unfinished, with no empty line, so the server has to wait for more.
    ASSERT_TRUE(slow.send("GET " + page("/prepare.html") + " HTTP/1.1\r\nHost"));
    HttpTestClient flood(port);
    // One byte over the limit and without a line end. The result of send() is not checked, since
    // the server may close before everything is written.
    flood.send(std::string(HttpServer::kMaxRequestBytes + 1, 'A'));

    // Served while the others are still open.
    EXPECT_EQ(get("/prepare.html").statusLine, kOk);
    EXPECT_TRUE(idle.stillOpen());
    EXPECT_TRUE(slow.stillOpen());

    // The oversized request is dropped unanswered; the others time out unanswered.
    EXPECT_EQ(flood.readUntilClosed(), "");
    // These reads last until the server's receive time-out. It runs in real time, for the clock of
    // the test stands still here.
    EXPECT_EQ(idle.readUntilClosed(), "");
    EXPECT_EQ(slow.readUntilClosed(), "");
    EXPECT_EQ(get("/prepare.html").statusLine, kOk);
}

TEST(HttpServerLimits, OpenConnectionsAreCappedOldestFirst)
{
    HttpServer server(nullptr);
    server.setPortNo(0);
    // Set before begin(), so it holds from the first connection on.
    server.setConnectionLimit(3);
    ASSERT_TRUE(server.begin());
    const unsigned short port = static_cast<unsigned short>(server.portNo());
    // The connections open in the order of declaration, and that order decides which one counts as
    // the oldest.
    HttpTestClient first(port), second(port), third(port);
    ASSERT_TRUE(first.stillOpen() && second.stillOpen() && third.stillOpen());
    // A fourth makes room by closing the oldest, long before its receive time-out.
    HttpTestClient fourth(port);
    EXPECT_TRUE(first.closedWithin(1500));
    EXPECT_TRUE(second.stillOpen());
    // A fifth, the page load, closes the second and is answered.
    EXPECT_EQ(splitAnswer(HttpTestClient::get(port, "/" + server.pageToken() + "/")).statusLine, kOk);
    EXPECT_TRUE(second.closedWithin(1500));
    server.stop();
}

TEST_F(HttpServerTest, PeersThatLeaveEarlyEndOnlyTheirConnection)
{
    bindClient();
    {
        HttpTestClient gone(port); // connects and closes at once
    }
    {
        // Closes with a reset while the server waits for the rest.
        HttpTestClient reset(port);
        // The rest never comes: abort() resets the connection in the middle of the request line.
        reset.send("GET /prep");
        reset.abort();
    }
    // A request whose sender stopped writing is still answered.
    HttpTestClient halfClosed(port);
    // No line end follows the version. The end of the input completes the request, so the server
    // must not insist on the empty line.
    ASSERT_TRUE(halfClosed.send("GET " + page("/prepare.html") + " HTTP/1.1"));
    halfClosed.finishSending();
    EXPECT_EQ(splitAnswer(halfClosed.readUntilClosed()).statusLine, kOk);
    EXPECT_EQ(get("/").statusLine, kOk);
}

TEST_F(HttpServerTest, StopEndsAWaitingAcceptAndOpenConnections)
{
    // Counted while the server runs, so after stop() the number has to be lower: its thread must
    // have ended by the time the call returns.
    std::size_t before = twqz_test::threadCount();
    HttpTestClient idle(port);
    ASSERT_TRUE(idle.connected());
    EXPECT_TRUE(idle.stillOpen());
    server.stop();
    EXPECT_LT(twqz_test::threadCount(), before);
    EXPECT_TRUE(idle.closedWithin(1000));
    HttpTestClient late(port);
    // The listening socket is closed as well, so a new connection is refused and not left waiting.
    EXPECT_FALSE(late.connected());
    // Stopping again is harmless.
    server.stop();
}

TEST(HttpServerLifecycle, BindingAPortInUseFailsWithNoThread)
{
    int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address{};
    // The port stays 0, so the system picks a free one; getsockname below reads which, and the
    // server is then pointed at it.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);

    std::size_t before = twqz_test::threadCount();
    {
        HttpServer server(nullptr);
        server.setPortNo(ntohs(address.sin_port));
        EXPECT_FALSE(server.begin());
        // A failed begin() leaves no thread behind.
        EXPECT_EQ(twqz_test::threadCount(), before);
        // Ports outside 0 to 65535 are refused. Cut to 16 bits, 70000 would turn into 4464, a port
        // that could well be free.
        server.setPortNo(-1);
        EXPECT_FALSE(server.begin());
        server.setPortNo(70000);
        EXPECT_FALSE(server.begin());
    }
    ::close(taken);
}

TEST(HttpServerLifecycle, DestructorStopsARunningServer)
{
    // Taken before the server exists, so the last check can ask for exactly this number again.
    std::size_t before = twqz_test::threadCount();
    {
        HttpServer server(nullptr);
        server.setPortNo(0);
        ASSERT_TRUE(server.begin());
        EXPECT_GT(twqz_test::threadCount(), before);
        // A begin on a running server is refused.
        EXPECT_FALSE(server.begin());
    }
    // No stop() was called. The destructor itself has to end the thread and wait for it, or the
    // count would still be higher here.
    EXPECT_EQ(twqz_test::threadCount(), before);
}

} // namespace
