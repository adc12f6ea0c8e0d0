/*
 * Builds the simulated world of the emulation tests and plays the front end: it packs arguments
 * into byte arrays, calls the command objects directly and parses the messages that FrameRecorder
 * has collected. A mediator pointer stands for a connection and selects whose messages are read.
 * The usual path is begin, which finds the handle in the command's answer, then cleanup with that
 * handle, then completions, which decodes the results. Destruction ends both connections and frees
 * the jobs a test left on them.
 */
#include "emu3d/tests/Emu3DWorld.h"

#include <lcms2.h>

#include <chrono>

#include "ConnectionJobs.h"
#include "caljob/ConnectionRegistry.h"
#include "emu3d/FlexTWEmu3DDeviceBeginCreation.h"
#include "emu3d/FlexTWEmu3DFilmBeginCreation.h"
#include "emu3d/FlexTWEmu3DProfileBeginCreation.h"
#include "emu3d/FlexTWEmu3DProfileCleanupCreation.h"
#include "emu3d/tests/Emu3DWorldFile.h"

namespace {

// Only the addresses are used, as two distinct connections.
int dummyA, dummyB;

twqz_test::WorldBuilder world() { return Emu3DWorldFile(); }

} // namespace

const Emu3DWorld::Monitor Emu3DWorld::kSlots = {"10000001", "RK122"};
const Emu3DWorld::Monitor Emu3DWorld::kColour = {"20000001", "RK111"};
const Emu3DWorld::Monitor Emu3DWorld::kPlain = {"12345678", "RK119"};
void* const Emu3DWorld::kMediator = &dummyA;
void* const Emu3DWorld::kOtherMediator = &dummyB;

// The duration is ignored: the caller blocks until release. released_ is not set back, so a wait
// that starts after the release returns at once.
void Emu3DWorld::HeldClock::wait(double)
{
    std::unique_lock<std::mutex> guard(lock_);
    held_ = true;
    // Wakes awaitHeld, which shares this condition variable. The wait below gives up the lock, so
    // awaitHeld and release can take it.
    changed_.notify_all();
    changed_.wait(guard, [this] { return released_; });
}

bool Emu3DWorld::HeldClock::awaitHeld()
{
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate is checked before waiting, so a worker that was held earlier is noticed too;
    // false means that none came in time.
    return changed_.wait_for(guard, std::chrono::seconds(60), [this] { return held_; });
}

void Emu3DWorld::HeldClock::release()
{
    std::lock_guard<std::mutex> guard(lock_);
    released_ = true;
    changed_.notify_all();
}

Emu3DWorld::Emu3DWorld()
{
    world_ = sim_.install(world());
    FrameRecorder::clear();
}

Emu3DWorld::~Emu3DWorld()
{
    twqz::clock::ClockBackend::install(nullptr);
    // What a test left behind goes as the connections end.
    ConnectionRegistry::connectionEnded(kMediator);
    ConnectionRegistry::connectionEnded(kOtherMediator);
    // Ending a connection does not free its jobs by itself; this call does, for both.
    ConnectionJobs::instance().releaseEnded();
    FrameRecorder::clear();
}

vora::FlexByteArray Emu3DWorld::textArgs(const Monitor& m, const std::string& source, const std::string& destination,
                                         int32_t intent, int32_t flags)
{
    vora::FlexByteArray a;
    a.writeString(m.serial);
    a.writeString(m.product);
    a.writeString(source);
    a.writeString(destination);
    a.writeInt(intent);
    a.writeInt(flags);
    return a;
}

vora::FlexByteArray Emu3DWorld::filmArgs(const Monitor& m, const std::string& film, int32_t parameter, int32_t int1,
                                         int32_t int2)
{
    vora::FlexByteArray a;
    a.writeString(m.serial);
    a.writeString(m.product);
    // The byte count goes before the bytes, and the text carries no terminator.
    a.writeInt(static_cast<int>(film.size()));
    a.writeBytes(reinterpret_cast<const unsigned char*>(film.data()), film.size());
    a.writeInt(parameter);
    a.writeInt(int1);
    a.writeInt(int2);
    return a;
}

int32_t Emu3DWorld::begin(const std::string& kind, const vora::FlexByteArray& args, void* mediator)
{
    // Earlier answers may still be in the recorder, so the search starts behind them. The worker
    // may already have added its completion, hence the check of the name as well.
    const std::size_t before = FrameRecorder::messages().size();
    // Any kind other than "Profile" and "Device" goes to the film command.
    if (kind == "Profile")
        FlexTWEmu3DProfileBeginCreation()(mediator, args.data(), args.size());
    else if (kind == "Device")
        FlexTWEmu3DDeviceBeginCreation()(mediator, args.data(), args.size());
    else
        FlexTWEmu3DFilmBeginCreation()(mediator, args.data(), args.size());
    const auto all = FrameRecorder::messages();
    for (std::size_t i = before; i < all.size(); ++i)
        if (all[i].mediator == mediator && all[i].name == "ReturnFlexTWEmu3DBeginCreation") {
            EXPECT_EQ(all[i].bytes.size(), 4u);
            vora::FlexByteArray b(all[i].bytes.data(), static_cast<unsigned>(all[i].bytes.size()));
            return b.readInt();
        }
    // The failure is not fatal: the test goes on with 0 as the handle.
    ADD_FAILURE() << "no handle answered";
    return 0;
}

void Emu3DWorld::cleanup(int32_t handle, void* mediator)
{
    vora::FlexByteArray a;
    a.writeInt(handle);
    cleanupBytes(a, mediator);
}

void Emu3DWorld::cleanupBytes(const vora::FlexByteArray& args, void* mediator)
{
    EXPECT_FALSE(FlexTWEmu3DProfileCleanupCreation()(mediator, args.data(), args.size())) << "consumed";
}

std::vector<Emu3DWorld::Complete> Emu3DWorld::completions(void* mediator) const
{
    std::vector<Complete> out;
    for (const FrameRecorder::Message& m : FrameRecorder::messages()) {
        if (m.mediator != mediator || m.name != "FlexTWEmu3DComplete")
            continue;
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        Complete c;
        c.bodySize = m.bytes.size();
        c.result = b.readInt();
        c.count = b.readInt();
        // There are three values per entry. The short-read check ends the loop when the message
        // holds fewer values than its count claims, and the expectation after the tables then
        // reports it.
        for (int32_t i = 0; i < 3 * c.count && !b.shortRead(); ++i)
            c.values.push_back(static_cast<uint16_t>(b.readShort()));
        // Three tables of 256 doubles follow, with no count of their own.
        for (int i = 0; i < 768; ++i)
            c.tables.push_back(b.readDouble());
        c.left = b.bytesAvailable();
        EXPECT_FALSE(b.shortRead()) << "a whole message";
        out.push_back(c);
    }
    return out;
}

std::vector<std::string> Emu3DWorld::names(void* mediator) const
{
    std::vector<std::string> out;
    for (const FrameRecorder::Message& m : FrameRecorder::messages())
        if (m.mediator == mediator)
            out.push_back(m.name);
    return out;
}

std::string Emu3DWorld::srgb()
{
    // A second call in the same test writes the same path again.
    const std::string path = dir_.file("srgb.icc");
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    EXPECT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
    cmsCloseProfile(h);
    return path;
}

std::string Emu3DWorld::film(const std::vector<std::string>& nodes)
{
    std::string text = "GRID 2\n";
    for (const std::string& n : nodes)
        text += n + "\n";
    return text;
}
