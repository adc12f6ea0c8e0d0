/*
 * Checks how settings reach the disk and stay whole when they are shared by restarts, processes
 * and threads. A typical test changes a value through world_, then opens another World on the same
 * folder, or reads the file itself, to see what was stored. Failure tests damage or remove a file
 * and require an error that leaves it as it is. Read-modify-write steps go through edit(), which
 * the counting tests rely on to lose no increment. The last test watches the folder itself to
 * count writes.
 */
#include "SimFixture.h"

#include "sim/AtomicFile.h"
#include "sim/Sensor.h"
#include "sim/SimError.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace twqz::sim;

namespace {

// A missing file yields a marker text instead of an error, so comparing two snapshots also notices
// a file that has vanished.
std::string slurp(const std::string& path) { return AtomicFile::read(path).value_or("<missing>"); }

} // namespace

TEST_F(SimFixture, MissingFolderGetsTheDefaultWorld)
{
    auto cfg = world_->config();
    ASSERT_EQ(cfg->displays.size(), 2u);
    ASSERT_EQ(cfg->models.size(), 2u);
    int withSensor = 0;
    for (const auto& [product, model] : cfg->models)
        withSensor += model->hasSensor() ? 1 : 0;
    EXPECT_EQ(withSensor, 1);
    int external = 0, builtin = 0;
    // A sensor that names no monitor in builtinOf is an external one.
    for (const auto& s : cfg->sensors)
        (s.builtinOf.empty() ? external : builtin)++;
    EXPECT_EQ(external, 1);
    EXPECT_EQ(builtin, 1);
    // The files have to exist before anyone asks for a monitor, since a missing one is later
    // treated as an error and not filled with defaults.
    for (const auto& m : cfg->monitors)
        EXPECT_TRUE(AtomicFile::read(world_->monitorPath(m.serial))) << m.serial;
}

TEST_F(SimFixture, ValuesSurviveARestartAndFollowTheMode)
{
    auto m = world_->monitor(kBuiltin);
    EXPECT_EQ(m->get("Gain"), (std::vector<double>{1023, 1023, 1023}));
    // Gain is kept per preset mode. These values go to the initial mode 7 and the next ones to
    // mode 28, so both sets must come back separately.
    m->set("Gain", {900, 1000, 1010});
    m->setNumber("PresetMode", 28);
    m->set("Gain", {500, 600, 700});
    // A blank record is all 0xFF, so two bytes are changed; otherwise a lost write would look the
    // same as a stored one.
    std::vector<std::uint8_t> record(4096, 0xFF);
    record[0] = 0x12;
    record[1] = 0x00;
    m->setBytes("CalData", record, 0);

    // Shares nothing with world_ but the folder, so whatever it returns was read from disk.
    World restarted(folder());
    auto again = restarted.monitor(kBuiltin);
    EXPECT_EQ(again->getNumber("PresetMode"), 28);
    EXPECT_EQ(again->get("Gain"), (std::vector<double>{500, 600, 700}));
    again->setNumber("PresetMode", 7);
    EXPECT_EQ(again->get("Gain"), (std::vector<double>{900, 1000, 1010}));
    EXPECT_EQ(again->getBytes("CalData", 0), record);
    // The first process sees the second's change on its next call.
    EXPECT_EQ(m->getNumber("PresetMode"), 7);
}

TEST_F(SimFixture, DefaultsComeFromTheModel)
{
    auto m = world_->monitor(kBuiltin);
    EXPECT_EQ(m->get("LUT10bit").size(), 3u * 1024);
    EXPECT_EQ(m->get("FrontLUT").size(), 3u * 4096);
    // 17 nodes along each of three axes, with three values at every node.
    EXPECT_EQ(m->get("3DLUTDirect").size(), 3u * 17 * 17 * 17);
    EXPECT_EQ(m->get("3DLUTGridLevels").front(), 0);
    EXPECT_EQ(m->get("3DLUTGridLevels").back(), 255);
    // The last of three matrices; index 3 is refused in the next test. An untouched matrix is the
    // identity.
    EXPECT_EQ(m->get("ColorMatrix", 2), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    auto cal = m->getBytes("CalData", 0);
    EXPECT_EQ(cal.size(), 4096u);
    EXPECT_EQ(cal[0], 0xFF);
    EXPECT_EQ(m->getNumber("PanelRevision"), 0x0102);
    EXPECT_EQ(m->getNumber("SelfCalResultV5.Error"), -1);
    EXPECT_TRUE(m->has("SelfCalibrationV5") || m->model().supports("SelfCalibrationV5"));
    EXPECT_FALSE(world_->monitor(kPlain)->has("FrontLUT"));
}

TEST_F(SimFixture, BadInputIsRefusedAndChangesNothing)
{
    auto m = world_->monitor(kBuiltin);
    m->set("Gain", {800, 800, 800});
    // Taken after a valid write. Comparing the whole text at the end shows a partial change to any
    // setting, not just to Gain.
    std::string before = slurp(m->path());
    struct Case {
        const char* what;
        std::function<void()> call;
        SimError::Kind kind;
    };
    std::vector<Case> cases = {
        {"too few values",
         [&] {
             // Gain takes exactly three whole numbers from 0 to 1023; this case and the four after
             // it break one of these conditions each.
             m->set("Gain", {1, 2});
         },
         SimError::Kind::BadArgument},
        {"above range",
         [&] {
             m->set("Gain", {1024, 0, 0});
         },
         SimError::Kind::BadArgument},
        {"below range",
         [&] {
             m->set("Gain", {-1, 0, 0});
         },
         SimError::Kind::BadArgument},
        {"fraction in an integer",
         [&] {
             m->set("Gain", {1.5, 0, 0});
         },
         SimError::Kind::BadArgument},
        {"not a number",
         [&] {
             m->set("Gain", {std::nan(""), 0, 0});
         },
         SimError::Kind::BadArgument},
        {"index past the matrices", [&] { m->get("ColorMatrix", 3); }, SimError::Kind::BadArgument},
        {"index on a plain family", [&] { m->get("Gain", 1); }, SimError::Kind::BadArgument},
        {"record too long", [&] { m->setBytes("CalData", std::vector<std::uint8_t>(4097), 0); },
         SimError::Kind::BadArgument},
        {"numbers into bytes", [&] { m->set("CalData", {1}); }, SimError::Kind::BadArgument},
        {"unknown family", [&] { m->get("NoSuchThing"); }, SimError::Kind::NotFound},
        {"feature the model lacks", [&] { world_->monitor(kPlain)->get("FrontLUT"); }, SimError::Kind::Unsupported},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SimError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
        }
    }
    EXPECT_EQ(slurp(m->path()), before);
    EXPECT_EQ(m->get("Gain"), (std::vector<double>{800, 800, 800}));
}

TEST_F(SimFixture, CorruptOrMissingMonitorFileIsReportedNeverReplaced)
{
    auto m = world_->monitor(kPlain);
    m->set("Gain", {10, 20, 30});
    {
        // The temporary stream is closed at the end of the statement, so the damaged text is on
        // disk before the next read. It breaks off after two of three numbers, with no closing
        // tags.
        std::ofstream(m->path(), std::ios::trunc) << "<monitor serial=\"20000001\"><v k=\"Gain@m0\" t=\"n\">1 2";
    }
    std::string broken = slurp(m->path());
    try {
        m->get("Gain");
        ADD_FAILURE() << "corrupt file read";
    } catch (const SimError& e) {
        EXPECT_EQ(e.kind(), SimError::Kind::Corrupt);
        EXPECT_NE(std::string(e.what()).find(m->path()), std::string::npos);
    }
    // A write is refused too: saving one value into an unreadable file would mean throwing away
    // all the others.
    EXPECT_THROW(m->set("Gain", {1, 1, 1}), SimError);
    EXPECT_EQ(slurp(m->path()), broken);

    ASSERT_EQ(::unlink(m->path().c_str()), 0);
    try {
        // The world file still lists this monitor, so its missing file is an error. Only a missing
        // folder is filled with the default world.
        World(folder()).monitor(kPlain)->get("Gain");
        ADD_FAILURE() << "missing file read";
    } catch (const SimError& e) {
        EXPECT_EQ(e.kind(), SimError::Kind::NotFound);
    }
    EXPECT_FALSE(AtomicFile::read(m->path()));
}

TEST_F(SimFixture, KilledWriterLeavesThePreviousFileIntact)
{
    auto m = world_->monitor(kBuiltin);
    // Set before the child starts, so it also shows whether the child's table writes damage a
    // neighbouring value.
    m->setNumber("3DLUTEnable", 1);
    auto original = m->get("3DLUTDirect");
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipefd[0]);
        std::vector<double> v = original;
        // Each round fills the table with a single number, 7919 in the first and 15838 in the
        // second, so a mix of two rounds is easy to spot. The remainder keeps the numbers within
        // 16 bits.
        for (int round = 1;; ++round) {
            for (auto& x : v)
                x = double((round * 7919) % 65536);
            m->set("3DLUTDirect", v);
            // The parent is told only after three complete writes. Killed before the first, the
            // child would leave the original table, whose entries are not all equal.
            if (round == 3) {
                char c = 'x';
                if (::write(pipefd[1], &c, 1) != 1)
                    ::_exit(2);
            }
        }
    }
    ::close(pipefd[1]);
    char c;
    // Waits for the child's signal. The parent has closed its own write end, so a child that dies
    // early gives a read of 0 and a failure, not a hang.
    ASSERT_EQ(::read(pipefd[0], &c, 1), 1); // the child is writing over and over now
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipefd[0]);
    // Confirms that the child was still in its endless loop when the signal ended it.
    ASSERT_TRUE(WIFSIGNALED(status));

    World after(folder());
    auto v = after.monitor(kBuiltin)->get("3DLUTDirect");
    ASSERT_EQ(v.size(), original.size());
    // A whole table of one round: never a mix of two writes or a cut file.
    for (double x : v)
        ASSERT_EQ(x, v[0]);
    EXPECT_EQ(after.monitor(kBuiltin)->getNumber("3DLUTEnable"), 1);
}

TEST_F(SimFixture, TwoProcessesNeverLoseEachOthersChanges)
{
    auto m = world_->monitor(kPlain);
    // Starts the count from 0 in place of the model's default of 1000.
    m->set("UsageTime", {0, 0});
    constexpr int kEach = 40;
    pid_t kids[2];
    for (auto& k : kids) {
        k = ::fork();
        ASSERT_GE(k, 0);
        // The child opens its own World, so the two processes meet only in the files. It leaves
        // through _exit, so it doesn't go on with the rest of the test as a second copy.
        if (k == 0) {
            World own(folder());
            auto mine = own.monitor(kPlain);
            // Reading and writing share one edit. Apart, both processes could read 10 and both
            // write 11, and one increment would be lost.
            for (int i = 0; i < kEach; ++i)
                mine->edit([&] { mine->setNumber("UsageTime", mine->getNumber("UsageTime") + 1); });
            ::_exit(0);
        }
    }
    for (auto k : kids) {
        int status = 0;
        ::waitpid(k, &status, 0);
        // Also catches a child that ended through an uncaught exception or a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(m->getNumber("UsageTime"), 2 * kEach);
}

TEST_F(SimFixture, ResetGroupResetsOnlyTheCurrentMode)
{
    auto m = world_->monitor(kBuiltin);
    m->set("Gain", {100, 100, 100});
    m->set("3DLUTEnable", {1});
    m->setNumber("PresetMode", 28);
    m->set("Gain", {200, 200, 200});
    // Mode 28 is current, so its Gain returns to 1023 while mode 7 keeps its 100.
    m->resetGroup(1);
    EXPECT_EQ(m->get("Gain"), (std::vector<double>{1023, 1023, 1023}));
    m->setNumber("PresetMode", 7);
    EXPECT_EQ(m->get("Gain"), (std::vector<double>{100, 100, 100}));
    // 3DLUTEnable is not part of group 1, so it stays on until group 3 is reset.
    EXPECT_EQ(m->getNumber("3DLUTEnable"), 1);
    m->resetGroup(3);
    EXPECT_EQ(m->getNumber("3DLUTEnable"), 0);
}

TEST_F(SimFixture, TheThreeLutViewsAreOneTable)
{
    auto m = world_->monitor(kBuiltin); // 256-entry 8-bit, 1024-entry 10-bit and 4096-entry front LUT
    // Ends at 0.5 instead of 1, so the changed channel can be told from the untouched ones at the
    // last entry.
    std::vector<double> half(256);
    for (std::size_t i = 0; i < half.size(); ++i)
        half[i] = 0.5 * double(i) / 255.0;
    m->set("LUT", half, 2); // green through the 8-bit view
    auto ten = m->get("LUT10bit");
    auto front = m->get("FrontLUT");
    // Green is the second block, so it begins at 1024 here and at 4096 in the front table.
    EXPECT_NEAR(ten[1024 + 1023], 0.5, 1e-12);
    // Entry 512 falls between the 8-bit entries 127 and 128, at 512 * 255 / 1023 = 127.6. On a
    // straight ramp interpolation gives 0.5 * 512 / 1023, about 0.250.
    EXPECT_NEAR(ten[1024 + 512], 0.5 * 512.0 / 1023.0, 1e-9);
    EXPECT_NEAR(front[4096 + 4095], 0.5, 1e-12);
    EXPECT_NEAR(ten[1023], 1.0, 1e-12) << "red untouched";
    EXPECT_NEAR(ten[2048 + 1023], 1.0, 1e-12) << "blue untouched";

    // A constant table stays constant when it is resampled, so the other views can be compared for
    // exact equality.
    std::vector<double> all(3 * 4096);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = 0.25;
    m->set("FrontLUT", all); // every channel through the front view
    for (long kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(m->get("LUT", kind), std::vector<double>(256, 0.25)) << "kind " << kind;
    EXPECT_EQ(m->get("LUT10bit"), std::vector<double>(3 * 1024, 0.25));
    EXPECT_NEAR(m->get("LUT", 5)[255], 1.0, 1e-12) << "the emulation kinds are a table of their own";
}

TEST_F(SimFixture, PlugAndUnplugAreKeptInTheWorld)
{
    world_->setPlugged(kPlain, false);
    world_->setPlugged("SIM000001", false);
    World other(folder());
    EXPECT_FALSE(other.config()->monitor(kPlain)->plugged);
    EXPECT_FALSE(other.config()->sensor("SIM000001")->plugged);
    // An unplugged monitor gives no light at all, not even its black level.
    EXPECT_EQ(other.displayXYZ(1, 10, 10), (Vec3{0, 0, 0}));
    EXPECT_THROW(world_->sensor("SIM000001")->measure(), SimError);
    world_->setPlugged(kPlain, true);
    EXPECT_TRUE(world_->config()->monitor(kPlain)->plugged);
    EXPECT_THROW(world_->setPlugged("NOPE", true), SimError);
    // A built-in sensor belongs to its monitor and can't be plugged in by itself.
    EXPECT_THROW(world_->setPlugged("B10000001", true), SimError);
}

TEST_F(SimFixture, CorruptWorldFileIsReported)
{
    {
        std::ofstream(folder() + "/world.xml", std::ios::trunc)
            << "<world><models><model product=\"X\" modes=\"odd\"/></models></world>";
    }
    try {
        // The file is parsed in the constructor, so the error comes here and not at the first use.
        // Its message has to name the attribute at fault.
        World w(folder());
        ADD_FAILURE() << "bad world accepted";
    } catch (const SimError& e) {
        EXPECT_EQ(e.kind(), SimError::Kind::Corrupt);
        EXPECT_NE(std::string(e.what()).find("modes"), std::string::npos) << e.what();
    }
}

TEST_F(SimFixture, ThreadsShareOneWorldSafely)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Even threads use the built-in monitor and odd ones the plain one, which puts two threads on
    // each file. t is captured by copy because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < 20; ++i) {
                    auto m = world_->monitor(t % 2 ? kPlain : kBuiltin);
                    m->edit([&] { m->setNumber("UsageTime", m->getNumber("UsageTime") + 1); });
                    world_->displayXYZ(t % 2 ? 1 : 2, 10, 10);
                    // Changes a setting of the shared world halfway through, while the other
                    // threads may be using it.
                    if (t == 3 && i == 10)
                        world_->setJournal(true);
                }
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the whole process, so it is
                // turned into a test failure here.
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, 0);
    // Two threads with 20 increments each add 40 to the default of 1000.
    EXPECT_EQ(world_->monitor(kPlain)->getNumber("UsageTime"), 1000 + 40);
    EXPECT_EQ(world_->monitor(kBuiltin)->getNumber("UsageTime"), 1000 + 40);
}

TEST_F(SimFixture, ADrawnSetOfPatchesIsOneAtomicWriteOfTheDisplayFile)
{
    auto display = world_->display(1);
    // Shown before the watch exists, so its own write is not counted.
    display->showPatch(ShownPatch{1, 0, 0, 10, 10, {1, 0, 0}});
    // Count the renames onto the display file while a window of many rectangles is drawn.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, world_->folder().c_str(), IN_MOVED_TO), 0);
    std::vector<ShownPatch> window;
    for (int i = 0; i < 20; ++i)
        window.push_back(ShownPatch{100 + i, i * 10, 0, 10, 10, {0.5, 0.5, 0.5}});
    // Hides patch 1 and shows twenty new ones in a single call; done one at a time this would
    // replace the file again and again.
    display->updatePatches({1}, window);
    int writes = 0;
    alignas(inotify_event) char buffer[4096];
    // One read can return several events, and each is followed by a name of its own length, so the
    // step is the struct size plus len. Renames onto other files are read but not counted.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            writes += std::string(reinterpret_cast<inotify_event*>(p)->name) == "display-1.xml";
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(display->patches().size(), 20u);
    EXPECT_EQ(display->colourAt(5, 5), (Vec3{0.5, 0.5, 0.5})) << "the hidden patch is gone";

    // A bad rectangle refuses the whole batch.
    window.back().rgb = {2, 0, 0};
    // The last colour is above 1. Patch 100 was to be hidden in the same call, so a count still at
    // 20 shows that this half was dropped as well.
    EXPECT_THROW(display->updatePatches({100}, window), SimError);
    EXPECT_EQ(display->patches().size(), 20u);
    ::close(watch);
}
