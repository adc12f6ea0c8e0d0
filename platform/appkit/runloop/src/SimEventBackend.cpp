/*
 * Turns changes in a simulated world's folder into system events. An inotify descriptor wakes the
 * reader, and readEvents() then compares the world file with the remembered devices and screens
 * and reads new lines from the event queue. Post() is the writing side of that queue. The
 * constructor records the starting state, so what was there before is not reported as a change.
 */
#include "appkit/SimEventBackend.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "sim/World.h"
#include "sim/WorldConfig.h"

#ifndef TWQZ_MAKER_USB_VENDOR
// Used when the build does not define its own vendor identifier.
#define TWQZ_MAKER_USB_VENDOR 0x2F1D
#endif

namespace twqz::appkit {

const unsigned short kMakerUsbVendor = TWQZ_MAKER_USB_VENDOR;
const unsigned short kSimSensorUsbVendor = 0x0765;
const unsigned short kSimSensorUsbProduct = 0x5020;

namespace {

UsbDevice usbDevice(const std::string& path, unsigned short vendor, unsigned short product)
{
    UsbDevice device;
    device.className = "IOUSBDevice";
    device.path = path;
    device.numbers["idVendor"] = vendor;
    device.numbers["idProduct"] = product;
    return device;
}

} // namespace

std::string SimEventBackend::EventQueuePath(const std::string& worldFolder) { return worldFolder + "/events"; }

bool SimEventBackend::Post(const std::string& center, const std::string& name)
{
    // readQueue() splits a line at its first space, so the centre may not contain one, while the
    // name may. A newline in either would break the line in two.
    if (center.empty() || name.empty() || center.find_first_of(" \n") != std::string::npos ||
        name.find('\n') != std::string::npos)
        return false;
    std::string folder = twqz::sim::World::defaultFolder();
    std::error_code ec;
    // The error code is not examined here; a folder that could not be made shows up as a failed
    // open below.
    std::filesystem::create_directories(folder, ec);
    int fd = ::open(EventQueuePath(folder).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // One write per line: appends of a line each never interleave.
    std::string line = center + " " + name + "\n";
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close() stands first so that it runs even after a short write.
    return ::close(fd) == 0 && written;
}

unsigned short SimEventBackend::MonitorUsbProduct(const std::string& product)
{
    // A 32-bit FNV-1a hash, so the same product text gives the same identifier in every run. The
    // mask keeps 14 bits and 0x4000 sets the 01 pattern: a hash ending in 0x9DC5 becomes 0x1DC5,
    // then 0x5DC5. Results lie between 0x4000 and 0x7FFF, and two texts may share one.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : product)
        hash = (hash ^ c) * 16777619u;
    return static_cast<unsigned short>(0x4000 | (hash & 0x3FFF));
}

std::vector<UsbDevice> SimEventBackend::DevicesOf(const twqz::sim::WorldConfig& config)
{
    std::vector<UsbDevice> devices;
    for (const auto& monitor : config.monitors)
        if (monitor.plugged)
            devices.push_back(usbDevice("IOService:/sim/monitor/" + monitor.serial, kMakerUsbVendor,
                                        MonitorUsbProduct(monitor.product)));
    // Built-in sensors come and go with their monitor.
    for (const auto& sensor : config.sensors)
        if (sensor.plugged && sensor.builtinOf.empty())
            devices.push_back(
                usbDevice("IOService:/sim/sensor/" + sensor.serial, kSimSensorUsbVendor, kSimSensorUsbProduct));
    return devices;
}

SimEventBackend::SimEventBackend() : world_(twqz::sim::World::current())
{
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0)
        throw std::runtime_error(std::string("cannot watch the simulated world: ") + std::strerror(errno));
    // The folder is watched rather than the files, so a world file replaced by a rename and a
    // queue file created later are both noticed. The watch starts before the state below is read,
    // so a change in between still raises an event.
    if (::inotify_add_watch(inotify_, world_->folder().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY) < 0) {
        // Saved because close() may change errno. The descriptor is closed by hand, as the
        // destructor does not run when the constructor throws.
        int error = errno;
        ::close(inotify_);
        throw std::runtime_error("cannot watch the world folder " + world_->folder() + ": " + std::strerror(error));
    }
    queuePath_ = EventQueuePath(world_->folder());
    struct stat info;
    // Starts at the queue's present end, which skips older lines; with no file yet the offset
    // stays 0.
    if (::stat(queuePath_.c_str(), &info) == 0)
        queueOffset_ = info.st_size;
    auto config = world_->config();
    devices_ = DevicesOf(*config);
    screens_ = screenSignature(*config);
}

SimEventBackend::~SimEventBackend() { ::close(inotify_); }

std::vector<UsbDevice> SimEventBackend::usbDevices() { return devices_; }

// Puts what counts as a screen change into one text, so that comparing two strings is enough.
// Moving a display or plugging in a monitor with another serial changes it.
std::string SimEventBackend::screenSignature(const twqz::sim::WorldConfig& config) const
{
    std::ostringstream out;
    for (const auto& d : config.displays) {
        out << d.id << ' ' << d.x << ' ' << d.y << ' ' << d.width << ' ' << d.height << ' ' << d.scale << ' ' << d.main
            << ' ' << d.mirrorOf;
        // The display's EDID comes from the monitor plugged into it.
        if (const auto* m = config.monitorOnDisplay(d.id))
            out << ' ' << m->serial << ' ' << m->product;
        out << ';';
    }
    return out.str();
}

void SimEventBackend::readQueue(std::vector<SystemEvent>& events)
{
    int fd = ::open(queuePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    // A file shorter than the offset was cut: with 200 bytes read and 50 now present, reading
    // starts again at 0. The kept line piece belongs to the old content and goes too.
    if (::fstat(fd, &info) == 0 && info.st_size < queueOffset_) {
        // Emptied by hand: start again from its beginning.
        queueOffset_ = 0;
        partialLine_.clear();
    }
    char buffer[4096];
    ssize_t n;
    std::string text;
    // pread() takes its position from queueOffset_, so the next call goes on where this one ended
    // although the file is opened anew.
    while ((n = ::pread(fd, buffer, sizeof buffer, queueOffset_)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        queueOffset_ += n;
    }
    ::close(fd);
    // A line may arrive in pieces: "workspace Sess" is kept in partialLine_ and completed when
    // "ionDidBecomeActive" and its newline follow.
    text = partialLine_ + text;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        std::size_t space = line.find(' ');
        // Skips lines without a space, with an empty centre or with an empty name.
        if (space == std::string::npos || space == 0 || space + 1 == line.size())
            continue;
        SystemEvent event;
        event.kind = SystemEvent::Kind::Notification;
        event.center = line.substr(0, space);
        event.name = line.substr(space + 1);
        events.push_back(event);
    }
    partialLine_ = text.substr(start);
}

std::vector<SystemEvent> SimEventBackend::readEvents()
{
    std::vector<SystemEvent> events;
    alignas(inotify_event) char buffer[4096];
    bool worldChanged = false, queueChanged = false;
    ssize_t n;
    // Reads until the non-blocking descriptor is empty, or it would stay readable and wake the run
    // loop again. Many file events collapse into two flags, so a burst of writes costs one
    // comparison.
    while ((n = ::read(inotify_, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            std::string name = e->len ? e->name : "";
            if (name == "world.xml")
                worldChanged = true;
            else if (name == "events")
                queueChanged = true;
            // Records vary in length: len counts the name with its padding and is 0 when there is
            // none.
            p += sizeof(inotify_event) + e->len;
        }
    }
    if (worldChanged) {
        std::shared_ptr<const twqz::sim::WorldConfig> config;
        try {
            config = world_->config();
        } catch (const std::exception& e) {
            // Broken by hand: the devices stay as they were until the file reads again.
            std::fprintf(stderr, "the world file cannot be read: %s\n", e.what());
        }
        if (config) {
            auto devices = DevicesOf(*config);
            // Saving the world file without a change to its devices reports nothing. The event
            // carries the full new list, not the difference.
            if (devices != devices_) {
                devices_ = devices;
                SystemEvent event;
                event.kind = SystemEvent::Kind::UsbDevicesChanged;
                event.devices = devices;
                events.push_back(event);
            }
            auto screens = screenSignature(*config);
            if (screens != screens_) {
                screens_ = screens;
                SystemEvent event;
                event.kind = SystemEvent::Kind::ScreensChanged;
                events.push_back(event);
            }
        }
    }
    // Read last, so notifications follow the device and screen changes found in the same call.
    if (queueChanged)
        readQueue(events);
    return events;
}

} // namespace twqz::appkit
