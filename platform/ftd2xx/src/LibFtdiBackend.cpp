/*
 * Drives real FTDI converters through libftdi and libusb. Each open converter has its own
 * ftdi_context, which open_ owns under the converter's serial from open until close or the
 * destructor. Transfers and settings fetch it through context, so they throw when the serial is
 * not open, and libftdi errors there become exceptions as well. Listing works with a temporary
 * context of its own.
 */
#include "ftd2xx/LibFtdiBackend.h"

#include <ftdi.h>
#include <libusb.h>

#include <stdexcept>

#include "ftd2xx/ftd2xx.h"

namespace twqz::ftd2xx {

namespace {

// The converter's status packets come every latency period, so a short read wait is enough to see what is there.
constexpr int kReadTimeoutMs = 20;

// Frees a temporary context on each way out of devices(), exceptions included.
struct Context {
    ftdi_context* c = ftdi_new();
    ~Context()
    {
        if (c)
            ftdi_free(c);
    }
};

// Copies the context's last error text, so it has to be called before that context is freed.
std::runtime_error failure(ftdi_context* c, const char* what)
{
    return std::runtime_error(std::string(what) + ": " + ftdi_get_error_string(c));
}

// Whether another process holds the converter's interface.
bool claimedElsewhere(libusb_device* dev)
{
    libusb_device_handle* h = nullptr;
    if (libusb_open(dev, &h) != 0)
        return true;
    // Claims the interface as a test and gives it back at once. Only a BUSY answer counts as held
    // here, while a device that cannot be opened at all is reported as held above.
    bool busy = libusb_claim_interface(h, 0) == LIBUSB_ERROR_BUSY;
    if (!busy)
        libusb_release_interface(h, 0);
    libusb_close(h);
    return busy;
}

} // namespace

LibFtdiBackend::LibFtdiBackend(int vendor, int product) : vendor_(vendor), product_(product) {}

LibFtdiBackend::~LibFtdiBackend()
{
    for (auto& [serial, c] : open_) {
        ftdi_usb_close(c);
        ftdi_free(c);
    }
}

std::vector<D2xxDevice> LibFtdiBackend::devices()
{
    Context ctx;
    if (!ctx.c)
        throw std::runtime_error("libftdi1: no context");
    ftdi_device_list* list = nullptr;
    if (ftdi_usb_find_all(ctx.c, &list, vendor_, product_) < 0)
        throw failure(ctx.c, "listing FTDI devices");
    std::vector<D2xxDevice> out;
    for (ftdi_device_list* d = list; d; d = d->next) {
        char description[64] = {}, serial[16] = {};
        if (ftdi_usb_get_strings(ctx.c, d->dev, nullptr, 0, description, sizeof description, serial, sizeof serial) < 0)
            continue; // a converter that cannot be read is not offered
        libusb_device_descriptor desc{};
        libusb_get_device_descriptor(d->dev, &desc);
        D2xxDevice dev;
        dev.serial = serial;
        dev.description = description;
        // Types other than this one are reported as 0.
        dev.type = desc.bcdDevice == 0x0600 ? FT_DEVICE_232R : 0;
        // Vendor in the upper half, product in the lower: 0x0403 and 0x6001 give 0x04036001.
        dev.id = std::uint32_t(desc.idVendor) << 16 | desc.idProduct;
        // Bus 1, address 5 gives 0x0105. The address can change when the converter is plugged in
        // again.
        dev.locId = std::uint32_t(libusb_get_bus_number(d->dev)) << 8 | libusb_get_device_address(d->dev);
        {
            std::lock_guard<std::mutex> g(mutex_);
            // A converter opened by this object is not probed, since its own claim would make it
            // look busy.
            dev.openElsewhere = !open_.count(dev.serial) && claimedElsewhere(d->dev);
        }
        out.push_back(dev);
    }
    ftdi_list_free(&list);
    return out;
}

bool LibFtdiBackend::open(const std::string& serial)
{
    // By serial among the converters listed, whatever their product id.
    ftdi_context* c = ftdi_new();
    if (!c)
        return false;
    ftdi_device_list* list = nullptr;
    bool opened = false;
    if (ftdi_usb_find_all(c, &list, vendor_, product_) >= 0)
        for (ftdi_device_list* d = list; d && !opened; d = d->next) {
            char found[16] = {};
            // Uses the same buffer size as devices(), so a serial taken from the list compares
            // equal here.
            if (ftdi_usb_get_strings(c, d->dev, nullptr, 0, nullptr, 0, found, sizeof found) >= 0 && serial == found)
                opened = ftdi_usb_open_dev(c, d->dev) >= 0;
        }
    // The list can go even after a successful open, because the libusb handle holds its own
    // reference to the device.
    ftdi_list_free(&list);
    if (!opened) {
        ftdi_free(c);
        return false;
    }
    // Set before the context is published in open_, so the first read already has the short wait.
    c->usb_read_timeout = kReadTimeoutMs;
    std::lock_guard<std::mutex> g(mutex_);
    open_[serial] = c;
    return true;
}

void LibFtdiBackend::close(const std::string& serial)
{
    std::lock_guard<std::mutex> g(mutex_);
    auto it = open_.find(serial);
    if (it == open_.end())
        return;
    ftdi_usb_close(it->second);
    ftdi_free(it->second);
    open_.erase(it);
}

// The pointer stays owned by open_ and is valid until the converter is closed. The lock covers the
// lookup, not the transfer that follows.
ftdi_context* LibFtdiBackend::context(const std::string& serial)
{
    std::lock_guard<std::mutex> g(mutex_);
    auto it = open_.find(serial);
    if (it == open_.end())
        throw std::runtime_error("FTDI device " + serial + " is not open");
    return it->second;
}

std::string LibFtdiBackend::send(const std::string& serial, const std::string& bytes)
{
    std::string reply;
    write(serial, bytes, &reply);
    return reply;
}

// The reply stays empty because the converter's answer arrives later, through receive; send
// therefore returns an empty string.
std::size_t LibFtdiBackend::write(const std::string& serial, const std::string& bytes, std::string* reply)
{
    ftdi_context* c = context(serial);
    reply->clear();
    int n = ftdi_write_data(c, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    if (n < 0)
        throw failure(c, "writing");
    return static_cast<std::size_t>(n);
}

std::string LibFtdiBackend::receive(const std::string& serial)
{
    ftdi_context* c = context(serial);
    unsigned char buf[512];
    // Takes at most 512 bytes a call. Nothing waiting gives 0 and thus an empty string, not an
    // error.
    int n = ftdi_read_data(c, buf, sizeof buf);
    if (n < 0)
        throw failure(c, "reading");
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

void LibFtdiBackend::purge(const std::string& serial)
{
    ftdi_context* c = context(serial);
    if (ftdi_tcioflush(c) < 0)
        throw failure(c, "purging");
}

void LibFtdiBackend::setLine(const std::string& serial, const D2xxLine& line)
{
    ftdi_context* c = context(serial);
    const ftdi_bits_type bits = line.dataBits == 7 ? BITS_7 : BITS_8;
    const ftdi_stopbits_type stop = line.stopBits == 2 ? STOP_BIT_2 : STOP_BIT_1;
    // The cast relies on both sides numbering parity alike: none 0, odd 1, even 2, mark 3, space
    // 4.
    const ftdi_parity_type parity = static_cast<ftdi_parity_type>(line.parity);
    // Stops at the first step that fails, and the steps before it remain in effect.
    if (ftdi_set_baudrate(c, static_cast<int>(line.baudRate)) < 0 ||
        ftdi_set_line_property(c, bits, stop, parity) < 0 ||
        ftdi_setdtr_rts(c, line.dtr ? 1 : 0, line.rts ? 1 : 0) < 0 ||
        ftdi_set_latency_timer(c, static_cast<unsigned char>(line.latencyMs)) < 0)
        throw failure(c, "setting the line");
}

} // namespace twqz::ftd2xx
