#include "task/TaskBase.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <istream>
#include <mutex>
#include <new>
#include <ostream>

#include "api/LogText.h"
#include "api/RequestBase.h"
#include "api/ResponseBase.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/Proxy.h"
#include "task/ClientSessionSlot.h"
#include "utils/ClientSession.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

std::atomic<bool> willExit_{false};

const char* const kCiphers = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";

void initializeTls()
{
    static std::once_flag once;
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
}

ClientSessionSlot::Session openSession(const Poco::URI& uri)
{
    const config::DetailConfig& options = config::DetailConfig::Inst();
    if (uri.getScheme() == "https") {
        initializeTls();
        const bool verify = options.HttpsVerification.value;
        if (!verify)
            GetLogStream().warning() << "<ClientSession> HttpsVerification is off: the server's certificate is not "
                                        "verified."
                                     << std::endl;
        Poco::Net::Context::Ptr context(new Poco::Net::Context(
            Poco::Net::Context::CLIENT_USE, "", "", options.CertificateFile.value,
            verify ? Poco::Net::Context::VERIFY_RELAXED : Poco::Net::Context::VERIFY_NONE, 9, true, kCiphers));
        return new Poco::Net::HTTPSClientSession(uri.getHost(), uri.getPort(), context);
    }
    GetLogStream().warning() << "<ClientSession> The exchange with " << uri.getHost() << " is not encrypted."
                             << std::endl;
    return new Poco::Net::HTTPClientSession(uri.getHost(), uri.getPort());
}

void failIfAborted()
{
    if (ClientSessionSlot::Inst().aborted())
        throw Poco::Exception("The exchange was aborted.");
}

std::string readBody(std::istream& in, std::streamsize expected)
{
    std::string body;
    if (expected > 0 && static_cast<std::size_t>(expected) <= TaskBase::kMaxResponseBytes)
        body.reserve(static_cast<std::size_t>(expected));
    char chunk[8192];
    while (in) {
        in.read(chunk, sizeof chunk);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        if (body.size() + static_cast<std::size_t>(got) > TaskBase::kMaxResponseBytes)
            throw Poco::DataException("The answer is larger than " + std::to_string(TaskBase::kMaxResponseBytes) +
                                      " bytes.");
        body.append(chunk, static_cast<std::size_t>(got));
    }
    failIfAborted();
    if (expected != Poco::Net::HTTPMessage::UNKNOWN_CONTENT_LENGTH && body.size() < static_cast<std::size_t>(expected))
        throw Poco::DataException("The answer ended after " + std::to_string(body.size()) + " of " +
                                  std::to_string(expected) + " bytes.");
    return body;
}

std::string exchange(const Poco::URI& uri, api::RequestBase* request)
{
    const std::string body = request != nullptr ? request->createPostString() : std::string();
    if (body.empty())
        throw Poco::Exception("Cannot create post parameter.");
    Poco::SharedPtr<Poco::Net::HTTPRequest> httpRequest = request->createHttpRequest(uri, body);
    if (httpRequest.isNull())
        throw Poco::Exception("Cannot create HTTP request.");

    ClientSessionSlot::Session session = openSession(uri);
    session->setTimeout(Poco::Timespan(TaskBase::kTimeoutSeconds, 0));
    // The session would otherwise turn the request's keep-alive off.
    session->setKeepAlive(true);
    const config::Proxy& proxy = config::Proxy::Inst();
    if (!proxy.Host.value.empty() && proxy.Port.value != 0)
        session->setProxy(proxy.Host.value, static_cast<Poco::UInt16>(proxy.Port.value));
    if (!ClientSessionSlot::Inst().publish(session))
        throw Poco::Exception("The exchange was aborted.");

    std::ostream& out = session->sendRequest(*httpRequest);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.flush();
    failIfAborted();
    if (!out)
        throw Poco::IOException("Cannot send the request.");

    Poco::Net::HTTPResponse response;
    std::istream& in = session->receiveResponse(response);
    failIfAborted();
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
        GetLogStream().error() << "<ClientSession> HTTP response status is " << static_cast<int>(response.getStatus())
                               << "." << std::endl;
    return TaskBase::DecodeResponseBody(readBody(in, response.getContentLength()));
}

// The first "%" that two hexadecimal digits do not follow.
std::size_t malformedPercentAt(const std::string& body)
{
    for (std::size_t at = body.find('%'); at != std::string::npos; at = body.find('%', at + 1))
        if (at + 2 >= body.size() || !std::isxdigit(static_cast<unsigned char>(body[at + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(body[at + 2])))
            return at;
    return std::string::npos;
}

} // namespace

TaskBase::TaskBase(const std::string& name) : name{name, true}, status{0, true}, cancelled_{false, true} {}

TaskBase::~TaskBase() = default;

bool TaskBase::run() { return runTask(); }

void TaskBase::cancel() { cancelled_ = {true, true}; }

bool TaskBase::isCancelled() const { return cancelled_.value; }

void TaskBase::clearCancelled() { cancelled_ = {false, true}; }

void TaskBase::setWillExit(bool willExit) { willExit_.store(willExit); }

bool TaskBase::isWillExit() { return willExit_.load(); }

std::string TaskBase::runClientSession(const Poco::URI& uri, api::RequestBase* request)
{
    if (isWillExit())
        return std::string();
    SetRunningClientSession(true);
    ClientSessionSlot& slot = ClientSessionSlot::Inst();
    std::string message;
    int code = 0;
    try {
        std::string result = exchange(uri, request);
        slot.finish();
        SetRunningClientSession(false);
        return result;
    } catch (const Poco::Exception& e) {
        // Exceptions of the network library often carry only their kind.
        message = e.message().empty() ? e.displayText() : e.message();
        code = e.code();
    } catch (const std::bad_alloc&) {
        message = "Out of memory.";
    } catch (const std::exception& e) {
        message = e.what();
    }
    slot.finish();
    SetRunningClientSession(false);
    message = api::CutForLog(message);
    GetLogStream().error() << "<ClientSession> " << message << std::endl;
    throw Poco::Exception(message, code);
}

void TaskBase::abortClientSession() { ClientSessionSlot::Inst().abort(); }

void TaskBase::clearPendingAbort() { ClientSessionSlot::Inst().clearPending(); }

std::string TaskBase::DecodeResponseBody(const std::string& body)
{
    std::string decoded;
    decoded.reserve(body.size());
    try {
        Poco::URI::decode(body, decoded);
    } catch (const Poco::SyntaxException&) {
        // The library's message carries the whole body; the position is enough.
        throw Poco::SyntaxException("Malformed percent sequence at byte " + std::to_string(malformedPercentAt(body)) +
                                    " of the answer.");
    }
    return decoded;
}

std::string TaskBase::runServerExchange(api::RequestBase* request)
{
    const Poco::URI uri(config::Connection::Inst().URL.value);
    return runClientSession(uri, request);
}

void TaskBase::LogReceived(const std::string& text)
{
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    GetLogStream().debug() << "[Received XML data]\n" << api::CutForLog(api::MaskCodes(shown)) << std::endl;
}

void TaskBase::CheckCommandType(const std::string& text, const std::string& command)
{
    const std::string type = api::ResponseBase::PreparseCommandType(text);
    if (type != command)
        throw Poco::Exception("Invalid command type received. <" + api::CutForLog(type, 64) + ">");
}

std::string TaskBase::MessageOf(const Poco::Exception& e)
{
    return e.message().empty() ? e.displayText() : e.message();
}

} // namespace task
} // namespace rizazoru
} // namespace tw
