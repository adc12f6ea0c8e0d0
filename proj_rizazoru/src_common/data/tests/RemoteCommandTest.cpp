/*
 * Checks both directions of the remote-command block: records read from a server's reply into
 * responses, and results written back as requests. Reading gives the responses the serial and
 * product of the monitor and sorts them by priority, so the tests look them up by sorted position,
 * not by their place in the reply. Writing is checked on the exact text, including dates with
 * their time-zone offset. One test covers the step between, where a result is set from the command
 * it answers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/RemoteCommand.h"
#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "tw/XMLDocument.h"
#include "twqz_test/ScopedEnv.h"

namespace {

using tw::netagent::data::RemoteCommand;

std::string reply(const std::string& records)
{
    return "<Monitor><MonitorSerial>12345678</MonitorSerial><MonitorProduct>CX271</MonitorProduct>" + records +
           "</Monitor>";
}

// The caller supplies the document, so it still exists while the returned block is used. Failures
// are reported with EXPECT because the fatal ASSERT forms need a function that returns void.
std::unique_ptr<RemoteCommand> readReply(const std::string& text, tw::XMLDocument& document)
{
    EXPECT_TRUE(document.parseXMLString(text));
    auto block = std::make_unique<RemoteCommand>();
    EXPECT_TRUE(block->parseXMLElement(document.rootElement()));
    return block;
}

TEST(RemoteCommandTest, CommandsAreOrderedByPriorityAndCarryTheBlocksMonitor)
{
    tw::XMLDocument document;
    auto block = readReply(reply("<Record><Command>6</Command><RemoteIDCode>r6</RemoteIDCode></Record>"
                                 "<Record><Command>1</Command><RemoteIDCode>r1</RemoteIDCode></Record>"
                                 "<Record><Command>4</Command><ReflectTiming>2</ReflectTiming></Record>"
                                 "<Record><Command>9</Command></Record>"),
                           document);
    std::vector<unsigned> order;
    for (const auto& response : block->responses) {
        order.push_back(response->Command.value);
        EXPECT_EQ(response->serial.value, "12345678");
        EXPECT_EQ(response->product.value, "CX271");
        EXPECT_TRUE(response->serial.present && response->product.present);
    }
    // Command 9, which is none of the known kinds, comes out first although it was last in the
    // reply.
    EXPECT_EQ(order, (std::vector<unsigned>{9, 4, 1, 6}));
    // A record's other values move with it: position 1 is command 4, whose record held
    // ReflectTiming 2.
    EXPECT_EQ(block->responses[1]->ReflectTiming.value, 2u);
    ASSERT_EQ(block->responseWithType(RemoteCommand::Cancel).size(), 1u);
    EXPECT_EQ(block->responseWithType(RemoteCommand::Cancel)[0]->RemoteIDCode.value, "r1");
    EXPECT_TRUE(block->responseWithType(RemoteCommand::AssetInfo).empty());

    // One command of each kind.
    tw::XMLDocument all;
    // Given in mixed order, the six kinds must come out as 4, 2, 3, 5, 1, 6, so the priority does
    // not follow the command numbers.
    auto each = readReply(reply("<Record><Command>6</Command></Record><Record><Command>5</Command></Record>"
                                "<Record><Command>1</Command></Record><Record><Command>3</Command></Record>"
                                "<Record><Command>2</Command></Record><Record><Command>4</Command></Record>"),
                          all);
    order.clear();
    for (const auto& response : each->responses)
        order.push_back(response->Command.value);
    EXPECT_EQ(order, (std::vector<unsigned>{4, 2, 3, 5, 1, 6}));
}

TEST(RemoteCommandTest, RecordsWithMissingOrBadElementsAreStillRead)
{
    tw::XMLDocument document;
    auto block = readReply(
        reply("<Record><Command>5</Command><ForceExecutionDate>2016-04-01 09:05:07</ForceExecutionDate></Record>"
              "<Record><RemoteIDCode>none</RemoteIDCode></Record>"
              "<Record><Command>2</Command><ForceExecutionDate>2016/04/01 09:05</ForceExecutionDate>"
              "<AssetInfo Version=\"1\"><Asset1>desk 4</Asset1></AssetInfo></Record>"),
        document);
    ASSERT_EQ(block->responses.size(), 3u);
    // A record without a command gets priority 0 and so moves to the front, although it was second
    // in the reply.
    const RemoteCommand::Response& noCommand = *block->responses[0];
    EXPECT_FALSE(noCommand.Command.present);
    EXPECT_EQ(noCommand.RemoteIDCode.value, "none");
    EXPECT_EQ(RemoteCommand::priorityOf(noCommand.Command.value), 0u);

    const RemoteCommand::Response& asset = *block->responses[1];
    EXPECT_EQ(asset.Command.value, 2u);
    // A date with slashes and no seconds is not accepted; the field is left absent while the rest
    // of the record is kept.
    EXPECT_FALSE(asset.ForceExecutionDate.present);
    EXPECT_TRUE(asset.AssetInfo.present);
    EXPECT_EQ(asset.AssetInfo.value.Asset1.value, "desk 4");
    EXPECT_FALSE(asset.MonitorConfiguration.present);

    const RemoteCommand::Response& pre = *block->responses[2];
    ASSERT_TRUE(pre.ForceExecutionDate.present);
    // The reply's date is taken digit for digit, without a time-zone shift.
    EXPECT_EQ(pre.ForceExecutionDate.value, Poco::DateTime(2016, 4, 1, 9, 5, 7));
    EXPECT_FALSE(pre.AssetInfo.present);
}

TEST(RemoteCommandTest, NoResultsWriteNoElement)
{
    tw::XMLDocument document;
    tw::XMLElement parent = document.appendChild("Monitor");
    RemoteCommand block;
    // An invalid element is the sign that nothing was written; the parent stays as it was.
    EXPECT_FALSE(block.appendXMLElement(parent).isValid());
    EXPECT_EQ(document.toXMLString(false, false), "<Monitor/>");
}

TEST(RemoteCommandTest, ResultRecordWritesItsElementsInOrder)
{
    // Berlin is two hours ahead of UTC in July and one in December, so 10:00 becomes 12:00 with
    // offset 120 and 11:00 with offset 60.
    twqz_test::ScopedEnv zone("TZ", "Europe/Berlin");
    RemoteCommand block;
    auto result = std::make_unique<RemoteCommand::Request>();
    result->Command = {RemoteCommand::UploadMonitorInfo, true};
    // A summer send date beside a winter completion date: each carries the offset in force then.
    result->ClientSendDate = {Poco::DateTime(2016, 7, 1, 10, 0, 0), true};
    result->CompletionDate = {Poco::DateTime(2016, 12, 1, 10, 0, 0), true};
    // 0x40000001 is written in decimal, as 1073741825.
    result->CommandResult = {tw::netagent::ResultMonitorControlFailed, true};
    // The cast keeps the code unsigned; as a signed 32-bit number the expected 2147483649 would
    // come out negative.
    result->addInformation(tw::netagent::information_type::DxError,
                           static_cast<std::uint32_t>(tw::netagent::device::kDeviceOutOfRange));
    block.appendRequest(std::move(result));
    ASSERT_EQ(block.requestWithType(RemoteCommand::UploadMonitorInfo).size(), 1u);
    EXPECT_TRUE(block.requestWithType(RemoteCommand::Cancel).empty());

    tw::XMLDocument document;
    tw::XMLElement parent = document.appendChild("Monitor");
    ASSERT_TRUE(block.appendXMLElement(parent).isValid());
    EXPECT_EQ(document.toXMLString(false, false),
              "<Monitor><RemoteCommand><Record>"
              "<Command>3</Command>"
              "<ClientSendDate TimezoneOffset=\"120\">2016-07-01 12:00:00</ClientSendDate>"
              "<CompletionDate TimezoneOffset=\"60\">2016-12-01 11:00:00</CompletionDate>"
              "<CommandResult>1073741825</CommandResult>"
              "<Information Type=\"DxError\">2147483649</Information>"
              "</Record></RemoteCommand></Monitor>");
}

TEST(RemoteCommandTest, SetTakesTheCommandAndStampsTheCompletion)
{
    RemoteCommand::Response command;
    command.Command = {RemoteCommand::Cancel, true};
    command.RemoteIDCode = {"ID-1", true};
    RemoteCommand::Request result;
    // Taken before the call, so the completion time that set stamps from the clock cannot be
    // earlier.
    const Poco::DateTime before;
    // The send date is handed in and lies well before the time of the run, so a mix-up with the
    // completion date would show.
    result.set(&command, Poco::DateTime(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(result.Command.value, 1u);
    EXPECT_TRUE(result.RemoteIDCode.present);
    EXPECT_EQ(result.RemoteIDCode.value, "ID-1");
    EXPECT_EQ(result.ClientSendDate.value, Poco::DateTime(2020, 1, 2, 3, 4, 5));
    EXPECT_GE(result.CompletionDate.value, before);
    EXPECT_TRUE(result.CompletionDate.present);
    EXPECT_FALSE(result.selfCalibrationResult.present);

    result.addInformation("TWNetError", std::string("70002"));
    result.addInformation("SelfCalibrationError", 7u);
    ASSERT_EQ(result.information.size(), 2u);
    EXPECT_EQ(result.information[1].type, "SelfCalibrationError");
    // The number 7 is stored as text, like a value that was given as a string.
    EXPECT_EQ(result.information[1].value, "7");
}

} // namespace
