// The events of the simulated world: its world file's devices and displays, and its event-queue file.
#pragma once
#include <memory>
#include <string>

#include "appkit/EventBackend.h"

namespace twqz::sim {
class World;
struct WorldConfig;
} // namespace twqz::sim

namespace twqz::appkit {

// The maker's USB vendor identifier (a build constant).
extern const unsigned short kMakerUsbVendor;
// What the simulated external colour sensors report.
extern const unsigned short kSimSensorUsbVendor;
extern const unsigned short kSimSensorUsbProduct;

class SimEventBackend : public EventBackend {
public:
    // The event-queue file of a world folder: one "<centre> <name>" line per notification.
    static std::string EventQueuePath(const std::string& worldFolder);
    // Appends one notification to the current world's queue; false when it cannot be written.
    static bool Post(const std::string& center, const std::string& name);
    // The USB product identifier that a monitor of that product text reports
    // (bits 15-14 are 01: one of the maker's monitors).
    static unsigned short MonitorUsbProduct(const std::string& product);
    // The USB devices a world lists as plugged: monitors, then external sensors.
    static std::vector<UsbDevice> DevicesOf(const twqz::sim::WorldConfig& config);

    // Watches the current world's folder; events queued before now are not reported.
    SimEventBackend();
    ~SimEventBackend() override;

    int descriptor() const override { return inotify_; }
    std::vector<SystemEvent> readEvents() override;
    std::vector<UsbDevice> usbDevices() override;

private:
    std::string screenSignature(const twqz::sim::WorldConfig& config) const;
    void readQueue(std::vector<SystemEvent>& events);

    std::shared_ptr<twqz::sim::World> world_;
    int inotify_ = -1;
    std::string queuePath_;
    long long queueOffset_ = 0;
    std::string partialLine_;
    std::vector<UsbDevice> devices_;
    std::string screens_;
};

} // namespace twqz::appkit
