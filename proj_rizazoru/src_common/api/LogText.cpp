#include "api/LogText.h"

namespace tw {
namespace rizazoru {
namespace api {

namespace {

void maskElement(std::string& xml, const std::string& name)
{
    const std::string open = "<" + name;
    const std::string close = "</" + name + ">";
    std::size_t at = 0;
    while ((at = xml.find(open, at)) != std::string::npos) {
        const std::size_t after = at + open.size();
        // "<PCCodeX>" is another element; "<PCCode/>" holds nothing.
        if (after >= xml.size() || (xml[after] != '>' && xml[after] != ' ')) {
            at = after;
            continue;
        }
        const std::size_t textStart = xml.find('>', after);
        if (textStart == std::string::npos)
            return;
        if (xml[textStart - 1] == '/') {
            at = textStart;
            continue;
        }
        const std::size_t textEnd = xml.find(close, textStart);
        if (textEnd == std::string::npos)
            return;
        xml.replace(textStart + 1, textEnd - textStart - 1, "****");
        at = textStart + 1 + 4 + close.size();
    }
}

} // namespace

std::string MaskCodes(const std::string& xml)
{
    std::string masked = xml;
    maskElement(masked, "PCCode");
    maskElement(masked, "ConnectionCode");
    return masked;
}

std::string CutForLog(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    return text.substr(0, limit) + "... (" + std::to_string(text.size() - limit) + " more bytes)";
}

} // namespace api
} // namespace rizazoru
} // namespace tw
