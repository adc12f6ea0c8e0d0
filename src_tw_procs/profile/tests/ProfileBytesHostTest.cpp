// Profile bytes a front end sends through the core host: only a real profile is written and assigned to a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "profile/tests/RealProfile.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ScopedEnv.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites four existing bytes, high byte first: 0x7FFFFFFF becomes 7F FF FF FF.
void putBe32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// The order of the fields matters, as nothing in the request labels them: the byte count must come
// right before the bytes, then file name, monitor serial, screen and apply flag.
vora::FlexByteArray request(const std::vector<unsigned char>& profile)
{
    vora::FlexByteArray r;
    r.writeInt(1);
    r.writeInt(static_cast<int32_t>(profile.size()));
    r.writeBytes(profile.data(), static_cast<unsigned>(profile.size()));
    r.writeString("junk.icc");
    r.writeString("10000001");
    r.writeString("1920x0"); // the screen of display 2
    r.writeInt(1);
    return r;
}

// Runs the command in a real core process and talks to it through a port. The peer has to be
// authorized before it sends a command, and it is closed before the core is stopped.
class ProfileBytesHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_ = core_.start();
        ASSERT_NE(port_, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port_);
        peer_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        ASSERT_TRUE(peer_->nextFrame().isBytes());
    }
    void TearDown() override
    {
        peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    // Waits for the completion reply, so the files can be examined as soon as this returns. The
    // reply begins with the result code.
    int32_t send(const std::vector<unsigned char>& profile)
    {
        SendCommand(*peer_, "FlexTWCreateAndApplyProfile", request(profile));
        const CoreMessage reply = CoreMessage::until(*peer_, "FlexTWCreateAndApplyProfileComplete");
        vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
        return bytes.readInt();
    }
    std::string written() const { return core_.root() + "/icc/junk.icc"; }
    std::string assignments() const { return readText(core_.root() + "/colorsync/displays.txt"); }

    // Declared before the environment overrides because they need its root() when they are
    // initialised. The process itself starts only in SetUp, when they are all in place.
    CoreProcess core_{{{"20-procs.so", TW_PROCS_MODULE}}};
    // The core inherits these: its display assignments and its temporary files stay in its tree.
    twqz_test::ScopedEnv home_{"HOME", core_.root() + "/home"};
    twqz_test::ScopedEnv tmp_{"TMPDIR", core_.root() + "/home"};
    twqz_test::ScopedEnv colourSync_{"TWQZ_COLORSYNC_DIR", core_.root() + "/colorsync"};
    unsigned short port_ = 0;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
};

// The good profile at the end uses the same name, serial and screen, which shows that the earlier
// refusals come from the bytes alone.
TEST_F(ProfileBytesHost, BytesThatAreNoProfileAreNeitherWrittenNorAssigned)
{
    const std::vector<unsigned char> good = realProfileBytes();
    // The cases below change byte 36 and bytes 128 to 131, so the profile must be longer than
    // that.
    ASSERT_GT(good.size(), 132u);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases = {{"four junk bytes", {1, 2, 3, 4}},
                               {"shorter than a header", std::vector<unsigned char>(good.begin(), good.begin() + 100)},
                               {"size in the header one more", good},
                               {"no acsp at byte 36", good},
                               {"not openable", good}};
    // The three copies of the good profile get one defect each, so that each one reaches a
    // different check.
    putBe32(cases[2].bytes, 0, static_cast<uint32_t>(good.size() + 1));
    cases[3].bytes[36] = 'x';
    putBe32(cases[4].bytes, 128, 0x7FFFFFFF); // a tag count no file can hold

    // Taken once before the loop: no refused case may change the assignments at all.
    const std::string before = assignments();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CODE(vora::kErrorGeneral, send(c.bytes));
        EXPECT_FALSE(fs::exists(written()));
        EXPECT_EQ(assignments(), before);
    }

    // The real profile is written as sent and assigned to the display.
    EXPECT_EQ(send(good), 0);
    EXPECT_EQ(readText(written()), std::string(good.begin(), good.end()));
    EXPECT_NE(assignments().find(written()), std::string::npos) << assignments();
}

} // namespace
