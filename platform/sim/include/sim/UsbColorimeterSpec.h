// How a sensor on an FTDI USB-serial link answers as a PR84 colorimeter, and the faults a test can make it show.
#pragma once

#include <cstdint>
#include <string>

namespace twqz::sim {

struct UsbColorimeterSpec {
    // What goes wrong, on the reply (or write) numbered faultReply of this process, on every one when 0; the first
    // faultAfter replies (or writes) are spared.
    enum class Fault {
        None,
        Junk,         // bytes before the start byte
        Checksum,     // a wrong checksum byte
        Refuse,       // byte 3 is faultCode (0xF6, 0xF7 or 0xF8)
        Echo,         // another command code in byte 3
        Length,       // another payload length
        ShortWrite,   // the converter takes only half of a write
        WriteFail,    // the converter refuses a write
        Silent,       // no reply at all
        HeaderStall,  // the start byte only
        PayloadStall, // the header without its payload
        Slow,         // every byte slowByteMs after the one before
        NeverReady,   // a started measurement never becomes ready
        NotStarted,   // measurements and zero adjusts do not start
    };

    bool present = false;               // link="ftdi" on the sensor
    std::string description = "ORBITA"; // the converter's description text
    std::uint32_t deviceId = 0x500545;  // answer to 0xFF and first word of 0xF1
    std::uint32_t versionWord = 0x00010006;
    bool claimed = false;         // opened by another process
    int readyPolls = 3;           // readiness polls a measurement takes
    double countsPerCd = 8;       // raw level per cd/m2 at gain 0 and sensitivity 0; it doubles per gain step
    double sensitivityFactor = 8; // sensitivity 1 (dim light) multiplies the level by this
    double fullScale = 1000000;   // a raw level above it overloads its channel
    bool laserAvailable = true;
    double replyDelayMs = 1; // from the end of a request to the first reply byte
    Fault fault = Fault::None;
    long faultReply = 0;
    long faultAfter = 0;
    std::uint8_t faultCode = 0xF6;
    double slowByteMs = 20;

    // "none", "junk", ...; and back (false for another word).
    static const char* faultName(Fault fault);
    static bool faultFromName(const std::string& name, Fault* fault);
};

} // namespace twqz::sim
