/*
 * Builds request bytes, offers them to a registry and reads back what the frame double recorded.
 * The result of strings() can go straight into offer(), which clears the recorder first. A
 * following sentTo() therefore sees just the messages recorded since that offer began.
 */
#include "tests/ProcsRequests.h"

#include <gtest/gtest.h>

#include "TWProcs.h"

namespace procs_test {

vora::FlexByteArray ProcsRequests::strings(const std::vector<std::string>& values)
{
    vora::FlexByteArray a;
    for (const std::string& s : values)
        a.writeString(s);
    return a;
}

FrameRecorder::Message ProcsRequests::offer(TWProcs* procs, void* mediator, const char* name,
                                            const vora::FlexByteArray& args)
{
    FrameRecorder::clear();
    EXPECT_FALSE(procs->willProcBytes(mediator, name, args.data(), args.size())) << name << " is consumed";
    auto sent = FrameRecorder::messages();
    EXPECT_EQ(sent.size(), 1u) << name;
    // EXPECT_EQ does not leave the function, so an empty list must return here before sent[0] is
    // read.
    if (sent.empty())
        return FrameRecorder::Message{};
    EXPECT_EQ(sent[0].kind, FrameRecorder::BytesAsync);
    EXPECT_EQ(sent[0].mediator, mediator);
    return sent[0];
}

std::vector<FrameRecorder::Message> ProcsRequests::sentTo(void* mediator)
{
    std::vector<FrameRecorder::Message> out;
    for (const auto& m : FrameRecorder::messages())
        if (m.mediator == mediator)
            out.push_back(m);
    return out;
}

} // namespace procs_test
