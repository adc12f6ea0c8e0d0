#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "api/RegisterPCRequest.h"
#include "config/Application.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/Proxy.h"
#include "task/ApplicationImpl.h"
#include "task/TaskBase.h"
#include "task/tests/AgentFixture.h"
#include "twqz_test/TestCertificates.h"
#include "twqz_test/TestManagementServer.h"
#include "utils/ClientSession.h"

namespace {

using tw::netagent::config::DetailConfig;
using twqz_test::ScriptedReply;
using twqz_test::TestManagementServer;

using Clock = std::chrono::steady_clock;

const char* const kAccept = "text/html, application/xml; q=0.9, application/xhtml+xml, image/png, image/webp, "
                            "image/jpeg, image/gif, image/x-xbitmap, */*; q=0.1";

class ProbeTask : public tw::netagent::task::TaskBase {
public:
    ProbeTask() : TaskBase("ProbeTask") {}
    bool runTask() override { return true; }
};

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
        FixedRequest request(xml);
        try {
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
    server.queueReply({200, "%3CReport%3E%C3%A9+&amp;%3C/Report%3E"});
    const std::string xml = "<?xml version=\"1.0\"?>\n<Report a=\"x&amp;y\">1+1; 100% \xC3\xA9\xE6\x97\xA5 "
                            "&lt;/&gt; = ? / : @ #\t\r\n</Report>";
    EXPECT_EQ(post(server.url("/agent/api?site=3"), xml), "<Report>\xC3\xA9+&amp;</Report>");
    EXPECT_EQ(post(server.url(""), xml), "");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const twqz_test::RecordedRequest& first = requests[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/agent/api");
    EXPECT_EQ(first.version, "HTTP/1.1");
    EXPECT_EQ(requests[1].target, "/");
    const std::string prefix = "Command=RegisterPC&Param=";
    ASSERT_EQ(first.body.compare(0, prefix.size(), prefix), 0) << first.body;
    const std::string param = first.body.substr(prefix.size());
    for (const char c : param)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                    std::string("%-_.~=/?:@#").find(c) != std::string::npos)
            << c;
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
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    EXPECT_NE(xml.find("<Report Version=\"1\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ConnectionCode>SECRET-CONNECTION</ConnectionCode>"), std::string::npos);

    EXPECT_TRUE(logHas("[Debug]\t[Request XML data]"));
    const std::string log = read(log_);
    EXPECT_EQ(log.find("SECRET-CONNECTION"), std::string::npos);
    EXPECT_NE(log.find("<ConnectionCode>****</ConnectionCode>"), std::string::npos);
}

TEST_F(ExchangeTest, AnswersOtherThanAWholeReadableBodyFailOrLogTheirStatus)
{
    TestManagementServer server;
    const std::string huge(tw::netagent::task::TaskBase::kMaxResponseBytes + 1, 'a');
    std::string brokenLong(5000, 'b');
    brokenLong += "%zz";
    struct Case {
        ScriptedReply reply;
        std::string expected; // "!" and part of the failure
    };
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
            EXPECT_EQ(answer.rfind(c.expected, 0), 0u) << answer.substr(0, 200);
        } else {
            EXPECT_EQ(answer, c.expected);
        }
        EXPECT_FALSE(tw::netagent::GetRunningClientSession());
    }
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> HTTP response status is 500."));
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> Malformed percent sequence at byte 5000 of the answer."));
    // No error line carries a body's worth of text.
    for (const std::string& line : logLines())
        EXPECT_LT(line.size(), 1200u);
}

TEST_F(ExchangeTest, NothingIsSentOnceTheAgentIsToExitOrWithoutABody)
{
    TestManagementServer server;
    tw::netagent::task::TaskBase::setWillExit(true);
    EXPECT_EQ(post(server.url(), "<Report/>"), "");
    tw::netagent::task::TaskBase::setWillExit(false);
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
    settings.Port = {0u, true};
    EXPECT_EQ(post(server.url("/api"), "<Report/>"), "");
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(proxy.requestCount(), 0u);

    settings.Port = {proxy.port(), true};
    EXPECT_EQ(post(server.url("/api"), "<Report/>"), "via-proxy");
    EXPECT_EQ(server.requestCount(), 1u);
    ASSERT_EQ(proxy.requestCount(), 1u);
    EXPECT_EQ(proxy.requests()[0].target, server.url("/api"));
    EXPECT_EQ(proxy.requests()[0].body.rfind("Command=RegisterPC&Param=", 0), 0u);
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
    EXPECT_EQ(selfSigned.requestCount(), 0u);

    options.setOption("HttpsVerification", "false");
    EXPECT_EQ(post(selfSigned.url(), "<Report/>"), "secure");
    EXPECT_TRUE(logHas("[Warning]\t<ClientSession> HttpsVerification is off"));

    // The failure changed no setting: the next exchange verifies again.
    options.setOption("HttpsVerification", "true");
    EXPECT_EQ(post(selfSigned.url(), "<Report/>").substr(0, 1), "!");
    EXPECT_EQ(selfSigned.requestCount(), 1u);

    TestManagementServer signedByCa({certificates.signedServer().certificatePem, certificates.signedServer().keyPem});
    signedByCa.setDefaultReply({200, "trusted"});
    EXPECT_EQ(post(signedByCa.url(), "<Report/>").substr(0, 1), "!");
    const std::string authority = file("authority.pem");
    write(authority, certificates.authorityPem());
    options.setOption("CertificateFile", authority);
    EXPECT_EQ(post(signedByCa.url(), "<Report/>"), "trusted");
    EXPECT_EQ(post(selfSigned.url(), "<Report/>").substr(0, 1), "!");
}

class HungServerTest : public ExchangeTest {
protected:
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
    tw::netagent::sharedImpl->pollingTask().setLocalWatch([&] {
        ProbeTask task;
        FixedRequest request("<Report/>");
        try {
            task.runClientSession(Poco::URI(server.url()), &request);
        } catch (const Poco::Exception&) {
            ++failures;
        }
        return true;
    });
    ASSERT_EQ(app.run(true), 0);
    ASSERT_TRUE(server.waitForRequests(1, 3000));

    Clock::time_point start = Clock::now();
    app.pause();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(failures.load(), 1);
    EXPECT_TRUE(logHas("[Error]\t<ClientSession> "));

    app.resume();
    ASSERT_TRUE(server.waitForRequests(2, 3000));
    start = Clock::now();
    app.exit();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(failures.load(), 2);
    EXPECT_EQ(server.requestCount(), 2u);
}

} // namespace
