/*
 * Plays a colorimeter behind a serial converter, byte by byte. write() gathers host bytes, cuts
 * out whole frames and hands them to act(), which validates each one, lets answer() carry out the
 * command and queues the reply with a due time per byte. take() and waiting() then show only the
 * bytes due at the caller's time. One mutex guards the state; act(), answer(), measure() and
 * results() rely on write() already holding it. Configured faults disturb chosen writes, replies
 * or command results.
 */
#include "sim/UsbColorimeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/Sensor.h"
#include "sim/SimError.h"
#include "sim/World.h"

namespace twqz::sim {

namespace {

// Frames in both directions are start byte, 0x00, 0xFE, command or result code, checksum, payload
// length, then the payload.
constexpr std::uint8_t kStart = 0x02;
// Refusals: an unknown command, a bad argument, a bad frame.
constexpr std::uint8_t kUnknown = 0xF6, kBadArgument = 0xF7, kBadFrame = 0xF8;
constexpr int kInternal = 8, kUser = 30;

const char* const kInternalNames[kInternal] = {"Default",     "CRT",  "LCD CCFL",  "LCD White LED",
                                               "LCD RGB LED", "OLED", "Projector", "LCD Wide Gamut"};

// Appends the least significant byte first: 0x00000102 goes out as 02 01 00 00.
void put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Narrows to a 32-bit float and sends its bit pattern through put32(), so 25.0 becomes 00 00 C8
// 41.
void putFloat(std::string& s, double v)
{
    float f = static_cast<float>(v);
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    put32(s, w);
}

// Gives a fixed field of 20 bytes: shorter names are padded with zeros, longer ones cut. A name of
// 20 or more characters therefore has no terminator.
std::string name20(const std::string& name)
{
    std::string out = name.substr(0, 20);
    out.resize(20, '\0');
    return out;
}

// Adds the bytes modulo 256. A valid frame, its checksum byte included, adds up to 0.
std::uint8_t sum(const std::string& bytes)
{
    unsigned s = 0;
    for (unsigned char c : bytes)
        s += c;
    return static_cast<std::uint8_t>(s);
}

// The request payload length each command takes; -1 for a command the device does not know.
int requestLength(std::uint8_t cmd)
{
    switch (cmd) {
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x0A:
    case 0x14:
    case 0x17:
    case 0xF1:
    case 0xFD:
    case 0xFF: return 0;
    case 0x09:
    case 0x19: return 1;
    case 0x15:
    case 0x20: return 2;
    case 0x0D:
    case 0x13:
    case 0x24: return 3;
    // Direction flag and slot (2), name (20) and calibration words (40) make 62; command 0x27
    // carries one extra byte.
    case 0x18: return 62;
    case 0x27: return 63;
    default: return -1;
    }
}

} // namespace

// The line setting the device listens on. write() compares the baud rate exactly, so a host at
// 115200 is not understood.
UsbColorimeter::Line UsbColorimeter::deviceLine()
{
    Line l;
    l.baudRate = 117647;
    l.dtr = l.rts = true;
    return l;
}

UsbColorimeter::UsbColorimeter(World& world, std::string serial)
    : world_(world), serial_(std::move(serial)), internal_(kInternal), user_(kUser)
{
    for (int i = 0; i < kInternal; ++i)
        internal_[static_cast<std::size_t>(i)].name = kInternalNames[i];
}

SensorSpec UsbColorimeter::spec()
{
    auto cfg = world_.config();
    const SensorSpec* s = cfg->sensor(serial_);
    if (!s || !s->usb.present)
        throw SimError(SimError::Kind::NotFound, "no USB colorimeter " + serial_ + " in the world");
    if (!s->plugged)
        throw SimError(SimError::Kind::NotFound, "USB colorimeter " + serial_ + " is unplugged");
    return *s;
}

void UsbColorimeter::setLine(const Line& line)
{
    std::lock_guard<std::mutex> g(mutex_);
    line_ = line;
}

UsbColorimeter::Line UsbColorimeter::line()
{
    std::lock_guard<std::mutex> g(mutex_);
    return line_;
}

// Counts start at 1. With faultAfter = 2 and faultReply = 0 the fault strikes from the third event
// on; with faultReply = 4 it strikes on the fourth alone. A nonzero faultReply not above
// faultAfter never strikes.
bool UsbColorimeter::hits(long count, const UsbColorimeterSpec& usb) const
{
    return count > usb.faultAfter && (usb.faultReply == 0 || usb.faultReply == count);
}

std::size_t UsbColorimeter::write(const std::string& bytes, double nowMs)
{
    SensorSpec s = spec();
    std::lock_guard<std::mutex> g(mutex_);
    ++writes_;
    const UsbColorimeterSpec& u = s.usb;
    // Thrown before the inbox is touched, so none of these bytes reach the device.
    if (u.fault == UsbColorimeterSpec::Fault::WriteFail && hits(writes_, u))
        throw SimError(SimError::Kind::Io, "the converter refused the write");
    std::string taken = bytes;
    // Half is kept, rounded down, and the return value says so: 7 bytes give 3.
    if (u.fault == UsbColorimeterSpec::Fault::ShortWrite && hits(writes_, u))
        taken.resize(bytes.size() / 2);
    // A device on another line setting hears noise.
    const Line want = deviceLine();
    // The bytes still count as written, so the host learns of the mismatch only through the
    // missing reply. A partly received frame is lost as well.
    if (line_.baudRate != want.baudRate || line_.dataBits != 8 || line_.stopBits != 1 || line_.parity != 0) {
        inbox_.clear();
        return taken.size();
    }
    inbox_ += taken;
    // A byte takes ten bit times (start, eight data, stop), about 0.085 ms at 117647 baud.
    const double byteMs = 10000.0 / line_.baudRate;
    // Whole frames are acted on as the last byte of each has come in.
    for (;;) {
        // Resynchronises by dropping whatever precedes the next start byte.
        std::size_t start = inbox_.find(static_cast<char>(kStart));
        if (start == std::string::npos) {
            inbox_.clear();
            break;
        }
        inbox_.erase(0, start);
        // The length is the sixth byte, so nothing can be cut before six have come in. An
        // incomplete frame stays in the inbox for the next write.
        if (inbox_.size() < 6)
            break;
        std::size_t n = static_cast<unsigned char>(inbox_[5]);
        if (inbox_.size() < 6 + n)
            break;
        std::string frame = inbox_.substr(0, 6 + n);
        inbox_.erase(0, 6 + n);
        // Frames sent in one write share the arrival time of that write's last byte.
        act(frame, nowMs + byteMs * static_cast<double>(taken.size()), s);
    }
    return taken.size();
}

// Queues one reply per frame, refusals included, unless a fault silences it. The command runs
// before reply faults are applied, so its effects stand even when the host sees no answer or a
// broken one.
void UsbColorimeter::act(const std::string& frame, double nowMs, const SensorSpec& s)
{
    const UsbColorimeterSpec& u = s.usb;
    const std::uint8_t cmd = static_cast<std::uint8_t>(frame[3]);
    std::string payload = frame.substr(6);
    bool silent = false;
    std::uint8_t code = cmd;
    std::string reply;
    if (static_cast<std::uint8_t>(frame[1]) != 0x00 || static_cast<std::uint8_t>(frame[2]) != 0xFE || sum(frame) != 0)
        code = kBadFrame;
    else {
        // Logged once header and checksum are good, so unknown commands and wrong payload lengths
        // appear in the log too.
        commands_.push_back(cmd);
        int want = requestLength(cmd);
        if (want < 0)
            code = kUnknown;
        else if (static_cast<std::size_t>(want) != payload.size())
            code = kBadFrame;
        else {
            reply = answer(cmd, payload, s, &silent);
            // Here the flag means that answer() refused: its single byte is the refusal code,
            // which moves to the code field and leaves the payload empty.
            if (silent) {
                code = static_cast<std::uint8_t>(reply[0]);
                reply.clear();
            }
        }
    }
    ++replies_;
    using F = UsbColorimeterSpec::Fault;
    const bool fault = u.fault != F::None && hits(replies_, u);
    if (fault && u.fault == F::Silent)
        return;
    if (fault && u.fault == F::Refuse) {
        code = u.faultCode;
        reply.clear();
    }
    // Echo and Length act before the frame is built, so the altered reply still has a matching
    // length field and checksum.
    if (fault && u.fault == F::Echo)
        code = static_cast<std::uint8_t>(code + 1);
    if (fault && u.fault == F::Length)
        reply.push_back('\0');
    std::string out;
    out.push_back(static_cast<char>(kStart));
    out.push_back('\0');
    out.push_back(static_cast<char>(0xFE));
    out.push_back(static_cast<char>(code));
    out.push_back('\0');
    out.push_back(static_cast<char>(reply.size()));
    out += reply;
    // Byte 4 is still 0 while summing, and the result brings the total to a multiple of 256: a sum
    // of 0x12 gives 0xEE. Faults from here on damage the finished frame.
    out[4] = static_cast<char>(0x100 - sum(out));
    if (fault && u.fault == F::Checksum)
        out[4] = static_cast<char>(out[4] + 1);
    if (fault && u.fault == F::HeaderStall)
        out.resize(1);
    // Leaves the header announcing a payload that never comes. A reply without payload is
    // unaffected.
    if (fault && u.fault == F::PayloadStall && out.size() > 6)
        out.resize(6);
    if (fault && u.fault == F::Junk)
        out = std::string("\x55\xAA\x13", 3) + out;
    const double byteMs = 10000.0 / line_.baudRate;
    const double gapMs = fault && u.fault == F::Slow ? u.slowByteMs : byteMs;
    // A reply begins no earlier than the last byte of the one queued before it, so replies do not
    // interleave.
    double at = std::max(nowMs + u.replyDelayMs, outbox_.empty() ? 0.0 : outbox_.back().atMs);
    for (unsigned char c : out) {
        at += gapMs;
        outbox_.push_back({at, c});
    }
}

// Carries out one command and returns the reply payload. Payload bytes are read without a bounds
// check because act() has already matched the size against requestLength(). A refusal sets the
// flag and returns the code as a single byte.
std::string UsbColorimeter::answer(std::uint8_t cmd, const std::string& p, const SensorSpec& s, bool* refused)
{
    const UsbColorimeterSpec& u = s.usb;
    auto refuse = [&](std::uint8_t code) {
        *refused = true;
        return std::string(1, static_cast<char>(code));
    };
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(p[i]); };
    std::string r;
    switch (cmd) {
    case 0xFF: put32(r, u.deviceId); return r;
    case 0xF1:
        put32(r, u.deviceId);
        put32(r, u.versionWord);
        return r;
    case 0xFD: {
        r = serial_.substr(0, 14);
        r.resize(14, '\0');
        return r;
    }
    case 0x06: {
        bool ready = false;
        // A negative count gives "not ready" without counting down. With readyPolls = 2 the first
        // poll answers 0 and the second 1, and later polls stay at 1; readyPolls of 0 or 1 is
        // ready on the first poll.
        if (pollsLeft_ >= 0 && u.fault != UsbColorimeterSpec::Fault::NeverReady) {
            if (pollsLeft_ > 0)
                --pollsLeft_;
            ready = pollsLeft_ == 0;
            // A zero adjustment takes effect only when a poll reports ready. Until then,
            // measurements at this setting still include the dark offset.
            if (ready && zeroRun_) {
                zeroed_.insert(setting_);
                zeroRun_ = false;
            }
        }
        return std::string(1, ready ? '\1' : '\0');
    }
    case 0x0D:
    case 0x13: {
        // Answers 0 before the arguments are checked and leaves the setting and any earlier result
        // as they were.
        if (u.fault == UsbColorimeterSpec::Fault::NotStarted)
            return std::string(1, '\0');
        // gain, averaging, sensitivity
        if (byte(0) > 15 || byte(1) == 0 || byte(2) > 1)
            return refuse(kBadArgument);
        // Stored as sensitivity, then gain, the reverse of the request. zeroed_ uses the same
        // order as its key.
        setting_ = {byte(2), byte(0)};
        zeroRun_ = cmd == 0x13;
        // The values are worked out now; the polls only delay the ready answer.
        if (!zeroRun_)
            measure(s, p);
        pollsLeft_ = u.readyPolls;
        return std::string(1, '\1');
    }
    case 0x07: return results(s);
    case 0x0A: zeroed_.clear(); return r;
    case 0x08: return std::string(1, static_cast<char>(activeInternal_)) + name20(internal_[activeInternal_].name);
    case 0x17: return std::string(1, static_cast<char>(activeUser_)) + name20(user_[activeUser_].name);
    case 0x09:
    case 0x19: {
        const bool internal = cmd == 0x09;
        if (byte(0) >= (internal ? kInternal : kUser))
            return refuse(kBadArgument);
        (internal ? activeInternal_ : activeUser_) = byte(0);
        // Both lists share one index in which user slots start at 256, so user slot 3 is 259.
        activeCombined_ = static_cast<std::uint16_t>(internal ? byte(0) : 256 + byte(0));
        return r;
    }
    case 0x15: {
        if (byte(0) > 1 || byte(1) >= (byte(0) == 0 ? kInternal : kUser))
            return refuse(kBadArgument);
        const auto& list = byte(0) == 0 ? internal_ : user_;
        return std::string(1, static_cast<char>(byte(1))) + name20(list[byte(1)].name);
    }
    case 0x18:
    case 0x27: {
        if (byte(0) > 1 || byte(1) >= kUser)
            return refuse(kBadArgument);
        Calibration& c = user_[byte(1)];
        // A flag of 1 stores the record first; either way the reply returns what the slot now
        // holds, in the layout of the request.
        if (byte(0) == 1) {
            c.name = p.substr(2, 20);
            std::memcpy(c.words.data(), p.data() + 22, 40);
            if (cmd == 0x27)
                c.extra = byte(62);
        }
        r = p.substr(0, 2) + name20(c.name) + std::string(reinterpret_cast<const char*>(c.words.data()), 40);
        if (cmd == 0x27)
            r.push_back(static_cast<char>(c.extra));
        return r;
    }
    case 0x14:
        // Each of the three rows holds 1, 2, 4 up to 2048, the same powers of two measure()
        // applies for gains 0 to 11.
        for (int row = 0; row < 3; ++row)
            for (int g = 0; g < 12; ++g)
                putFloat(r, std::ldexp(1.0, g));
        return r;
    case 0x20:
        if (!u.laserAvailable || byte(0) != 1 || byte(1) > 1)
            return refuse(kBadArgument);
        laserOn_ = byte(1) == 1;
        return p;
    case 0x24: {
        const std::uint16_t index = static_cast<std::uint16_t>(byte(1) | (byte(2) << 8));
        // The index is checked only when selecting; a query ignores it. Valid values are 0 to 7
        // and 256 to 285, so the gap between the lists is refused.
        if (byte(0) > 1 || (byte(0) == 1 && !(index < kInternal || (index >= 256 && index < 256 + kUser))))
            return refuse(kBadArgument);
        if (byte(0) == 1) {
            activeCombined_ = index;
            if (index < kInternal)
                activeInternal_ = static_cast<std::uint8_t>(index);
            else
                activeUser_ = static_cast<std::uint8_t>(index - 256);
        }
        r.push_back(static_cast<char>(byte(0)));
        // Low byte first: index 259 is sent as 03 01.
        r.push_back(static_cast<char>(activeCombined_ & 0xFF));
        r.push_back(static_cast<char>(activeCombined_ >> 8));
        return r;
    }
    default: return refuse(kUnknown);
    }
}

void UsbColorimeter::measure(const SensorSpec& s, const std::string& params)
{
    // The device removes its own dark offset, per setting, once that setting is zero-adjusted.
    auto sensor = world_.sensor(serial_);
    // Keeps the sensor from adding its own dark offset, which is added below instead, because here
    // it depends on the setting used.
    sensor->setDarkCalibrated(true);
    Vec3 xyz = sensor->measure();
    if (!zeroed_.count(setting_))
        for (std::size_t i = 0; i < 3; ++i)
            xyz[i] += s.optics.darkOffset[i];
    const std::uint8_t gain = static_cast<std::uint8_t>(params[0]);
    // Counts per unit of XYZ. With countsPerCd = 100, gain 3 and sensitivity 0 this is 100 * 8 =
    // 800.
    const double scale = s.usb.countsPerCd * std::ldexp(1.0, gain) * (params[2] ? s.usb.sensitivityFactor : 1.0);
    overload_ = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // Negative light reads as 0 counts. Above full scale the level is clipped and bit i is
        // set, so channels 0 and 2 together give 5. xyz_ comes from the clipped level and then
        // understates the light.
        double level = std::max(0.0, xyz[i] * scale);
        if (level > s.usb.fullScale) {
            level = s.usb.fullScale;
            overload_ |= 1u << i;
        }
        raw_[i] = level;
        xyz_[i] = level / scale;
    }
}

std::string UsbColorimeter::results(const SensorSpec& s)
{
    std::string r;
    // Bits 0 to 2 carry the overloaded channels, so the laser flags must stay above them.
    std::uint32_t status = overload_;
    if (laserOn_)
        status |= 0x100;
    if (s.usb.laserAvailable)
        status |= 0x400;
    put32(r, status);
    // Gain goes out before sensitivity, as in the request, although the pair is stored the other
    // way round.
    r.push_back(static_cast<char>(setting_.second));
    r.push_back(static_cast<char>(setting_.first));
    r.push_back(static_cast<char>(zeroed_.count(setting_) ? 1 : 0));
    r.append(2, '\0');
    // The 21 floats follow 9 leading bytes, so the payload is always 93 bytes; entries not set
    // below go out as 0.
    double v[21] = {};
    v[0] = 25.0;
    for (std::size_t i = 0; i < 3; ++i) {
        v[1 + i] = raw_[i];
        v[7 + i] = raw_[i] / s.usb.fullScale;
        // Counts with gain and sensitivity divided out, comparable between settings, unlike raw_.
        v[10 + i] = xyz_[i] * s.usb.countsPerCd;
        v[16 + i] = xyz_[i];
    }
    for (double x : v)
        putFloat(r, x);
    return r;
}

std::string UsbColorimeter::take(double nowMs)
{
    std::lock_guard<std::mutex> g(mutex_);
    std::string out;
    // Stops at the first byte not yet due, so later bytes never overtake it.
    while (!outbox_.empty() && outbox_.front().atMs <= nowMs) {
        out.push_back(static_cast<char>(outbox_.front().byte));
        outbox_.pop_front();
    }
    return out;
}

std::size_t UsbColorimeter::waiting(double nowMs)
{
    std::lock_guard<std::mutex> g(mutex_);
    std::size_t n = 0;
    for (const auto& t : outbox_)
        n += t.atMs <= nowMs ? 1 : 0;
    return n;
}

// Drops unread replies and a half-received request. Settings, results and zero adjustments remain,
// and so do the fault counters.
void UsbColorimeter::purge()
{
    std::lock_guard<std::mutex> g(mutex_);
    outbox_.clear();
    inbox_.clear();
}

std::vector<std::uint8_t> UsbColorimeter::commands()
{
    std::lock_guard<std::mutex> g(mutex_);
    return commands_;
}

bool UsbColorimeter::zeroAdjusted(int sensitivity, int gain)
{
    std::lock_guard<std::mutex> g(mutex_);
    // The key is sensitivity first, then gain, matching how answer() stores the setting.
    return zeroed_.count({sensitivity, gain}) != 0;
}

bool UsbColorimeter::laserOn()
{
    std::lock_guard<std::mutex> g(mutex_);
    return laserOn_;
}

} // namespace twqz::sim
