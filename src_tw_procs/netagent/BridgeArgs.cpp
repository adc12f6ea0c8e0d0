/*
 * Turns the bridge commands' text arguments into plain strings and numbers, and sends a command's
 * result code as its reply.
 */
#include "netagent/BridgeArgs.h"

#include <limits>

#include "RequestArgs.h"

std::string ReadBridgeText(vora::FlexByteArray& args)
{
    std::string text = args.readString();
    const std::string::size_type zero = text.find('\0');
    if (zero != std::string::npos)
        text.erase(zero);
    return text;
}

uint32_t LeadingDecimal(const std::string& text)
{
    const uint64_t largest = std::numeric_limits<uint32_t>::max();
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so value stays far below the 64-bit limit however long the
        // text: "4294967296" stops at its last digit.
        if (value > largest)
            return static_cast<uint32_t>(largest);
    }
    return static_cast<uint32_t>(value);
}

void SendBridgeResult(void* mediator, const char* name, int result)
{
    SendRefusal(mediator, name, static_cast<uint32_t>(result));
}
