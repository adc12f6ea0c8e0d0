/*
 * Runs a measurement on a worker thread. begin() reads the request and starts proc(), which checks
 * the sensor with white and black, lets an ahead run choose the main list if asked, and then
 * measures patches_. Each patch goes to the HTTP server first, and the sensor reads it only once
 * the page has fetched it. Progress and completion leave as asynchronous messages on the
 * connection. The list, ahead_ and sensor_ belong to the worker while running_ is set, and the
 * atomics cancel_ and stop_ tell it to give up.
 */
#include "MediaEmulation/MediaEmulationMeasurementProc.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <thread>

#include "MediaEmulation/MediaEmulationWire.h"
#include "MediaEmulation/VDevEmu.h"
#include "RequestArgs.h"
#include "TWProcsConfig.h"
#include "TWResultCodes.h"
#include "clock/Clock.h"
#include "meterhub/MeterHub.h"
#include "ovframe/OVFrame.h"
#include "vemu/LibVemu.h"
#include "vora/ErrorCode.h"

namespace {

// The page message the set-up keeps.
constexpr std::size_t kMaxPageMessage = 511;
// The server settles before and after its page message is set.
constexpr double kServerSettleMs = 500.0;
// The correction type whose extended correction index Begin selects.
constexpr int32_t kExtendedCorrection = 3;
// More patches than any list of the library; a longer list from the wire is refused.
constexpr std::size_t kMaxListedPatches = MediaEmulationMeasurementProc::kMaxListedPatches;
constexpr std::size_t cube(int n) { return static_cast<std::size_t>(n) * n * n; }
// 101 cubed is 1,030,301, which fits in 1,048,576, while 102 cubed is 1,061,208 and does not.
static_assert(cube(MediaEmulationMeasurementProc::kMaxListGridPoints) <= kMaxListedPatches &&
                  cube(MediaEmulationMeasurementProc::kMaxListGridPoints + 1) > kMaxListedPatches,
              "the largest grid whose patch list the library gives");
// At most max bytes, never ending inside a UTF-8 sequence.
std::string firstBytes(const std::string& text, std::size_t max)
{
    if (text.size() <= max)
        return text;
    // If the first byte left out is a continuation byte, the cut lies inside a character, so it
    // moves back to the lead byte and drops the whole character. With max 511 and a three-byte
    // character at 510 to 512, the cut ends at 510.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::vector<colour> toColours(const std::vector<RGBColour>& list)
{
    std::vector<colour> out;
    out.reserve(list.size());
    for (const RGBColour& p : list) {
        // The zeroed X, Y and Z stand for "not measured" until measurePatches() fills them in.
        colour c{};
        c.red = p.R;
        c.green = p.G;
        c.blue = p.B;
        out.push_back(c);
    }
    return out;
}

// A list of the library: its length, then that many patches. A length it cannot have is no list.
template <class Count, class Fill>
std::vector<colour> libraryList(Count count, Fill fill)
{
    // Stays 0 if the count call does not set it, which gives an empty list.
    int n = 0;
    count(&n);
    if (n <= 0 || static_cast<std::size_t>(n) > kMaxListedPatches)
        return {};
    std::vector<RGBColour> patches(static_cast<std::size_t>(n));
    fill(patches.data(), n);
    return toColours(patches);
}

// Count and fill must use the same grid and type, or the buffer length would not match the list.
// The matrix lists pass a null grid.
std::vector<colour> gridTypeList(const int* grid, LIBVEMU_PATCHLISTTYPE type)
{
    return libraryList([&](int* n) { LIBVEMU_DevEmu_GetNumPatch(grid, type, n); },
                       [&](RGBColour* p, int n) { LIBVEMU_DevEmu_GetPatchList(grid, type, p, n); });
}

bool isJeti(MDDeviceID id) { return id == kMDDeviceSpectroradiometer155 || id == kMDDeviceSpectroradiometer158; }

} // namespace

MediaEmulationMeasurementProc::MediaEmulationMeasurementProc(void* mediator)
    : ConnectionJob(mediator), server_(std::make_unique<HttpServer>(mediator))
{
}

MediaEmulationMeasurementProc::~MediaEmulationMeasurementProc()
{
    // Both flags are set before the join, so a waiting worker gives up at its next poll. The
    // server is stopped last because the worker uses it until it has been joined.
    stop_ = true;
    cancel_ = true;
    end();
    stopWebServer();
}

bool MediaEmulationMeasurementProc::startWebServer(int port, int refreshMs, int delayMs, int windowMs,
                                                   const std::string& message)
{
    server_->setPortNo(port);
    server_->setTiming(refreshMs, delayMs, windowMs);
    if (!server_->begin())
        return false;
    // begin() has already started the accept thread, so the page can be served with the earlier
    // message during this wait.
    twqz::clock::wait(kServerSettleMs);
    // The limit counts bytes, so a message with multibyte characters shows fewer than 511 of them.
    server_->setWebPageMessage(firstBytes(message, kMaxPageMessage).c_str());
    server_->setMeasureStatus(HttpServer::kMeasureSetup);
    return true;
}

void MediaEmulationMeasurementProc::stopWebServer() { server_->stop(); }

std::string MediaEmulationMeasurementProc::getWebPageAddress() const { return server_->getPageAddress(); }

void MediaEmulationMeasurementProc::setNumProfileGridPoint(int a2b, int b2a)
{
    VDEVEMU_SetNumProfileGridPoint(a2b, b2a);
}

bool MediaEmulationMeasurementProc::begin(vora::FlexByteArray& args)
{
    const std::string sensorText = args.readString();
    const int32_t correction = args.readInt();
    const int32_t exIndex = args.readInt();
    const int32_t mode = args.readInt();
    // The request is read into a local list, so a refused one leaves the stored list and flags as
    // they were.
    std::vector<colour> list;
    if (mode == 0) {
        // The count is checked before reserve(), so a wrong one cannot ask for a huge allocation.
        const int32_t count = args.readInt();
        if (args.shortRead() || !countFits(args, count, MediaEmulationWire::kPatchBytes, kMaxListedPatches))
            return false;
        list.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            list.push_back(MediaEmulationWire::readPatch(args));
    }
    // The list and the flags belong to the worker while it runs.
    if (args.shortRead() || running_)
        return false;
    // A worker that has finished is joined before the next.
    end();
    // Other modes keep ahead_ as well as the list. An ahead run that ended before its main list
    // was made is therefore repeated from the ahead patches.
    if (mode == 0) {
        ahead_ = 0;
        patches_ = std::move(list);
    } else if (mode == 1) {
        ahead_ = 1;
        patches_.clear();
    }
    // A cancel left over from the last run would end this one at its first patch.
    cancel_ = false;
    sensor_ = OVFrameColorSensorGetHandle(sensorText.c_str());
    MDApplyPlainCorrection(sensor_);
    // The index is read from each request, to keep the argument order, but is used for this one
    // correction type.
    if (correction == kExtendedCorrection)
        MDSetExCorrectionIndex(sensor_, static_cast<uint32_t>(exIndex));
    // Set before the thread starts: a quick worker could otherwise clear the flag first, and
    // setting it afterwards would block each later begin().
    running_ = true;
    started_ = thread_.begin(this);
    if (!started_) {
        // No worker exists to report the end, so the completion is sent from here, besides the
        // false result.
        running_ = false;
        sendComplete(vora::kErrorGeneral);
    }
    return started_;
}

void MediaEmulationMeasurementProc::end()
{
    // From the worker itself the join is refused; the owner joins later.
    if (started_ && thread_.end())
        started_ = false;
}

void MediaEmulationMeasurementProc::cancel() { cancel_ = true; }

// A user's cancel is not included, so callers test cancel_ beside this.
bool MediaEmulationMeasurementProc::stopping() const { return stop_ || twqz::clock::stopping(); }

int MediaEmulationMeasurementProc::proc()
{
    uint32_t code = vora::kErrorGeneral;
    try {
        code = measureAll();
    } catch (const std::exception&) {
        // A failure of monitor control or of the sensor; the front end still hears the end.
        code = vora::kErrorGeneral;
    }
    // Let go first: a Begin sent as soon as the completion arrives joins this worker and goes on.
    running_ = false;
    // This still reads patches_ after running_ is cleared. That works because begin() joins this
    // worker before it replaces the list.
    sendComplete(code);
    return 0;
}

// Any nonzero code ends the run at once and becomes the completion code. The ahead step has to
// come before measurePatches(), since it fills patches_, and the finished status is set only when
// each step returned 0.
uint32_t MediaEmulationMeasurementProc::measureAll()
{
    server_->setMeasureStatus(HttpServer::kMeasureRunning);
    if (uint32_t code = checkSensorPosition())
        return code;
    if (ahead_ == 1) {
        if (uint32_t code = aheadMeasure())
            return code;
    }
    if (uint32_t code = measurePatches(patches_, false, nullptr))
        return code;
    server_->setMeasureStatus(HttpServer::kMeasureFinished);
    return 0;
}

uint32_t MediaEmulationMeasurementProc::checkSensorPosition()
{
    // Armed again for each run; measurePatchRGB() clears it once the option has been set.
    syncPending_ = true;
    colour white{}, black{};
    white.red = white.green = white.blue = 255.0;
    colour whiteReading{}, blackReading{};
    for (auto step : {std::make_pair(&white, &whiteReading), std::make_pair(&black, &blackReading)}) {
        const uint32_t code = measurePatchRGB(*step.first, *step.second);
        // A reading the page never showed proves nothing about the sensor's place.
        if (code == TWCode::kPatchNotFetched)
            return TWCode::kSensorFailure;
        if (code)
            return code;
    }
    // White at Y 80 and black at 0.5 differ by 79.5 and pass; 12 and 4 differ by 8 and fail.
    if (whiteReading.Y - blackReading.Y < kMinWhiteBlackDeltaY)
        return TWCode::kWhiteBlackTooClose;
    // Catches a cancel that came while the black patch was being read.
    return cancel_ ? TWCode::kCancelled : 0;
}

uint32_t MediaEmulationMeasurementProc::aheadMeasure()
{
    std::vector<colour> ahead = getColorPatchesForAhead();
    std::vector<XYZColour> measured;
    // With failOnTimeout set, success means one reading per ahead patch in list order. A skipped
    // patch would shift the later readings against the list.
    if (uint32_t code = measurePatches(ahead, true, &measured))
        return code;
    LIBVEMU_PATCHLISTTYPE type = LIBVEMU_PATCHLIST_GRID;
    LIBVEMU_DevEmu_GetPatchListType(measured.data(), static_cast<int>(measured.size()), &type);
    const int grid[3] = {kAheadGridPoints, kAheadGridPoints, kAheadGridPoints};
    const std::vector<colour> main = gridTypeList(grid, type);
    const std::vector<colour> tone = getColorPatchesForTone();
    // Cleared before the main list is measured, so its progress messages carry 0 where the ahead
    // patches carried 1. A later begin() that keeps the list then measures it without another
    // ahead run.
    ahead_ = 0;
    // Sent before the main measurement, because the progress indexes that follow refer to these
    // two lists.
    sendAheadComplete(type, main, tone);
    // The list is empty at this point, so main patches start at index 0 and tone patches at
    // main.size(). A 17-point grid has 4913 patches, which puts the first tone patch at index
    // 4913.
    patches_.insert(patches_.end(), main.begin(), main.end());
    patches_.insert(patches_.end(), tone.begin(), tone.end());
    return 0;
}

uint32_t MediaEmulationMeasurementProc::measurePatches(std::vector<colour>& list, bool failOnTimeout,
                                                       std::vector<XYZColour>* measured)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        colour reading{};
        const uint32_t code = measurePatchRGB(list[i], reading);
        if (code == 0) {
            const int32_t index = static_cast<int32_t>(i);
            // The index is the place in the list, so a skipped patch leaves a gap: 0, 1, 3 when
            // patch 2 was not fetched in time.
            sendProgress(index, reading);
            list[i].X = reading.X;
            list[i].Y = reading.Y;
            list[i].Z = reading.Z;
            if (measured)
                measured->push_back(XYZColour{reading.X, reading.Y, reading.Z, 0.0, 0.0});
            std::ostringstream text;
            text << index << '\t' << reading.X << '\t' << reading.Y << '\t' << reading.Z;
            TWProcsConfig::Inst()->measureLog("measure", text.str());
        } else if (code == TWCode::kPatchNotFetched) {
            if (failOnTimeout)
                return TWCode::kSensorFailure;
        } else {
            return code;
        }
        // Tested after the reading has been stored and sent, so a cancel does not lose a patch
        // that was finished.
        if (cancel_)
            return TWCode::kCancelled;
    }
    return 0;
}

uint32_t MediaEmulationMeasurementProc::measurePatchRGB(const colour& patch, colour& out)
{
    // The wait below depends on the page asking for this colour. Fractions are dropped, so 127.9
    // is shown as 127.
    server_->setPatchRGB(static_cast<int>(patch.red), static_cast<int>(patch.green), static_cast<int>(patch.blue));
    std::this_thread::yield();
    // Done at most once per run, when the first patch has already been handed to the server.
    if (syncPending_ && isJeti(MDGetDeviceID(sensor_))) {
        MDSetDeviceOptionValue(sensor_, MD_OPT_SYNCSET, 0);
        syncPending_ = false;
    }
    // A false result has two causes, so the flags are read again to tell a cancel from a page that
    // was too slow.
    if (!waitUntilFetched())
        return stopping() || cancel_ ? TWCode::kCancelled : TWCode::kPatchNotFetched;
    colour reading{};
    // A value too large for the wire form counts as a sensor failure here, so the messages need no
    // check of their own.
    if (MDMeasureXYZ(sensor_, &reading) < 0 || !carried(reading))
        return TWCode::kSensorFailure;
    // sendProgress() writes the patch colour from this record, so it must hold the colour that was
    // requested.
    reading.red = patch.red;
    reading.green = patch.green;
    reading.blue = patch.blue;
    out = reading;
    return 0;
}

bool MediaEmulationMeasurementProc::waitUntilFetched()
{
    // 300 polls of 200 ms give the page about 60 seconds. The server's timing window must be
    // longer than one poll, or it could open and close between two of them.
    for (int poll = 0; poll < kPollLimit; ++poll) {
        // A cancel ends the wait too: a page that stopped fetching must not hold the run.
        if (stopping() || cancel_)
            return false;
        if (server_->canMeasureTiming())
            return true;
        twqz::clock::wait(kPollMs);
    }
    return false;
}

bool MediaEmulationMeasurementProc::carried(const colour& reading)
{
    return MediaEmulationWire::carries(reading.X) && MediaEmulationWire::carries(reading.Y) &&
           MediaEmulationWire::carries(reading.Z);
}

// The message holds the ahead flag, the index, three channel shorts and the three XYZ values, in
// that order.
void MediaEmulationMeasurementProc::sendProgress(int32_t index, const colour& reading)
{
    vora::FlexByteArray message;
    message.writeInt(ahead_);
    message.writeInt(index);
    MediaEmulationWire::writePatch(message, reading);
    MediaEmulationWire::writeXYZ(message, reading.X, reading.Y, reading.Z);
    connection().sendBytesAsync("FlexTWMediaEmulationMeasureProgress", message.data(),
                                static_cast<unsigned>(message.size()));
}

// After the type, each list is written as its count and then its patches, main before tone.
void MediaEmulationMeasurementProc::sendAheadComplete(int32_t type, const std::vector<colour>& main,
                                                      const std::vector<colour>& tone)
{
    vora::FlexByteArray message;
    message.writeInt(type);
    for (const std::vector<colour>* list : {&main, &tone}) {
        message.writeInt(static_cast<int32_t>(list->size()));
        for (const colour& c : *list)
            MediaEmulationWire::writePatch(message, c);
    }
    connection().sendBytesAsync("FlexTWMediaEmulationAheadMeasureComplete", message.data(),
                                static_cast<unsigned>(message.size()));
}

// Sent for failed and cancelled runs too, so the readings taken until then still arrive. After an
// ahead run that failed early the list is empty and the count is 0.
void MediaEmulationMeasurementProc::sendComplete(uint32_t code)
{
    vora::FlexByteArray message;
    message.writeInt(static_cast<int32_t>(code));
    message.writeInt(static_cast<int32_t>(patches_.size()));
    for (const colour& c : patches_) {
        MediaEmulationWire::writePatch(message, c);
        // Readings were checked when they were taken; an entry never measured reads 0.
        MediaEmulationWire::writeXYZ(message, c.X, c.Y, c.Z);
    }
    connection().sendBytesAsync("FlexTWMediaEmulationMeasureComplete", message.data(),
                                static_cast<unsigned>(message.size()));
}

std::vector<colour> MediaEmulationMeasurementProc::getColorPatchesFor3DLUT(int n)
{
    // Refused before the library is asked, as larger grids have no patch list.
    if (n < kMinGridPoints || n > kMaxListGridPoints)
        return {};
    const int grid[3] = {n, n, n};
    return gridTypeList(grid, LIBVEMU_PATCHLIST_GRID);
}

// Any nonzero gammaType selects the channel tone list.
std::vector<colour> MediaEmulationMeasurementProc::getColorPatchesForMatrix(int gammaType)
{
    return gridTypeList(nullptr,
                        gammaType == 0 ? LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE : LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE);
}

std::vector<colour> MediaEmulationMeasurementProc::getColorPatchesForAhead()
{
    return libraryList([](int* n) { LIBVEMU_DevEmu_GetNumAheadMeasurePatch(n); },
                       [](RGBColour* p, int n) { LIBVEMU_DevEmu_GetAheadMeasurePatchList(p, n); });
}

std::vector<colour> MediaEmulationMeasurementProc::getColorPatchesForTone()
{
    return libraryList([](int* n) { LIBVEMU_DevEmu_GetNumToneMeasurePatch(n); },
                       [](RGBColour* p, int n) { LIBVEMU_DevEmu_GetToneMeasurePatchList(p, n); });
}

std::vector<XYZColour> MediaEmulationMeasurementProc::estimate3DLUT(int n, int patchListType,
                                                                    const std::vector<XYZColour>& measured)
{
    // Checked before the allocation, which bounds the result at 101 cubed entries.
    if (n < kMinGridPoints || n > kMaxListGridPoints || measured.empty())
        return {};
    const std::size_t entries = static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::vector<XYZColour> result(entries);
    const int grid[3] = {n, n, n};
    int reserved = 0, written = 0;
    if (LIBVEMU_DevEmu_Estimate3DLUT(grid, patchListType, measured.data(), static_cast<int>(measured.size()), &reserved,
                                     result.data(), &written) != LIBVEMU_OK)
        return {};
    // A negative count gives an empty result, and one above the buffer size is cut to it, so
    // resize() cannot add entries the library did not write.
    result.resize(written < 0 ? 0 : std::min(entries, static_cast<std::size_t>(written)));
    return result;
}
