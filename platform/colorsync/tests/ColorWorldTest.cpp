// Colour worlds against LittleCMS's own transform of the same chain, made in its default context.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestProfiles.h"
#include "colorsync/ColorWorld.h"
#include "colorsync/ProfileRef.h"
#include "twqz_test/TempDir.h"

using namespace twqz::colorsync;

namespace {

// One step of a chain under test. The test opens the named file and hands the same intent and tag
// to plainTransform and to ColorWorld, so the two sides of the comparison describe one chain.
struct Link {
    std::string profile; // file name in the test folder
    std::uint32_t intent;
    TransformTag tag;
};

// What a set of profiles is for LittleCMS: a profile used PCS-to-PCS is passed in and out again.
cmsHTRANSFORM plainTransform(const std::vector<const ProfileRef*>& profiles, const std::vector<Link>& links)
{
    // The chain can be longer than the links: in, through and out give four handles, source,
    // proof, proof and destination, with the through intent entered twice. The arrays below are
    // therefore sized from chain.size().
    std::vector<cmsHPROFILE> chain;
    std::vector<cmsUInt32Number> intents;
    for (std::size_t i = 0; i < links.size(); ++i)
        for (int k = 0; k < (links[i].tag == TransformTag::PCSToPCS ? 2 : 1); ++k) {
            chain.push_back(profiles[i]->handle());
            intents.push_back(links[i].intent);
        }
    std::vector<cmsBool> bpc(chain.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(chain.size(), 1.0);
    // The null context is LittleCMS's default one, which keeps the plug-in of TransformContext out
    // of the reference. Black-point compensation is off and the adaptation state is 1.0 for each
    // handle in the chain.
    return cmsCreateExtendedTransform(nullptr, static_cast<cmsUInt32Number>(chain.size()), chain.data(), bpc.data(),
                                      intents.data(), adaptation.data(), nullptr, 0, TYPE_RGB_16, TYPE_RGB_16,
                                      cmsFLAGS_NOCACHE);
}

// Every node of the 33-level table LittleCMS samples a 16-bit RGB transform on (at a node the table gives the node's
// value, so equal outputs there are an equal table), then colours between the nodes and both ends.
std::vector<std::uint16_t> probes()
{
    std::vector<std::uint16_t> rgb;
    // Rounds to the nearest 16-bit level: node(1) is 2048 from 2047.97, node(16) is 32768 from
    // 32767.5 and node(32) is 65535.
    auto node = [](int i) { return static_cast<std::uint16_t>(std::floor(i * 65535.0 / 32.0 + 0.5)); };
    for (int r = 0; r < 33; ++r)
        for (int g = 0; g < 33; ++g)
            for (int b = 0; b < 33; ++b)
                rgb.insert(rgb.end(), {node(r), node(g), node(b)});
    // Step 15 already gives 65535 before the offset, so the cast wraps there: red 66536 becomes
    // 1000, green 65612 becomes 76 and blue 68035 becomes 2499.
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b)
                rgb.insert(rgb.end(),
                           {static_cast<std::uint16_t>(r * 4369 + 1001), static_cast<std::uint16_t>(g * 4369 + 77),
                            static_cast<std::uint16_t>(b * 4369 + 2500)});
    // Black, white, full red and one mixed colour bring the total to 35937 + 4096 + 4 = 40037
    // colours.
    rgb.insert(rgb.end(), {0, 0, 0, 65535, 65535, 65535, 65535, 0, 0, 1, 65534, 32768});
    return rgb;
}

} // namespace

// The comparison is exact, with no tolerance: a single 16-bit step of difference in one channel of
// one probe fails the case.
TEST(ColorWorld, ConvertsEveryColourAsLittleCmsOwnTransformOfTheSameChainDoes)
{
    twqz_test::TempDir dir;
    const cmsCIExyYTRIPLE wide = {{0.70, 0.29, 1.0}, {0.17, 0.75, 1.0}, {0.14, 0.05, 1.0}};
    const cmsCIExyYTRIPLE narrow = {{0.60, 0.34, 1.0}, {0.31, 0.56, 1.0}, {0.16, 0.08, 1.0}};
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> files = {
        {"srgb.icc", twqz_test_icc::writeSRGB},
        {"linear.icc", twqz_test_icc::writeLinearSRGB},
        {"wide.icc", [&](const std::string& p) { twqz_test_icc::writeMatrixShaper(p, wide, 1.8, 1.8, 1.8); }},
        {"mixed.icc", [&](const std::string& p) { twqz_test_icc::writeMatrixShaper(p, narrow, 1.8, 2.0, 2.4); }},
        {"tabulated.icc", twqz_test_icc::writeTabulated},
        {"table-based.icc", twqz_test_icc::writeTableBased},
    };
    for (const auto& f : files)
        f.second(dir.file(f.first));

    const auto in = TransformTag::DeviceToPCS, through = TransformTag::PCSToPCS, out = TransformTag::PCSToDevice;
    // Intents are the ICC numbers: 0 perceptual, 1 relative colorimetric, 2 saturation, 3 absolute
    // colorimetric. Each link carries its own, so a chain may mix them.
    const struct {
        const char* name;
        std::vector<Link> links;
    } cases[] = {
        {"proofed on the source, relative", {{"wide.icc", 0, in}, {"wide.icc", 1, through}, {"srgb.icc", 0, out}}},
        {"proofed on the source, absolute", {{"mixed.icc", 0, in}, {"mixed.icc", 3, through}, {"srgb.icc", 0, out}}},
        {"proofed on another profile", {{"srgb.icc", 0, in}, {"wide.icc", 2, through}, {"mixed.icc", 0, out}}},
        {"two profiles", {{"wide.icc", 0, in}, {"srgb.icc", 0, out}}},
        {"a profile to itself", {{"srgb.icc", 0, in}, {"srgb.icc", 0, out}}},
        {"curves given as tables", {{"tabulated.icc", 0, in}, {"tabulated.icc", 1, through}, {"wide.icc", 1, out}}},
        {"a linear source", {{"linear.icc", 0, in}, {"linear.icc", 1, through}, {"srgb.icc", 0, out}}},
        {"a source built on a table", {{"table-based.icc", 0, in}, {"srgb.icc", 1, out}}},
    };
    const std::vector<std::uint16_t> colours = probes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Owns the profiles of this case. The two lists below hold bare pointers to them, which
        // stay good while this vector grows because the unique_ptr moves and the profile does not.
        std::vector<std::unique_ptr<ProfileRef>> opened;
        std::vector<const ProfileRef*> profiles;
        std::vector<ProfileSetEntry> set;
        for (const Link& l : c.links) {
            opened.push_back(ProfileRef::open(dir.file(l.profile)));
            ASSERT_NE(opened.back(), nullptr);
            profiles.push_back(opened.back().get());
            set.push_back({l.intent, l.tag, opened.back().get()});
        }
        const auto world = ColorWorld::concatenate(set);
        ASSERT_NE(world, nullptr);
        cmsHTRANSFORM plain = plainTransform(profiles, c.links);
        ASSERT_NE(plain, nullptr);
        // A copy of the probes, since matchRGB16 overwrites its input while cmsDoTransform writes
        // to a separate buffer. Both take a count of colours, hence the division by 3.
        std::vector<std::uint16_t> expected(colours.size()), made = colours;
        cmsDoTransform(plain, colours.data(), expected.data(), static_cast<cmsUInt32Number>(colours.size() / 3));
        cmsDeleteTransform(plain);
        ASSERT_TRUE(world->matchRGB16(made.data(), made.size() / 3));
        // Starts past the end so that the first mismatch replaces it. Counting first gives one
        // failure per case instead of thousands; value index 7 is reported as colour 2.
        std::size_t differing = 0, first = made.size();
        for (std::size_t i = 0; i < made.size(); ++i)
            if (made[i] != expected[i]) {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "first at colour " << first / 3;
    }
}
