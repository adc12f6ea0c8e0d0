/*
 * Checks what holdStores(true) does to monitor stores: changes stay in memory, and the files are
 * written when the hold ends or the world is destroyed. The other process is played by a temporary
 * World on the same folder, which sees only what is on disk. One sequence of changes is run on a
 * held and an unheld store so that the two files can be compared as text. The remaining tests
 * cover failing edits, writes by others before and during a hold, and a world reloaded while held.
 */
#include "SimFixture.h"

#include "sim/AtomicFile.h"
#include "sim/SimError.h"

#include <functional>
#include <stdexcept>

using namespace twqz::sim;

namespace {

// The placeholder makes an absent file show up as a readable mismatch instead of an access to an
// empty optional.
std::string slurp(const std::string& path) { return AtomicFile::read(path).value_or("<missing>"); }

// A mix of every kind of change: numbers in two modes, bytes, the LUT views, a reset and a group reset.
void changeEverything(MonitorState& m)
{
    m.set("Gain", {900, 1000, 1010});
    m.setNumber("PresetMode", 28);
    // Same family as above but after the mode switch, so the store has to keep the two Gain values
    // apart by mode.
    m.set("Gain", {500, 600, 700});
    m.set("3DLUTEnable", {1});
    std::vector<std::uint8_t> record(4096, 0xFF);
    record[0] = 0x12;
    m.setBytes("CalData", record, 0);
    m.set("LUT", std::vector<double>(256, 0.5), 2);
    m.edit([&] {
        m.set("BrightnessForStep", {40});
        m.setNumber("ContrastForStep", 30);
    });
    m.reset("BrightnessForStep");
    m.setNumber("PresetMode", 7);
    m.set("Gain", {100, 100, 100});
    // Covers Gain as well: the 100s just written go back to 1023, which the test below reads from
    // memory.
    m.resetGroup(1);
}

} // namespace

TEST_F(SimFixture, HeldStoresAreWrittenOnceWithWhatAnUnheldStoreWouldHold)
{
    // The same changes on a second world, written as they happen, give the expected file.
    twqz_test::TempDir plainDir;
    // Lives in a folder of its own, so its writes cannot touch the held store it is compared with.
    World plain(plainDir.path() + "/sim");
    plain.setTimeScale(0);
    changeEverything(*plain.monitor(kBuiltin));

    auto m = world_->monitor(kBuiltin);
    const std::string before = slurp(m->path());
    // The version is compared besides the text, so that even a rewrite with identical content
    // would be noticed.
    const unsigned long long version = AtomicFile::version(m->path());
    world_->holdStores(true);
    changeEverything(*m);
    EXPECT_EQ(AtomicFile::version(m->path()), version) << "nothing written while held";
    EXPECT_EQ(slurp(m->path()), before);
    EXPECT_EQ(m->get("Gain"), (std::vector<double>{1023, 1023, 1023})) << "read back from memory";
    EXPECT_EQ(World(folder()).monitor(kBuiltin)->getNumber("PresetMode"), 7) << "another process sees the old store";
    auto opened = world_->monitor(kPlain);
    EXPECT_TRUE(opened->held()) << "a store first opened during the hold is held too";

    world_->holdStores(false);
    EXPECT_FALSE(m->held());
    // One write of the final state must give the same text as a write after every change.
    EXPECT_EQ(slurp(m->path()), slurp(plain.monitorPath(kBuiltin)));
    // A new World has to load from disk, so agreement with m shows that the file is complete and
    // not just the memory copy.
    World restarted(folder());
    auto again = restarted.monitor(kBuiltin);
    for (const char* family : {"Gain", "3DLUTEnable", "LUT10bit", "ContrastForStep", "BrightnessForStep"})
        EXPECT_EQ(again->get(family), m->get(family)) << family;
    EXPECT_EQ(again->getBytes("CalData", 0), m->getBytes("CalData", 0));
}

TEST_F(SimFixture, AFailingEditOfAHeldStoreTakesBackAllItsChanges)
{
    auto m = world_->monitor(kBuiltin);
    m->set("Gain", {800, 800, 800});
    world_->holdStores(true);
    // Made during the hold, so 20 exists in memory only. Undoing a failed edit must return to this
    // value and not to what the file holds.
    m->set("ContrastForStep", {20});
    const auto generation = m->generation();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Each change is complete before the exception is thrown. In the last case the inner edit has
    // even ended normally, and the failing outer one must still undo it.
    const std::vector<Case> cases = {
        {"a new value", [&] { m->set("3DLUTEnable", {1}); }},
        {"a changed value",
         [&] {
             m->set("Gain", {1, 2, 3});
         }},
        {"a reset value", [&] { m->reset("ContrastForStep"); }},
        {"a group reset", [&] { m->resetGroup(1); }},
        {"the LUT views", [&] { m->set("LUT10bit", std::vector<double>(3 * 1024, 0.25)); }},
        {"a nested edit", [&] { m->edit([&] { m->setNumber("PresetMode", 28); }); }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(m->edit([&] {
            c.change();
            throw std::runtime_error("late failure");
        }),
                     std::runtime_error)
            << c.what;
        EXPECT_EQ(m->get("Gain"), (std::vector<double>{800, 800, 800})) << c.what;
        EXPECT_EQ(m->getNumber("ContrastForStep"), 20) << c.what;
        EXPECT_EQ(m->getNumber("3DLUTEnable"), 0) << c.what;
        EXPECT_EQ(m->getNumber("PresetMode"), 7) << c.what;
        // No LUT change has succeeded since the file was written, so the file still serves as the
        // reference.
        EXPECT_EQ(m->get("LUT10bit"), World(folder()).monitor(kBuiltin)->get("LUT10bit")) << c.what;
        // The contents go back but the number must not: something cached during the failed edit
        // would otherwise pass as current.
        EXPECT_NE(m->generation(), generation) << c.what << ": caches keyed by the generation start again";
    }
    world_->holdStores(false);
    auto again = World(folder()).monitor(kBuiltin);
    EXPECT_EQ(again->getNumber("ContrastForStep"), 20) << "the change before the failures is kept";
    EXPECT_EQ(again->getNumber("3DLUTEnable"), 0);
}

TEST_F(SimFixture, AHeldStoreIsWrittenWhenItsWorldEnds)
{
    {
        // The hold is never released here; leaving the block destroys the World, and that alone
        // must write the store.
        World own(folder());
        own.holdStores(true);
        own.monitor(kPlain)->set("ContrastForStep", {35});
        EXPECT_NE(World(folder()).monitor(kPlain)->getNumber("ContrastForStep"), 35);
    }
    EXPECT_EQ(World(folder()).monitor(kPlain)->getNumber("ContrastForStep"), 35);
}

TEST_F(SimFixture, AHoldReadsWhatAnotherProcessWroteBeforeIt)
{
    auto m = world_->monitor(kPlain);
    // Shows that 44 is not the value already there, and makes m read the store before the other
    // view changes it, so the hold has to refresh what m knows.
    EXPECT_NE(m->getNumber("ContrastForStep"), 44);
    World(folder()).monitor(kPlain)->set("ContrastForStep", {44});
    world_->holdStores(true);
    EXPECT_EQ(m->getNumber("ContrastForStep"), 44);
    World(folder()).monitor(kPlain)->set("ContrastForStep", {45});
    EXPECT_EQ(m->getNumber("ContrastForStep"), 44) << "held: the store's own copy";
    world_->holdStores(false);
}

TEST_F(SimFixture, AReloadedWorldKeepsWhatAHeldStoreChanged)
{
    world_->holdStores(true);
    // Kept alive through the reload: a freed store's address could be reused, and the pointer
    // comparison below would mean nothing.
    auto before = world_->monitor(kPlain);
    before->set("ContrastForStep", {36});
    world_->setJournal(true); // a new world file brings new models, so new store objects
    auto after = world_->monitor(kPlain);
    ASSERT_NE(after.get(), before.get());
    EXPECT_TRUE(after->held());
    EXPECT_EQ(after->getNumber("ContrastForStep"), 36);
    // The old object still exists with 36, so finding 37 on disk shows that the release writes the
    // current object's state.
    after->set("ContrastForStep", {37});
    world_->holdStores(false);
    EXPECT_EQ(World(folder()).monitor(kPlain)->getNumber("ContrastForStep"), 37);
}
