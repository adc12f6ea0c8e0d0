/*
 * Keeps the settings, the measure log and the edition flag behind one mutex, so that they can be
 * read while another thread reloads or releases them. Loading parses the XML into local variables
 * first and takes the lock only to publish the result. The RGB and CMYK loggers just format a
 * line; the general logger they both call does the locking and writing. After a release, logging
 * is silent until the next successful load opens the file again.
 */
#include "TWProcsConfig.h"

#include <boost/format.hpp>
#include <boost/optional.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "vora/Folders.h"

namespace {

// Adding 0.5 before the cast, which cuts off the fraction, rounds a non-negative value to the
// nearest integer: 0.5 at scale 255 gives 127.5 + 0.5 = 128, and 1.0 gives 255. Nothing is
// clamped, so the result lies in 0..scale only when the component lies in 0..1.
int scaled(double component, double scale) { return static_cast<int>(component * scale + 0.5); }

} // namespace

TWProcsConfig* TWProcsConfig::Inst()
{
    // The constructor, and with it the first read of the file, runs inside the first call; other
    // threads calling at that moment wait for it.
    static TWProcsConfig instance;
    return &instance;
}

// The flags get their defaults before load() runs, because load() can return early without
// touching them. Calling it here is fine with respect to the mutex, as the members are constructed
// before the body starts.
TWProcsConfig::TWProcsConfig() : useSoftwarePatch_(false), isQZ_(false) { load(); }

std::string TWProcsConfig::configurationDirectory()
{
    // One folder for both editions.
    std::string common = vora::GetCommonApplicationDataDirectory();
    // A failed lookup is passed on as empty; appending the suffix to it would instead give a
    // plausible-looking path at the file system root.
    return common.empty() ? std::string() : common + "/VORA/Tintwise 6";
}

// A file that cannot be read and a file that lacks an element behave differently: the first
// returns before any member is written, while the second replaces the earlier values with
// defaults. A reload without config.useSoftwarePatch therefore switches the flag off even if it
// was on.
void TWProcsConfig::load()
{
    const std::string folder = configurationDirectory();
    if (folder.empty())
        return; // no settings folder: as without a file
    const std::string path = folder + "/config_twcore.xml";
    boost::property_tree::ptree tree;
    try {
        // With flags 0 the parser does not trim text, so white space around the log path in the
        // XML becomes part of the path. Both an unopenable file and malformed XML are thrown as a
        // type derived from ptree_error.
        boost::property_tree::read_xml(path, tree, 0);
    } catch (const boost::property_tree::ptree_error&) {
        return; // no configuration: everything stays as it is
    }

    std::string logPath = tree.get<std::string>("config.measureLog", std::string());
    // The optional is empty when the element is absent or its text does not convert to bool; both
    // cases count as false below.
    boost::optional<bool> softwarePatch = tree.get_optional<bool>("config.useSoftwarePatch");

    // Taken only after the file has been parsed, so threads that log or read flags do not wait for
    // the parsing, and the path, flag and log stream change together.
    std::lock_guard<std::mutex> guard(lock_);
    measureLogPath_ = logPath;
    useSoftwarePatch_ = softwarePatch && *softwarePatch;
    // Closes the old stream before the new one is opened. The next statement alone would construct
    // the new stream first, leaving two open on the same file for a moment when the path is
    // unchanged.
    log_.reset();
    // A log that does not open stays closed; measureLog then writes nothing.
    log_.reset(new std::ofstream(measureLogPath_, std::ios::out | std::ios::app));
}

void TWProcsConfig::release()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Destroying the stream writes out what it still buffers and closes the file; the null pointer
    // left behind is what makes measureLog return early.
    log_.reset();
    useSoftwarePatch_ = false;
}

void TWProcsConfig::measureLog(const std::string& label, const std::string& text)
{
    // Held from the check to the flush, so the log cannot be closed in between and lines from
    // different threads do not mix.
    std::lock_guard<std::mutex> guard(lock_);
    // Two different states: no stream object after a release or when no load has succeeded, and an
    // object whose file failed to open.
    if (!log_ || !log_->is_open())
        return;
    *log_ << label << '\t' << text << '\n';
    // Hands the line to the operating system at once, so it is not lost in the stream's buffer if
    // the process ends abruptly.
    log_->flush();
}

// Takes no lock itself: measureLog locks the same non-recursive mutex, so holding it here would
// deadlock. A patch of red 1.0, green 0.5, blue 0.0 starts its text with 255, 128, 0.
void TWProcsConfig::measureLogRGB(const colour& patch, const colour& measured)
{
    // The records are packed: copy members out rather than bind references to them.
    const double X = measured.X, Y = measured.Y, Z = measured.Z, x = measured.x, y = measured.y;
    // The number of placeholders must equal the number of values fed in, as boost::format throws
    // by default on too few or too many. The patch members can be passed directly because scaled
    // takes its argument by value.
    std::string text = (boost::format("%1%\t%2%\t%3%\t%4%\t%5%\t%6%\t%7%\t%8%") % scaled(patch.red, 255) %
                        scaled(patch.green, 255) % scaled(patch.blue, 255) % X % Y % Z % x % y)
                           .str();
    measureLog("Measure RGB", text);
}

void TWProcsConfig::measureLogCMYK(const colour& patch, const colour& measured)
{
    // Local copies again, since the % operator of boost::format takes its operand by reference.
    const double X = measured.X, Y = measured.Y, Z = measured.Z, x = measured.x, y = measured.y;
    // Nine fields, one more than for RGB because of the fourth ink, at scale 100: a cyan of 0.25
    // gives 25.5, cut to 25.
    std::string text =
        (boost::format("%1%\t%2%\t%3%\t%4%\t%5%\t%6%\t%7%\t%8%\t%9%") % scaled(patch.cyan, 100) %
         scaled(patch.magenta, 100) % scaled(patch.yellow, 100) % scaled(patch.black, 100) % X % Y % Z % x % y)
            .str();
    measureLog("Measure CMYK", text);
}

bool TWProcsConfig::useSoftwarePatch() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // The value is copied before the guard unlocks; a reload right afterwards can already make it
    // out of date, so a caller needing one consistent answer should keep the result.
    return useSoftwarePatch_;
}

bool TWProcsConfig::getIsQZ() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return isQZ_;
}

void TWProcsConfig::InitIsQZ(bool isQZ)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Neither load() nor release() writes this flag, so it keeps the last value set here, and is
    // false until the first call.
    isQZ_ = isQZ;
}
