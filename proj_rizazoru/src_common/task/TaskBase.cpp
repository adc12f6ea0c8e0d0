/*
 * Sends a request to the server and returns the decoded answer, as the base for tasks that talk to
 * it. runServerExchange takes the address from the connection settings; runClientSession wraps
 * exchange, which builds the body, connects directly or through a proxy, adds TLS for https, then
 * sends and reads. ClientSessionSlot is the state these steps share: it knows the deadline and any
 * abort, and failIfAborted asks it between steps. slot.begin must come before the first step, and
 * slot.finish follows on success and failure alike. Failures caught there are logged once and
 * leave as Poco::Exception.
 */
#include "task/TaskBase.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <istream>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "api/LogText.h"
#include "api/RequestBase.h"
#include "api/ResponseBase.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/Proxy.h"
#include "task/ClientSessionSlot.h"
#include "task/HostLookup.h"
#include "utils/ClientSession.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

// Both values belong to the whole process, not to one task, and are atomic so that another thread
// may set them while an exchange runs.
std::atomic<bool> willExit_{false};
std::atomic<long long> timeoutMs_{0};

const char* const kCiphers = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";

using Clock = ClientSessionSlot::Clock;

void initializeTls()
{
    static std::once_flag once;
    // call_once lets several threads arrive together while the library is initialized a single
    // time.
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
}

void failIfAborted()
{
    const ClientSessionSlot& slot = ClientSessionSlot::Inst();
    // Tested before the abort, so an exchange that ran out of time reports its limit and not a
    // general abort.
    if (slot.timedOut())
        throw Poco::TimeoutException("The exchange did not end within " +
                                     std::to_string(TaskBase::exchangeTimeout().count() / 1000) + " seconds.");
    if (slot.aborted())
        throw Poco::Exception("The exchange was aborted.");
}

// What is left of the exchange's time, at least a millisecond (a zero time-out means none).
Poco::Timespan remaining()
{
    failIfAborted();
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(ClientSessionSlot::Inst().deadline() - Clock::now());
    // If the deadline passed 30 ms ago, left is negative and 1000 microseconds are returned.
    return Poco::Timespan(std::max<Poco::Timespan::TimeDiff>(left.count(), 1000));
}

void limitSocket(Poco::Net::StreamSocket& socket)
{
    // Socket time-outs apply to a single operation, so they are set from what is left at this
    // moment and have to be renewed as the exchange goes on.
    const Poco::Timespan left = remaining();
    socket.setSendTimeout(left);
    socket.setReceiveTimeout(left);
}

// A connected socket to the first address of the host that answers; the slot watches each
// socket from before its connect on.
Poco::Net::StreamSocket connectTo(const std::string& host, Poco::UInt16 port)
{
    ClientSessionSlot& slot = ClientSessionSlot::Inst();
    const std::vector<Poco::Net::SocketAddress> addresses = HostLookup::resolve(host, port, slot);
    std::string lastError;
    for (const Poco::Net::SocketAddress& address : addresses) {
        // Giving the family creates the descriptor at once, so the slot can be told of it before
        // connect blocks.
        Poco::Net::StreamSocket socket(address.family());
        if (!slot.watch(socket.impl()->sockfd()))
            failIfAborted();
        try {
            socket.connect(address, remaining());
            failIfAborted();
            socket.setNoDelay(true);
            return socket;
        } catch (const Poco::TimeoutException&) {
            // A time-out does not move on to the next address, because connect was already given
            // all the time that was left.
            failIfAborted();
            throw;
        } catch (const Poco::Exception& e) {
            failIfAborted();
            // Other errors, such as a refused connection, lead to the next address; just the last
            // text is kept for the final message.
            lastError = e.displayText();
        }
    }
    throw Poco::Net::NetException("Cannot connect to " + host + ": " + lastError);
}

// The request line's target and Host header as the session's own connect would have set them.
void addressRequest(Poco::Net::HTTPRequest& request, const Poco::URI& uri, bool viaPlainProxy)
{
    request.setHost(uri.getHost(), uri.getPort());
    if (viaPlainProxy) {
        const std::string host =
            uri.getHost().find(':') != std::string::npos ? "[" + uri.getHost() + "]" : uri.getHost();
        request.setURI("http://" + host + ":" + std::to_string(uri.getPort()) + request.getURI());
    }
}

// A tunnel through the proxy to the server, for TLS end to end.
void openTunnel(Poco::Net::StreamSocket& socket, const Poco::URI& uri)
{
    Poco::Net::HTTPClientSession tunnel(socket);
    // The connection has to stay open after the CONNECT answer, since the TLS traffic follows on
    // it.
    tunnel.setKeepAlive(true);
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_CONNECT,
                                   uri.getHost() + ":" + std::to_string(uri.getPort()),
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    request.setHost(uri.getHost(), uri.getPort());
    tunnel.sendRequest(request);
    Poco::Net::HTTPResponse response;
    tunnel.receiveResponse(response);
    failIfAborted();
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
        throw Poco::Net::HTTPException("Cannot establish proxy connection", response.getReason());
    // Takes the connection back out of the local session, which would otherwise end with it.
    socket = tunnel.detachSocket();
}

Poco::Net::Context::Ptr makeContext(const std::string& host)
{
    initializeTls();
    const config::DetailConfig& options = config::DetailConfig::Inst();
    const bool verify = options.HttpsVerification.value;
    if (!verify)
        GetLogStream().warning() << "<ClientSession> HttpsVerification is off: the server's certificate is not "
                                    "verified."
                                 << std::endl;
    // CertificateFile is given as the CA location, and the default CA certificates are loaded as
    // well.
    Poco::Net::Context::Ptr context(new Poco::Net::Context(
        Poco::Net::Context::CLIENT_USE, "", "", options.CertificateFile.value,
        verify ? Poco::Net::Context::VERIFY_RELAXED : Poco::Net::Context::VERIFY_NONE, 9, true, kCiphers));
    if (verify) {
        // The certificate must name the host of the URL, loopback addresses included; the
        // handshake fails before any request is sent otherwise.
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context->sslContext());
        Poco::Net::IPAddress numeric;
        // A numeric host is compared with the certificate's IP entries, a name with its host
        // names. Both setters return 1 on success.
        const int set = Poco::Net::IPAddress::tryParse(host, numeric)
                            ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                            : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
        if (set != 1)
            throw Poco::Net::SSLException("Cannot check the certificate against " + host + ".");
        // A pattern such as w*.host is not accepted, while *.host still is.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    }
    // The library's own name check after the handshake would let loopback names through.
    context->enableExtendedCertificateVerification(false);
    return context;
}

// The session over a connection made step by step, each step under the slot's abort and deadline.
ClientSessionSlot::Session openSession(const Poco::URI& uri, Poco::Net::HTTPRequest& request)
{
    const bool secure = uri.getScheme() == "https";
    if (!secure)
        GetLogStream().warning() << "<ClientSession> The exchange with " << uri.getHost() << " is not encrypted."
                                 << std::endl;
    Poco::Net::Context::Ptr context = secure ? makeContext(uri.getHost()) : nullptr;

    const config::Proxy& proxy = config::Proxy::Inst();
    // A proxy counts as configured when it has both a host and a port other than 0.
    const bool viaProxy = !proxy.Host.value.empty() && proxy.Port.value != 0;
    Poco::Net::StreamSocket socket = viaProxy ? connectTo(proxy.Host.value, static_cast<Poco::UInt16>(proxy.Port.value))
                                              : connectTo(uri.getHost(), uri.getPort());
    limitSocket(socket);
    // A plain proxy needs the full address in the request line. Over https the proxy just sees the
    // CONNECT, and the request inside the tunnel keeps its short target.
    addressRequest(request, uri, viaProxy && !secure);

    ClientSessionSlot::Session session;
    if (secure) {
        if (viaProxy)
            openTunnel(socket, uri);
        // Connecting through the tunnel has used up time, so the handshake gets a fresh, shorter
        // limit.
        limitSocket(socket);
        // attach performs the TLS handshake over the connected socket, so on a proxied connection
        // the tunnel must be open by now.
        Poco::Net::SecureStreamSocket tls = Poco::Net::SecureStreamSocket::attach(socket, uri.getHost(), context);
        failIfAborted();
        // The plain session reads and writes through the TLS socket it is given; the TLS session
        // class cannot take a socket that is already connected.
        session = new Poco::Net::HTTPClientSession(tls);
    } else {
        session = new Poco::Net::HTTPClientSession(socket);
    }
    session->setTimeout(remaining());
    // Poco closes and reopens a connection idle for longer than this time, which would lose the
    // prepared socket. The rest of the exchange's time is therefore allowed.
    session->setKeepAliveTimeout(remaining());
    // The session would otherwise turn the request's keep-alive off.
    session->setKeepAlive(true);
    return session;
}

std::string readBody(std::istream& in, std::streamsize expected)
{
    std::string body;
    // The announced length is a hint for reserving memory and is used only within the limit. An
    // unknown length is negative and reserves nothing.
    if (expected > 0 && static_cast<std::size_t>(expected) <= TaskBase::kMaxResponseBytes)
        body.reserve(static_cast<std::size_t>(expected));
    char chunk[8192];
    while (in) {
        in.read(chunk, sizeof chunk);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        // Checked before appending, so the body stays within the limit whatever length was
        // announced.
        if (body.size() + static_cast<std::size_t>(got) > TaskBase::kMaxResponseBytes)
            throw Poco::DataException("The answer is larger than " + std::to_string(TaskBase::kMaxResponseBytes) +
                                      " bytes.");
        body.append(chunk, static_cast<std::size_t>(got));
    }
    // Asked before the length check, because a connection shut down by an abort also looks like an
    // answer that ended early.
    failIfAborted();
    // If 500 bytes were announced and 300 came, this throws; without an announced length the end
    // of the stream is accepted as the end of the answer.
    if (expected != Poco::Net::HTTPMessage::UNKNOWN_CONTENT_LENGTH && body.size() < static_cast<std::size_t>(expected))
        throw Poco::DataException("The answer ended after " + std::to_string(body.size()) + " of " +
                                  std::to_string(expected) + " bytes.");
    return body;
}

std::string exchange(const Poco::URI& uri, api::RequestBase* request)
{
    const std::string body = request != nullptr ? request->createPostString() : std::string();
    // A null request also ends here, since its body is empty, so request can be used below without
    // another test.
    if (body.empty())
        throw Poco::Exception("Cannot create post parameter.");
    Poco::SharedPtr<Poco::Net::HTTPRequest> httpRequest = request->createHttpRequest(uri, body);
    if (httpRequest.isNull())
        throw Poco::Exception("Cannot create HTTP request.");
    // Anything else would carry the PC's codes in the clear, or nowhere the user meant.
    if (uri.getScheme() != "https" && uri.getScheme() != "http")
        throw Poco::Net::NetException("The server address \"" + uri.toString() + "\" is neither http nor https.");
    if (uri.getHost().empty())
        throw Poco::Net::InvalidAddressException("The server address \"" + uri.toString() + "\" names no host.");

    ClientSessionSlot::Session session = openSession(uri, *httpRequest);
    ClientSessionSlot::Inst().publish(session);

    std::ostream& out = session->sendRequest(*httpRequest);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.flush();
    failIfAborted();
    if (!out)
        throw Poco::IOException("Cannot send the request.");

    Poco::Net::HTTPResponse response;
    // The stream belongs to the session, which must live until readBody has finished.
    std::istream& in = session->receiveResponse(response);
    failIfAborted();
    // Another status is logged but does not end the exchange: the body is still read, decoded and
    // returned to the caller.
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
        GetLogStream().error() << "<ClientSession> HTTP response status is " << static_cast<int>(response.getStatus())
                               << "." << std::endl;
    return TaskBase::DecodeResponseBody(readBody(in, response.getContentLength()));
}

// The first "%" that two hexadecimal digits do not follow.
std::size_t malformedPercentAt(const std::string& body)
{
    // In "a%20%4" the sequence at 1 is complete, but the one at 4 lacks its second digit, so 4 is
    // returned.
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

// Just sets a flag; it neither interrupts a running task nor touches status.
void TaskBase::cancel() { cancelled_ = {true, true}; }

bool TaskBase::isCancelled() const { return cancelled_.value; }

void TaskBase::clearCancelled() { cancelled_ = {false, true}; }

void TaskBase::setWillExit(bool willExit) { willExit_.store(willExit); }

bool TaskBase::isWillExit() { return willExit_.load(); }

std::string TaskBase::runClientSession(const Poco::URI& uri, api::RequestBase* request)
{
    // Empty text without an exception is the sign for a program that is exiting, so callers have
    // to expect it.
    if (isWillExit())
        return std::string();
    SetRunningClientSession(true);
    ClientSessionSlot& slot = ClientSessionSlot::Inst();
    std::string message;
    int code = 0;
    try {
        // This throws inside the outer try, so a refused start goes through the same clean-up and
        // logging as other failures.
        if (!slot.begin(Clock::now() + exchangeTimeout()))
            throw Poco::Exception("The exchange was aborted.");
        std::string result;
        try {
            result = exchange(uri, request);
        } catch (const Poco::Exception&) {
            // What the shut-down connection made the library say is not what happened.
            failIfAborted();
            throw;
        }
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
    // The failure cases meet here. The slot is released and the running mark cleared before the
    // throw, and the new exception keeps the message and code but not the original type.
    slot.finish();
    SetRunningClientSession(false);
    message = api::CutForLog(message);
    GetLogStream().error() << "<ClientSession> " << message << std::endl;
    throw Poco::Exception(message, code);
}

void TaskBase::setExchangeTimeout(std::chrono::milliseconds timeout) { timeoutMs_.store(timeout.count()); }

std::chrono::milliseconds TaskBase::exchangeTimeout()
{
    const long long set = timeoutMs_.load();
    // Zero or a negative value selects the default of kTimeoutSeconds, so setting 0 restores it.
    return set > 0 ? std::chrono::milliseconds(set) : std::chrono::milliseconds(kTimeoutSeconds * 1000);
}

void TaskBase::abortClientSession() { ClientSessionSlot::Inst().abort(); }

void TaskBase::clearPendingAbort() { ClientSessionSlot::Inst().clearPending(); }

std::string TaskBase::DecodeResponseBody(const std::string& body)
{
    std::string decoded;
    decoded.reserve(body.size());
    try {
        // decode appends to its second argument, which is why decoded starts out empty.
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
    // The address is read for each exchange, so a changed setting counts from the next one. An
    // address that cannot be parsed throws here, before the slot is involved.
    const Poco::URI uri(config::Connection::Inst().URL.value);
    return runClientSession(uri, request);
}

void TaskBase::LogReceived(const std::string& text)
{
    std::string shown = text;
    // Carriage returns are removed from a copy, so the text the caller parses is unchanged. Codes
    // are masked on the full text before it is cut to log length.
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    GetLogStream().debug() << "[Received XML data]\n" << api::CutForLog(api::MaskCodes(shown)) << std::endl;
}

void TaskBase::CheckCommandType(const std::string& text, const std::string& command)
{
    const std::string type = api::ResponseBase::PreparseCommandType(text);
    // The type comes from the other side, so it is cut to at most 64 for the message.
    if (type != command)
        throw Poco::Exception("Invalid command type received. <" + api::CutForLog(type, 64) + ">");
}

std::string TaskBase::MessageOf(const Poco::Exception& e)
{
    // Many library exceptions have no message of their own; displayText then at least names the
    // kind of error.
    return e.message().empty() ? e.displayText() : e.message();
}

} // namespace task
} // namespace rizazoru
} // namespace tw
