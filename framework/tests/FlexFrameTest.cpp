// Cutting a byte stream into frames, one byte at a time and all at once.
#include <gtest/gtest.h>

#include "vora/Exception.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"

namespace {

TEST(VoraFlexFrame, HeaderLayout)
{
    std::vector<unsigned char> f = vora::FlexFrame::encodeStrings({"ab", ""}, 0x01020304u, true);
    EXPECT_EQ(f, (std::vector<unsigned char>{19, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1, 1, 2, 0, 'a', 'b', 0, 0}));
    const unsigned char b[] = {9, 8};
    f = vora::FlexFrame::encodeBytes(b, 2, 7, false);
    EXPECT_EQ(f, (std::vector<unsigned char>{15, 0, 0, 0, 1, 0, 1, 0, 7, 0, 0, 0, 0, 9, 8}));
}

TEST(VoraFlexFrame, ByteByByteAndAllAtOnceGiveTheSameFrames)
{
    std::vector<unsigned char> stream;
    for (const auto& s : std::vector<std::vector<std::string>>{{"one"}, {}, {"two", "", "three"}}) {
        auto f = vora::FlexFrame::encodeStrings(s, 5, false);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    auto decode = [&](std::size_t chunk) {
        vora::FlexFrameReader reader;
        std::vector<std::vector<std::string>> out;
        vora::FlexFrame frame;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            reader.append(stream.data() + i, std::min(chunk, stream.size() - i));
            while (reader.next(frame))
                out.push_back(frame.strings());
        }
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
    const unsigned char huge[] = {0xFF, 0xFF, 0xFF, 0x7F};
    reader.append(huge, 4);
    vora::FlexFrame frame;
    EXPECT_THROW(reader.next(frame), vora::exception) << "no waiting for 2 GiB that may never come";
}

} // namespace
