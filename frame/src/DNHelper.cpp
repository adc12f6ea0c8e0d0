// USB and HID device notifications over the registry's matching and interest notifications.
#include "ovframe/DNHelper.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "appkit/UsbRegistry.h"

using twqz::appkit::MatchingDictionary;
using twqz::appkit::UsbDevice;
using twqz::appkit::UsbRegistry;

namespace {

// One registration. Its address is both the handle given to the caller and the key in the map;
// matching stays 0 until the registry accepts the notification.
struct NotificationAddedData {
    DNHelperDeviceCallback added;
    DNHelperDeviceCallback removed;
    int vendor;
    int product;
    void* context;
    std::uint64_t matching = 0;
};

// One watched device of a registration. The removal callback and context are copied in, and owner
// serves as a lookup key to find out whether the registration still exists.
struct NotificationRemovedData {
    DNHelperDeviceCallback removed;
    int vendor;
    int product;
    char path[512];
    void* context;
    NotificationAddedData* owner;
    std::uint64_t interest = 0;
};

// Registrations and callbacks run on the main run loop; the lock only keeps a
// registration made on another thread from meeting a callback.
std::recursive_mutex g_lock;
// Owns the registrations and their device records. Being in this map is what makes a handle valid,
// so handles are looked up before they are dereferenced.
std::map<NotificationAddedData*, std::list<NotificationRemovedData*>> g_registerdNotifications;

// The USB key is tried first, then the HID one; the number is cut to its low 16 bits, and 0 means
// neither key was there.
unsigned short readIdentifier(const UsbDevice& device, const char* usbKey, const char* hidKey)
{
    auto found = device.numbers.find(usbKey);
    if (found == device.numbers.end())
        found = device.numbers.find(hidKey);
    return found == device.numbers.end() ? 0 : static_cast<unsigned short>(found->second & 0xFFFF);
}

DNHelperDeviceData deviceData(unsigned short vendor, unsigned short product, const std::string& path)
{
    DNHelperDeviceData data;
    // The zero fill supplies the terminator: at most 511 bytes of the path are copied, and a
    // longer path is cut.
    std::memset(&data, 0, sizeof data);
    data.vendorID = vendor;
    data.productID = product;
    std::strncpy(data.path, path.c_str(), sizeof data.path - 1);
    return data;
}

void onTerminated(NotificationRemovedData* record, std::uint32_t message)
{
    if (message != UsbRegistry::kServiceIsTerminated)
        return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    auto registration = g_registerdNotifications.find(record->owner);
    if (registration == g_registerdNotifications.end())
        return;
    UsbDevice device;
    unsigned short vendor = 0, product = 0;
    // The identifiers are read again from the registry; when the device can no longer be found
    // there, the callback gets 0 for both and still has the path.
    if (UsbRegistry::Inst().lookup(record->path, &device)) {
        vendor = readIdentifier(device, "idVendor", "VendorID");
        product = readIdentifier(device, "idProduct", "ProductID");
    }
    // Leaving the list before the delete keeps a later unregistration from freeing the same record
    // again.
    registration->second.remove(record);
    UsbRegistry::Inst().removeInterestNotification(record->interest);
    // What the callback needs is copied out first, because the record is gone by the time it runs.
    DNHelperDeviceCallback removed = record->removed;
    DNHelperDeviceData data = deviceData(vendor, product, record->path);
    void* context = record->context;
    delete record;
    if (removed)
        removed(data, context);
}

// Serves both arriving devices and those already present; arrival decides whether the added
// callback is called.
void watchDevice(NotificationAddedData* registration, const UsbDevice& device, bool arrival)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    // A registration not yet entered in the map, or already taken out, gets no record; the pointer
    // is not dereferenced before this check.
    auto entry = g_registerdNotifications.find(registration);
    if (entry == g_registerdNotifications.end())
        return;
    unsigned short vendor = readIdentifier(device, "idVendor", "VendorID");
    unsigned short product = readIdentifier(device, "idProduct", "ProductID");
    auto* record = new NotificationRemovedData{
        registration->removed, registration->vendor, registration->product, {}, registration->context, registration, 0};
    std::strncpy(record->path, device.path.c_str(), sizeof record->path - 1);
    record->interest = UsbRegistry::Inst().addInterestNotification(
        device.path, [record](std::uint32_t message) { onTerminated(record, message); });
    // Without a termination notice the device is dropped before the added callback, so no arrival
    // is announced whose removal could not be watched.
    if (!record->interest) {
        delete record;
        return;
    }
    entry->second.push_back(record);
    // The callback runs last and under the lock, with the record already listed, so unregistering
    // from inside it finds this device too.
    if (arrival && registration->added)
        registration->added(deviceData(vendor, product, device.path), registration->context);
}

// ALLDEVICE_ID becomes the wildcard "*", UNDEFINED_ID leaves the key out, and other values are
// written in decimal: 0x0971 gives "2417".
void setKey(MatchingDictionary& matching, const char* key, int value)
{
    if (value == ALLDEVICE_ID)
        matching.keys[key] = "*";
    else if (value != UNDEFINED_ID)
        matching.keys[key] = std::to_string(value);
}

void* registerNotification(DNHelperDeviceClass deviceClass, int vendor, int product, DNHelperDeviceCallback added,
                           DNHelperDeviceCallback removed, void* context)
{
    bool usb = deviceClass == DNHelperDeviceClassUSB;
    if (!usb && deviceClass != DNHelperDeviceClassHID)
        return nullptr;
    MatchingDictionary matching;
    matching.className = usb ? "IOUSBDevice" : "IOHIDDevice";
    setKey(matching, usb ? "idVendor" : "VendorID", vendor);
    setKey(matching, usb ? "idProduct" : "ProductID", product);

    // watchDevice takes this lock again further down, which is why it has to be recursive.
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    auto* registration = new NotificationAddedData{added, removed, vendor, product, context, 0};
    std::vector<UsbDevice> existing;
    try {
        registration->matching = UsbRegistry::Inst().addMatchingNotification(
            matching, [registration](const UsbDevice& device) { watchDevice(registration, device, true); }, &existing);
    } catch (const std::exception& e) {
        // The device source cannot be watched: the platform refuses the notification.
        std::fprintf(stderr, "device notifications are not available: %s\n", e.what());
    }
    // A thrown exception and a returned 0 both end here, so the caller sees a null handle in
    // either case.
    if (!registration->matching) {
        delete registration;
        return nullptr;
    }
    // Creates the empty device list. It must come before the loop, because watchDevice ignores
    // registrations that are not in the map.
    g_registerdNotifications[registration];
    // The devices already there are watched for their removal, without an arrival.
    for (const auto& device : existing)
        watchDevice(registration, device, false);
    return registration;
}

// A filter given through an unsigned 16-bit parameter keeps its meaning.
int filterValue(unsigned short value)
{
    // 0xFFFE reads as -2 and 0xFFFF as -1, so those two cannot be used as real identifiers. 0xD094
    // is negative as a short too, but matches neither and is returned unsigned as 53396.
    short asSigned = static_cast<short>(value);
    return asSigned == ALLDEVICE_ID || asSigned == UNDEFINED_ID ? asSigned : value;
}

} // namespace

int DNHelperSupportsDeviceNotification(void) { return 1; }

void* DNHelperRegisterDeviceNotification(unsigned short vendor, unsigned short product, DNHelperDeviceCallback added,
                                         DNHelperDeviceCallback removed, void* context)
{
    return registerNotification(DNHelperDeviceClassUSB, filterValue(vendor), filterValue(product), added, removed,
                                context);
}

void* DNHelperRegisterDeviceNotificationWithClass(DNHelperDeviceClass deviceClass, DNHelperDeviceCallback added,
                                                  DNHelperDeviceCallback removed, void* context)
{
    // With both identifiers undefined, neither key is set and the class name alone does the
    // matching.
    return registerNotification(deviceClass, UNDEFINED_ID, UNDEFINED_ID, added, removed, context);
}

void* DNHelperRegisterDeviceNotificationAllDefinedDevices(DNHelperDeviceCallback added, DNHelperDeviceCallback removed,
                                                          void* context)
{
    static const int kDevices[][2] = {
        {TWQZ_MAKER_USB_VENDOR, ALLDEVICE_ID},
        {0x0971, 0x2000},
        {0x0971, 0x2001},
        {0x0971, 0x2003},
        {0x0971, 0x2007},
        {0x0765, 0xD094},
        {0x0765, 0x5020},
        {0x085C, 0x0200},
        {0x085C, 0x0300},
        {0x085C, 0x0400},
        {0x085C, 0x0500},
    };
    auto* list = new std::vector<void*>;
    // A refused registration is stored as null and the list is returned regardless, so a non-null
    // list does not prove that a device is being watched.
    for (const auto& device : kDevices)
        list->push_back(registerNotification(DNHelperDeviceClassUSB, device[0], device[1], added, removed, context));
    return list;
}

void DNHelperUnregisterDeviceNotification(void* handle)
{
    if (!handle)
        return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    auto entry = g_registerdNotifications.find(static_cast<NotificationAddedData*>(handle));
    if (entry == g_registerdNotifications.end())
        return;
    // Device records go first, then the matching notification, and the registration is freed after
    // its matching number has been read.
    for (NotificationRemovedData* record : entry->second) {
        UsbRegistry::Inst().removeInterestNotification(record->interest);
        delete record;
    }
    UsbRegistry::Inst().removeMatchingNotification(entry->first->matching);
    delete entry->first;
    g_registerdNotifications.erase(entry);
}

void DNHelperUnregisterDeviceNotificationAllDefinedDevices(void* list)
{
    if (!list)
        return;
    // Unlike a single handle, the list is not looked up anywhere: it must come from the function
    // above and be passed here once, since it is deleted.
    auto* handles = static_cast<std::vector<void*>*>(list);
    for (void* handle : *handles)
        DNHelperUnregisterDeviceNotification(handle);
    delete handles;
}

int DNHelperGetVORADeviceCategory(unsigned short product)
{
    // The top two bits decide first: 0x4123 gives 0x4000, a monitor, while 0xD094 gives 0xC000,
    // other. When both are clear, just 2 and 13 are recognised.
    switch (product & 0xC000) {
    case 0x4000: return 1;
    case 0x8000:
    case 0xC000: return 0;
    default: return product == 2 ? 1 : product == 13 ? 2 : 0;
    }
}

unsigned short DNHelperGetVORAVendorID(void) { return TWQZ_MAKER_USB_VENDOR; }
