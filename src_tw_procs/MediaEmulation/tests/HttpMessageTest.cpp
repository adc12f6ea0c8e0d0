// Request parsing, answer building, splitting and JSON text of the patch server.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MediaEmulation/HttpRequest.h"
#include "MediaEmulation/HttpResponse.h"
#include "MediaEmulation/JsonString.h"
#include "MediaEmulation/SplitString.h"

namespace {

using vora::http::request;
using vora::http::response;
using vora::http::Version;
using Strings = std::vector<std::string>;
using Map = std::map<std::string, std::string>;

TEST(HttpSplitString, ResumesBehindTheWholeSeparator)
{
    // The expected pieces number one more than the separators found, so text ending in a separator
    // yields a last empty piece and empty text yields one empty piece. In "aaa" with "aa" the
    // match covers bytes 0 and 1 and the search goes on at byte 2, which leaves "a". An empty
    // separator cuts nothing.
    struct Case {
        const char* text;
        const char* separator;
        Strings pieces;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\nAccept: b", "\r\n", {"GET / HTTP/1.1", "Host: a", "Accept: b"}},
        {"a\r\n\r\nb\r\n", "\r\n", {"a", "", "b", ""}},
        {"\r\n\r\n", "\r\n", {"", "", ""}},
        {"no separator", "\r\n", {"no separator"}},
        {"", "&", {""}},
        {"a=1&b=2&&c", "&", {"a=1", "b=2", "", "c"}},
        {"aaa", "aa", {"", "a"}},
        {"text", "", {"text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Strings pieces = vora::http::split_string(c.text, c.separator);
        EXPECT_EQ(pieces, c.pieces);
        // Piece 0 has no separator before it, so the check starts at 1. If the search went on one
        // byte after the start of "\r\n", the line feed would open the next piece.
        for (std::size_t i = 1; i < pieces.size(); ++i)
            EXPECT_FALSE(!pieces[i].empty() && pieces[i][0] == '\n');
    }
}

TEST(HttpRequest, FirstLineDecidesWhatIsParsed)
{
    // A rejected first line is expected to leave method and version at Get and Http09, so those
    // two mean something only while valid() is true. In the first case the header is cut at its
    // first colon: "Host: h:80" gives the name "Host" and the value " h:80", leading blank
    // included.
    struct Case {
        const char* text;
        bool valid;
        request::Method method;
        const char* url;
        Version version;
        const char* resource;
        Map headers;
    } cases[] = {
        {"GET /a?x=1 HTTP/1.1\r\nHost: h:80\r\n\r\n",
         true,
         request::Method::Get,
         "/a?x=1",
         Version::Http11,
         "/a",
         {{"Host", " h:80"}}},
        {"get /a http/1.0\r\nA:b\r\n\r\n", true, request::Method::Get, "/a", Version::Http10, "/a", {{"A", "b"}}},
        {"post /p Http/0.9\r\n\r\n", true, request::Method::Post, "/p", Version::Http09, "/p", {}},
        // Fewer than three lines: no headers.
        {"GET /a HTTP/1.1\r\nHost: h", true, request::Method::Get, "/a", Version::Http11, "/a", {}},
        {"GET /\r\n\r\n", false, request::Method::Get, "", Version::Http09, "", {}},
        {"GET  / HTTP/1.1\r\n\r\n", false, request::Method::Get, "", Version::Http09, "", {}},
        {"PUT / HTTP/1.1\r\nA:b\r\n\r\n", false, request::Method::Get, "", Version::Http09, "", {}},
        {"", false, request::Method::Get, "", Version::Http09, "", {}},
        // A wrong version keeps the URL but nothing after it.
        {"GET /a?x=1 HTTP/2.0\r\nA:b\r\n\r\n", false, request::Method::Get, "/a?x=1", Version::Http09, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        request r(c.text);
        EXPECT_EQ(r.valid(), c.valid);
        EXPECT_EQ(r.method(), c.method);
        EXPECT_EQ(r.url(), c.url);
        EXPECT_EQ(r.version(), c.version);
        EXPECT_EQ(r.resource(), c.resource);
        EXPECT_EQ(r.headers(), c.headers);
    }
}

TEST(HttpRequest, QueryBecomesParametersOfExactlyTwoParts)
{
    // Between the ampersands "c" has one part and "d=4=5" has three, so both are dropped. "a=3"
    // replaces the earlier "a=1", and "=e" has two parts, the first empty, so it is kept under the
    // empty name.
    request r("GET /r?a=1&b=2&a=3&c&d=4=5&=e HTTP/1.1\r\n\r\n");
    EXPECT_EQ(r.resource(), "/r");
    EXPECT_EQ(r.query(), "a=1&b=2&a=3&c&d=4=5&=e");
    EXPECT_EQ(r.parameters(), (Map{{"a", "3"}, {"b", "2"}, {"", "e"}}));

    request plain("GET /r HTTP/1.1\r\n\r\n");
    EXPECT_EQ(plain.query(), "");
    EXPECT_TRUE(plain.parameters().empty());
}

TEST(HttpResponse, StatusLineHeadersInNameOrderThenBody)
{
    // A status without a known reason text, here 0 and 500, or a version outside the enum gives an
    // empty status line. The answer then starts straight with its headers.
    struct Case {
        std::uint16_t status;
        Version version;
        const char* statusLine;
    } cases[] = {
        {200, Version::Http11, "HTTP/1.1 200 OK\n"},
        {400, Version::Http10, "HTTP/1.0 400 Bad Request\n"},
        {401, Version::Http09, "HTTP/0.9 401 Unauthorized\n"},
        {403, Version::Http11, "HTTP/1.1 403 Forbidden\n"},
        {404, Version::Http11, "HTTP/1.1 404 Not Found\n"},
        {0, Version::Http11, ""},
        {500, Version::Http11, ""},
        {200, static_cast<Version>(7), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        response r;
        r.status = c.status;
        r.version = c.version;
        // Server goes in first but is expected last, so the order of the output comes from the
        // names and not from the insertion.
        r.headers["Server"] = "VORA";
        r.headers["Cache-Control"] = "no-store";
        r.headers["Pragma"] = "no-cache";
        r.body = "<p>body</p>";
        EXPECT_EQ(r.build_status(), c.statusLine);
        EXPECT_EQ(r.str(),
                  std::string(c.statusLine) + "Cache-Control:no-store\nPragma:no-cache\nServer:VORA\n\n<p>body</p>");
    }
}

TEST(HttpJsonString, EscapesWhatCouldEndTheStringOrTheScript)
{
    // The text is a std::string so that a NUL byte inside it counts; that case passes its length.
    // U+2028 and U+2029 are escaped, while the ellipsis, which shares their first two bytes,
    // passes unchanged, as does a sequence that breaks off after those two bytes.
    struct Case {
        std::string text;
        const char* json;
    } cases[] = {
        {"plain text", "\"plain text\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t", "\"\\n\\r\\t\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string("nul\0end", 7), "\"nul\\u0000end\""},
        {"</script>", "\"\\u003c/script\\u003e\""},
        {"a&b 'c'", "\"a\\u0026b \\u0027c\\u0027\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
        {"caf\xC3\xA9 \xE2\x80\xA6", "\"caf\xC3\xA9 \xE2\x80\xA6\""},
        {"\xE2\x80", "\"\xE2\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(vora::http::jsonString(c.text), c.json);
    }
}

} // namespace
