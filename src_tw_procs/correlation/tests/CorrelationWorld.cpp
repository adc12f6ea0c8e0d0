/*
 * Installs a simulated world for each test, opens its sensors and reads them without the
 * correlator. The handles that the open functions return are also kept in opened_ and closed when
 * another world is installed or the fixture ends, so a test must open its sensors again after
 * install(). The delegate records progress and can act on a step or refuse it.
 */
#include "correlation/tests/CorrelationWorld.h"

#include <cstring>

#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "kmtune/TuneBackend.h"
#include "meterhub/MeterHub.h"
#include "sim/MonitorState.h"
#include "sim/World.h"

namespace correlation_test {

bool RecordingDelegate::progress(unsigned step, unsigned total)
{
    // Recorded before onStep and before the answer, so a run stopped at step 12 leaves exactly 12
    // entries.
    steps.emplace_back(step, total);
    if (onStep)
        onStep(step);
    return stopAt == 0 || step != stopAt;
}

int32_t RecordingDelegate::SetSync()
{
    ++syncs;
    return 0;
}

} // namespace correlation_test

twqz_test::WorldBuilder CorrelationWorld::world() { return correlation_test::twoScreens(); }

CorrelationWorld::CorrelationWorld() : world_(sim_.install(world())) {}

CorrelationWorld::~CorrelationWorld()
{
    // A failed openBuiltin() leaves a null entry in the list, hence the check.
    for (void*& h : opened_)
        if (h)
            MDClose(&h);
    twqz::kmtune::TuneBackend::install(nullptr);
}

void CorrelationWorld::install(const twqz_test::WorldBuilder& b)
{
    // The handles belong to the world being replaced, so they are closed while it is still
    // installed.
    for (void*& h : opened_)
        if (h)
            MDClose(&h);
    opened_.clear();
    world_ = sim_.install(b);
}

void* CorrelationWorld::openBuiltin(const Screen& s)
{
    void* hid = nullptr;
    EXPECT_EQ(DxCtrlGetHIDHandle(s.serial, s.product, &hid), 0) << s.serial;
    void* h = nullptr;
    EXPECT_EQ(MDOpenWithHIDHandle(hid, &h), 0) << s.serial;
    opened_.push_back(h);
    return h;
}

void* CorrelationWorld::openReference(const std::string& serial)
{
    void* device = nullptr;
    MDDeviceID id = 0;
    // A serial can be read only from an opened device, so each one is opened in turn; those that
    // don't match are closed again and those that don't open are passed over.
    for (int32_t i = 0; MDEnumConnectedDevices(i, &id, &device) == 0; ++i) {
        void* h = nullptr;
        if (MDOpenWithIndividualID(device, &h) != 0)
            continue;
        if (serial == MDGetSerialNumber(h)) {
            opened_.push_back(h);
            return h;
        }
        MDClose(&h);
    }
    ADD_FAILURE() << "no reference " << serial;
    return nullptr;
}

namespace {

void showFullScreen(const char* serial, const char* product, const colour& c)
{
    unsigned width = 0, height = 0;
    DxCtrlGetNativeResolution(serial, product, &width, &height);
    EXPECT_EQ(DxCtrlShowColorPatch(serial, product, c.red, c.green, c.blue, 1, 0, 0, 0, static_cast<int32_t>(width),
                                   static_cast<int32_t>(height)),
              0);
}

colour meanOf(void* h, int n)
{
    colour c{};
    for (int i = 0; i < n; ++i) {
        colour one{};
        EXPECT_EQ(MDMeasureXYZ(h, &one), 0);
        c.X += one.X / n;
        c.Y += one.Y / n;
        c.Z += one.Z / n;
    }
    // The chromaticity is worked out from the averaged XYZ, not averaged over the single readings.
    Colour_XYZ2xy(&c);
    return c;
}

} // namespace

colour CorrelationWorld::referenceReading(const Screen& s, const colour& rgb)
{
    showFullScreen(s.serial, s.product, rgb);
    void* h = openReference(s.reference);
    return h ? meanOf(h, 5) : colour{};
}

colour CorrelationWorld::builtinReading(const Screen& s, const colour& rgb)
{
    showFullScreen(s.serial, s.product, rgb);
    void* h = openBuiltin(s);
    // The arm must be out before the sensor is read, and it is put back so that later patches and
    // readings find it in.
    EXPECT_EQ(MDTakeOutArm(h), 0);
    const colour c = meanOf(h, 5);
    MDTakeInArm(h);
    return c;
}

CorrelationWorld::MonitorState CorrelationWorld::monitorState(const Screen& s)
{
    auto m = world_->monitor(s.serial);
    MonitorState state;
    state.preset = static_cast<int32_t>(m->getNumber("PresetMode"));
    state.step = static_cast<long>(m->getNumber("BrightnessForStep"));
    state.colourDisabled = m->getNumber("ColorDisable");
    return state;
}

colour CorrelationWorld::rgb(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}
