/*
 * Checks how sensors are listed, opened, identified and closed, and how calls are journaled and
 * made to fail. The tests change the simulated world, by unplugging a sensor, adding faults or
 * damaging its file, and then look at what the exported functions answer. Outputs are often preset
 * to recognisable values, because a failed call must leave them untouched. Handles and enumeration
 * pointers are compared as plain values to show which stay stable and which are never used again.
 */
#include "MeterFixture.h"

#include <cstring>
#include <functional>

#include "meterhub/MeterHubResultCodes.h"
#include "sensorio/HidHandle.h"
#include "sim/Hooks.h"

using twqz::sensorio::HidHandle;

namespace {

// Walks the list as a caller would, until the end code. The limit of 100 keeps a list that never
// ends from hanging the test.
std::vector<std::pair<MDDeviceID, void*>> enumerateAll()
{
    std::vector<std::pair<MDDeviceID, void*>> out;
    for (int32_t i = 0; i < 100; ++i) {
        MDDeviceID id = -1;
        void* dev = nullptr;
        int32_t rc = MDEnumConnectedDevices(i, &id, &dev);
        if (rc == MD_END_OF_LIST)
            break;
        // A non-fatal check, since the fatal assertions return without a value and cannot be used
        // in a function that returns one.
        EXPECT_EQ(rc, 0);
        out.emplace_back(id, dev);
    }
    return out;
}

} // namespace

TEST_F(MeterFixture, EnumerationListsConnectedExternalSensorsInWorldOrder)
{
    auto list = enumerateAll();
    // The built-in sensor and the unplugged 301 are not listed.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].first, 1);
    EXPECT_EQ(list[1].first, 9);
    EXPECT_EQ(list[2].first, 155);
    EXPECT_EQ(list[3].first, 5);
    // Preset so that the check after the three calls can show that none of them wrote an id.
    MDDeviceID id = 77;
    void* dev = &id;
    // Four sensors use the indexes 0 to 3, so 4 is the first one past the end. The negative index
    // and the null output end the list in the same way.
    EXPECT_EQ(MDEnumConnectedDevices(4, &id, &dev), MD_END_OF_LIST);
    EXPECT_EQ(MDEnumConnectedDevices(-1, &id, &dev), MD_END_OF_LIST);
    EXPECT_EQ(MDEnumConnectedDevices(0, nullptr, &dev), MD_END_OF_LIST);
    EXPECT_EQ(id, 77);

    // Stable while connected.
    EXPECT_EQ(enumerateAll(), list);

    // An individual id opens that very sensor, named as the world names it.
    void* h = nullptr;
    // The second entry is opened on purpose: a pointer that always led to the first sensor would
    // pass with entry 0.
    ASSERT_EQ(MDOpenWithIndividualID(list[1].second, &h), 0);
    open_.push_back(h);
    EXPECT_EQ(MDGetDeviceID(h), 9);
    EXPECT_STREQ(MDGetName(h), "Swing");
    EXPECT_STREQ(MDGetSerialNumber(h), "SW000009");
    // External sensors have no HID handle, so null is the right answer here even though the handle
    // is valid.
    EXPECT_EQ(MDGetHIDHandle(h), nullptr);
}

TEST_F(MeterFixture, AReconnectedSensorGetsANewEnumerationPointer)
{
    auto before = enumerateAll();
    world_->setPlugged("SW000009", false);
    auto gone = enumerateAll();
    ASSERT_EQ(gone.size(), 3u);
    // The comparison covers the id and the pointer, so the sensors that stayed connected must keep
    // their pointers while the later ones move up by one index.
    EXPECT_EQ(gone[0], before[0]);
    EXPECT_EQ(gone[1], before[2]);

    // The stale pointer no longer opens anything.
    void* h = nullptr;
    // Indexes shift but pointers do not, so the old pointer must fail and not open the sensor that
    // moved into its place.
    EXPECT_EQ(MDOpenWithIndividualID(before[1].second, &h), MD_ERR_FAILURE);
    EXPECT_EQ(h, nullptr);

    world_->setPlugged("SW000009", true);
    auto back = enumerateAll();
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[1].first, 9);
    // The sensor returns to its old place in the list, but with a new pointer, so the stale one
    // cannot come back to life.
    EXPECT_NE(back[1].second, before[1].second);
    EXPECT_EQ(back[0], before[0]);
}

TEST_F(MeterFixture, OpeningByKindByHidHandleAndWithOptions)
{
    void* ref = open(1);
    EXPECT_STREQ(MDGetName(ref), "Reference Colorimeter");
    // Texts stay the same while the device is open.
    const char* name = MDGetName(ref);
    // Compares the pointers, not the characters: callers may keep the returned address while the
    // device is open.
    EXPECT_EQ(MDGetName(ref), name);

    void* builtin = nullptr;
    void* hid = HidHandle::forMonitor(kBuiltinMonitor);
    ASSERT_EQ(MDOpenWithHIDHandle(hid, &builtin), 0);
    open_.push_back(builtin);
    // The built-in sensor's kind is reachable only through the HID handle; opening by kind 304 is
    // expected to fail in the next test.
    EXPECT_EQ(MDGetDeviceID(builtin), 304);
    EXPECT_EQ(MDGetHIDHandle(builtin), hid);
    EXPECT_STREQ(MDGetSerialNumber(builtin), (std::string("B") + kBuiltinMonitor).c_str());
    EXPECT_NE(builtin, ref);

    void* again = nullptr;
    ASSERT_EQ(MDOpenWithOptions(155, &again, 1), 0);
    open_.push_back(again);
    EXPECT_EQ(MDGetDeviceID(again), 155);

    EXPECT_STREQ(MDGetNameFromDeviceID(304), "Integrated Front Sensor IFSv3");
    // A kind nobody knows answers an empty text instead of null.
    EXPECT_STREQ(MDGetNameFromDeviceID(4711), "");
}

TEST_F(MeterFixture, UnknownDevicesAndClosedHandlesFailCleanly)
{
    // Any non-null value will do, as it is only compared and not dereferenced. Being non-null, it
    // also reveals an open that fails but clears the output.
    void* sentinel = reinterpret_cast<void*>(0x1234);
    struct Open {
        const char* what;
        std::function<int32_t(void**)> call;
    };
    // Each row fails for a different reason, yet all must behave alike: a negative code and an
    // untouched output.
    std::vector<Open> opens = {
        {"kind not in the world", [](void** h) { return MDOpen(4711, h); }},
        {"kind only unplugged", [](void** h) { return MDOpen(301, h); }},
        {"built-in kind by kind", [](void** h) { return MDOpen(304, h); }},
        {"monitor without sensor",
         [](void** h) { return MDOpenWithHIDHandle(HidHandle::forMonitor(kPlainMonitor), h); }},
        {"HID handle of an unknown monitor",
         [](void** h) { return MDOpenWithHIDHandle(HidHandle::forMonitor("NOSUCH"), h); }},
        {"HID handle naming an external sensor",
         [](void** h) { return MDOpenWithHIDHandle(const_cast<char*>("SIM000001"), h); }},
        {"null HID handle", [](void** h) { return MDOpenWithHIDHandle(nullptr, h); }},
        {"garbage individual id",
         [](void** h) {
             // A valid address that no enumeration has handed out, so the call has to recognise it
             // by lookup.
             int x;
             return MDOpenWithIndividualID(&x, h);
         }},
    };
    for (const auto& o : opens) {
        void* h = sentinel;
        int32_t rc = o.call(&h);
        EXPECT_LT(rc, 0) << o.what;
        EXPECT_NE(rc, MD_ERR_TIMEOUT) << o.what;
        EXPECT_NE(rc, MD_ERR_INVALID_CONNECTION) << o.what;
        EXPECT_EQ(h, sentinel) << o.what;
    }
    EXPECT_EQ(MDOpen(1, nullptr), MD_ERR_BAD_ARGUMENT);

    void* h = nullptr;
    ASSERT_EQ(MDOpen(1, &h), 0);
    // MDClose sets the caller's variable to null, so a copy is needed to try the closed handle
    // again.
    void* stale = h;
    ASSERT_EQ(MDClose(&h), 0);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(MDClose(&stale), MD_ERR_FAILURE);
    EXPECT_EQ(MDClose(nullptr), MD_ERR_BAD_ARGUMENT);

    colour c{};
    // A non-zero mark, since a record of zeros could not show whether the failed call had written
    // to it.
    c.X = 42;
    EXPECT_EQ(MDMeasureXYZ(stale, &c), MD_ERR_FAILURE);
    EXPECT_EQ(c.X, 42);
    MDSensorPosition pos = 9;
    EXPECT_EQ(MDGetSensorPosition(stale, &pos), MD_ERR_FAILURE);
    EXPECT_EQ(pos, 9);
    int32_t current = 9;
    EXPECT_EQ(MDGetExCorrectionIndex(stale, &current), MD_ERR_FAILURE);
    EXPECT_EQ(current, 9);
    // The arguments here and in the correlation call below would be accepted on an open device, so
    // the failures can come only from the handle.
    EXPECT_EQ(MDSetMode(stale, 0, 0), MD_ERR_FAILURE);
    EXPECT_EQ(MDCalibrate(stale), MD_ERR_FAILURE);
    EXPECT_EQ(MDApplyCorrelationCorrection(stale, 0), MD_ERR_FAILURE);
    // Functions that return their value directly have no code to report, so a closed handle
    // answers their preset: 0, an empty text or null.
    EXPECT_EQ(MDGetDeviceID(stale), 0);
    EXPECT_STREQ(MDGetName(stale), "");
    EXPECT_EQ(MDGetSerialNumber(stale), nullptr);
    EXPECT_EQ(MDGetHIDHandle(stale), nullptr);
    EXPECT_EQ(MDIsCalibrationNecessary(stale), 0);
    EXPECT_EQ(MDGetExCorrectionCount(stale), 0);

    // A new handle never takes the number of a closed one.
    void* next = nullptr;
    // Opens the same kind again, the case in which the closed handle's value would most easily be
    // given out once more.
    ASSERT_EQ(MDOpen(1, &next), 0);
    open_.push_back(next);
    EXPECT_NE(next, stale);
}

TEST_F(MeterFixture, CapabilitiesFollowTheSensorKind)
{
    struct Case {
        MDDeviceID id;
        int calibration, arm, positions, ambient, reflectance, marker;
    };
    // The columns follow the fields of Case. Kind 9 needs calibration because its handle is new
    // and has not been calibrated, not because of its kind alone.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 0, 0},
        {9, 1, 1, 1, 0, 0, 0},
        {155, 0, 0, 0, 1, 1, 1},
        {5, 0, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        void* h = open(c.id);
        EXPECT_EQ(MDIsCalibrationNecessary(h), c.calibration) << c.id;
        EXPECT_EQ(MDHasArm(h), c.arm) << c.id;
        EXPECT_EQ(MDHasMultipleSensorPosition(h), c.positions) << c.id;
        EXPECT_EQ(MDSupportsAmbient(h), c.ambient) << c.id;
        EXPECT_EQ(MDSupportsReflectance(h), c.reflectance) << c.id;
        EXPECT_EQ(MDHasTargetMarker(h), c.marker) << c.id;
        // The capability and the action must agree: setting the marker succeeds exactly for the
        // kinds that report one.
        EXPECT_EQ(MDSetTargetMarker(h, 1) >= 0, c.marker == 1) << c.id;
    }
    EXPECT_LT(MDOpenXRiteControlPanel(), 0);
}

TEST_F(MeterFixture, EveryCallIsJournaledAndFaultsAreInjected)
{
    world_->setJournal(true);
    twqz::sim::FaultSpec fault;
    fault.function = "MDMeasureXYZ";
    fault.call = 1;
    fault.code = MD_ERR_FAILURE;
    world_->addFault(fault);
    // Only the function name changes; the call number and the code carry over, so the first call
    // of each of the two functions fails.
    fault.function = "MDEnumConnectedDevices";
    world_->addFault(fault);
    MDDeviceID id = 0;
    void* dev = nullptr;
    // The back end can still list its sensors, so the injected code is passed on and not turned
    // into the end of the list.
    EXPECT_EQ(MDEnumConnectedDevices(0, &id, &dev), MD_ERR_FAILURE); // a fault stands
    EXPECT_EQ(MDEnumConnectedDevices(0, &id, &dev), 0);
    void* h = open(1);
    colour c{};
    EXPECT_EQ(MDMeasureXYZ(h, &c), MD_ERR_FAILURE);
    // An injected fault is answered without running the body, so nothing was written to the
    // record.
    EXPECT_EQ(c.Y, 0);
    EXPECT_EQ(MDMeasureXYZ(h, &c), 0);
    auto lines = world_->hooks().journal();
    int measures = 0, opens = 0;
    for (const auto& l : lines) {
        measures += l.find("MDMeasureXYZ") != std::string::npos;
        // The tab ends the function name in a journal line, so calls such as MDOpenWithOptions are
        // not counted as MDOpen.
        opens += l.find("MDOpen\t") != std::string::npos;
    }
    // The call answered by the fault is journaled as well, which makes two lines for one
    // successful reading.
    EXPECT_EQ(measures, 2);
    EXPECT_EQ(opens, 1);
}

TEST_F(MeterFixture, AnUnreadableWorldEndsTheEnumeration)
{
    // Callers count every other answer as one more device and go on asking.
    {
        // The stream is a temporary and closes at the end of the statement, so the damaged file is
        // completely written before the next call reads it.
        std::ofstream(world_->worldPath()) << "<world";
    }
    MDDeviceID id = 5;
    void* dev = nullptr;
    EXPECT_EQ(MDEnumConnectedDevices(0, &id, &dev), MD_END_OF_LIST);
    EXPECT_EQ(id, 5);
    void* h = nullptr;
    // Opening is not part of a counting loop, so here the unreadable world is reported as a plain
    // failure.
    EXPECT_EQ(MDOpen(1, &h), MD_ERR_FAILURE);
}
