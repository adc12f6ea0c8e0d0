/*
 * Runs one command against the simulated world and writes the result as text. run() deals with
 * help and turns failures into exit codes, while dispatch() selects the command, checks its words
 * and calls the world, with small helpers to parse numbers and format colours. Two exception types
 * carry failures upward: Usage for a badly formed command and SimError for one the world refuses.
 * Except for folder and load, commands work on the world that World::current() returns.
 */
#include "SimCtl.h"

#include "sim/Hooks.h"
#include "sim/LightBox.h"
#include "sim/SelfCalibration.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "sim/SimResultCodes.h"
#include "sim/World.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace twqz::simctl {

using namespace twqz::sim;

namespace {

// Thrown for mistakes in the command line itself. run() maps it to exit code 2, while a SimError
// gives 1, so scripts can tell a wrong call from a refused one.
struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Text starting with 0x is read as an unsigned 64-bit integer, so 0x1F gives 31, and other text
// goes through strtod, so 1e3 gives 1000. Since the result is a double, integers are exact up to 2
// to the power of 53.
double number(const std::string& s, const char* what)
{
    const char* p = s.c_str();
    char* end = nullptr;
    // The C parsers set errno on failure but do not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    double v;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        v = double(std::strtoull(p, &end, 16));
    else
        v = std::strtod(p, &end);
    // The end pointer must reach the terminator, which refuses 12x as well as 12 followed by a
    // blank. ERANGE catches 1e999, and the last test catches inf and nan, which strtod accepts as
    // words.
    if (s.empty() || end == p || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw Usage(std::string("not a number for ") + what + ": '" + s + "'");
    return v;
}

long integer(const std::string& s, const char* what)
{
    double v = number(s, what);
    if (v != std::floor(v))
        throw Usage(std::string("not a whole number for ") + what + ": '" + s + "'");
    return static_cast<long>(v);
}

// The count includes the command word in a[0], so a command with one argument asks for 2. It must
// run before a[1] and later words are read, because indexing past the end of the vector is
// undefined.
void need(const std::vector<std::string>& a, std::size_t n, const char* form)
{
    if (a.size() < n)
        throw Usage(std::string("usage: simctl ") + form);
}

// Adds the chromaticity when the sum is positive, which avoids dividing by zero for black. With X
// 95, Y 100 and Z 105 the sum is 300, giving x 0.3167 and y 0.3333.
std::string xyz(const Vec3& v)
{
    std::ostringstream o;
    o << std::fixed << std::setprecision(4) << "X " << v[0] << " Y " << v[1] << " Z " << v[2];
    double s = v[0] + v[1] + v[2];
    if (s > 0)
        o << std::setprecision(4) << "  x " << v[0] / s << " y " << v[1] / s;
    return o.str();
}

std::string rgb(const Vec3& v)
{
    std::ostringstream o;
    o << std::setprecision(6) << v[0] << " " << v[1] << " " << v[2];
    return o.str();
}

// Options "--index N" and "--scope KEY" anywhere after the fixed arguments.
struct Where {
    long index = 0;
    std::string scope;
    // Words that are not options keep their order here. For set they are the values, and for get
    // anything left over is an error.
    std::vector<std::string> rest;
};

// The caller passes the position of the first word after its fixed arguments. Just the two option
// names are recognised, so a negative value such as -1 stays an ordinary word. If an option is
// repeated, the last one wins.
Where parseWhere(const std::vector<std::string>& a, std::size_t from)
{
    Where w;
    for (std::size_t i = from; i < a.size(); ++i) {
        // An option at the very end has no value and falls through to the remaining words. There
        // get reports it as unexpected, and set refuses it as a value.
        if (a[i] == "--index" && i + 1 < a.size())
            w.index = integer(a[++i], "--index");
        else if (a[i] == "--scope" && i + 1 < a.size())
            w.scope = a[++i];
        else
            w.rest.push_back(a[i]);
    }
    return w;
}

void list(World& world, std::ostream& out)
{
    auto cfg = world.config();
    out << "world " << world.folder() << "  time scale " << cfg->timeScale << "  clock " << std::fixed
        << std::setprecision(0) << world.clock().nowMs() << std::defaultfloat << "\n";
    for (const auto& d : cfg->displays)
        out << "display " << d.id << "  " << d.width << "x" << d.height << " at " << d.x << "," << d.y << "  gamma "
            << d.gammaSize << (d.main ? "  main" : "") << "\n";
    for (const auto& m : cfg->monitors)
        out << "monitor " << m.serial << "  " << m.product << "  display " << m.display << "  "
            << (m.plugged ? "plugged" : "unplugged") << "\n";
    for (const auto& s : cfg->sensors)
        out << "sensor " << s.serial << "  device " << s.optics.deviceId << "  \"" << s.name << "\"  display "
            << s.display << (s.builtinOf.empty() ? "" : "  built into " + s.builtinOf) << "  "
            << (s.plugged ? "plugged" : "unplugged") << "\n";
    // The luminance is computed for the current clock time and not read from the configuration.
    // The reply mode is printed just when it differs from ok, so a box with an odd setting stands
    // out in the list.
    for (const auto& b : cfg->lightBoxes)
        out << "lightbox " << b.serial << "  type " << b.productType << "  " << LightBoxSpec::transportName(b.transport)
            << "  " << (b.remote ? "remote" : "normal") << "  brightness " << b.brightness1 << " " << b.brightness2
            << "  counters " << b.counter1 << " " << b.counter2 << "  " << std::fixed << std::setprecision(2)
            << LightBox::luminanceOf(b, world.clock().nowMs()) << std::defaultfloat << " cd/m2"
            << (b.reply == LightBoxSpec::Reply::Ok ? "" : std::string("  replies ") + LightBoxSpec::replyName(b.reply))
            << "  " << (b.plugged ? "plugged" : "unplugged") << "\n";
}

// Both ends are allowed. The range is checked on the long before the cast to int, so a large
// number cannot wrap into the valid range.
int percent(const std::string& s, const char* what)
{
    long v = integer(s, what);
    if (v < 0 || v > 100)
        throw Usage(std::string(what) + " runs from 0 to 100");
    return static_cast<int>(v);
}

// The limits match those the world file help gives for the counters, so the two have to be changed
// together.
long counter(const std::string& s, const char* what)
{
    long v = integer(s, what);
    if (v < 0 || v > 99999)
        throw Usage(std::string(what) + " runs from 0 to 99999");
    return v;
}

// simctl lightbox <serial> brightness <b1> [<b2>] | mode normal|remote | counters <c1> <c2> | reply <how>
void lightBox(World& world, const std::vector<std::string>& a, std::ostream& out)
{
    const char* form = "lightbox <serial> brightness <b1> [<b2>] | mode normal|remote | counters <c1> <c2> | "
                       "reply ok|garbage|short|silent";
    need(a, 4, form);
    // The branches below edit a local copy of the specification. It reaches the world through
    // setLightBox() after the words have been accepted, so a rejected value leaves the light box
    // as it was.
    LightBoxSpec b = LightBox(world, a[1]).spec();
    if (a[2] == "brightness") {
        int b1 = percent(a[3], "brightness 1");
        // Without a second number brightness 2 keeps its present value, so "brightness 40" changes
        // the first one alone.
        int b2 = a.size() >= 5 ? percent(a[4], "brightness 2") : b.brightness2;
        // Brightness goes through a function that takes the clock time, unlike the plain field
        // assignments in the other branches. The light of a box with the lag response depends on
        // when the last change happened, so writing the fields directly would lose that moment.
        LightBox::setBrightness(b, b1, b2, world.clock().nowMs());
    } else if (a[2] == "mode" && (a[3] == "normal" || a[3] == "remote")) {
        b.remote = a[3] == "remote";
    } else if (a[2] == "counters" && a.size() >= 5) {
        b.counter1 = counter(a[3], "counter 1");
        b.counter2 = counter(a[4], "counter 2");
    } else if (a[2] != "reply" || !LightBoxSpec::replyFromName(a[3], &b.reply)) {
        // The condition above does two jobs. For a known reply name the parser has already stored
        // the value in the copy, the condition is false and control passes on. An unknown word, a
        // wrong mode or a lone counter lands here.
        throw Usage(std::string("usage: simctl ") + form);
    }
    world.setLightBox(b);
    out << "lightbox " << b.serial << "  " << (b.remote ? "remote" : "normal") << "  brightness " << b.brightness1
        << " " << b.brightness2 << "  counters " << b.counter1 << " " << b.counter2 << "  replies "
        << LightBoxSpec::replyName(b.reply) << "\n";
}

void show(World& world, const std::vector<std::string>& a, std::ostream& out)
{
    need(a, 2, "show <display> [x y]");
    int id = static_cast<int>(integer(a[1], "display"));
    auto cfg = world.config();
    const DisplaySpec* d = cfg->display(id);
    // A number that names no display is a failure of the world and not of the syntax, so it gives
    // exit code 1, while text that is not a number gives 2.
    if (!d)
        throw SimError(SimError::Kind::NotFound, "no display " + a[1]);
    auto disp = world.display(id);
    out << "display " << id << "  background " << rgb(disp->background()) << "\n";
    for (const auto& p : disp->patches())
        out << "patch " << p.id << "  " << p.x << "," << p.y << " " << p.width << "x" << p.height << "  rgb "
            << rgb(p.rgb) << "\n";
    auto g = disp->gammaTable();
    // Prints the last entry of each channel, which is the table's output at full input. This gives
    // a quick view of a white point set through the gamma table.
    out << "gamma table ends  " << g[0].back() << " " << g[1].back() << " " << g[2].back() << "\n";
    if (const MonitorEntry* m = cfg->monitorOnDisplay(id))
        out << "monitor " << m->serial << " " << m->product << "\n";
    else
        out << "no monitor\n";
    // The position counts when both coordinates are given. With one or none the centre is used, so
    // a display of 1920 by 1200 is sampled at 960,600.
    long x = a.size() >= 4 ? integer(a[2], "x") : d->width / 2;
    long y = a.size() >= 4 ? integer(a[3], "y") : d->height / 2;
    bool hw = false;
    // The call also reports through hw whether the signal comes from a patch of the monitor
    // itself, and the output marks that case.
    Vec3 s = world.signalAt(id, x, y, &hw);
    out << "at " << x << "," << y << "  signal " << rgb(s) << (hw ? " (monitor patch)" : "") << "  "
        << xyz(world.displayXYZ(id, x, y)) << "\n";
    // Sensors that are unplugged or placed on another display are skipped. The others show a
    // reading derived from the true colour at their own position, which need not be the position
    // asked for.
    for (const auto& sp : cfg->sensors)
        if (sp.display == id && sp.plugged)
            out << "sensor " << sp.serial << " reads  "
                << xyz(world.sensor(sp.serial)->read(world.sensor(sp.serial)->trueXYZ())) << "\n";
}

// Serves both get and set, so a value is printed the same way after it was written as when it is
// asked for. The family's kind decides between hex text and numbers.
void printValue(MonitorState& m, const std::string& family, const Where& w, std::ostream& out)
{
    const ValueFamily& f = m.family(family);
    if (f.kind == ValueKind::Bytes) {
        auto b = m.getBytes(family, w.index, w.scope);
        static const char* hex = "0123456789abcdef";
        // The upper four bits come first, so the byte 175 prints as af. There are no separators,
        // which is the form that set accepts for a record.
        for (auto c : b)
            out << hex[c >> 4] << hex[c & 15];
        out << "\n";
        return;
    }
    auto v = m.get(family, w.index, w.scope);
    // Seventeen significant digits are enough to read a double back unchanged. The price is that
    // 0.1 prints as 0.10000000000000001.
    out << std::setprecision(17);
    for (std::size_t i = 0; i < v.size(); ++i)
        out << (i ? " " : "") << v[i];
    out << std::defaultfloat << "\n";
}

// The list must hold at least the command word, since a[0] is read at once; run() deals with an
// empty list beforehand. Problems leave as exceptions, so a normal return is 0.
int dispatch(const std::vector<std::string>& a, std::ostream& out)
{
    const std::string& cmd = a[0];
    // This command and load come before World::current(), so they do not depend on a current world
    // being obtained. That matters most for load, which puts a world in place.
    if (cmd == "folder") {
        out << World::defaultFolder() << "\n";
        return 0;
    }
    if (cmd == "load") {
        // Checked whole before it replaces the world; each new monitor gets its store.
        need(a, 2, "load <world file>");
        std::ifstream in(a[1], std::ios::binary);
        if (!in)
            throw SimError(SimError::Kind::NotFound, "cannot read " + a[1]);
        // The whole text is in memory before install() is called, so the source file is not needed
        // while the world is being replaced.
        std::ostringstream text;
        text << in.rdbuf();
        World::install(World::defaultFolder(), text.str());
        out << "world " << World::defaultFolder() << " loaded from " << a[1] << "\n";
        return 0;
    }
    auto world = World::current();
    if (cmd == "list") {
        list(*world, out);
    } else if (cmd == "plug" || cmd == "unplug") {
        // One branch serves both directions, and the comparison with "plug" supplies the new
        // state.
        need(a, 2, "plug|unplug <serial>");
        world->setPlugged(a[1], cmd == "plug");
        out << a[1] << (cmd == "plug" ? " plugged" : " unplugged") << "\n";
    } else if (cmd == "add-monitor") {
        need(a, 4, "add-monitor <serial> <product> <display>");
        world->addMonitor({a[1], a[2], static_cast<int>(integer(a[3], "display")), true});
        out << "monitor " << a[1] << " " << a[2] << " added\n";
    } else if (cmd == "get") {
        need(a, 3, "get <monitor serial> <family> [--index N] [--scope KEY]");
        Where w = parseWhere(a, 3);
        // Stray words are refused here, so values typed after get by mistake are reported and not
        // silently dropped.
        if (!w.rest.empty())
            throw Usage("unexpected '" + w.rest[0] + "'");
        printValue(*world->monitor(a[1]), a[2], w, out);
    } else if (cmd == "set") {
        need(a, 4, "set <monitor serial> <family> <values...> [--index N] [--scope KEY]");
        auto m = world->monitor(a[1]);
        Where w = parseWhere(a, 3);
        // The family decides how the words are read: a byte family takes one hex text, the others
        // take a list of numbers. This is why it has to be looked up before the values are parsed.
        const ValueFamily& f = m->family(a[2]);
        if (f.kind == ValueKind::Bytes) {
            if (w.rest.size() != 1 || w.rest[0].size() % 2)
                throw Usage("a record is given as one even-length hex text");
            std::vector<std::uint8_t> b;
            // Two characters make one byte, and the 0x prefix sends each pair through the hex
            // branch of number(). The text 0aff becomes 10 and 255, while zz is refused because
            // parsing stops before the end.
            for (std::size_t i = 0; i < w.rest[0].size(); i += 2)
                b.push_back(static_cast<std::uint8_t>(integer("0x" + w.rest[0].substr(i, 2), "record")));
            m->setBytes(a[2], b, w.index, w.scope);
        } else {
            std::vector<double> v;
            for (const auto& s : w.rest)
                v.push_back(number(s, "value"));
            // A single number for a family with several values gets a message that names the
            // expected count. Other counts are passed on to set() as they are.
            if (v.size() == 1 && f.count > 1)
                throw Usage(a[2] + " takes " + std::to_string(f.count) + " values");
            m->set(a[2], v, w.index, w.scope);
        }
        // Reads the value back from the monitor with the same index and scope, so the output shows
        // what is stored and not what was typed.
        printValue(*m, a[2], w, out);
    } else if (cmd == "fault") {
        // The first check covers the short clear form. The longer form is checked again below,
        // before a[2] and a[3] are read.
        need(a, 2, "fault <function> <call> <code>|hang|spin | fault clear");
        if (a[1] == "clear") {
            world->clearFaults();
            out << "faults cleared\n";
        } else {
            need(a, 4, "fault <function> <call> <code>|hang|spin");
            // The fault starts with the general failure code. For hang and spin that code is left
            // in place and just the action is changed.
            FaultSpec fault{a[1], integer(a[2], "call"), twqz::sim::kFailure};
            if (a[3] == "hang" || a[3] == "spin") {
                FaultSpec::actionFromName(a[3], &fault.action);
                world->addFault(fault);
                out << "call " << a[2] << " of " << a[1] << (a[3] == "hang" ? " hangs" : " spins")
                    << " until the faults are cleared\n";
            } else {
                // A code may be typed in hex or as a signed number. 0x80000001 is read as
                // 2147483649, which is too large for 32 signed bits, so it passes through an
                // unsigned 32-bit value and ends as -2147483647. The step through long long also
                // lets negative codes such as -1 come out unchanged.
                long long code = static_cast<long long>(number(a[3], "code"));
                fault.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(code));
                world->addFault(fault);
                out << "call " << a[2] << " of " << a[1] << " answers " << a[3] << "\n";
            }
        }
    } else if (cmd == "journal") {
        need(a, 2, "journal on|off|show|clear");
        // On and off change a setting of the world, while show and clear work on the entries
        // already recorded.
        if (a[1] == "on" || a[1] == "off")
            world->setJournal(a[1] == "on");
        else if (a[1] == "show")
            for (const auto& l : world->hooks().journal())
                out << l << "\n";
        else if (a[1] == "clear")
            world->hooks().clearJournal();
        else
            throw Usage("journal on|off|show|clear");
    } else if (cmd == "clock") {
        // The forms with a number change something and then fall through to the common output, so
        // the caller sees the resulting time. The bare command just prints, and an incomplete form
        // such as "clock advance" is refused.
        if (a.size() >= 3 && a[1] == "advance")
            world->clock().advance(number(a[2], "milliseconds"));
        else if (a.size() >= 3 && a[1] == "scale")
            world->setTimeScale(number(a[2], "scale"));
        else if (a.size() >= 3 && a[1] == "measurement")
            world->setMeasurementMs(number(a[2], "milliseconds"));
        else if (a.size() != 1)
            throw Usage("usage: simctl clock [advance <ms> | scale <s> | measurement <ms>]");
        out << std::fixed << std::setprecision(0) << world->clock().nowMs() << std::defaultfloat << "  scale "
            << world->config()->timeScale << "\n";
    } else if (cmd == "show") {
        show(*world, a, out);
    } else if (cmd == "measure") {
        need(a, 2, "measure <sensor serial>");
        auto s = world->sensor(a[1]);
        // The true colour is printed before the measurement is taken, so the two lines can be
        // compared to see the sensor's error.
        out << "true     " << xyz(s->trueXYZ()) << "\n";
        out << "reading  " << xyz(s->measure()) << "\n";
    } else if (cmd == "lightbox") {
        lightBox(*world, a, out);
    } else if (cmd == "place" && a.size() == 4 && a[2] == "lightbox") {
        // This four-word form is tested before the general one, which needs five words and would
        // refuse it. An incomplete "place S lightbox" ends in the general branch and gets its
        // usage text, which shows both forms.
        world->placeSensorOnLightBox(a[1], a[3]);
        out << a[1] << " placed on light box " << a[3] << "\n";
    } else if (cmd == "place") {
        need(a, 5, "place <sensor serial> <display> <x> <y> | place <sensor serial> lightbox <serial>");
        world->placeSensor(a[1], static_cast<int>(integer(a[2], "display")), integer(a[3], "x"), integer(a[4], "y"));
        out << a[1] << " placed\n";
    } else if (cmd == "background") {
        need(a, 5, "background <display> <r> <g> <b>");
        const int id = static_cast<int>(integer(a[1], "display"));
        // The display is looked up before the colours are parsed, so an unknown display is
        // reported even when the channels are wrong too.
        if (!world->config()->display(id))
            throw SimError(SimError::Kind::NotFound, "no display " + a[1]);
        Vec3 rgb{number(a[2], "red"), number(a[3], "green"), number(a[4], "blue")};
        // The three channels are checked before setBackground() is called, so one bad value leaves
        // the old background in place. Writing the test as a negated range would also refuse a
        // NaN.
        for (double c : rgb)
            if (!(c >= 0.0 && c <= 1.0))
                throw Usage("background channels run from 0 to 1");
        world->display(id)->setBackground(rgb);
        out << "display " << a[1] << " shows " << a[2] << " " << a[3] << " " << a[4] << "\n";
    } else if (cmd == "selfcal") {
        need(a, 3, "selfcal <monitor serial> start|stop|status");
        auto m = world->monitor(a[1]);
        if (a[2] == "start")
            SelfCalibration::start(*world, *m);
        else if (a[2] == "stop")
            SelfCalibration::stop(*m);
        else if (a[2] != "status")
            throw Usage("selfcal <monitor serial> start|stop|status");
        // The state is printed after start and stop as well as for status, so a caller sees the
        // effect of its command at once.
        out << "state " << m->getNumber("SelfCalibrationState");
        // The next run is optional, and the line simply ends after the state when there is none.
        if (auto next = SelfCalibration::nextRun(*world, *m))
            out << std::fixed << std::setprecision(0) << "  next run " << *next << std::defaultfloat;
        out << "\n";
    } else {
        throw Usage("unknown command '" + cmd + "'");
    }
    return 0;
}

} // namespace

// The caller chooses the stream, because the same text serves as an answer to help and as an error
// message. The list is kept by hand, so a command added to dispatch() needs its line here too.
void SimCtl::usage(std::ostream& out)
{
    out << "usage: simctl <command>\n"
           "  list                                   displays, monitors, sensors and light boxes\n"
           "  plug|unplug <serial>                   a monitor, external sensor or light box\n"
           "  add-monitor <serial> <product> <display>  a new monitor of a known model\n"
           "  get <monitor> <family> [--index N] [--scope KEY]\n"
           "  set <monitor> <family> <values...|hex> [--index N] [--scope KEY]\n"
           "  fault <function> <call> <code>|hang|spin | fault clear\n"
           "  journal on|off|show|clear\n"
           "  clock [advance <ms> | scale <s> | measurement <ms>]\n"
           "  show <display> [x y]                   what the display shows and the sensors there read\n"
           "  measure <sensor>                       one reading now\n"
           "  place <sensor> <display> <x> <y>\n"
           "  place <sensor> lightbox <serial>       lay a sensor on a light box\n"
           "  lightbox <serial> brightness <b1> [<b2>] | mode normal|remote | counters <c1> <c2>\n"
           "           | reply ok|garbage|short|silent\n"
           "  background <display> <r> <g> <b>       fill the display with one colour (0..1)\n"
           "  selfcal <monitor> start|stop|status\n"
           "  folder                                 where the world is kept\n"
           "  load <file>                            check a world file and make it the world\n"
           "  help world                             every field a world file may hold\n";
}

void SimCtl::worldHelp(std::ostream& out)
{
    // Kept beside the parser's names: a test checks that every attribute of the default world is here.
    // The default code of a fault is the world's general failure, spelled as a world file spells codes.
    char failureHex[16];
    // The prefix, eight hex digits and the terminator take 11 characters, so 16 are enough.
    std::snprintf(failureHex, sizeof failureHex, "0x%08X", static_cast<unsigned>(twqz::sim::kFailure));
    // The raw text is printed exactly as typed, including its line breaks and column alignment. It
    // is split in two so that the failure code can be inserted, and a closing bracket directly
    // followed by a double quote would end it early.
    out << R"(world.xml: <world version="1"> holding the elements below; a missing element or attribute
takes the default shown after '='.

<time scale=1 measurementMs=0/>        scale: 1 real time, 0 virtual time (>= 0); measurementMs: what
                                       one sensor reading takes
<noise seed=1/>                        seed of every sensor's noise
<hooks journal=0>                      journal: 1 records every call in journal.log
  <fault function call=1 code=)"
        << failureHex << R"( action=fail/>  the call-th call of function answers code
                                       (fail), or sleeps (hang) or keeps a core busy (spin)
                                       for as long as the fault is listed
<models>
  <model                               one monitor product
    product                            1 to 16 characters, required, unique
    modes=preset                       "preset" (preset modes) or "colour" (numbered colour modes)
    presets="7 28"                     the preset modes a preset-mode model offers
    modeCount=1                        colour modes of a colour-mode model
    width=1920 height=1200             native resolution
    lut8=256 lut10=1024 frontLUT=1024  entries per channel of the 1D LUTs (2 or more)
    matrices=1 grid=17                 colour matrices; 3D LUT points per axis (2 to 65)
    calRecordSize=4096 calRecords=1    CAL record size in bytes and count
    selfTargets=10 selfIndexCount=1    self-calibration targets and indices
    selfCalLUT=1024 selfCalDurationMs=60000  self-calibration LUT size and run time
    sensorKind=1                       kind byte of the built-in sensor (0x20: third generation)
  >
    <primaries red green blue white/>  native x y of each, required together ("0.68 0.315")
    <tone red=2.2 green=2.2 blue=2.2/> panel exponent per channel (0.5 to 5)
    <luminance steps="0 100" cd="40 400"/>  white cd/m2 at brightness steps, interpolated between;
                                       the steps are the brightness range (rising, 2 or more)
    <black cd=0.1/>                    black at full brightness
    <sensor device=9 x=0 y=0 width=100 height=100 mismatch noiseRelative=0 noiseAbsolute=0
            darkOffset="0 0 0"/>       a built-in sensor (named "B" + serial) over that panel rectangle
    <features>names</features>         the value families' features the model supports, space separated
    <value name min max count default/>  overrides one value family's range, size or default
  </model>
</models>
<displays>
  <display id x=0 y=0 width=1920 height=1200 gammaSize=1024 scale=1 main=0 mirrorOf=0/>
                                       id required (> 0); gammaSize 2 to 65536 entries
</displays>
<monitors>
  <monitor serial product display=0 plugged=1/>  serial: 1 to 8 letters or digits; product: a model
</monitors>
<sensors>
  <sensor serial name=Colorimeter device display=0 x=-1 y=-1 plugged=1 mismatch noiseRelative=0
          noiseAbsolute=0 darkOffset="0 0 0"/>
                                       serial (1 to 32) and device id (> 0) required; x y -1: the
                                       display's centre; mismatch: 9 numbers, row by row;
                                       lightbox: the serial of a light box it lies on (display 0)
</sensors>
<lightboxes>
  <lightbox serial productType=1 transport=d2xx plugged=1 mode=normal brightness1=100 brightness2=100
            counter1=0 counter2=0 reply=ok response=linear minCd=0 maxCd=2000 lagMs=0 stuckLow=0
            stuckHigh=100 x=0.3457 y=0.3585 fromCd=-1 changedMs=0/>
                                       serial: 1 to 15 letters, digits, '-' or '_'; transport d2xx
                                       or serial; mode normal or remote; brightness 0 to 100 %;
                                       counters 0 to 99999; reply ok, garbage, short or silent (how
                                       the box answers); response linear, lag (time constant lagMs)
                                       or stuck (brightness held within stuckLow..stuckHigh): the
                                       light from minCd to maxCd over brightness 1, chromaticity x y;
                                       fromCd and changedMs: the light and clock at the last change
</lightboxes>
)";
}

// Returns the exit code: 0 for success, 1 when the world refuses, 2 for a wrong call. Results go
// to out and failure messages to err, so a script can capture one without the other.
int SimCtl::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Tested before the general help, which looks at the first word alone and would otherwise
    // catch "help world" too.
    if (args.size() == 2 && args[0] == "help" && args[1] == "world") {
        worldHelp(out);
        return 0;
    }
    if (args.empty() || args[0] == "help" || args[0] == "--help") {
        // Asking for help is a success and prints to out. Calling with no command is a mistake, so
        // the same text goes to err with code 2.
        usage(args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    // Just the two expected exception types are turned into messages. Others, such as a failed
    // allocation, pass through to the caller.
    try {
        return dispatch(args, out);
    } catch (const Usage& e) {
        err << "simctl: " << e.what() << "\n";
        return 2;
    } catch (const SimError& e) {
        err << "simctl: " << e.what() << "\n";
        return 1;
    }
}

} // namespace twqz::simctl
