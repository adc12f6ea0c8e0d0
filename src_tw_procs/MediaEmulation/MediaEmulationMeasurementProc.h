// A device-measurement job: shows patches on another device's browser page and reads them with a colour sensor.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionJob.h"
#include "MediaEmulation/HttpServer.h"
#include "huecalc/ColourRecords.h"
#include "vora/FlexByteArray.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class MediaEmulationMeasurementProc : public ConnectionJob, public vora::ThreadDelegateInterface {
public:
    // The page must have fetched a patch within this many polls of kPollMs.
    static constexpr int kPollLimit = 300;
    static constexpr double kPollMs = 200.0;
    // The sensor sees the page when white reads at least this much brighter (Y) than black.
    static constexpr double kMinWhiteBlackDeltaY = 10.0;
    // Points per axis of the main grid an ahead run measures when its device needs a grid.
    static constexpr int kAheadGridPoints = 17;
    // The grid sizes every list and estimate accepts.
    static constexpr int kMinGridPoints = 2;
    static constexpr int kMaxGridPoints = 256;
    // No patch list of the library is longer.
    static constexpr std::size_t kMaxListedPatches = std::size_t{1} << 20;
    // The largest grid whose patch list exists (101^3 patches); a grid list or an estimate of a
    // larger one has nothing to pair its entries with.
    static constexpr int kMaxListGridPoints = 101;

    // Nothing starts: the server waits for startWebServer, the worker for begin.
    explicit MediaEmulationMeasurementProc(void* mediator);
    // Stops a run still going and joins it, then stops the server and joins its threads.
    ~MediaEmulationMeasurementProc() override;

    // Sets the server's port and timing and starts it; after a settle wait the page shows the
    // message (its first 511 characters) and the setup status. False when the port cannot be bound.
    bool startWebServer(int port, int refreshMs, int delayMs, int windowMs, const std::string& message);
    void stopWebServer();
    // "http://<local IPv4 address>:<port>/<token>/"; empty when the machine has no such address or
    // the server does not run.
    std::string getWebPageAddress() const;
    static void setNumProfileGridPoint(int a2b, int b2a);

    // Begin's arguments after the handle: sensor handle text, correction type, extended
    // correction index, list mode (0: count and the patches follow; 1: ahead run; other: keep
    // the previous list). Starts the worker; false, with nothing started or changed, for a request
    // that came up short, a count the bytes cannot hold, or while a run is under way.
    bool begin(vora::FlexByteArray& args);
    // Waits for the run to finish and joins it; at once when none was started.
    void end();
    // The run stops after the patch it is on.
    void cancel();
    // Whether a run has been started and has not yet sent its completion.
    bool running() const { return running_; }

    int proc() override;

    // Tests and benchmarks set the page's clock and read its address through it.
    HttpServer& server() { return *server_; }

    // The patch lists of the emulation library: R, G, B on the 0..255 scale. The grid list is
    // empty for n outside kMinGridPoints..kMaxListGridPoints.
    static std::vector<colour> getColorPatchesFor3DLUT(int n);
    static std::vector<colour> getColorPatchesForMatrix(int gammaType);
    static std::vector<colour> getColorPatchesForAhead();
    static std::vector<colour> getColorPatchesForTone();
    // The device's XYZ at the n x n x n grid nodes estimated from measurements on a list of that
    // type; empty, with nothing allocated for it, when the library fails or n is outside
    // kMinGridPoints..kMaxListGridPoints.
    static std::vector<XYZColour> estimate3DLUT(int n, int patchListType, const std::vector<XYZColour>& measured);

    // Whether a reading goes into the 6-decimal wire form (X, Y and Z times 10^6 within int32).
    static bool carried(const colour& reading);

private:
    // Steps of a run: 0, or the code the run ends with.
    uint32_t measureAll();
    uint32_t checkSensorPosition();
    uint32_t aheadMeasure();
    // Measures the list in order; a patch the page did not fetch in time fails the list when
    // failOnTimeout is set, else it is skipped. The readings go into the entries and `measured`.
    uint32_t measurePatches(std::vector<colour>& list, bool failOnTimeout, std::vector<XYZColour>* measured);
    // 0 with the reading in out, TWCode::kPatchNotFetched when the page did not fetch the patch in time
    // (reported as a sensor failure), or a sensor failure.
    uint32_t measurePatchRGB(const colour& patch, colour& out);
    // Polls the page's timing; false once the poll limit is reached or the job is stopping.
    bool waitUntilFetched();
    bool stopping() const;
    void sendProgress(int32_t index, const colour& reading);
    void sendAheadComplete(int32_t type, const std::vector<colour>& main, const std::vector<colour>& tone);
    void sendComplete(uint32_t code);

    std::atomic<bool> cancel_{false};
    // Set while the job goes: every wait of the run gives up.
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    bool started_ = false;
    void* sensor_ = nullptr;
    std::vector<colour> patches_;
    int32_t ahead_ = 0;
    bool syncPending_ = false;
    std::unique_ptr<HttpServer> server_;
    // Last: joined before anything the worker uses goes.
    vora::Thread thread_;
};
