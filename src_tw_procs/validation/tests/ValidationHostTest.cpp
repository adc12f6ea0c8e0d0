// The RGB ideal-value commands through the real core host and its procs plug-in, as a front end sees them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "TestProfiles.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace {

const char* const kReply = "ReturnFlexTWValidationCalcRGBPatchIdealValues";

// Starts a real host with the procs plug-in for each test and talks to it over one authorised
// connection. call() takes the next frame as the answer, so a test must send one command at a time
// and leave no reply unread.
class ValidationHost : public ::testing::Test {
protected:
    ValidationHost() : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}})
    {
        const unsigned short port = core_.start();
        EXPECT_NE(port, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        peer_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        // Taking the answer to the authorisation here keeps call() from mistaking it for the first
        // reply.
        EXPECT_TRUE(peer_->nextFrame().isBytes());
    }
    ~ValidationHost() override
    {
        // The connection ends before the host is stopped, and the host must exit with 0.
        peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    // The reply's name and its values after the name.
    std::pair<std::string, std::vector<unsigned char>> call(const char* name, const vora::FlexByteArray& args)
    {
        vora::FlexByteArray message;
        message.writeString(name);
        message.writeBytes(args.data(), static_cast<unsigned>(args.size()));
        peer_->sendBytes(message);
        vora::FlexFrame f = peer_->nextFrame();
        vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
        const std::string replyName = b.readString();
        const unsigned long rest = b.bytesAvailable();
        // What follows the name is cut from the payload's tail: with 52 bytes left after the name,
        // the last 52 are returned.
        return {replyName, std::vector<unsigned char>(f.payload.end() - static_cast<long>(rest), f.payload.end())};
    }

    static void writeWhite(vora::FlexByteArray& b, const validation_test::XYZ& w)
    {
        for (double v : w)
            b.writeDouble(v, 6);
    }
    static void onePatch(vora::FlexByteArray& b, double r, double g, double bl)
    {
        b.writeInt(1);
        b.writeDouble(r, 6);
        b.writeDouble(g, 6);
        b.writeDouble(bl, 6);
    }
    // Returns the doubles that follow the leading count, whatever that count says, so a test can
    // compare the two: one patch gives a count of 1 and six doubles.
    static std::vector<double> values(const std::vector<unsigned char>& bytes, int32_t* count)
    {
        vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
        *count = b.readInt();
        std::vector<double> out;
        while (b.bytesAvailable() >= 8)
            out.push_back(b.readDouble());
        return out;
    }

    CoreProcess core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
};

} // namespace

TEST_F(ValidationHost, NoPatchesReplyTheCountAlone)
{
    vora::FlexByteArray applied;
    writeWhite(applied, {95, 100, 108});
    applied.writeString("10000001");
    applied.writeString("1920x0");
    applied.writeBool(true);
    applied.writeInt(0);
    const auto a = call("FlexTWValidationCalcRGBPatchIdealValues", applied);
    EXPECT_EQ(a.first, kReply);
    EXPECT_EQ(a.second, (std::vector<unsigned char>{0, 0, 0, 0}));

    vora::FlexByteArray named;
    writeWhite(named, {95, 100, 108});
    named.writeBool(true);
    // The test creates no such file: with no patches the reply is still the bare count.
    named.writeString(core_.root() + "/none.icc");
    named.writeInt(0);
    const auto b = call("FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile", named);
    EXPECT_EQ(b.first, kReply);
    EXPECT_EQ(b.second, (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST_F(ValidationHost, BothRoutesGiveTheProfilesWhiteAtItsLuminance)
{
    validation_test::ProfileSpec spec;
    spec.luminance = 160;
    const std::string path = core_.root() + "/display.icc";
    ASSERT_TRUE(validation_test::writeProfile(path, spec));
    // With the default white this is 152.08, 160, 174.24, the XYZ expected back for RGB 1, 1, 1.
    const validation_test::XYZ white = {160 * spec.white[0], 160 * spec.white[1], 160 * spec.white[2]};

    // A path: the transform route; a description carrying the same bytes: the tone-curve route.
    vora::FlexByteArray byPath;
    writeWhite(byPath, white);
    byPath.writeBool(true);
    byPath.writeString(path);
    onePatch(byPath, 1, 1, 1);

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vora::FlexByteArray described;
    writeWhite(described, white);
    // False means that no path follows; the profile travels inside the message as a byte count and
    // the bytes themselves, followed by its name.
    described.writeBool(false);
    described.writeInt(1);
    described.writeInt(static_cast<int32_t>(bytes.size()));
    described.writeBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
    described.writeString("Validation Display.icc");
    described.writeString("10000001");
    described.writeString("1920x0");
    described.writeInt(0);
    onePatch(described, 1, 1, 1);

    // Both requests must yield the same figures; the trace tells which one failed.
    for (const vora::FlexByteArray* args : {&byPath, &described}) {
        SCOPED_TRACE(args == &byPath ? "path" : "description");
        const auto r = call("FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile", *args);
        ASSERT_EQ(r.first, kReply);
        int32_t count = 0;
        const std::vector<double> v = values(r.second, &count);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(v.size(), 6u);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(v[k], white[k], 0.02) << k;
        // The last three values are Lab against the given white. The patch is that white itself,
        // so L is 100 and a and b are 0.
        EXPECT_NEAR(v[3], 100.0, 0.01);
        EXPECT_NEAR(v[4], 0.0, 0.01);
        EXPECT_NEAR(v[5], 0.0, 0.01);
    }
}
