// A simulated PR84 colorimeter behind an FTDI converter: frames in, timed reply bytes out, readings of the display
// it sits on.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/UsbColorimeterSpec.h"
#include "sim/WorldConfig.h"

namespace twqz::sim {

class World;

class UsbColorimeter {
public:
    // What the converter drives on the line.
    struct Line {
        std::uint32_t baudRate = 9600;
        int dataBits = 8;
        int stopBits = 1;
        int parity = 0; // 0 none, 1 odd, 2 even, 3 mark, 4 space
        bool dtr = false, rts = false;
        int latencyMs = 16;
        bool operator==(const Line& o) const
        {
            return baudRate == o.baudRate && dataBits == o.dataBits && stopBits == o.stopBits && parity == o.parity &&
                   dtr == o.dtr && rts == o.rts && latencyMs == o.latencyMs;
        }
    };
    // The line the device speaks: 117647 baud, 8N1, with DTR and RTS on.
    static Line deviceLine();

    UsbColorimeter(World& world, std::string serial);

    const std::string& serial() const { return serial_; }
    // The sensor's entry as it is now; SimError NotFound once it is gone or is no USB colorimeter.
    SensorSpec spec();

    void setLine(const Line& line);
    Line line();

    // Bytes written to the converter at the time nowMs (ms of the caller's steady clock); how many it took.
    // SimError Busy when the fault refuses the write.
    std::size_t write(const std::string& bytes, double nowMs);
    // The reply bytes that have arrived by nowMs, taken off the line.
    std::string take(double nowMs);
    // How many have arrived by nowMs.
    std::size_t waiting(double nowMs);
    // Drops every byte not read yet, also those still on their way.
    void purge();

    // Test view of the device: requests it acted on (command codes, oldest first), whether a setting is zero-adjusted
    // (its dark offset removed), and the laser.
    std::vector<std::uint8_t> commands();
    bool zeroAdjusted(int sensitivity, int gain);
    bool laserOn();

private:
    struct Calibration {
        std::string name; // up to 20 bytes as stored
        std::array<std::uint8_t, 40> words{};
        std::uint8_t extra = 0;
    };
    struct Timed {
        double atMs;
        std::uint8_t byte;
    };

    void act(const std::string& frame, double nowMs, const SensorSpec& spec);
    std::string answer(std::uint8_t cmd, const std::string& payload, const SensorSpec& spec, bool* silent);
    std::string results(const SensorSpec& spec);
    void measure(const SensorSpec& spec, const std::string& params);
    bool hits(long count, const UsbColorimeterSpec& usb) const;

    World& world_;
    std::string serial_;
    std::mutex mutex_;
    Line line_;
    std::string inbox_; // written, not yet a whole frame
    std::deque<Timed> outbox_;
    long replies_ = 0, writes_ = 0;
    std::vector<std::uint8_t> commands_;
    // Measurement state.
    int pollsLeft_ = -1; // -1 nothing started
    bool zeroRun_ = false;
    std::pair<int, int> setting_{0, 0}; // sensitivity and gain of the run under way
    std::set<std::pair<int, int>> zeroed_;
    bool laserOn_ = false;
    std::array<double, 3> raw_{};
    std::array<double, 3> xyz_{};
    std::uint32_t overload_ = 0;
    // Calibrations: 8 internal, 30 user slots.
    std::vector<Calibration> internal_, user_;
    std::uint8_t activeInternal_ = 0, activeUser_ = 0;
    std::uint16_t activeCombined_ = 0;
};

} // namespace twqz::sim
