/*
 * Builds small XML answers by hand and checks how the api layer reads them, gates commands on
 * them, and writes its own requests and log text. Answers go through parseXMLString into a
 * RegisterPCResponse, whose command name then decides whether a CommandBase runs its hooks.
 * Outgoing text goes the other way: a request's XML becomes a form body, and a finished body
 * becomes an HTTP request. The log helpers are tested as plain text functions, and masking also
 * against the parser, so that a code the parser can read is hidden too. Several tests count the
 * lines logLines() returns, so extra log output from the tested code makes them fail.
 */
#include <gtest/gtest.h>

#include <Poco/URI.h>

#include <string>

#include "api/CommandBase.h"
#include "api/LogText.h"
#include "api/RegisterPCResponse.h"
#include "api/RequestBase.h"
#include "config/tests/ConfigFixture.h"
#include "data/ResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using tw::netagent::api::RegisterPCResponse;
using tw::netagent::api::ResponseBase;

class RequestResponseTest : public ConfigFixture {};

// The root name goes into both tags, so the result is well formed as long as inner is. inner is
// inserted as it stands, without escaping, which lets a case leave out or alter a single tag. The
// first test reads the Version of 2 back.
std::string answer(const std::string& root, const std::string& inner)
{
    return "<?xml version=\"1.0\"?><" + root + " Version=\"2\">" + inner + "</" + root + ">";
}

// The tags a readable answer needs besides its Value. This is a plain pointer, so callers wrap it
// in std::string before appending a literal; two pointers cannot be added.
const char* const kCommon = "<Command>RegisterPC</Command><Result>0</Result><Updated>2026-03-04 05:06:07</Updated>";

TEST_F(RequestResponseTest, CommonTagsNeedCommandResultAndAPlainUpdated)
{
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    // The refused rows up to "no Updated" keep an empty PCCode, which a readable answer may have,
    // so the altered tag is the one reason for the refusal. The next two rows turn this round: the
    // common tags are complete, and PCCode or the whole Value is missing.
    const Case cases[] = {
        {"complete", answer("Report", std::string(kCommon) + "<Value><PCCode>PC-1</PCCode></Value>"), true},
        {"any root", answer("Answer", std::string(kCommon) + "<Value><PCCode>PC-1</PCCode></Value>"), true},
        {"no Command",
         answer("Report", "<Result>0</Result><Updated>2026-03-04 05:06:07</Updated><Value><PCCode/></Value>"), false},
        {"empty Result",
         answer("Report", "<Command>RegisterPC</Command><Result></Result><Updated>2026-03-04 05:06:07</Updated>"
                          "<Value><PCCode/></Value>"),
         false},
        {"no Result",
         answer("Report",
                "<Command>RegisterPC</Command><Updated>2026-03-04 05:06:07</Updated><Value><PCCode/></Value>"),
         false},
        {"zone suffix",
         answer("Report", "<Command>RegisterPC</Command><Result>0</Result><Updated>2026-03-04 05:06:07+09:00</Updated>"
                          "<Value><PCCode/></Value>"),
         false},
        {"other format",
         answer("Report", "<Command>RegisterPC</Command><Result>0</Result><Updated>2026/03/04 05:06</Updated>"
                          "<Value><PCCode/></Value>"),
         false},
        {"no Updated", answer("Report", "<Command>RegisterPC</Command><Result>0</Result><Value><PCCode/></Value>"),
         false},
        {"no PCCode", answer("Report", std::string(kCommon) + "<Value/>"), false},
        {"no Value", answer("Report", kCommon), false},
        {"not XML", "Command=RegisterPC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row keeps fields read from an earlier answer from filling a gap in
        // this one.
        RegisterPCResponse response;
        EXPECT_EQ(response.parseXMLString(c.text), c.readable);
    }

    RegisterPCResponse response;
    // An empty PCCode still counts as readable: present tells that the tag was there, value what
    // it held, and the two are checked apart below.
    ASSERT_TRUE(response.parseXMLString(answer("Report", std::string(kCommon) + "<Value><PCCode></PCCode></Value>")));
    EXPECT_EQ(response.version.value, 2u);
    EXPECT_EQ(response.command.value, "RegisterPC");
    EXPECT_EQ(response.result.value, 0u);
    EXPECT_EQ(response.updated.value.minute(), 6);
    EXPECT_TRUE(response.PCCode.present);
    EXPECT_TRUE(response.PCCode.value.empty());
    // Before any parse the result already holds this code, so an answer that never came can be
    // told from one that was read.
    EXPECT_CODE(tw::netagent::kAnswerWithoutResult, RegisterPCResponse().result.value);
}

TEST_F(RequestResponseTest, AMessageIsLoggedOnlyWhenItHasText)
{
    RegisterPCResponse quiet;
    // The tag is there but empty, so present becomes true while nothing may reach the log.
    ASSERT_TRUE(quiet.parseXMLString(answer("Report", std::string(kCommon) + "<Message/><Value><PCCode/></Value>")));
    EXPECT_TRUE(quiet.message.present);
    RegisterPCResponse told;
    ASSERT_TRUE(told.parseXMLString(
        answer("Report", std::string(kCommon) + "<Message>Welcome</Message><Value><PCCode/></Value>")));
    // The log is read once, after both parses: a single line in total proves that the empty
    // message added none.
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Information]\t<Response> Message : Welcome");
}

TEST_F(RequestResponseTest, PreparseReadsTheCommandOfAnyRoot)
{
    EXPECT_EQ(ResponseBase::PreparseCommandType(answer("X", "<Command>ClientReport</Command>")), "ClientReport");
    EXPECT_EQ(ResponseBase::PreparseCommandType(answer("Report", "<Result>0</Result>")), "");
    // The command's text is whole here and only its end tag is cut off, yet the result is empty:
    // broken XML yields no name, not a partial one.
    EXPECT_EQ(ResponseBase::PreparseCommandType("<Report><Command>RegisterPC</Comm"), "");
    EXPECT_EQ(ResponseBase::PreparseCommandType("not xml at all"), "");
    EXPECT_EQ(ResponseBase::PreparseCommandType(""), "");
}

// The three hooks share one counter, so calls shows whether the base class let a step through to
// its hook. The pre-increment makes every hook return true; a false from execute() and its
// siblings therefore comes from the base class's own check.
class RecordingCommand : public tw::netagent::api::CommandBase {
public:
    explicit RecordingCommand(ResponseBase* response) : CommandBase("RegisterPC", response) {}
    bool doExecute() override { return ++calls > 0; }
    bool doExecuteBefore() override { return ++calls > 0; }
    bool doExecuteAfter() override { return ++calls > 0; }
    int calls = 0;
};

TEST_F(RequestResponseTest, ACommandActsOnlyOnAResponseForItself)
{
    RegisterPCResponse mine;
    ASSERT_TRUE(mine.parseXMLString(answer("Report", std::string(kCommon) + "<Value><PCCode>P</PCCode></Value>")));
    RecordingCommand matching(&mine);
    EXPECT_TRUE(matching.executeBefore());
    EXPECT_TRUE(matching.execute());
    EXPECT_TRUE(matching.executeAfter());
    EXPECT_EQ(matching.calls, 3);
    EXPECT_TRUE(logLines().empty());

    RegisterPCResponse other;
    other.command = {"ClientReport", true};
    // The casts give both list elements the same type, which the loop needs to deduce its list. A
    // null response has to be refused just like one for another command.
    for (ResponseBase* response : {static_cast<ResponseBase*>(&other), static_cast<ResponseBase*>(nullptr)}) {
        RecordingCommand command(response);
        EXPECT_FALSE(command.executeBefore());
        EXPECT_FALSE(command.execute());
        EXPECT_FALSE(command.executeAfter());
        EXPECT_EQ(command.calls, 0);
    }
    const std::vector<std::string> lines = logLines();
    // Two refused responses times three steps make six warnings. The matching command added none,
    // as checked above.
    ASSERT_EQ(lines.size(), 6u);
    for (const std::string& line : lines)
        EXPECT_EQ(line, "[Warning]\t<Command> No matching command type.");
}

// Returns a fixed text as the request's XML, so the test controls exactly what createPostString
// has to encode.
class PlainRequest : public tw::netagent::api::RequestBase {
public:
    explicit PlainRequest(std::string xml) : RequestBase(1, "ClientReport"), xml_(std::move(xml)) {}
    std::string createXMLString() override { return xml_; }
    std::string xml_;
};

TEST_F(RequestResponseTest, TheFormBodyAndTheHttpRequest)
{
    PlainRequest request("<A b=\"1&2\">x+y;50%</A>");
    // In the XML, "&" becomes %26, "+" becomes %2B and "%" becomes %25, while "=" and "/" stay as
    // they are. A bare "&" would end the Param field early, and form decoding would turn a bare
    // "+" into a space.
    EXPECT_EQ(request.createPostString(), "Command=ClientReport&Param=%3CA%20b=%221%262%22%3Ex%2By%3B50%25%3C/A%3E");
    // Without XML the whole body is empty; not even the Command field is written.
    EXPECT_EQ(PlainRequest("").createPostString(), "");

    // The request line takes just the path and query from the URI, and the content length is that
    // of the body passed in: "12345" gives 5.
    const auto http = request.createHttpRequest(Poco::URI("http://example.invalid:8080/a/b?c=d"), "12345");
    ASSERT_FALSE(http.isNull());
    EXPECT_EQ(http->getMethod(), "POST");
    EXPECT_EQ(http->getURI(), "/a/b?c=d");
    EXPECT_EQ(http->getContentLength(), 5);
    EXPECT_EQ(http->get("Accept-Encoding"), "identity");
    EXPECT_TRUE(http->getKeepAlive());
    // A URI without a path must still give "/", since a request line cannot have an empty target.
    EXPECT_EQ(request.createHttpRequest(Poco::URI("http://example.invalid"), "")->getURI(), "/");
}

TEST_F(RequestResponseTest, LoggedTextHidesTheCodesAndStaysShort)
{
    struct Case {
        std::string xml;
        std::string masked;
    };
    // The tag name has to match as a whole, so PCCodeX keeps its text. Attributes stay, and a
    // self-closed tag has nothing to mask.
    const Case cases[] = {
        {"<P><PCCode>abc</PCCode><ConnectionCode>xyz</ConnectionCode></P>",
         "<P><PCCode>****</PCCode><ConnectionCode>****</ConnectionCode></P>"},
        {"<PCCode a=\"1\">abc</PCCode><PCCode/><PCCodeX>keep</PCCodeX>",
         "<PCCode a=\"1\">****</PCCode><PCCode/><PCCodeX>keep</PCCodeX>"},
        {"<PCCode>open", "<PCCode>open"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tw::netagent::api::MaskCodes(c.xml), c.masked) << c.xml;

    EXPECT_EQ(tw::netagent::api::CutForLog("short", 10), "short");
    // With 30 bytes and a limit of 10, ten are kept and the other 20 are counted in the note.
    EXPECT_EQ(tw::netagent::api::CutForLog(std::string(30, 'x'), 10), std::string(10, 'x') + "... (20 more bytes)");
}

TEST_F(RequestResponseTest, BytesThatAreNotUtf8AreEscapedForTheLog)
{
    struct Case {
        std::string text;
        std::string logged;
    };
    // Valid sequences of two, three and four bytes pass unchanged, as do tab and newline. The
    // literal after \xFF is split because "b" would otherwise be read as a further hex digit of
    // the escape.
    const Case cases[] = {
        {"plain <A>\t\n", "plain <A>\t\n"},
        {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b\xFE",
         "a\\xFF"
         "b\\xFE"},
        // A lead byte without its continuation, a stray continuation, overlong forms, a surrogate,
        // and a code point past U+10FFFF.
        {"\xC3(", "\\xC3("},
        {"\x80", "\\x80"},
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"end\xE6\x97", "end\\xE6\\x97"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tw::netagent::api::EscapeForLog(c.text), c.logged) << c.logged;
    // A cut never splits a sequence, and what it keeps is escaped.
    EXPECT_EQ(tw::netagent::api::CutForLog("ab\xE6\x97\xA5"
                                           "cd",
                                           3),
              "ab... (5 more bytes)");
    // The limit counts input bytes, not escaped ones: two of the five bytes are kept and grow to
    // eight characters, and three remain. In the check above, a limit of 3 falls inside the
    // three-byte sequence, so the cut moves back to 2 and leaves five.
    EXPECT_EQ(tw::netagent::api::CutForLog("\xFF\xFF\xFF"
                                           "cd",
                                           2),
              "\\xFF\\xFF... (3 more bytes)");
}

TEST_F(RequestResponseTest, CodesAreMaskedWhateverWhiteSpaceTheirTagsCarry)
{
    // XML lets white space end a tag's name and precede an end tag's ">", and the parser also takes it
    // after the "<"; it reads the code in each, so the log must not show it.
    struct Case {
        const char* open;
        const char* close;
    };
    const Case cases[] = {
        {"<PCCode\n>", "</PCCode>"},     {"<PCCode\t>", "</PCCode>"}, {"<PCCode>", "</PCCode >"},
        {"<PCCode\r\n>", "</PCCode\n>"}, {"<\tPCCode>", "</PCCode>"}, {"< PCCode>", "< /PCCode>"},
        {"<\fPCCode>", "</PCCode\v>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open + std::string(c.close));
        const std::string text = answer("Report", std::string(kCommon) + "<Value>" + c.open + "SECRET-7" + c.close +
                                                      "<ConnectionCode\n>CONN-9</ConnectionCode ></Value>");
        RegisterPCResponse response;
        // Parsing comes first to prove that this spelling really delivers the code; without that,
        // the masking checks would say little.
        ASSERT_TRUE(response.parseXMLString(text));
        EXPECT_EQ(response.PCCode.value, "SECRET-7");
        const std::string masked = tw::netagent::api::MaskCodes(text);
        EXPECT_EQ(masked.find("SECRET"), std::string::npos) << masked;
        EXPECT_EQ(masked.find("CONN"), std::string::npos) << masked;
        // The tags must come out exactly as written, white space included, with only the text
        // between them replaced.
        EXPECT_NE(masked.find(std::string(c.open) + "****" + c.close), std::string::npos) << masked;
    }
}

} // namespace
