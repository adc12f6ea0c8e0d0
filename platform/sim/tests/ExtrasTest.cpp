/*
 * Checks the parts around the simulated monitors: EDID bytes, the wrapper that turns faults and
 * exceptions into result codes, the sweeping of leftover temporary files, self-calibration, and
 * the adding and installing of worlds. The fixture tests work on a ready-made world. The
 * self-calibration tests install small worlds of their own, setting TWQZ_SIM_DIR to the folder
 * first and then fetching the world through World::current(). Several tests also check that a
 * refused change leaves the files on disk as they were.
 */
#include "SimFixture.h"

#include "sim/AtomicFile.h"
#include "sim/CallGuard.h"
#include "sim/DefaultWorld.h"
#include "sim/Edid.h"
#include "sim/Record.h"
#include "sim/SelfCalibration.h"
#include "sim/SimResultCodes.h"
#include "sim/WorldConfig.h"
#include "tempfile/TemporaryFile.h"
#include "twqz_test/ResultCodeAssert.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace twqz::sim;

TEST_F(SimFixture, EdidCarriesSerialProductSizeAndPrimaries)
{
    auto e = world_->edid(2);
    ASSERT_EQ(e.size(), 128u);
    unsigned sum = 0;
    for (auto b : e)
        sum += b;
    // The last byte of an EDID block is chosen so that all 128 bytes add up to a multiple of 256.
    EXPECT_EQ(sum % 256, 0u);
    // The 18-byte descriptors start at 54, 72, 90 and 108, and their text begins five bytes in: 72
    // + 5 = 77 for the serial, 108 + 5 = 113 for the product name.
    EXPECT_EQ(std::string(e.begin() + 77, e.begin() + 85), "10000001");
    EXPECT_EQ(std::string(e.begin() + 113, e.begin() + 118), "RK122");
    // The active size is split: the low eight bits have their own byte, the upper four sit in the
    // high half of a shared one. 3840 is 0xF00, so byte 56 is 0x00 and the high half of byte 58 is
    // 0xF.
    EXPECT_EQ(e[56] | ((e[58] >> 4) << 8), 3840);
    EXPECT_EQ(e[59] | ((e[61] >> 4) << 8), 2160);
    // Ten-bit chromaticity in units of 1/1024, with the two lowest bits packed into byte 25. 0.68
    // becomes 696, which reads back as 0.6797, hence the tolerance of 0.001.
    unsigned redX = (e[27] << 2) | (e[25] >> 6);
    EXPECT_NEAR(redX / 1024.0, 0.68, 0.001);
    // Low byte first. The cast comes before the shift by 24 because a byte of 128 or more would
    // overflow a signed int there.
    std::uint32_t serial = e[12] | (e[13] << 8) | (e[14] << 16) | (std::uint32_t(e[15]) << 24);
    EXPECT_EQ(serial, 10000001u);
    world_->setPlugged(kBuiltin, false);
    EXPECT_TRUE(world_->edid(2).empty());
}

TEST_F(SimFixture, CallGuardAnswersFaultsMapsErrorsAndJournals)
{
    world_->setJournal(true);
    int ran = 0;
    EXPECT_EQ(CallGuard::run("DxCtrlGetGain", "s=10000001",
                             [&](World& w) {
                                 ++ran;
                                 // A value returned by the body becomes the result of the call,
                                 // and the journal spells it in hex: 1023 is the 0x000003FF looked
                                 // for below.
                                 return static_cast<std::int32_t>(w.monitor(kBuiltin)->getNumber("Gain"));
                             }),
              1023);
    EXPECT_EQ(CallGuard::run("DxCtrlGetFrontLUTSize", "", [&](World& w) { w.monitor(kPlain)->get("FrontLUT"); }),
              twqz::sim::kFailure);
    // A value the store refuses gives kBadArgument, whereas the family that cannot be read above
    // and the unknown serial below give kFailure.
    EXPECT_EQ(CallGuard::run("DxCtrlSetGain", "",
                             [&](World& w) {
                                 w.monitor(kBuiltin)->set("Gain", {2000, 0, 0});
                             }),
              twqz::sim::kBadArgument);
    EXPECT_EQ(CallGuard::run("DxCtrlGetGain", "", [&](World& w) { w.monitor("00000000"); }), twqz::sim::kFailure);
    // The count starts here, so the two earlier DxCtrlGetGain calls do not matter and the next one
    // is number 1. It is answered before its body runs, which is why ran stays at 1.
    world_->addFault({"DxCtrlGetGain", 1, twqz::sim::kNoData});
    EXPECT_EQ(CallGuard::run("DxCtrlGetGain", "", [&](World&) { ++ran; }), twqz::sim::kNoData);
    EXPECT_EQ(ran, 1);
    auto lines = world_->hooks().journal();
    // One line for each of the five runs, whether it succeeded, threw or was answered by a fault.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("DxCtrlGetGain\ts=10000001\t0x000003FF"), std::string::npos) << lines[0];
    // The journal spells the result code in hex.
    EXPECT_NE(lines[4].find(twqz_test::hexCode(twqz::sim::kNoData)), std::string::npos) << lines[4];
}

TEST_F(SimFixture, TemporaryFilesOfKilledWritersAreSweptOnOpen)
{
    // Two name patterns of unfinished saves, a ".tmp-" suffix and a bare random one; opening a
    // World must remove both.
    std::string stray = folder() + "/monitor-10000001.xml.tmp-abc123";
    const std::string killed = folder() + "/monitor-10000001.xml.Ab12Cd";
    for (const std::string& path : {stray, killed})
        std::ofstream(path) << "<monitor";
    // One a running save holds stays.
    std::string held;
    // The descriptor stays open until the sweep has been checked, because being held is what sets
    // this file apart from the two above.
    const int heldFd = twqz::TemporaryFile::create(folder() + "/world.xml", &held);
    ASSERT_GE(heldFd, 0);
    World reopened(folder());
    EXPECT_FALSE(AtomicFile::read(stray));
    EXPECT_FALSE(AtomicFile::read(killed));
    EXPECT_TRUE(AtomicFile::read(held));
    ::close(heldFd);
    // The real store beside the leftovers must survive the sweep and still load.
    EXPECT_EQ(reopened.monitor(kBuiltin)->getNumber("Power"), 1);
}

// A colour-mode monitor with third-generation targets and fourth-generation results.
TEST(SelfCalibrationRecords, ColourModeMonitorFillsTheV4Records)
{
    twqz_test::TempDir dir;
    std::string folder = dir.path() + "/sim";
    twqz_test::ScopedEnv env("TWQZ_SIM_DIR", folder);
    World::install(folder, R"(<world>
  <time scale="0"/>
  <models>
    <model product="RK119" modes="colour" modeCount="5" selfTargets="3" selfCalDurationMs="0">
      <primaries red="0.66 0.32" green="0.28 0.64" blue="0.15 0.06" white="0.3127 0.329"/>
      <luminance steps="0 100" cd="40 400"/>
      <sensor device="9" mismatch="1.05 0 0 0 0.97 0 0 0 1.1"/>
      <features>Brightness Gain SelfCalibration SelfTargetEnable</features>
    </model>
  </models>
  <displays><display id="1" width="1920" height="1200"/></displays>
  <monitors><monitor serial="30000001" product="RK119" display="1"/></monitors>
</world>)");
    auto world = World::current();
    auto m = world->monitor("30000001");
    Record target(588);
    target.put<std::uint8_t>(0, 1);
    // The double at offset 4 below is the wanted luminance, 100 cd/m2; the result record keeps its
    // measured luminance at the same offset.
    target.put<std::uint16_t>(2, 60000);
    target.put<double>(4, 100.0);
    target.putColourXYZxy(12, 0, 0, 0, 0.3127, 0.329);
    target.put<std::int32_t>(580, 9); // gamma 2.2
    m->setBytes("SelfCalibrationTargetV3", target.bytes(), 0, MonitorState::slotKeyForTarget(1));
    // One bit per target: 1 << 1 enables target 1 alone, so target 0 must stay without a result.
    m->setNumber("SelfTargetEnable", 1 << 1);
    // Entry i names the colour mode paired with target i, and 4294967295, the largest 32-bit
    // value, stands for no mode. Target 1 is paired with mode 2, read back below as "m2".
    m->set("SelfTargetPairing", {4294967295.0, 2, 4294967295.0});
    SelfCalibration::start(*world, *m); // no duration: done at once
    EXPECT_EQ(m->getNumber("SelfCalibrationState"), 0);

    Record result(m->getBytes("SelfCalibrationResultV4", 0, "t1"));
    EXPECT_EQ(result.get<std::uint16_t>(0), 0);
    // The wanted 100 times 0.97, the Y factor of the sensor's mismatch matrix, gives 97.
    // Brightness moves in whole steps of 3.6 cd/m2 on average (40 to 400 over 100 steps), so the
    // result cannot hit it exactly.
    EXPECT_NEAR(result.get<double>(4), 100.0 * 0.97, 5.0);
    EXPECT_NEAR(result.colourY(12), result.get<double>(4), 1e-9);
    EXPECT_GT(result.colourX(152), result.colourY(152)); // red
    EXPECT_EQ(result.get<std::uint32_t>(712), 9u);
    Record setting(m->getBytes("SelfCalibrationResultSetting", 0, "t1"));
    EXPECT_GT(setting.get<std::int32_t>(0), 0);
    EXPECT_NEAR(setting.get<double>(8), 1.0, 0.2);
    EXPECT_EQ(setting.get<double>(80), 1.0);
    // 0xFFFF in the first field marks a target that has not been run; a finished one holds 0
    // there.
    EXPECT_EQ(Record(m->getBytes("SelfCalibrationResultV4", 0, "t0")).get<std::uint16_t>(0), 0xFFFF);
    // The paired colour mode keeps the adjustment; the others do not change.
    EXPECT_EQ(m->getNumber("BrightnessForStep", 0, 0, "m2"), setting.get<std::int32_t>(0));
    EXPECT_EQ(m->getNumber("BrightnessForStep", 0, 0, "m0"), 100);
    auto when = m->getBytes("SelfCalibrationResultTime", 0, "t1");
    // The year is stored low byte first: 2026 is 0x07EA, so the bytes are 0xEA and 0x07.
    EXPECT_EQ(when[0] | (when[1] << 8), 2026);
}

// Older monitors without an enable mask: their per-mode flags and their targets' own switches choose the run.
TEST(SelfCalibrationRecords, OlderMonitorsRunWhatTheirFlagsAndTargetSwitchesChoose)
{
    struct Case {
        const char* what;
        const char* attributes;
        std::vector<std::uint8_t> flags; // entries 0 to 15
        std::vector<std::string> slots;
    };
    // Builds the 16 flag bytes from the indices to switch on. The indices must lie between 0 and
    // 15, as the element access is not checked.
    auto flags = [](std::initializer_list<int> on) {
        std::vector<std::uint8_t> f(16, 0);
        for (int i : on)
            f[static_cast<std::size_t>(i)] = 1;
        return f;
    };
    // Flag i belongs to the preset i places after 28, so flag 2 picks preset 30, and each chosen
    // preset gets one slot per self index. In colour modes flag 15 alone brings all the targets
    // plus "std", while flag 1 alone brings just "t1".
    const std::vector<Case> cases = {
        // Preset 28 always (the target colour-mode bit of a new monitor), 29 by its flag, the standard mode by 15.
        {"one self index",
         R"(modes="preset" presets="7 28 29 30" selfIndexCount="1")",
         flags({1, 15}),
         {"s28.0", "s29.0", "std"}},
        {"five self indices",
         R"(modes="preset" presets="7 28 29 30" selfIndexCount="5")",
         flags({2}),
         {"s28.0", "s28.1", "s28.2", "s28.3", "s28.4", "s30.0", "s30.1", "s30.2", "s30.3", "s30.4"}},
        {"colour modes, only the standard flag",
         R"(modes="colour" modeCount="3" selfTargets="4")",
         flags({15}),
         {"t0", "t1", "t2", "t3", "std"}},
        {"colour modes, a mode flag", R"(modes="colour" modeCount="3" selfTargets="4")", flags({1}), {"t1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        twqz_test::TempDir dir;
        std::string folder = dir.path() + "/sim";
        twqz_test::ScopedEnv env("TWQZ_SIM_DIR", folder);
        World::install(folder, std::string(R"(<world><time scale="0"/><models><model product="RK141" )") +
                                   c.attributes +
                                   R"(><features>SelfCalibration</features></model></models>
  <displays><display id="1" width="1920" height="1200"/></displays>
  <monitors><monitor serial="50000001" product="RK141" display="1"/></monitors></world>)");
        auto m = World::current()->monitor("50000001");
        m->setBytes("EnableSelfCalibrationMode", c.flags);
        // Compares whole lists, so the order of the slots counts as well as their names.
        EXPECT_EQ(SelfCalibration::enabledSlots(*m), c.slots);
    }
}

TEST_F(SimFixture, AddedMonitorGetsAStoreAndBadWorldsAreNotInstalled)
{
    world_->addMonitor({"30000002", "RK111", 1, false});
    EXPECT_EQ(world_->monitor("30000002")->get("Gain"), (std::vector<double>{1023, 1023, 1023}));
    // A serial already in use is refused even though its product exists; the next line has a new
    // serial but a product without a model.
    EXPECT_THROW(world_->addMonitor({"30000002", "RK111", 1, true}), SimError);
    EXPECT_THROW(world_->addMonitor({"30000003", "NOPE", 1, true}), SimError);
    // The refusal must come before a store is created, or a file for a monitor the world does not
    // know would be left behind.
    EXPECT_FALSE(AtomicFile::read(world_->monitorPath("30000003")));
    std::string before = *AtomicFile::read(world_->worldPath());
    // The monitor names a product with no model, so the install must fail before it replaces the
    // world file.
    EXPECT_THROW(World::install(folder(), "<world><monitors><monitor serial=\"1\" product=\"X\"/></monitors></world>"),
                 SimError);
    EXPECT_EQ(*AtomicFile::read(world_->worldPath()), before);
}

TEST(DefaultWorldModels, BrightnessStepsAreFineEnoughToLandWithinOneCandela)
{
    // A calibration to a luminance can get no nearer than half a step; 1 cd/m2 is what the main job promises.
    auto config = twqz::sim::WorldConfig::parse(twqz::sim::DefaultWorld::xml(), "default");
    ASSERT_FALSE(config->models.empty());
    for (const auto& [product, model] : config->models) {
        const auto* f = model->family("BrightnessForStep");
        // Stops the test here on a model without this family, since f is dereferenced next.
        ASSERT_NE(f, nullptr) << product;
        double widest = 0;
        // Compares each step with the one above it. The loop ends below the maximum, so that step
        // + 1 stays within range: bounds of 0 and 100 give 100 gaps.
        for (double step = f->min; step < f->max; ++step)
            widest = std::max(widest, model->whiteLuminance(step + 1) - model->whiteLuminance(step));
        EXPECT_LE(widest, 1.0) << product;
    }
}
