// The built-in sensor reached the way callers reach it: the monitor-control library's HID handle.
#include "MeterFixture.h"

#include "dxc/DxCtrl.h"
#include "sensorio/SensorIo.h"

TEST_F(MeterFixture, TheMonitorsHidHandleOpensItsBuiltInSensor)
{
    void* hid = nullptr;
    ASSERT_EQ(DxCtrlGetHIDHandle(kBuiltinMonitor, "RK122", &hid), 0);
    ASSERT_NE(hid, nullptr);
    void* h = nullptr;
    ASSERT_EQ(MDOpenWithHIDHandle(hid, &h), 0);
    open_.push_back(h);
    EXPECT_EQ(MDGetDeviceID(h), 304);
    // The same handle comes back for the built-in sensor library.
    EXPECT_EQ(MDGetHIDHandle(h), hid);
    double m[9] = {};
    ASSERT_EQ(OPTK2H_GetXYZCorrectionMatrix(MDGetHIDHandle(h), m), 0);
    EXPECT_EQ(m[0], 1);

    show(2, 1, 1, 1);
    colour c{};
    ASSERT_EQ(MDMeasureXYZ(h, &c), 0);
    EXPECT_GT(c.Y, 100);

    // A monitor without a built-in sensor has no handle.
    void* none = nullptr;
    EXPECT_LT(DxCtrlGetHIDHandle(kPlainMonitor, "RK111", &none), 0);
    EXPECT_EQ(none, nullptr);
}
