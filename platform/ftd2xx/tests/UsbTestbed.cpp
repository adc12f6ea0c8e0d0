/*
 * Plays FT232R converters to libusb at the level of usbfs ioctls. The constructor puts the plugged
 * USB colorimeters and D2XX light boxes of the world into a umockdev testbed, and an ioctl on one
 * of their nodes then arrives in Handler::onIoctl on GLib's worker thread. A submitted URB is
 * carried out on the spot and queued on its Device until the client reaps it. Colorimeter bytes go
 * to the model in the simulated world, while light box answers are timed here from the line
 * settings that control requests leave in the Device.
 */
#include "UsbTestbed.h"

#include <sys/ioctl.h>

#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "clock/Clock.h"
#include "ftd2xx/LibFtdiBackend.h"
#include "sim/Hooks.h"
#include "sim/LightBox.h"
#include "sim/UsbColorimeter.h"
#include "sim/World.h"

namespace twqz_test {

namespace {

// The idVendor and idProduct attributes written in add() repeat these numbers and have to match
// them, or the backend looks for a device that is not on the bus.
constexpr std::uint16_t kVendor = 0x0403, kProduct = 0x6001;
// What a light box's converter reports.
constexpr const char* kLightBoxDescription = "Light Box";
constexpr std::size_t kPacket = 64;
// Modem and line status, the first two bytes of every IN packet: CTS and DSR up, transmitter empty.
constexpr std::uint8_t kModemStatus = 0x31, kLineStatus = 0x60;

std::string stringDescriptor(const std::string& s)
{
    std::string r;
    // The length counts the two header bytes and two bytes per character, so "FTDI" gives 10. It
    // has to fit one byte, which limits a string to 126 characters.
    r.push_back(static_cast<char>(2 + 2 * s.size()));
    r.push_back(USB_DT_STRING);
    for (char c : s) {
        r.push_back(c);
        r.push_back('\0');
    }
    return r;
}

// The FT232R's baud divisor: 14 bits of whole units of 3 MHz and a sub-divisor code of eighths.
std::uint32_t baudOf(std::uint16_t value, std::uint16_t index)
{
    // Bit 0 of the index becomes bit 16, the top bit of the three-bit sub-divisor code in bits 14
    // to 16. Example: value 0x4138, index 0 has 312 whole units and code 1, a half, so the rate is
    // 3000000 / 312.5 = 9600.
    const std::uint32_t d = value | std::uint32_t(index) << 16;
    // The codes do not run in order of size: code 1 is four eighths, code 3 one eighth.
    static const int eighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};
    const std::uint32_t whole = d & 0x3FFF;
    // Divisors 0 and 1 are special codes for the two fastest rates; taking 0 out here also keeps
    // the division below from dividing by zero.
    if (whole == 0)
        return 3000000;
    if (whole == 1 && ((d >> 14) & 7) == 0)
        return 2000000;
    const double divisor = whole + eighths[(d >> 14) & 7] / 8.0;
    return static_cast<std::uint32_t>(std::lround(3000000.0 / divisor));
}

// Ties the real libftdi backend to the simulated world's fault injection and call journal. Both
// overrides look the world up at the time of the call, so a backend holds no world of its own.
class HookedLibFtdi : public twqz::ftd2xx::LibFtdiBackend {
public:
    HookedLibFtdi() : LibFtdiBackend(kVendor, kProduct) {}
    std::optional<std::int32_t> fault(const char* function) override
    {
        return twqz::sim::World::current()->hooks().enter(function);
    }
    void journal(const char* function, const std::string& args, std::int32_t status) override
    {
        twqz::sim::World::current()->hooks().record(function, args, status);
    }
};

// GLib's worker thread, on which the ioctl handlers run, lives as long as the process once started: start it before
// any test counts its threads.
const bool g_workerStarted = [] {
    // This runs during static initialisation, before main; active() reads nothing but the
    // environment, so it does not depend on other globals.
    if (!UsbTestbed::active())
        return false;
    UMockdevTestbed* tb = umockdev_testbed_new();
    GError* err = nullptr;
    bool ok = umockdev_testbed_add_from_string(
        tb, "P: /devices/warmup\nN: bus/usb/009/009\nE: SUBSYSTEM=usb\nE: DEVNAME=/dev/bus/usb/009/009\n", &err);
    UMockdevIoctlBase* h = umockdev_ioctl_base_new();
    // The short circuit skips the attach after a failed add, so err is not handed on while it
    // already holds an error.
    ok = ok && umockdev_testbed_attach_ioctl(tb, "/dev/bus/usb/009/009", h, &err);
    if (ok)
        umockdev_testbed_detach_ioctl(tb, "/dev/bus/usb/009/009", nullptr);
    g_clear_error(&err);
    g_object_unref(h);
    g_object_unref(tb);
    return ok;
}();

} // namespace

std::shared_ptr<twqz::ftd2xx::D2xxBackend> UsbTestbed::backend() { return std::make_shared<HookedLibFtdi>(); }

// One converter: who it is, its line settings, and the answers and completed URBs waiting for the
// client. The ioctl handler keeps a plain pointer to it, so it must stay at one address and
// outlive the handler's attachment.
struct UsbTestbed::Device {
    std::string serial;
    std::string description;
    bool lightBox = false;
    std::string devnode;
    twqz::sim::UsbColorimeter::Line line;
    // A light box's answer on its way back, each byte with the world time it arrives; when the line is free again.
    std::deque<std::pair<double, char>> inFlight;
    double lineFreeAt = 0;
    // Guards inFlight, lineFreeAt and reaped.
    std::mutex mutex;
    std::deque<UMockdevIoctlData*> reaped; // completed URBs the client has not reaped yet
    // One reference is held here and dropped in the testbed's destructor.
    UMockdevIoctlBase* handler = nullptr;
    UsbTestbed* bed = nullptr;
};

struct UsbTestbed::Handler {
    static std::shared_ptr<twqz::sim::UsbColorimeter> model(Device& d)
    {
        // Looked up by serial at each use instead of being kept in the Device, so the answer
        // follows the world as it is now.
        return twqz::sim::World::current()->colorimeter(d.serial);
    }

    // Milliseconds one byte takes on the line: a start bit, the data bits, the stop bits.
    static double byteMs(const Device& d)
    {
        // Eight data bits, no parity and one stop bit make 10 bits, about 1.04 ms a byte at 9600
        // baud. The max below keeps a rate of 0 from dividing by zero.
        const double bits = 1 + d.line.dataBits + d.line.stopBits + (d.line.parity != 0 ? 1 : 0);
        return 1000.0 * bits / std::max<std::uint32_t>(d.line.baudRate, 1);
    }

    // Bytes written to the device at world time now; how many it took. A light box answers once the command
    // has crossed the line, its answer a byte at a time.
    static std::size_t write(Device& d, const std::string& bytes, double now)
    {
        if (!d.lightBox)
            return model(d)->write(bytes, now);
        // The LightBox is a temporary, so it keeps nothing itself from one write to the next. It
        // is asked before the mutex is taken.
        const std::string reply = twqz::sim::LightBox(*twqz::sim::World::current(), d.serial).receive(bytes);
        std::lock_guard<std::mutex> g(d.mutex);
        const double each = byteMs(d);
        // A command starts when the line is free, not before. Example at 1 ms a byte: 5 bytes
        // written at 100 on a free line are across at 105, a 3-byte reply arrives at 106, 107 and
        // 108, and the line is free again at 108.
        double at = std::max(now, d.lineFreeAt) + each * static_cast<double>(bytes.size());
        for (char c : reply)
            d.inFlight.emplace_back(at += each, c);
        d.lineFreeAt = at;
        return bytes.size();
    }

    // What has arrived by world time now.
    static std::string take(Device& d, double now)
    {
        if (!d.lightBox)
            return model(d)->take(now);
        std::lock_guard<std::mutex> g(d.mutex);
        std::string out;
        // Arrival times grow from front to back, because write() starts no earlier than
        // lineFreeAt, so the first byte still under way ends the search.
        while (!d.inFlight.empty() && d.inFlight.front().first <= now) {
            out.push_back(d.inFlight.front().second);
            d.inFlight.pop_front();
        }
        return out;
    }

    static void purge(Device& d)
    {
        if (!d.lightBox) {
            model(d)->purge();
            return;
        }
        std::lock_guard<std::mutex> g(d.mutex);
        // lineFreeAt stays as it is: a command written straight after a purge still waits out the
        // time the dropped answer would have taken.
        d.inFlight.clear();
    }

    static void pushLine(Device& d)
    {
        // A light box has no model to tell; byteMs() reads the settings from the Device when it
        // next writes.
        if (d.lightBox)
            return;
        try {
            model(d)->setLine(d.line);
        } catch (const std::exception&) {
            // unplugged: the next transfer fails
        }
    }

    // A control request; the reply's length or -errno.
    static int control(Device& d, const usb_ctrlrequest& s, std::uint8_t* data)
    {
        // The three transfer counters are atomic because this thread counts while a test reads
        // them from its own.
        ++d.bed->control_;
        std::string reply;
        // The high byte of wValue is the descriptor type and the low byte the string's index;
        // index 0 asks for the list of languages, not for a text.
        if (s.bRequestType == USB_DIR_IN && s.bRequest == USB_REQ_GET_DESCRIPTOR && (s.wValue >> 8) == USB_DT_STRING) {
            switch (s.wValue & 0xFF) {
            case 0: reply = std::string("\x04\x03\x09\x04", 4); break;
            case 1: reply = stringDescriptor("FTDI"); break;
            case 2: reply = stringDescriptor(d.description); break;
            default: reply = stringDescriptor(d.serial);
            }
        } else if (s.bRequestType == (USB_TYPE_VENDOR | USB_DIR_OUT)) {
            switch (s.bRequest) {
            case 0: // reset or purge
                purge(d);
                break;
            case 1: // modem control: value bits with their mask in the high byte
                // A line changes only when its mask bit is set: 0x0101 raises DTR and leaves RTS
                // alone, 0x0200 drops RTS and leaves DTR alone.
                if (s.wValue & 0x100)
                    d.line.dtr = (s.wValue & 1) != 0;
                if (s.wValue & 0x200)
                    d.line.rts = (s.wValue & 2) != 0;
                break;
            case 3: d.line.baudRate = baudOf(s.wValue, s.wIndex); break;
            case 4:
                // Data bits sit in the low byte, parity in bits 8 to 10, stop bits from bit 11.
                // Example: 0x1107 is 7 data bits, parity 1 and 2 stop bits; a stop code other than
                // 2 counts as one stop bit.
                d.line.dataBits = s.wValue & 0xFF;
                d.line.parity = (s.wValue >> 8) & 7;
                d.line.stopBits = ((s.wValue >> 11) & 3) == 2 ? 2 : 1;
                break;
            case 9: d.line.latencyMs = s.wValue & 0xFF; break;
            default: // flow control, event and error characters: nothing the device sees
                break;
            }
            pushLine(d);
        } else if (s.bRequestType == (USB_TYPE_VENDOR | USB_DIR_IN)) {
            if (s.bRequest == 0x0A)
                reply = std::string(1, static_cast<char>(d.line.latencyMs));
            else
                reply = std::string({static_cast<char>(kModemStatus), static_cast<char>(kLineStatus)});
        }
        // The reply is cut to the length the host asked for. A request that no branch above
        // answers ends as a success with 0 bytes, not as an error.
        const std::size_t n = std::min<std::size_t>(reply.size(), s.wLength);
        std::memcpy(data, reply.data(), n);
        return static_cast<int>(n);
    }

    // One URB at the time it is submitted: fills in its result and queues it for reaping.
    static int submit(Device& d, UMockdevIoctlData* arg)
    {
        GError* err = nullptr;
        // The argument is a pointer in the client's memory; resolving it gives data that can be
        // read and written here. The URB's own buffer pointer needs the same step below. If either
        // fails, nothing is queued and the submit itself reports the error.
        UMockdevIoctlData* ud = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &err);
        if (!ud) {
            g_clear_error(&err);
            return -EFAULT;
        }
        auto* urb = reinterpret_cast<usbdevfs_urb*>(ud->data);
        UMockdevIoctlData* buf = umockdev_ioctl_data_resolve(ud, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                                             static_cast<gsize>(urb->buffer_length), &err);
        if (!buf) {
            g_clear_error(&err);
            return -EFAULT;
        }
        urb->status = 0;
        urb->actual_length = 0;
        try {
            if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
                usb_ctrlrequest setup;
                // A control URB's buffer begins with the setup packet and the data follows it, so
                // the reply goes behind it and actual_length leaves the setup bytes out.
                std::memcpy(&setup, buf->data, sizeof setup);
                int n = control(d, setup, buf->data + sizeof setup);
                urb->actual_length = n;
            } else if (urb->endpoint & USB_DIR_IN) {
                ++d.bed->bulkIn_;
                // Packets of the converter's size, each led by the two status bytes.
                const std::size_t room = static_cast<std::size_t>(urb->buffer_length);
                std::string data = take(d, twqz::clock::monotonicMs());
                std::size_t at = 0, used = 0;
                // The body runs once even without data, so an idle read still returns the two
                // status bytes. Example: 100 bytes with ample room become packets of 2 + 62 and 2
                // + 38, 104 bytes in all.
                do {
                    // Without this check the unsigned room - used - 2 below would wrap around to a
                    // huge count.
                    if (used + 2 > room)
                        break;
                    buf->data[used] = kModemStatus;
                    buf->data[used + 1] = kLineStatus;
                    const std::size_t n = std::min({data.size() - at, kPacket - 2, room - used - 2});
                    std::memcpy(buf->data + used + 2, data.data() + at, n);
                    used += 2 + n;
                    at += n;
                } while (at < data.size());
                urb->actual_length = static_cast<int>(used);
            } else {
                ++d.bed->bulkOut_;
                std::string bytes(reinterpret_cast<const char*>(buf->data),
                                  static_cast<std::size_t>(urb->buffer_length));
                urb->actual_length = static_cast<int>(write(d, bytes, twqz::clock::monotonicMs()));
            }
        } catch (const std::exception&) {
            // The failure travels in the URB: the submit still succeeds and the client learns of
            // the error when it reaps.
            urb->status = -EPIPE; // a refused write or a device that is gone
        }
        // The queue needs its own reference, since the URB is handed back by a later ioctl.
        umockdev_ioctl_data_ref(ud);
        std::lock_guard<std::mutex> g(d.mutex);
        d.reaped.push_back(ud);
        return 0;
    }

    static int reap(Device& d, UMockdevIoctlData* arg)
    {
        UMockdevIoctlData* urb = nullptr;
        {
            // The lock covers only the queue, not the calls into umockdev. URBs come back in the
            // order they were submitted.
            std::lock_guard<std::mutex> g(d.mutex);
            if (d.reaped.empty())
                return -EAGAIN;
            urb = d.reaped.front();
            d.reaped.pop_front();
        }
        GError* err = nullptr;
        UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), &err);
        int r = 0;
        if (!slot || !umockdev_ioctl_data_set_ptr(slot, 0, urb)) {
            g_clear_error(&err);
            r = -EFAULT;
        }
        // Drops the queue's reference on success and failure alike; the URB has left the queue
        // either way.
        umockdev_ioctl_data_unref(urb);
        return r;
    }

    // Gets the Device as the signal's user data, works out a result or -errno in r and completes
    // the client's call once, at the end. A case must therefore leave the switch with break and
    // not return.
    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
    {
        Device& d = *static_cast<Device*>(self);
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        int r = 0;
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            GError* err = nullptr;
            UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(std::uint32_t), &err);
            if (!caps) {
                g_clear_error(&err);
                r = -EFAULT;
                break;
            }
            const std::uint32_t c = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            std::memcpy(caps->data, &c, sizeof c);
            break;
        }
        case USBDEVFS_CLAIMINTERFACE:
            try {
                // A colorimeter missing from the world makes the lookup throw, which becomes
                // -ENODEV; a light box can always be claimed.
                if (!d.lightBox && model(d)->spec().usb.claimed)
                    r = -EBUSY; // another process holds it
            } catch (const std::exception&) {
                r = -ENODEV;
            }
            break;
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
        case USBDEVFS_RESET:
        case USBDEVFS_CLEAR_HALT: break;
        case USBDEVFS_IOCTL:
        case USBDEVFS_GETDRIVER:
            r = -ENODATA; // no kernel driver bound
            break;
        case USBDEVFS_SUBMITURB: r = submit(d, arg); break;
        // Both forms get -EAGAIN from an empty queue; the waiting form does not block here.
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: r = reap(d, arg); break;
        case USBDEVFS_DISCARDURB:
            r = -EINVAL; // every URB completes at once
            break;
        default: r = -ENOTTY;
        }
        // An ioctl reports failure as -1 with a positive errno, so r = -EBUSY is sent as -1 and
        // EBUSY.
        umockdev_ioctl_client_complete(client, r < 0 ? -1 : r, r < 0 ? -r : 0);
        return TRUE;
    }
};

bool UsbTestbed::active()
{
    const char* preload = std::getenv("LD_PRELOAD");
    // A substring search, because LD_PRELOAD may hold a full path or several libraries.
    return preload && std::strstr(preload, "libumockdev-preload");
}

UsbTestbed::UsbTestbed()
{
    // testbed_ stays null here, which is how the destructor knows there is nothing to take down.
    if (!active())
        return;
    testbed_ = umockdev_testbed_new();
    auto cfg = twqz::sim::World::current()->config();
    for (const auto& s : cfg->sensors)
        if (s.usb.present && s.plugged)
            add(s.serial, s.usb.description, false);
    for (const auto& box : cfg->lightBoxes)
        if (box.transport == twqz::sim::LightBoxSpec::Transport::D2xx && box.plugged)
            add(box.serial, kLightBoxDescription, true);
}

void UsbTestbed::add(const std::string& serial, const std::string& description, bool lightBox)
{
    auto* tb = static_cast<UMockdevTestbed*>(testbed_);
    // Numbering starts at 2, as address 1 belongs to the bus's root hub; the first device is 002
    // on port 1-1. A device that fails to be added does not use up its number.
    const int address = 2 + static_cast<int>(devices_.size());
    auto d = std::make_unique<Device>();
    d->bed = this;
    d->serial = serial;
    d->description = description;
    d->lightBox = lightBox;
    char node[32];
    std::snprintf(node, sizeof node, "bus/usb/001/%03d", address);
    d->devnode = std::string("/dev/") + node;
    // Device, configuration, one vendor interface with bulk IN 0x81 and OUT 0x02 of 64 bytes.
    const char* descriptors = "1201000200000008030401600006010203010902200001010080320904000002ffffff02"
                              "0705810240000007050202400000";
    const std::string port = "1-" + std::to_string(address - 1);
    // A real newline ends a line of the record, while the escaped one stays in the text for
    // umockdev to turn into a line end inside the attribute. Skipping 12 characters of node leaves
    // the three-digit address.
    const std::string text = "P: /devices/pci0000:00/0000:00:14.0/usb1/" + port + "\nN: " + node +
                             "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=" + d->devnode +
                             "\nE: BUSNUM=001\nE: DEVNUM=" + std::string(node + 12) +
                             "\nA: idVendor=0403\nA: idProduct=6001\nA: bcdDevice=0600\nA: busnum=1\\n\nA: devnum=" +
                             std::to_string(address) + "\\n\nA: serial=" + serial + "\nA: product=" + description +
                             "\nA: manufacturer=FTDI\nA: speed=12\\n\nA: bNumConfigurations=1\n"
                             "A: bConfigurationValue=1\nH: descriptors=" +
                             descriptors + "\n";
    GError* err = nullptr;
    if (!umockdev_testbed_add_from_string(tb, text.c_str(), &err)) {
        g_clear_error(&err);
        return;
    }
    d->handler = umockdev_ioctl_base_new();
    // Connected before the attach, so the first ioctl already finds its handler. The pointer stays
    // good when the unique_ptr moves into devices_, as the Device itself does not move.
    g_signal_connect(d->handler, "handle-ioctl", G_CALLBACK(Handler::onIoctl), d.get());
    if (!umockdev_testbed_attach_ioctl(tb, d->devnode.c_str(), d->handler, &err)) {
        g_clear_error(&err);
        g_object_unref(d->handler);
        return;
    }
    // Gives a colorimeter's model the settings the Device starts with, before a control request
    // changes them.
    Handler::pushLine(*d);
    devices_.push_back(std::move(d));
}

UsbTestbed::~UsbTestbed()
{
    if (!testbed_)
        return;
    auto* tb = static_cast<UMockdevTestbed*>(testbed_);
    for (auto& d : devices_) {
        // Detaching comes first, while the Device behind the handler's pointer still exists;
        // devices_ is destroyed after this body. URBs the client never reaped are released next,
        // the testbed last.
        umockdev_testbed_detach_ioctl(tb, d->devnode.c_str(), nullptr);
        g_object_unref(d->handler);
        for (UMockdevIoctlData* u : d->reaped)
            umockdev_ioctl_data_unref(u);
    }
    g_object_unref(tb);
}

} // namespace twqz_test
