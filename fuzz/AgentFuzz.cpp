// An answer body of the management server, as the agent's tasks take it in: percent-decoded, logged with
// its codes masked, checked for its command and read into the response with its records.
//
// Input: a kind byte (bit 0: a "ClientReport" answer, else a "RegisterPC" one), then the body as the
// server sent it. The decoding must agree with a plain decoder, and a malformed one must fail with a short
// message; no code may reach the log in the clear; a response that reads names the command the answer names,
// and its remote commands come in the order of their priorities.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <Poco/Exception.h>
#include <tinyxml2.h>

#include "api/ClientReportResponse.h"
#include "api/LogText.h"
#include "api/RegisterPCResponse.h"
#include "data/RemoteCommand.h"
#include "task/TaskBase.h"
#include "utils/Logger.h"

namespace {

using tw::rizazoru::api::ClientReportResponse;
using tw::rizazoru::api::RegisterPCResponse;
using tw::rizazoru::api::ResponseBase;
using tw::rizazoru::data::RemoteCommand;
using tw::rizazoru::task::TaskBase;

void fail(const std::string& what, const std::string& detail)
{
    std::fprintf(stderr, "agent: %s\n%s\n", what.c_str(), detail.c_str());
    std::abort();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "%" and two hexadecimal digits stand for that byte, everything else for itself; nothing when a "%"
// lacks its digits.
std::optional<std::string> plainDecode(const std::string& body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '%') {
            out += body[i];
            continue;
        }
        if (i + 2 >= body.size())
            return std::nullopt;
        const int hi = hexValue(body[i + 1]), lo = hexValue(body[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Every code element of the logged text, wherever it sits, shows no more than the mask.
void checkMasked(const std::string& text)
{
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    const std::string masked = tw::rizazoru::api::MaskCodes(shown);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(masked.c_str()) != tinyxml2::XML_SUCCESS)
        return;
    std::vector<const tinyxml2::XMLElement*> open;
    if (document.RootElement())
        open.push_back(document.RootElement());
    while (!open.empty()) {
        const tinyxml2::XMLElement* e = open.back();
        open.pop_back();
        const std::string name = e->Name();
        if (name == "PCCode" || name == "ConnectionCode") {
            for (const tinyxml2::XMLNode* child = e->FirstChild(); child; child = child->NextSibling()) {
                const tinyxml2::XMLText* t = child->ToText();
                if (!t && !child->ToComment())
                    fail("a code element keeps more than text in the log", masked);
                if (t && std::string(t->Value()) != "****")
                    fail("a code reaches the log in the clear", masked);
            }
        }
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            open.push_back(c);
    }
}

void checkCommand(const ResponseBase& response, const std::string& text)
{
    if (response.command.value != ResponseBase::PreparseCommandType(text))
        fail("the response's command is not the answer's", text);
}

void readClientReport(const std::string& text)
{
    ClientReportResponse response;
    if (response.parseXMLString(text))
        checkCommand(response, text);
    unsigned last = 0;
    for (const auto& command : response.remoteCommand.responses) {
        const unsigned priority = RemoteCommand::priorityOf(command->Command.present ? command->Command.value : 0u);
        if (priority < last)
            fail("remote commands out of their order", text);
        last = priority;
        // What the executors hand on: the configuration and the asset texts as they would be written.
        if (command->MonitorConfiguration.present)
            command->MonitorConfiguration.value.toXMLString(false, false);
        if (command->AssetInfo.present)
            command->AssetInfo.value.toXMLString(false, false);
    }
    for (RemoteCommand::Type type :
         {RemoteCommand::Cancel, RemoteCommand::AssetInfo, RemoteCommand::UploadMonitorInfo,
          RemoteCommand::SelfCalibrationStatus, RemoteCommand::PreProcess, RemoteCommand::PostProcess})
        for (const RemoteCommand::Response* r : response.remoteCommand.responseWithType(type))
            if (!r->Command.present || r->Command.value != type)
                fail("a remote command listed under another type", text);
}

void readRegisterPC(const std::string& text)
{
    RegisterPCResponse response;
    if (response.parseXMLString(text))
        checkCommand(response, text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The lines go nowhere; what they are made of is still worked out.
    tw::rizazoru::ReleaseLogger();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool clientReport = (data[0] & 1) != 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<std::string> expected = plainDecode(body);
    std::string text;
    try {
        text = TaskBase::DecodeResponseBody(body);
    } catch (const Poco::SyntaxException& e) {
        if (expected)
            fail("a well-formed body failed to decode: " + e.message(), body);
        if (e.message().size() > 80)
            fail("the decoding error carries the body", e.message());
        return 0;
    }
    if (!expected || *expected != text)
        fail(expected ? "the body decoded into another text" : "a malformed body decoded", body);

    TaskBase::LogReceived(text);
    checkMasked(text);
    const std::string command = clientReport ? "ClientReport" : "RegisterPC";
    try {
        TaskBase::CheckCommandType(text, command);
    } catch (const Poco::Exception&) {
        if (ResponseBase::PreparseCommandType(text) == command)
            fail("an answer for the command was refused", text);
    }
    // The tasks stop at a refused command type; the reading is fuzzed either way.
    if (clientReport)
        readClientReport(text);
    else
        readRegisterPC(text);
    return 0;
}
