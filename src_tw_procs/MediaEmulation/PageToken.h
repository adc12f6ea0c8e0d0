// The secret path segment of a patch page's address: only a browser given the address can use the page.
#pragma once

#include <cstddef>
#include <string>

namespace vora::http {

// 16 bytes (128 bits) of the system's random source, as 32 lower-case hex digits; empty when the
// source gives nothing.
std::string newPageToken();

// Whether url lies under "/<token>": "/<token>" itself or "/<token>/...". The rest, from its "/" on
// ("/" for the token alone), goes to rest. An empty token matches nothing. Takes the same time
// whatever the token's digits, so answers do not tell how much of a guess was right.
bool stripPageToken(const std::string& url, const std::string& token, std::string* rest);

} // namespace vora::http
