/*
 * Tests TaskBase::runClientSession against local scripted servers: what is posted, how the answer
 * is decoded, and how proxies, certificates, aborts and the deadline decide the outcome. The
 * helper post() turns a failure into a string that starts with "!", so one comparison covers both
 * outcomes. For pause and exit, the exchange runs inside a tick of the polling task while the test
 * thread interrupts it. Tests that need an address outside the loopback or a silent name server
 * build a network namespace, and are skipped where that is refused. Options and proxy settings are
 * process-wide, so each post() sees whatever was set before it.
 */
#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/LogText.h"
#include "api/RegisterPCRequest.h"
#include "config/Application.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/Proxy.h"
#include "task/ApplicationImpl.h"
#include "task/HostLookup.h"
#include "task/TaskBase.h"
#include "task/tests/AgentFixture.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TestCertificates.h"
#include "twqz_test/TestManagementServer.h"
#include "twqz_test/TestTunnelProxy.h"
#include "utils/ClientSession.h"
#include "utils/Logger.h"

namespace {

using tw::netagent::config::DetailConfig;
using twqz_test::ScriptedReply;
using twqz_test::TestManagementServer;

using Clock = std::chrono::steady_clock;

// Compared as a whole, so a change to the header the agent sends has to be made here too.
const char* const kAccept = "text/html, application/xml; q=0.9, application/xhtml+xml, image/png, image/webp, "
                            "image/jpeg, image/gif, image/x-xbitmap, */*; q=0.1";

// TaskBase is abstract; this is the smallest task that can be created to call its exchange. Its
// runTask() is there only to satisfy the pure virtual method.
class ProbeTask : public tw::netagent::task::TaskBase {
public:
    ProbeTask() : TaskBase("ProbeTask") {}
    bool runTask() override { return true; }
};

TestManagementServer::Tls tlsOf(const twqz_test::TestCertificates::Pair& pair)
{
    return {pair.certificatePem, pair.keyPem};
}

// Undoes the percent-encoding without the agent's own decoder. Poco leaves a "+" as it is here, so
// a plus the agent forgot to escape would not turn into a space.
std::string decoded(const std::string& text)
{
    std::string out;
    Poco::URI::decode(text, out);
    return out;
}

class ExchangeTest : public AgentFixture {
protected:
    explicit ExchangeTest(bool realTime = false) : AgentFixture(realTime) {}

    // The exchange's answer, or "!" and the failure's message.
    std::string post(const std::string& url, const std::string& xml)
    {
        // Carries the default command, RegisterPC, which is why the bodies below start with
        // "Command=RegisterPC". An answer that itself began with "!" would pass for a failure, so
        // the scripted replies must not.
        FixedRequest request(xml);
        try {
            // The URI is parsed inside the try, so an address Poco cannot parse comes back as a
            // failure string as well.
            return task_.runClientSession(Poco::URI(url), &request);
        } catch (const Poco::Exception& e) {
            return "!" + e.message();
        }
    }

    ProbeTask task_;
};

TEST_F(ExchangeTest, PostsTheFormBodyWithItsHeadersToTheUrisPath)
{
    TestManagementServer server;
    // Only percent sequences are decoded: %C3%A9 becomes two bytes, while "+" and "&amp;" come
    // back unchanged. The second post finds no queued reply and gets the server's default, an
    // empty body.
    server.queueReply({200, "%3CReport%3E%C3%A9+&amp;%3C/Report%3E"});
    const std::string xml = "<?xml version=\"1.0\"?>\n<Report a=\"x&amp;y\">1+1; 100% \xC3\xA9\xE6\x97\xA5 "
                            "&lt;/&gt; = ? / : @ #\t\r\n</Report>";
    EXPECT_EQ(post(server.url("/agent/api?site=3"), xml), "<Report>\xC3\xA9+&amp;</Report>");
    EXPECT_EQ(post(server.url(""), xml), "");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const twqz_test::RecordedRequest& first = requests[0];
    EXPECT_EQ(first.method, "POST");
    // The query "?site=3" is not sent, and an empty path goes out as "/".
    EXPECT_EQ(first.target, "/agent/api");
    EXPECT_EQ(first.version, "HTTP/1.1");
    EXPECT_EQ(requests[1].target, "/");
    const std::string prefix = "Command=RegisterPC&Param=";
    ASSERT_EQ(first.body.compare(0, prefix.size(), prefix), 0) << first.body;
    const std::string param = first.body.substr(prefix.size());
    // A bare "&" would end the Param field and a bare "+" would be read as a space by a form
    // decoder, so neither may appear unescaped.
    for (const char c : param)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                    std::string("%-_.~=/?:@#").find(c) != std::string::npos)
            << c;
    // The round trip shows that nothing is lost, including the two-byte and three-byte characters,
    // the tab and the line ends.
    EXPECT_EQ(decoded(param), xml);
    EXPECT_EQ(first.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(first.header("Accept"), kAccept);
    EXPECT_EQ(first.header("Accept-Encoding"), "identity");
    EXPECT_EQ(first.header("Content-Length"), std::to_string(first.body.size()));
    EXPECT_EQ(first.header("Connection"), "Keep-Alive");
    EXPECT_TRUE(logHas("[Warning]\t<ClientSession> The exchange with 127.0.0.1 is not encrypted."));
}

TEST_F(ExchangeTest, TheRegistrationBodyCarriesItsXmlAndTheLogMasksTheCodes)
{
    TestManagementServer server;
    tw::netagent::config::Connection::Inst().ConnectionCode = {"SECRET-CONNECTION", true};
    tw::netagent::api::RegisterPCRequest request;
    EXPECT_EQ(task_.runClientSession(Poco::URI(server.url()), &request), "");
    ASSERT_EQ(server.requestCount(), 1u);
    const std::string body = server.requests()[0].body;
    const std::string prefix = "Command=RegisterPC&Param=";
    ASSERT_EQ(body.compare(0, prefix.size(), prefix), 0);
    const std::string xml = decoded(body.substr(prefix.size()));
    // rfind with position 0 can only match at the start, so this is a "starts with" check; the
    // tests below use the same form.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    EXPECT_NE(xml.find("<Report Version=\"1\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ConnectionCode>SECRET-CONNECTION</ConnectionCode>"), std::string::npos);

    EXPECT_TRUE(logHas("[Debug]\t[Request XML data]"));
    const std::string log = read(log_);
    // Searches the raw file, so the code is found on whatever line it might appear. The server
    // must get the real code while the log holds only the asterisks.
    EXPECT_EQ(log.find("SECRET-CONNECTION"), std::string::npos);
    EXPECT_NE(log.find("<ConnectionCode>****</ConnectionCode>"), std::string::npos);
}

TEST_F(ExchangeTest, AnswersOtherThanAWholeReadableBodyFailOrLogTheirStatus)
{
    TestManagementServer server;
    // One byte over the limit: 16,777,217.
    const std::string huge(tw::netagent::task::TaskBase::kMaxResponseBytes + 1, 'a');
    std::string brokenLong(5000, 'b');
    // Puts the bad sequence at byte 5000, so the reported position is known and an error line that
    // quoted the whole body would break the length limit at the end.
    brokenLong += "%zz";
    struct Case {
        ScriptedReply reply;
        std::string expected; // "!" and part of the failure
    };
    // Positions count from zero: in "abc%zz" the percent sign is byte 3. The cut reply announces
    // its 25 bytes (8 + 8 + 9) and stops after 8. A 500 is no failure here: its body is decoded
    // and returned like that of a 200, and the status only goes to the log.
    const Case cases[] = {
        {{500, "%3CError/%3E"}, "<Error/>"},
        {{200, "abc%zz"}, "!Malformed percent sequence at byte 3"},
        {{200, "abc%4"}, "!Malformed percent sequence at byte 3"},
        {{200, brokenLong}, "!Malformed percent sequence at byte 5000"},
        {{200, "<Report>cut here</Report>", "text/xml", 8}, "!The answer ended after 8 of 25 bytes."},
        {{200, huge}, "!The answer is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        server.queueReply(c.reply);
        const std::string answer = post(server.url(), "<Report/>");
        if (c.expected[0] == '!') {
            // Only the start is compared, as some messages go on after it. The cut to 200
            // characters keeps a huge answer out of the test's output.
            EXPECT_EQ(answer.rfind(c.expected, 0), 0u) << answer.substr(0, 200);
        } else {
            EXPECT_EQ(answer, c.expected);
        }
        // The running session has to be given up on the failing paths too, not only after a whole
        // answer.
        EXPECT_FALSE(tw::netagent::GetRunningClientSession());
    }
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> HTTP response status is 500."));
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> Malformed percent sequence at byte 5000 of the answer."));
    // No error line carries a body's worth of text.
    for (const std::string& line : logLines())
        EXPECT_LT(line.size(), 1200u);
}

TEST_F(ExchangeTest, AServersBytesThatAreNotUtf8ReachTheLogEscaped)
{
    TestManagementServer server;
    // LogReceived writes a debug line, so the level has to let it through.
    DetailConfig::Inst().setOption("LogLevel", "debug");
    // FF and FE occur nowhere in UTF-8, and C3 needs a continuation byte, which "(" is not.
    server.queueReply({200, "%3CReport%3E%FF%FE%C3(%3C/Report%3E"});
    const std::string answer = post(server.url(), "<Report/>");
    // The caller gets the raw bytes; escaping happens only on the way to the log.
    EXPECT_EQ(answer, "<Report>\xFF\xFE\xC3(</Report>");
    tw::netagent::task::TaskBase::LogReceived(answer);
    try {
        // The bad bytes sit in the type's name, which the exception's message repeats, so this
        // covers the way through an error message as well.
        tw::netagent::task::TaskBase::CheckCommandType("<\xFFType\xC0 Version=\"1\"/>", "RegisterPC");
        ADD_FAILURE() << "the command type was taken";
    } catch (const Poco::Exception& e) {
        tw::netagent::GetLogStream().error() << "<Test> " << e.message() << std::endl;
    }
    EXPECT_TRUE(logHas("<Report>\\xFF\\xFE\\xC3(</Report>"));
    const std::string log = read(log_);
    // Escaping the whole log changes nothing, which means no byte that needs escaping got into it
    // on any path.
    EXPECT_EQ(tw::netagent::api::EscapeForLog(log), log);
}

TEST_F(ExchangeTest, NothingIsSentOnceTheAgentIsToExitOrWithoutABody)
{
    TestManagementServer server;
    tw::netagent::task::TaskBase::setWillExit(true);
    // An empty string and not "!": an exchange skipped because of the exit does not throw.
    EXPECT_EQ(post(server.url(), "<Report/>"), "");
    tw::netagent::task::TaskBase::setWillExit(false);
    // With the exit taken back, the empty XML alone causes the failure, and it comes before
    // anything is sent.
    EXPECT_EQ(post(server.url(), ""), "!Cannot create post parameter.");
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> Cannot create post parameter."));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ExchangeTest, AProxyNeedsAHostAndAPort)
{
    TestManagementServer server;
    TestManagementServer proxy;
    proxy.setDefaultReply({200, "via-proxy"});
    tw::netagent::config::Proxy& settings = tw::netagent::config::Proxy::Inst();

    settings.Host = {"127.0.0.1", true};
    // A host with port 0 counts as no proxy, so the first exchange goes straight to the server.
    settings.Port = {0u, true};
    EXPECT_EQ(post(server.url("/api"), "<Report/>"), "");
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(proxy.requestCount(), 0u);

    settings.Port = {proxy.port(), true};
    EXPECT_EQ(post(server.url("/api"), "<Report/>"), "via-proxy");
    // Still the one request from before: the proxy answered this exchange itself.
    EXPECT_EQ(server.requestCount(), 1u);
    ASSERT_EQ(proxy.requestCount(), 1u);
    // For plain http a proxy gets the whole URL in the request line, not just the path, since it
    // has to know where to forward it.
    EXPECT_EQ(proxy.requests()[0].target, server.url("/api"));
    EXPECT_EQ(proxy.requests()[0].body.rfind("Command=RegisterPC&Param=", 0), 0u);
}

TEST_F(ExchangeTest, HttpsGoesThroughTheProxysTunnelAndStillChecksTheServer)
{
    const twqz_test::TestCertificates certificates;
    const std::string authority = file("authority.pem");
    write(authority, certificates.authorityPem());
    DetailConfig::Inst().setOption("CertificateFile", authority);
    TestManagementServer server(tlsOf(certificates.signedServer()));
    server.setDefaultReply({200, "tunnelled"});
    // Signed by the same trusted authority but for another name, so only the check of the name can
    // refuse it.
    TestManagementServer other(tlsOf(certificates.signedFor("other.example", "DNS:other.example")));
    twqz_test::TestTunnelProxy proxy;
    tw::netagent::config::Proxy& settings = tw::netagent::config::Proxy::Inst();
    settings.Host = {"127.0.0.1", true};
    settings.Port = {proxy.port(), true};

    EXPECT_EQ(post(server.url("/api"), "<Report/>"), "tunnelled");
    ASSERT_EQ(server.requestCount(), 1u);
    // Inside the tunnel the agent talks to the server itself, so the target is the bare path
    // again.
    EXPECT_EQ(server.requests()[0].target, "/api");
    EXPECT_EQ(post(other.url("/api"), "<Report/>").substr(0, 1), "!");
    EXPECT_EQ(other.requestCount(), 0u);
    const std::vector<std::string> lines = proxy.requestLines();
    // Both exchanges asked for a tunnel. The second therefore failed after its CONNECT, at the
    // certificate, and not at the proxy.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CONNECT 127.0.0.1:" + std::to_string(server.port()) + " HTTP/1.1");
    // A proxy that refuses the tunnel fails the exchange.
    EXPECT_EQ(post("https://127.0.0.2:1/api", "<Report/>").rfind("!Cannot establish proxy connection", 0), 0u);
}

TEST_F(ExchangeTest, HttpsVerifiesTheServerUnlessTheOptionSaysOtherwise)
{
    const twqz_test::TestCertificates certificates;
    TestManagementServer selfSigned(
        {certificates.selfSignedServer().certificatePem, certificates.selfSignedServer().keyPem});
    selfSigned.setDefaultReply({200, "secure"});
    DetailConfig& options = DetailConfig::Inst();

    EXPECT_EQ(post(selfSigned.url(), "<Report/>").substr(0, 1), "!");
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> "));
    // The handshake fails before the request is written, so the server has nothing to count.
    EXPECT_EQ(selfSigned.requestCount(), 0u);

    options.setOption("HttpsVerification", "false");
    EXPECT_EQ(post(selfSigned.url(), "<Report/>"), "secure");
    EXPECT_TRUE(logHas("[Warning]\t<ClientSession> HttpsVerification is off"));

    // The failure changed no setting: the next exchange verifies again.
    options.setOption("HttpsVerification", "true");
    EXPECT_EQ(post(selfSigned.url(), "<Report/>").substr(0, 1), "!");
    // The one request is from the exchange without verification; the failed ones before and after
    // added none.
    EXPECT_EQ(selfSigned.requestCount(), 1u);

    TestManagementServer signedByCa({certificates.signedServer().certificatePem, certificates.signedServer().keyPem});
    signedByCa.setDefaultReply({200, "trusted"});
    // A signed certificate is not enough while its authority is unknown. The same server is
    // accepted below, once CertificateFile names that authority.
    EXPECT_EQ(post(signedByCa.url(), "<Report/>").substr(0, 1), "!");
    const std::string authority = file("authority.pem");
    write(authority, certificates.authorityPem());
    options.setOption("CertificateFile", authority);
    EXPECT_EQ(post(signedByCa.url(), "<Report/>"), "trusted");
    // Setting an authority must not let a self-signed certificate through.
    EXPECT_EQ(post(selfSigned.url(), "<Report/>").substr(0, 1), "!");
}

TEST_F(ExchangeTest, AServerWhoseCertificateNamesAnotherHostIsNeverSentTheRequest)
{
    const twqz_test::TestCertificates certificates;
    const std::string authority = file("authority.pem");
    write(authority, certificates.authorityPem());
    DetailConfig::Inst().setOption("CertificateFile", authority);
    TestManagementServer other(tlsOf(certificates.signedFor("other.example", "DNS:other.example,IP:127.0.0.2")));
    TestManagementServer named(tlsOf(certificates.signedServer()));
    named.setDefaultReply({200, "trusted"});
    // The URLs are put together by hand, so that the same server can be reached by address and by
    // name.
    const std::string port = ":" + std::to_string(other.port()) + "/";
    const std::string namedPort = ":" + std::to_string(named.port()) + "/";

    // The authority is trusted, but the certificate is for other.example.
    for (const std::string& url : {"https://127.0.0.1" + port, "https://localhost" + port}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(post(url, "<Report/>").substr(0, 1), "!");
    }
    EXPECT_EQ(other.requestCount(), 0u);
    // One that names the host, by address or by name, is taken.
    EXPECT_EQ(post("https://127.0.0.1" + namedPort, "<Report/>"), "trusted");
    EXPECT_EQ(post("https://localhost" + namedPort, "<Report/>"), "trusted");
    // Without verification the name is not checked either.
    DetailConfig::Inst().setOption("HttpsVerification", "false");
    EXPECT_EQ(post("https://localhost" + port, "<Report/>"), "");
    // This one request came with verification off; the two refused before it never reached the
    // server.
    EXPECT_EQ(other.requestCount(), 1u);
}

TEST_F(ExchangeTest, OnlyHttpAndHttpsAddressesAreUsed)
{
    TestManagementServer server;
    // Points at a live server, so a scheme accepted by mistake would show up in its request count.
    const std::string rest = "://127.0.0.1:" + std::to_string(server.port()) + "/api";
    for (const char* scheme : {"ftp", "file", "gopher", "ws", "httpx"}) {
        SCOPED_TRACE(scheme);
        const std::string answer = post(scheme + rest, "<Report/>");
        EXPECT_EQ(answer, "!The server address \"" + std::string(scheme) + rest + "\" is neither http nor https.");
        EXPECT_FALSE(tw::netagent::GetRunningClientSession());
    }
    const std::string noHost = post("http:///api", "<Report/>");
    // " names no host." is 15 characters long. Only the end is compared, and an answer shorter
    // than that would make substr throw.
    EXPECT_EQ(noHost.substr(noHost.size() - 15), " names no host.") << noHost;
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> The server address \"ftp" + rest + "\" is neither http nor https."));
    // The URI parser lower-cases the scheme.
    EXPECT_EQ(post("HTTP" + rest, "<Report/>"), "");
    EXPECT_EQ(server.requestCount(), 1u);
}

class HungServerTest : public ExchangeTest {
protected:
    // Threads and sockets wait in real time here, so the agent's clock must not run ahead of them.
    HungServerTest() : ExchangeTest(true) {}
};

TEST_F(HungServerTest, PauseAndExitEndAnExchangeTheServerNeverAnswers)
{
    TestManagementServer server;
    server.hang(true);
    tw::netagent::Application app;
    app.init();
    setQuietOptions();
    std::atomic<int> failures{0};
    // The exchange runs inside a tick, on the loop's thread, which is where pause() and exit()
    // have to reach it.
    tw::netagent::sharedImpl->pollingTask().setLocalWatch([&] {
        ProbeTask task;
        FixedRequest request("<Report/>");
        try {
            task.runClientSession(Poco::URI(server.url()), &request);
        } catch (const Poco::Exception&) {
            // Caught inside the watch, so the tick ends normally and the failure is counted.
            ++failures;
        }
        return true;
    });
    ASSERT_EQ(app.run(true), 0);
    // Pausing before the request has arrived could miss the exchange; waiting for it makes sure
    // that one is under way.
    ASSERT_TRUE(server.waitForRequests(1, 3000));

    Clock::time_point start = Clock::now();
    app.pause();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    // Read straight after pause(), so the call has to return only once the aborted tick has
    // finished.
    EXPECT_EQ(failures.load(), 1);
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> "));

    app.resume();
    // A second request proves that the first abort does not carry over into the exchange after the
    // resume.
    ASSERT_TRUE(server.waitForRequests(2, 3000));
    start = Clock::now();
    app.exit();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(failures.load(), 2);
    EXPECT_EQ(server.requestCount(), 2u);
}

// A server stalled in one step of the exchange, and how a test sees that the agent got there.
struct Stall {
    const char* step;
    // A factory, so that a server is started only when its turn comes and the stalls do not share
    // one.
    std::function<std::unique_ptr<TestManagementServer>()> make;
    // True once the agent's nth exchange has reached the stalled step.
    std::function<bool(const TestManagementServer&, std::size_t)> reached;
    // The step that stalls while sending replaces this with 16 MiB.
    std::string xml = "<Report/>";
};

// With a stalled connect the server has no connection to report, so this watches the agent's side
// instead. It waits up to three seconds for a running session, then checks that it is still
// running 300 ms later. The parameters are unused and only fit the signature of Stall::reached.
bool exchangeRunsAWhile(const TestManagementServer&, std::size_t)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    while (!tw::netagent::GetRunningClientSession() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Long enough for the connect to be under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return tw::netagent::GetRunningClientSession();
}

// One entry for each place where an exchange can block. In the "request" step the server reads
// nothing, and 16u << 20 is 16,777,216 bytes of XML, far more than the socket buffers take, so the
// agent is stuck while writing.
std::vector<Stall> stalls()
{
    return {
        {"connect", [] { return std::make_unique<TestManagementServer>(TestManagementServer::Stall::Connect); },
         exchangeRunsAWhile},
        {"TLS handshake", [] { return std::make_unique<TestManagementServer>(TestManagementServer::Stall::Handshake); },
         [](const TestManagementServer& s, std::size_t n) { return s.waitForConnections(n, 3000); }},
        {"request", [] { return std::make_unique<TestManagementServer>(TestManagementServer::Stall::Unread); },
         [](const TestManagementServer& s, std::size_t n) {
             // Long enough for the sockets' buffers to fill.
             const bool connected = s.waitForConnections(n, 3000);
             std::this_thread::sleep_for(std::chrono::milliseconds(500));
             return connected;
         },
         std::string(16u << 20, 'x')},
        {"answer",
         [] {
             auto server = std::make_unique<TestManagementServer>();
             server->hang(true);
             return server;
         },
         [](const TestManagementServer& s, std::size_t n) { return s.waitForRequests(n, 3000); }},
        {"dripping answer",
         [] {
             auto server = std::make_unique<TestManagementServer>();
             // A hundred bytes at one every 200 ms take about 20 seconds. Each read succeeds, so
             // an abort noticed only by a read that gets nothing would come too late.
             server->setDefaultReply({200, std::string(100, 'x'), "text/xml", std::string::npos, 0, 200});
             return server;
         },
         [](const TestManagementServer& s, std::size_t n) { return s.waitForRequests(n, 3000); }},
    };
}

TEST_F(HungServerTest, PauseAndExitEndAnExchangeStalledInAnyStepWithinASecond)
{
    for (const Stall& stall : stalls()) {
        SCOPED_TRACE(stall.step);
        // Server and agent are new for each stall, so the counts passed to reached() start from
        // zero. The agent is declared after the server and is therefore destroyed before it.
        std::unique_ptr<TestManagementServer> server = stall.make();
        tw::netagent::Application app;
        app.init();
        setQuietOptions();
        std::atomic<int> failures{0};
        // Taken before the loop starts, so the ticks do not touch the server object from their own
        // thread.
        const std::string url = server->url();
        tw::netagent::sharedImpl->pollingTask().setLocalWatch([&] {
            ProbeTask task;
            FixedRequest request(stall.xml);
            try {
                task.runClientSession(Poco::URI(url), &request);
            } catch (const Poco::Exception&) {
                ++failures;
            }
            return true;
        });
        ASSERT_EQ(app.run(true), 0);
        ASSERT_TRUE(stall.reached(*server, 1));

        Clock::time_point start = Clock::now();
        app.pause();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(failures.load(), 1);

        app.resume();
        // The counts add up over the server's life, hence 2 for the exchange after the resume.
        ASSERT_TRUE(stall.reached(*server, 2));
        start = Clock::now();
        app.exit();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(failures.load(), 2);
        // After exit() no session may be left registered, whichever step was cut short.
        EXPECT_FALSE(tw::netagent::GetRunningClientSession());
    }
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> The exchange was aborted."));
}

class DeadlineTest : public HungServerTest {
protected:
    // The timeout is static, so a shortened one would otherwise stay in force for the tests that
    // follow.
    ~DeadlineTest() override { tw::netagent::task::TaskBase::setExchangeTimeout(std::chrono::milliseconds(0)); }
};

TEST_F(DeadlineTest, TheDeadlineHoldsForTheWholeExchangeNotForEachRead)
{
    using tw::netagent::task::TaskBase;
    // Checks the default before shortening it; this also fails if an earlier test left its own
    // timeout behind.
    EXPECT_EQ(TaskBase::exchangeTimeout(), std::chrono::seconds(180));
    TaskBase::setExchangeTimeout(std::chrono::milliseconds(2000));
    TestManagementServer server;
    // Five bytes within the deadline, one every 200 ms: each read waits far less than the deadline.
    server.queueReply({200, "%3CA/", "text/xml", std::string::npos, 0, 200});
    // Five bytes on the wire, three after decoding. At 200 ms each they take about one second of
    // the two allowed.
    EXPECT_EQ(post(server.url(), "<Report/>"), "<A/");

    // Thirty bytes take six seconds: the exchange ends at the deadline.
    server.queueReply({200, std::string(30, 'x'), "text/xml", std::string::npos, 0, 200});
    Clock::time_point start = Clock::now();
    EXPECT_EQ(post(server.url(), "<Report/>"), "!The exchange did not end within 2 seconds.");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
    // The lower bound shows that the deadline ended the exchange and not some earlier error; the
    // 100 ms below two seconds are slack for the timers.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1900));
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> The exchange did not end within 2 seconds."));

    // A stalled handshake too; and the exchange after it runs as usual.
    TestManagementServer handshake(TestManagementServer::Stall::Handshake);
    start = Clock::now();
    EXPECT_EQ(post(handshake.url(), "<Report/>"), "!The exchange did not end within 2 seconds.");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
    // Goes to the first server again, to show that two expired exchanges leave nothing behind that
    // would fail a third.
    server.queueReply({200, "fine"});
    EXPECT_EQ(post(server.url(), "<Report/>"), "fine");
}

TEST_F(DeadlineTest, TheTickAfterAnExchangeThatRanOutOfTimeRunsAsUsual)
{
    tw::netagent::task::TaskBase::setExchangeTimeout(std::chrono::milliseconds(1500));
    TestManagementServer server;
    // The first reply would take 20 seconds and runs out of time; later ticks get the default
    // "fine".
    server.queueReply({200, std::string(100, 'x'), "text/xml", std::string::npos, 0, 200});
    server.setDefaultReply({200, "fine"});
    tw::netagent::Application app;
    app.init();
    setQuietOptions();
    std::atomic<int> ticks{0};
    std::vector<std::string> answers;
    // The loop's thread adds the answers and the test thread reads them.
    std::mutex answersMutex;
    tw::netagent::sharedImpl->pollingTask().setLocalWatch([&] {
        ++ticks;
        ProbeTask task;
        FixedRequest request("<Report/>");
        std::string answer;
        try {
            answer = task.runClientSession(Poco::URI(server.url()), &request);
        } catch (const Poco::Exception& e) {
            answer = "!" + e.message();
        }
        std::lock_guard<std::mutex> lock(answersMutex);
        answers.push_back(answer);
        return true;
    });
    ASSERT_EQ(app.run(true), 0);
    ASSERT_TRUE(server.waitForRequests(2, 4000));
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    // A tick counts itself at its start, so a count of 3 means the second tick has already stored
    // its answer.
    while (ticks.load() < 3 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app.exit();
    std::lock_guard<std::mutex> lock(answersMutex);
    ASSERT_GE(answers.size(), 2u);
    // The 1500 ms appear as 1: the message gives whole seconds, rounded down.
    EXPECT_EQ(answers[0], "!The exchange did not end within 1 seconds.");
    EXPECT_EQ(answers[1], "fine");
}

// Runs `body` on a thread of its own in a network namespace made for it, with the loopback up and
// holding 10.203.0.1/24 as well, an address outside the loopback range; false, with the reason,
// when this machine does not allow it.
bool inNetworkNamespace(const std::function<void()>& body, std::string& reason)
{
    // Asked first, so that without root no thread is started at all.
    if (::geteuid() != 0) {
        reason = "a network namespace needs root";
        return false;
    }
    bool made = false;
    // On Linux, unshare moves only the calling thread into the new namespace. A thread of its own
    // keeps the test's main thread, and with it the tests that follow, in the normal network.
    std::thread runner([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            reason = "unshare(CLONE_NEWNET) was refused";
            return;
        }
        // The commands run in this thread's namespace: a child takes its parent thread's.
        if (std::system("ip link set lo up && ip addr add 10.203.0.1/24 dev lo") != 0) {
            reason = "the ip tool could not set the namespace up";
            return;
        }
        // Set before the body runs: true says that the namespace existed, not that the body
        // succeeded.
        made = true;
        body();
    });
    // Both `made` and `reason` are written by the runner, so they may be read only after the join.
    runner.join();
    return made;
}

TEST_F(ExchangeTest, AtAnAddressOtherThanLoopbackTheCertificateMustNameItToo)
{
    const twqz_test::TestCertificates certificates;
    const std::string authority = file("authority.pem");
    write(authority, certificates.authorityPem());
    DetailConfig::Inst().setOption("CertificateFile", authority);
    // Filled in on the namespace's thread and checked after it has ended, so that a skip can be
    // decided first.
    std::string otherAnswer, namedAnswer;
    std::size_t otherRequests = 0;
    std::string reason;
    const bool ran = inNetworkNamespace(
        [&] {
            TestManagementServer other(tlsOf(certificates.signedFor("other.example", "DNS:other.example")),
                                       "10.203.0.1");
            TestManagementServer named(tlsOf(certificates.signedFor("10.203.0.1", "IP:10.203.0.1")), "10.203.0.1");
            named.setDefaultReply({200, "trusted"});
            otherAnswer = post(other.url(), "<Report/>");
            namedAnswer = post(named.url(), "<Report/>");
            otherRequests = other.requestCount();
        },
        reason);
    if (!ran)
        GTEST_SKIP() << reason;
    EXPECT_EQ(otherAnswer.substr(0, 1), "!") << otherAnswer;
    // The authority is trusted, so it is the name that fails, and it does so before the request is
    // sent.
    EXPECT_EQ(otherRequests, 0u);
    EXPECT_EQ(namedAnswer, "trusted");
}

// The first IPv4 name server the resolver asks.
std::string nameServer()
{
    std::ifstream in("/etc/resolv.conf");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, address;
        if (words >> key >> address && key == "nameserver" && address.find('.') != std::string::npos &&
            address.rfind("127.", 0) != 0)
            return address;
    }
    // Also reached when the file cannot be opened, since getline then fails at once.
    return std::string();
}

TEST_F(HungServerTest, AnAbortEndsANameLookUpTheNameServerNeverAnswers)
{
    // Looked up first, because without a suitable name server there is nothing to silence and the
    // test is skipped.
    const std::string server = nameServer();
    if (server.empty())
        GTEST_SKIP() << "no IPv4 name server outside the loopback in /etc/resolv.conf";
    // One attempt of two seconds: the abandoned look-up ends soon after the test.
    twqz_test::ScopedEnv resolver("RES_OPTIONS", "timeout:2 attempts:1");
    std::string answer;
    Clock::duration took{};
    std::string reason;
    const bool ran = inNetworkNamespace(
        [&] {
            // Questions to the name server go round the loopback and are dropped there, unanswered.
            if (std::system(("ip route add " + server + "/32 dev lo").c_str()) != 0)
                return;
            // The abort has to come from another thread, as post() blocks this one in the look-up.
            // 400 ms lie well inside the two seconds the resolver waits.
            std::thread host([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                tw::netagent::task::TaskBase::abortClientSession();
            });
            const Clock::time_point start = Clock::now();
            answer = post("http://agent-server.twqz-test.example/api", "<Report/>");
            took = Clock::now() - start;
            // Joined before the body ends, since destroying a thread that is still joinable would
            // end the program.
            host.join();
        },
        reason);
    if (!ran)
        GTEST_SKIP() << reason;
    EXPECT_EQ(answer, "!The exchange was aborted.");
    // The abort came after 400 ms.
    EXPECT_LT(took, std::chrono::milliseconds(1400));
    // The aborted exchange returns while its look-up may still be running. Waiting up to ten
    // seconds for the count to reach zero shows that the abandoned look-up does end, and keeps it
    // from running on into the next test.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (tw::netagent::task::HostLookup::running() > 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(tw::netagent::task::HostLookup::running(), 0u);
}

} // namespace
