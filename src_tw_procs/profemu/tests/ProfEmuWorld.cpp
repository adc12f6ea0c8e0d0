/*
 * Sets up the simulated monitors for the profile-emulation tests and plays the front end's side by
 * encoding requests, calling the command objects directly and decoding what they send. Answers do
 * not come back as return values: they collect in FrameRecorder, shared static state that is
 * filtered here by mediator and message name. A creation starts with begin, whose handle is then
 * passed to cancel and cleanup. The readers go through the whole record at each call, so a later
 * call returns the earlier messages again. Profiles to feed in are generated with lcms2, and the
 * monitor's table is read through DxCtrl for comparison.
 */
#include "profemu/tests/ProfEmuWorld.h"

#include <lcms2.h>

#include "profemu/FlexTWProfEmu3DBeginCreation.h"
#include "profemu/FlexTWProfEmu3DCancelCreation.h"
#include "profemu/FlexTWProfEmu3DCleanupCreation.h"

twqz_test::WorldBuilder ProfEmuWorld::builder()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    b.journal();
    b.model(b.modelOf("RK122").renamed("RK119").removeFeatures("MediaEmu"));
    b.model(b.modelOf("RK122").renamed("RK118").removeFeatures("3DLUT"));
    b.model(b.modelOf("RK122").renamed("RK117").tone("2.2", "2.2", "2.2").black("0"));
    // Each display begins where the one before it ends: 5760 + 1920 = 7680, and 7680 + 1920 =
    // 9600.
    b.display(3, 5760, 1920, 1200).monitor("12345678", "RK119", 3);
    b.display(4, 7680, 1920, 1200).monitor("30000001", "RK118", 4);
    b.display(5, 9600, 1920, 1200).monitor("40000001", "RK117", 5);
    return b;
}

// Serial and product must match those given to the builder, since the pair is what addresses the
// monitor.
const ProfEmuWorld::Monitor ProfEmuWorld::kNoGrid = {"30000001", "RK118"};
const ProfEmuWorld::Monitor ProfEmuWorld::kLinear = {"40000001", "RK117"};

ProfEmuWorld::ProfEmuWorld()
{
    // The record is cleared after the install, so a test starts with no messages from the setup or
    // from an earlier test.
    install(builder());
    FrameRecorder::clear();
}

// The observer is static and would outlive the fixture, so a callback that refers to the test's
// own variables must not stay registered.
ProfEmuWorld::~ProfEmuWorld() { FrameRecorder::setAsyncObserver(nullptr); }

vora::FlexByteArray ProfEmuWorld::handleArgs(int32_t handle)
{
    vora::FlexByteArray a;
    a.writeInt(handle);
    return a;
}

// The count is written as given and not derived from the entries, so a test can announce more or
// fewer values than follow. A matching call passes three per entry, for example 6 for two entries.
vora::FlexByteArray ProfEmuWorld::applyArgs(const Monitor& m, int32_t values,
                                            const std::vector<DXC_3DLUT_VALUE_DIRECT>& entries)
{
    vora::FlexByteArray a;
    a.writeString(m.serial);
    a.writeString(m.product);
    a.writeInt(values);
    for (const DXC_3DLUT_VALUE_DIRECT& e : entries) {
        a.writeShort(static_cast<short>(e.R));
        a.writeShort(static_cast<short>(e.G));
        a.writeShort(static_cast<short>(e.B));
    }
    return a;
}

int32_t ProfEmuWorld::begin(const vora::FlexByteArray& args, void* mediator)
{
    // Only messages recorded from here on are searched, so the handle of an earlier creation on
    // the same mediator is not returned again. The answer must be recorded by the time the command
    // returns; otherwise the test fails and gets 0.
    const std::size_t before = FrameRecorder::messages().size();
    EXPECT_FALSE(FlexTWProfEmu3DBeginCreation()(mediator, args.data(), args.size())) << "consumed";
    const auto all = FrameRecorder::messages();
    for (std::size_t i = before; i < all.size(); ++i)
        if (all[i].mediator == mediator && all[i].name == "ReturnFlexTWProfEmu3DBeginCreation") {
            EXPECT_EQ(all[i].bytes.size(), 4u);
            vora::FlexByteArray b(all[i].bytes.data(), static_cast<unsigned>(all[i].bytes.size()));
            return b.readInt();
        }
    ADD_FAILURE() << "no handle answered";
    return 0;
}

void ProfEmuWorld::cancel(int32_t handle, void* mediator)
{
    const vora::FlexByteArray a = handleArgs(handle);
    EXPECT_FALSE(FlexTWProfEmu3DCancelCreation()(mediator, a.data(), a.size())) << "consumed";
}

void ProfEmuWorld::cleanup(int32_t handle, void* mediator)
{
    const vora::FlexByteArray a = handleArgs(handle);
    EXPECT_FALSE(FlexTWProfEmu3DCleanupCreation()(mediator, a.data(), a.size())) << "consumed";
}

std::vector<ProfEmuWorld::Complete> ProfEmuWorld::completions(void* mediator) const
{
    std::vector<Complete> out;
    for (const FrameRecorder::Message& m : FrameRecorder::messages()) {
        if (m.mediator != mediator || m.name != "FlexTWProfEmu3DComplete")
            continue;
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        Complete c;
        c.bodySize = m.bytes.size();
        c.result = b.readInt();
        // A failed creation may send the result alone. Count then stays 0 and entries stays empty.
        if (b.bytesAvailable() > 0) {
            c.count = b.readInt();
            // The shortRead check stops the loop when the count promises more entries than the
            // body holds. The check after it then reports the message as incomplete.
            for (int32_t i = 0; i < c.count && !b.shortRead(); ++i) {
                DXC_3DLUT_VALUE_DIRECT e;
                e.R = static_cast<uint16_t>(b.readShort());
                e.G = static_cast<uint16_t>(b.readShort());
                e.B = static_cast<uint16_t>(b.readShort());
                c.entries.push_back(e);
            }
        }
        EXPECT_FALSE(b.shortRead()) << "a whole message";
        EXPECT_EQ(b.bytesAvailable(), 0u) << "nothing after the table";
        out.push_back(c);
    }
    return out;
}

std::vector<std::pair<int32_t, int32_t>> ProfEmuWorld::progress(void* mediator) const
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const FrameRecorder::Message& m : FrameRecorder::messages()) {
        if (m.mediator != mediator || m.name != "FlexTWProfEmu3DProgress")
            continue;
        EXPECT_EQ(m.bytes.size(), 8u);
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        // Read into a variable first because the order in which function arguments are evaluated
        // is unspecified, and two reads in one call could swap step and total.
        const int32_t step = b.readInt();
        out.emplace_back(step, b.readInt());
    }
    return out;
}

std::string ProfEmuWorld::matrixShaper(const std::string& name, const std::array<double, 8>& xy,
                                       const std::array<double, 3>& gammas)
{
    const std::string path = dir_.file(name);
    // The array holds x, y pairs for red, green, blue and white, so white is at 6 and 7.
    const cmsCIExyY white = {xy[6], xy[7], 1.0};
    const cmsCIExyYTRIPLE primaries = {{xy[0], xy[1], 1.0}, {xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}};
    cmsToneCurve* curves[3];
    for (int c = 0; c < 3; ++c)
        curves[c] = cmsBuildGamma(nullptr, gammas[c]);
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
    cmsCloseProfile(h);
    // The profile keeps its own copies of the curves, so the three built here are still to be
    // freed.
    for (cmsToneCurve* c : curves)
        cmsFreeToneCurve(c);
    return path;
}

std::vector<uint16_t> ProfEmuWorld::levels(const Monitor& m)
{
    // The count the monitor reports sizes the buffer and is passed along as its capacity.
    const uint16_t n = DxCtrlGet3DLUTGridCount(m.serial, m.product);
    std::vector<uint16_t> out(n);
    EXPECT_EQ(DxCtrlGet3DLUTGridLevels(m.serial, m.product, out.data(), n), 0);
    return out;
}

std::vector<DXC_3DLUT_VALUE_DIRECT> ProfEmuWorld::table(const Monitor& m)
{
    const std::size_t n = DxCtrlGet3DLUTGridCount(m.serial, m.product);
    // One entry for each combination of three channel levels: 17 levels give 17 * 17 * 17 = 4913
    // entries.
    std::vector<DXC_3DLUT_VALUE_DIRECT> out(n * n * n);
    EXPECT_EQ(DxCtrlGet3DLUTDirect(m.serial, m.product, out.data(), static_cast<int>(n)), 0);
    return out;
}
