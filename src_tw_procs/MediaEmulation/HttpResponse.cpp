/*
 * Builds the text of an answer from the fields the server filled in. No length header is added
 * here, so the peer knows the body has ended when HttpConnection closes the socket.
 */
#include "MediaEmulation/HttpResponse.h"

namespace vora::http {

namespace {

const char* reasonPhrase(std::uint16_t status)
{
    switch (status) {
    case 200: return "200 OK";
    case 400: return "400 Bad Request";
    case 401: return "401 Unauthorized";
    case 403: return "403 Forbidden";
    case 404: return "404 Not Found";
    // Null makes build_status() return an empty line, so a new status code needs its entry here.
    default: return nullptr;
    }
}

} // namespace

std::string response::str() const { return build_status() + build_header() + "\n" + body; }

std::string response::build_status() const
{
    std::string versionLine = versionText(version);
    const char* reason = reasonPhrase(status);
    if (versionLine.empty() || !reason)
        return "";
    return versionLine + " " + reason + "\n";
}

std::string response::build_header() const
{
    std::string lines;
    for (const auto& header : headers)
        lines += header.first + ":" + header.second + "\n";
    return lines;
}

} // namespace vora::http
