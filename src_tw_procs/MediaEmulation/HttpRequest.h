// One parsed HTTP request of the patch page: method, target, version, headers and query parameters.
#pragma once

#include <map>
#include <string>

#include "MediaEmulation/HttpVersion.h"

namespace vora::http {

class request {
public:
    enum class Method { Get = 0, Post = 1 };

    // Parses the text as it arrived. A first line that is not three blank-separated tokens or whose
    // method is neither GET nor POST leaves the URL empty; a wrong version alone keeps the URL but
    // skips the query and header parse. Method and version compare case-insensitively.
    explicit request(const std::string& text);

    // The first line had a known method and version.
    bool valid() const { return valid_; }
    Method method() const { return method_; }
    // The request target as sent, query included.
    const std::string& url() const { return url_; }
    Version version() const { return version_; }
    const std::map<std::string, std::string>& headers() const { return headers_; }
    // The URL before the first "?", and the text after it.
    const std::string& resource() const { return resource_; }
    const std::string& query() const { return query_; }
    const std::map<std::string, std::string>& parameters() const { return parameters_; }

private:
    bool parseFirstLine(const std::string& line);
    void parseQuery();

    bool valid_ = false;
    Method method_ = Method::Get;
    std::string url_;
    Version version_ = Version::Http09;
    std::map<std::string, std::string> headers_;
    std::string resource_;
    std::string query_;
    std::map<std::string, std::string> parameters_;
};

} // namespace vora::http
