// Device notifications over the registry: existing devices, arrivals per registration, removals, unregistering,
// categories.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "appkit/RunLoop.h"
#include "appkit/SimEventBackend.h"
#include "appkit/SystemEvents.h"
#include "appkit/UsbRegistry.h"
#include "ovframe/DNHelper.h"

using twqz::appkit::UsbDevice;
using twqz::appkit::UsbRegistry;

namespace {

// Builds a device record as the registry holds it, with the vendor and product stored as numbers
// under their USB property names.
UsbDevice usb(const std::string& path, int vendor, int product)
{
    UsbDevice d;
    d.className = "IOUSBDevice";
    d.path = path;
    d.numbers["idVendor"] = vendor;
    d.numbers["idProduct"] = product;
    return d;
}

// Log of the callbacks. Its address is the context of each registration, so it has to outlive
// them.
struct Seen {
    std::vector<std::string> lines;
};

void added(DNHelperDeviceData d, void* context)
{
    // The numbers are written in decimal: 0x2F1D appears as 12061 and 0x4123 as 16675 in the
    // expected lines.
    static_cast<Seen*>(context)->lines.push_back("added " + std::to_string(d.vendorID) + " " +
                                                 std::to_string(d.productID) + " " + d.path);
}
void removed(DNHelperDeviceData d, void* context)
{
    static_cast<Seen*>(context)->lines.push_back("removed " + std::to_string(d.vendorID) + " " +
                                                 std::to_string(d.productID) + " " + d.path);
}

// The registry without a world behind it: the test sets its device list.
class QuietBackend : public twqz::appkit::EventBackend {
public:
    explicit QuietBackend(std::vector<UsbDevice> devices) : devices_(std::move(devices)) {}
    // There is no descriptor to watch and readEvents gives nothing, so changes reach the registry
    // only through the tests' own update calls.
    int descriptor() const override { return -1; }
    std::vector<twqz::appkit::SystemEvent> readEvents() override { return {}; }
    std::vector<UsbDevice> usbDevices() override { return devices_; }

private:
    std::vector<UsbDevice> devices_;
};

class DNHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is set before attach, so that the registry starts with the devices of
        // start_.
        twqz::appkit::SystemEvents::Inst().setBackend(std::make_unique<QuietBackend>(start_));
        twqz::appkit::SystemEvents::Inst().attach();
    }
    void TearDown() override
    {
        // Empties the registry so that no device carries over into the next test.
        UsbRegistry::Inst().update({});
        twqz::appkit::SystemEvents::Inst().detach();
    }

    // Members are initialised in the order they are declared, so monitor_ has to stand before
    // start_, which copies it.
    const UsbDevice monitor_ = usb("IOService:/m1", 0x2F1D, 0x4123);
    const UsbDevice sensor_ = usb("IOService:/s1", 0x0765, 0x5020);
    std::vector<UsbDevice> start_{monitor_};
    Seen seen_;
};

} // namespace

TEST_F(DNHelperTest, ADevicePresentAtRegistrationGivesNoArrivalButItsRemoval)
{
    void* handle = DNHelperRegisterDeviceNotification(0x2F1D, 0x4123, added, removed, &seen_);
    ASSERT_NE(handle, nullptr);
    // The monitor is in the registry already, and registering does not report it as an arrival.
    EXPECT_TRUE(seen_.lines.empty());
    // Each update passes the full device list and the registry reports the differences: the empty
    // list removes the monitor, the next one brings it back.
    UsbRegistry::Inst().update({});
    UsbRegistry::Inst().update({monitor_});
    EXPECT_EQ(seen_.lines,
              (std::vector<std::string>{"removed 12061 16675 IOService:/m1", "added 12061 16675 IOService:/m1"}));
    DNHelperUnregisterDeviceNotification(handle);
}

TEST_F(DNHelperTest, ADeviceMatchingTwoRegistrationsArrivesOncePerRegistration)
{
    // ALLDEVICE_ID in place of a product accepts every product of the vendor; the cast fits it to
    // the parameter's type.
    void* any =
        DNHelperRegisterDeviceNotification(0x0765, static_cast<unsigned short>(ALLDEVICE_ID), added, removed, &seen_);
    void* exact = DNHelperRegisterDeviceNotification(0x0765, 0x5020, added, removed, &seen_);
    void* other = DNHelperRegisterDeviceNotification(0x0765, 0x5021, added, removed, &seen_);
    void* hid = DNHelperRegisterDeviceNotificationWithClass(DNHelperDeviceClassHID, added, removed, &seen_);
    // The monitor was there from the start, so only the sensor is new. The two lines come from any
    // and exact; the neighbouring product 0x5021 and the HID class get none.
    UsbRegistry::Inst().update({monitor_, sensor_});
    EXPECT_EQ(seen_.lines,
              (std::vector<std::string>{"added 1893 20512 IOService:/s1", "added 1893 20512 IOService:/s1"}));
    for (void* h : {any, exact, other, hid})
        DNHelperUnregisterDeviceNotification(h);
    DNHelperUnregisterDeviceNotification(nullptr);
    DNHelperUnregisterDeviceNotification(&seen_); // not a handle: ignored
    // Only the four real handles held registrations, and all of them are gone.
    EXPECT_EQ(UsbRegistry::Inst().notificationCount(), 0u);
}

TEST_F(DNHelperTest, TheDefinedDevicesAreElevenRegistrationsAndUnregisteringStopsThemAll)
{
    void* list = DNHelperRegisterDeviceNotificationAllDefinedDevices(added, removed, &seen_);
    ASSERT_NE(list, nullptr);
    // The opaque result is a vector of single handles, and the test depends on that to look
    // inside.
    auto* handles = static_cast<std::vector<void*>*>(list);
    EXPECT_EQ(handles->size(), 11u);
    EXPECT_TRUE(std::none_of(handles->begin(), handles->end(), [](void* h) { return h == nullptr; }));
    // The sensor is reported once, so just one of the eleven registrations matches it. The device
    // of vendor 0x1234 matches none.
    UsbRegistry::Inst().update({monitor_, sensor_, usb("IOService:/x", 0x1234, 1)});
    EXPECT_EQ(seen_.lines, (std::vector<std::string>{"added 1893 20512 IOService:/s1"}));
    DNHelperUnregisterDeviceNotificationAllDefinedDevices(list);
    DNHelperUnregisterDeviceNotificationAllDefinedDevices(nullptr);
    // The sensor disappears here, but after unregistering no removal is logged and the count stays
    // at 1.
    UsbRegistry::Inst().update({});
    EXPECT_EQ(seen_.lines.size(), 1u);
    EXPECT_EQ(UsbRegistry::Inst().notificationCount(), 0u);
}

TEST(DNHelperCategoryTest, ProductIdentifiersMapToCategories)
{
    struct Case {
        unsigned short product;
        // The upper bits matter as well as the lower ones: 0x0002 gives 1 but 0x8002 and 0xC002
        // give 0, and 0x000D gives 2 but 0x400D gives 1.
        int category;
    } cases[] = {{0x4123, 1}, {0x8002, 0}, {0xC002, 0}, {0x0002, 1}, {0x000D, 2}, {0x0003, 0}, {0x400D, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(DNHelperGetVORADeviceCategory(c.product), c.category) << std::hex << c.product;
    EXPECT_EQ(DNHelperSupportsDeviceNotification(), 1);
    EXPECT_EQ(DNHelperGetVORAVendorID(), twqz::appkit::kMakerUsbVendor);
}
