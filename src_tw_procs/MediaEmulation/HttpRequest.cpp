/*
 * Parses the request text in the constructor, in a fixed order: first line, then the query inside
 * its URL, then the headers. parseFirstLine() decides whether the other two steps run at all; what
 * it rejects leaves valid() false and both maps empty.
 */
#include "MediaEmulation/HttpRequest.h"

#include <cctype>
#include <vector>

#include "MediaEmulation/SplitString.h"

namespace vora::http {

namespace {

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

request::request(const std::string& text)
{
    std::vector<std::string> lines = split_string(text, "\r\n");
    if (!parseFirstLine(lines.front()))
        return;
    parseQuery();
    if (lines.size() < 3)
        return;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string::size_type colon = lines[i].find(':');
        // Cuts at the first colon and keeps the rest as it is: "Host: a:80" stores " a:80" with
        // its blank. A repeated name keeps its last value.
        if (colon != std::string::npos)
            headers_[lines[i].substr(0, colon)] = lines[i].substr(colon + 1);
    }
}

bool request::parseFirstLine(const std::string& line)
{
    std::vector<std::string> tokens = split_string(line, " ");
    if (tokens.size() != 3)
        return false;
    std::string method = upper(tokens[0]);
    if (method == "GET")
        method_ = Method::Get;
    else if (method == "POST")
        method_ = Method::Post;
    else
        return false;
    // Stored before the version is checked, because HttpServer::answer() matches the page token
    // against the URL before it asks valid().
    url_ = tokens[1];
    std::string version = upper(tokens[2]);
    if (version == "HTTP/0.9")
        version_ = Version::Http09;
    else if (version == "HTTP/1.0")
        version_ = Version::Http10;
    else if (version == "HTTP/1.1")
        version_ = Version::Http11;
    else
        return false;
    valid_ = true;
    return true;
}

void request::parseQuery()
{
    std::string::size_type mark = url_.find('?');
    if (mark == std::string::npos) {
        resource_ = url_;
        return;
    }
    resource_ = url_.substr(0, mark);
    query_ = url_.substr(mark + 1);
    for (const std::string& piece : split_string(query_, "&")) {
        std::vector<std::string> pair = split_string(piece, "=");
        // "/p?x=1&x=2" leaves x as 2; a piece that does not split into exactly two is dropped.
        if (pair.size() == 2)
            parameters_[pair[0]] = pair[1];
    }
}

} // namespace vora::http
