/*
 * Simulates a light box that takes commands in angle brackets and gives off light that can lag or
 * stick. receive() cuts the bytes into commands, and exchange() carries out each one and then
 * shapes the reply as the configuration asks. The object holds no device state of its own: each
 * call works on a copy of the spec from the world, and changes must go back through setLightBox.
 */
#include "sim/LightBox.h"

#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "sim/World.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace twqz::sim {

namespace {

// The light a brightness asks for once the lamp has settled.
double settledCd(const LightResponse& l, int brightness)
{
    int b = std::clamp(brightness, 0, 100);
    // With limits 40 and 60, a request for 10 gives the light of 40. The low limit must not exceed
    // the high one, as clamp requires.
    if (l.kind == LightResponse::Kind::Stuck)
        b = std::clamp(b, l.stuckLow, l.stuckHigh);
    return l.minCd + (l.maxCd - l.minCd) * b / 100.0;
}

// "<H" + six digits + ">": the two channels, each clamped by the box.
bool parseBrightness(const std::string& c, int* b1, int* b2)
{
    if (c.size() != 9 || c.compare(0, 2, "<H") != 0 || c[8] != '>')
        return false;
    // Checked before stoi, which would accept a sign or throw on letters. "<H050120>" gives 50 and
    // 100.
    for (int i = 2; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(c[i])))
            return false;
    *b1 = std::min(100, std::stoi(c.substr(2, 3)));
    *b2 = std::min(100, std::stoi(c.substr(5, 3)));
    return true;
}

// Bytes that look like nothing the protocol sends, with a NUL early so no field can be read.
std::string garbage(std::size_t length)
{
    std::string g(length, '\x7f');
    // The values run from 0x80 to 0xDF, outside ASCII, and the length stays that of the real
    // reply.
    for (std::size_t i = 0; i < length; ++i)
        g[i] = static_cast<char>(0x80 + (i * 37) % 96);
    if (length > 1)
        g[1] = '\0';
    return g;
}

} // namespace

LightBox::LightBox(World& world, std::string serial) : world_(world), serial_(std::move(serial)) {}

LightBoxSpec LightBox::spec()
{
    auto cfg = world_.config();
    const LightBoxSpec* b = cfg->lightBox(serial_);
    if (!b)
        throw SimError(SimError::Kind::NotFound, "light box " + serial_ + " is no longer in the world");
    return *b;
}

std::string LightBox::statusText(const LightBoxSpec& box)
{
    char text[32];
    std::snprintf(text, sizeof text, "<S%03d%03d000%05ld%05ld>", box.brightness1, box.brightness2, box.counter1,
                  box.counter2);
    return text;
}

void LightBox::setBrightness(LightBoxSpec& box, int brightness1, int brightness2, double nowMs)
{
    // Only the first channel drives the light. The fade's start must be taken while the old
    // brightness is still in the box, and asking for the same brightness again leaves a running
    // fade alone.
    if (brightness1 != box.brightness1) {
        box.fromCd = luminanceOf(box, nowMs);
        box.changedMs = nowMs;
    }
    box.brightness1 = brightness1;
    box.brightness2 = brightness2;
}

double LightBox::luminanceOf(const LightBoxSpec& box, double nowMs)
{
    const LightResponse& l = box.light;
    double target = settledCd(l, box.brightness1);
    if (l.kind != LightResponse::Kind::Lag || box.fromCd < 0 || l.lagMs <= 0)
        return target;
    // A clock reading before the change counts as no time passed; a negative time would push the
    // light away from the target.
    double t = std::max(0.0, nowMs - box.changedMs);
    // Going from 100 to 200 with a lag of 1000 ms, the light is about 163 after 1000 ms.
    return target + (box.fromCd - target) * std::exp(-t / l.lagMs);
}

double LightBox::luminance() { return luminanceOf(spec(), world_.clock().nowMs()); }

Vec3 LightBox::xyz()
{
    LightBoxSpec b = spec();
    double Y = luminanceOf(b, world_.clock().nowMs());
    return {b.light.x / b.light.y * Y, Y, (1 - b.light.x - b.light.y) / b.light.y * Y};
}

std::string LightBox::receive(const std::string& bytes)
{
    std::string reply;
    // Bytes between commands are skipped, and an unfinished command at the end is dropped, not
    // kept for the next call.
    std::size_t start = bytes.find('<');
    while (start != std::string::npos) {
        std::size_t end = bytes.find('>', start);
        if (end == std::string::npos)
            break;
        reply += exchange(bytes.substr(start, end - start + 1));
        start = bytes.find('<', end);
    }
    return reply;
}

std::string LightBox::exchange(const std::string& command)
{
    LightBoxSpec b = spec();
    if (!b.plugged)
        throw SimError(SimError::Kind::NotFound, "light box " + serial_ + " is unplugged");
    std::string reply;
    int b1 = 0, b2 = 0;
    if (command == "<S>") {
        reply = statusText(b);
    } else if (command == "<T>") {
        reply = "<!>";
    } else if (command == "<R>" || command == "<N>") {
        // The world is written only when the flag really changes.
        if (b.remote != (command == "<R>")) {
            b.remote = command == "<R>";
            world_.setLightBox(b);
        }
    } else if (parseBrightness(command, &b1, &b2)) {
        setBrightness(b, b1, b2, world_.clock().nowMs());
        world_.setLightBox(b);
    }
    // Settings and unknown commands have no reply, so the reply fault below cannot affect them; a
    // setting has taken effect by now.
    if (reply.empty())
        return reply;
    switch (b.reply) {
    case LightBoxSpec::Reply::Ok: return reply;
    case LightBoxSpec::Reply::Garbage: return garbage(reply.size());
    case LightBoxSpec::Reply::Short: return reply.substr(0, reply.size() / 2);
    case LightBoxSpec::Reply::Silent: break;
    }
    return {};
}

} // namespace twqz::sim
