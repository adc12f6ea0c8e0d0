// A USB testbed for libftdi1 and libusb under the umockdev preload: every plugged colorimeter and USB light box of the
// simulated world is an FT232R in sysfs and /dev/bus/usb whose usbfs calls feed that device's model.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace twqz::ftd2xx {
class D2xxBackend;
}

namespace twqz_test {

class UsbTestbed {
public:
    // The converters of the world of $TWQZ_SIM_DIR as it is now; does nothing outside the preload.
    UsbTestbed();
    ~UsbTestbed();
    UsbTestbed(const UsbTestbed&) = delete;
    UsbTestbed& operator=(const UsbTestbed&) = delete;

    // Whether the process runs under the umockdev preload (else libusb sees the real bus).
    static bool active();
    // libftdi1 over the testbed's converters, with the world's fault injection and journal on the D2XX calls.
    static std::shared_ptr<twqz::ftd2xx::D2xxBackend> backend();

    // What went through the testbed so far.
    long controlTransfers() const { return control_; }
    long bulkIn() const { return bulkIn_; }
    long bulkOut() const { return bulkOut_; }

    struct Device; // one converter and the calls it has in flight
    struct Handler;

private:
    // One converter on the bus; a light box answers its protocol a byte at a time at the line's rate.
    void add(const std::string& serial, const std::string& description, bool lightBox);

    void* testbed_ = nullptr; // UMockdevTestbed
    std::vector<std::unique_ptr<Device>> devices_;
    std::atomic<long> control_{0}, bulkIn_{0}, bulkOut_{0};
    friend struct Handler;
};

} // namespace twqz_test
