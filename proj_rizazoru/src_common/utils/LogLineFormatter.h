// The agent's log line: local time with milliseconds and zone, level, text.
#pragma once

#include <Poco/Formatter.h>

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// "YYYY-MM-DD HH:MM:SS.mmm+HHMM\t[Level]\ttext" in the local time of the message's instant. The zone's
// offset comes from localtime_r, not from Poco's Timezone, which reads the C library's global `timezone`
// while another thread's tzset() may rewrite it.
class LogLineFormatter : public Poco::Formatter {
public:
    void format(const Poco::Message& message, std::string& text) override;
};

} // namespace rizazoru
} // namespace tw
