/*
 * Appends one log line to the given text: the message's time moved from UTC to local, the zone
 * offset, the level name and the message.
 */
#include "utils/LogLineFormatter.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Message.h>

#include "utils/DateTimeText.h"

namespace tw {
namespace rizazoru {

namespace {

const std::string& levelName(Poco::Message::Priority priority)
{
    static const std::string names[] = {"",       "Fatal",       "Critical", "Error", "Warning",
                                        "Notice", "Information", "Debug",    "Trace"};
    const int index = static_cast<int>(priority);
    // A priority outside 1 to 8 gets the empty name at index 0.
    return names[index >= 1 && index <= 8 ? index : 0];
}

} // namespace

void LogLineFormatter::format(const Poco::Message& message, std::string& text)
{
    Poco::DateTime at(message.getTime());
    // Looked up while the time is still UTC, then used for both the shift and the printed zone, so
    // the two agree.
    const int offset = GetUTCOffsetSecondsAt(at);
    at.makeLocal(offset);
    Poco::DateTimeFormatter::append(text, at, "%Y-%m-%d %H:%M:%S.%i");
    Poco::DateTimeFormatter::tzdRFC(text, offset);
    text += "\t[";
    text += levelName(message.getPriority());
    text += "]\t";
    text += message.getText();
}

} // namespace rizazoru
} // namespace tw
