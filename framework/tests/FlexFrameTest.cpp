// Cutting a byte stream into frames, one byte at a time and all at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vora/Exception.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"

namespace {

TEST(VoraFlexFrame, HeaderLayout)
{
    // The length 19 covers the whole frame: 13 header bytes and 6 of payload. After it come the
    // protocol 1, the kind 0, the thread id with its low byte first, and the reply flag. The
    // strings follow as 2, 0, 'a', 'b' and, for the empty one, 0, 0.
    std::vector<unsigned char> f = vora::FlexFrame::encodeStrings({"ab", ""}, 0x01020304u, true);
    EXPECT_EQ(f, (std::vector<unsigned char>{19, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1, 1, 2, 0, 'a', 'b', 0, 0}));
    const unsigned char b[] = {9, 8};
    f = vora::FlexFrame::encodeBytes(b, 2, 7, false);
    EXPECT_EQ(f, (std::vector<unsigned char>{15, 0, 0, 0, 1, 0, 1, 0, 7, 0, 0, 0, 0, 9, 8}));
}

TEST(VoraFlexFrame, ByteByByteAndAllAtOnceGiveTheSameFrames)
{
    std::vector<unsigned char> stream;
    // The frames take 18, 13 and 27 bytes, 58 in all. The middle one is a bare header, so a reader
    // that waits for a payload would miss it.
    for (const auto& s : std::vector<std::vector<std::string>>{{"one"}, {}, {"two", "", "three"}}) {
        auto f = vora::FlexFrame::encodeStrings(s, 5, false);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Feeds the stream to a fresh reader in pieces of the given size and takes out what is
    // complete after each piece. The inner loop is needed because one piece may finish several
    // frames; with 5 bytes at a time the last piece has 3.
    auto decode = [&](std::size_t chunk) {
        vora::FlexFrameReader reader;
        std::vector<std::vector<std::string>> out;
        vora::FlexFrame frame;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            reader.append(stream.data() + i, std::min(chunk, stream.size() - i));
            while (reader.next(frame))
                out.push_back(frame.strings());
        }
        // Nothing may be left over once the last frame is out, or the reader has miscounted a
        // frame's length.
        EXPECT_EQ(reader.pending(), 0u);
        return out;
    };
    auto whole = decode(stream.size());
    EXPECT_EQ(whole, (std::vector<std::vector<std::string>>{{"one"}, {}, {"two", "", "three"}}));
    EXPECT_EQ(decode(1), whole);
    EXPECT_EQ(decode(5), whole);
}

TEST(VoraFlexFrame, BadLengthIsRefusedAsSoonAsItIsRead)
{
    vora::FlexFrameReader reader;
    // Read with the low byte first this is 0x7FFFFFFF. The rest of the header is not there yet, so
    // the reader must judge the length on its own.
    const unsigned char huge[] = {0xFF, 0xFF, 0xFF, 0x7F};
    reader.append(huge, 4);
    vora::FlexFrame frame;
    EXPECT_THROW(reader.next(frame), vora::exception) << "no waiting for 2 GiB that may never come";
}

std::vector<unsigned char> bytesFrame(const std::string& text)
{
    return vora::FlexFrame::encodeBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 3, false);
}

// An empty message may have a null data pointer, which must not be used to build a string, so that
// case is answered separately.
std::string textOf(const vora::FlexByteArray& message)
{
    return message.size() ? std::string(reinterpret_cast<const char*>(message.data()), message.size()) : std::string();
}

TEST(VoraFlexFrame, BytesPayloadsComeBackAsMessagesAndStringsPayloadsAsBefore)
{
    std::vector<unsigned char> stream = bytesFrame("first");
    for (const auto& f : {vora::FlexFrame::encodeStrings({"x", "y"}, 4, true), bytesFrame("")}) {
        stream.insert(stream.end(), f.begin(), f.end());
    }
    vora::FlexFrameReader reader;
    reader.append(stream);
    vora::FlexFrame frame;
    vora::FlexByteArray message;
    ASSERT_TRUE(reader.next(frame, message));
    EXPECT_TRUE(frame.isBytes());
    EXPECT_EQ(frame.threadId, 3u);
    // This form of next hands a bytes payload over in message and leaves frame.payload empty. A
    // strings payload stays in the frame, and message is then emptied, even if it held the frame
    // before.
    EXPECT_TRUE(frame.payload.empty());
    EXPECT_EQ(textOf(message), "first");
    ASSERT_TRUE(reader.next(frame, message));
    EXPECT_FALSE(frame.isBytes());
    EXPECT_TRUE(frame.replyFlag);
    EXPECT_EQ(frame.strings(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(message.size(), 0u) << "no message left over from the frame before";
    ASSERT_TRUE(reader.next(frame, message));
    EXPECT_TRUE(frame.isBytes());
    EXPECT_EQ(message.size(), 0u);
    // An empty bytes frame is still a message; it is told from "no frame yet" by the result of
    // next, not by its data.
    EXPECT_EQ(message.data(), nullptr);
    EXPECT_FALSE(reader.next(frame, message));
    EXPECT_EQ(reader.pending(), 0u);
}

TEST(VoraFlexFrame, MessageStillHeldKeepsItsBytesWhileTheReaderGoesOn)
{
    // Ways the reader could write where a held message lies: reading on from the start of a used-up
    // buffer, growing it for a large frame, filling it a few bytes at a time.
    struct Case {
        const char* what;
        std::vector<std::string> after;
        // Bytes per append; 0 stands for all at once. With 40000 the 70013-byte frame comes in
        // pieces of 40000 and 30013, and with 5 the 23-byte frame comes in four pieces of 5 and
        // one of 3.
        std::size_t cut;
    };
    const std::string big(70000, 'b');
    const Case cases[] = {
        {"buffer used up, then small frames", {"s1", "s2", "s3"}, 0},
        {"a large frame in two reads", {big}, 40000},
        {"a small frame a few bytes at a time", {"tail-frame"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vora::FlexFrameReader reader;
        vora::FlexFrame frame;
        // Taken from the first frame and left alone through all later reads. The later frames go
        // into a message of their own, since reusing this one would let go of the bytes under
        // test.
        vora::FlexByteArray held;
        reader.append(bytesFrame("kept bytes"));
        ASSERT_TRUE(reader.next(frame, held));
        std::vector<unsigned char> rest;
        for (const std::string& text : c.after) {
            std::vector<unsigned char> f = bytesFrame(text);
            rest.insert(rest.end(), f.begin(), f.end());
        }
        std::vector<std::string> got;
        vora::FlexByteArray message;
        const std::size_t cut = c.cut ? c.cut : rest.size();
        for (std::size_t at = 0; at < rest.size(); at = std::min(rest.size(), at + cut)) {
            reader.append(rest.data() + at, std::min(cut, rest.size() - at));
            while (reader.next(frame, message))
                got.push_back(textOf(message));
        }
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(textOf(held), "kept bytes");
        vora::FlexByteArray copy = held;
        // Lets go of the original before the copy is read, so the copy cannot pass by leaning on
        // it.
        held = vora::FlexByteArray();
        EXPECT_EQ(textOf(copy), "kept bytes") << "a copy owns its bytes";
    }
}

} // namespace
