// The simulated world of one user: its folder, world file, monitors, displays and sensors.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sim/DisplayState.h"
#include "sim/MonitorState.h"
#include "sim/Pipeline.h"
#include "sim/UsbColorimeter.h"
#include "sim/WorldConfig.h"

namespace twqz::sim {

class Sensor;
class SimClock;
class Hooks;

class World {
public:
    // $TWQZ_SIM_DIR, else ~/.local/state/twqz/sim.
    static std::string defaultFolder();
    // The world of defaultFolder(), shared by the process; a new one when the folder changed.
    static std::shared_ptr<World> current();

    // Opens the world in `folder`; a missing folder or world file is created with the default world
    // (and the default monitors' stores). A corrupt world file throws SimError(Corrupt).
    explicit World(std::string folder);

    // Writes `xml` as the world file of `folder` (checked first: SimError Corrupt, nothing
    // written) and creates the stores of its monitors that have none. For tests and set-ups
    // that need other models than the default world's.
    static void install(const std::string& folder, const std::string& xml);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const std::string& folder() const { return folder_; }
    std::string worldPath() const { return folder_ + "/world.xml"; }
    std::string lockPath() const { return folder_ + "/.lock"; }
    std::string monitorPath(const std::string& serial) const { return folder_ + "/monitor-" + serial + ".xml"; }
    std::string displayPath(int id) const { return folder_ + "/display-" + std::to_string(id) + ".xml"; }
    std::string clockPath() const { return folder_ + "/clock"; }
    std::string journalPath() const { return folder_ + "/journal.log"; }

    // The world file as it is now (re-read when another process changed it).
    std::shared_ptr<const WorldConfig> config();

    // A listed monitor's store (plugged or not); SimError NotFound for an unknown serial/product.
    std::shared_ptr<MonitorState> monitor(const std::string& serial, const std::string& product);
    std::shared_ptr<MonitorState> monitor(const std::string& serial);
    // Holds every monitor store of the world in this process (MonitorState::hold), those opened
    // later too; ending the hold writes each changed store once. For a benchmark or test that owns
    // the world alone: other processes see none of the changes until then.
    void holdStores(bool held);
    std::shared_ptr<DisplayState> display(int id);
    // A sensor by serial (external or "B" + monitor serial for a built-in one).
    std::shared_ptr<Sensor> sensor(const std::string& serial);
    // The device model of a sensor with an FTDI link, kept for the process; SimError NotFound for another serial.
    std::shared_ptr<UsbColorimeter> colorimeter(const std::string& serial);
    SimClock& clock() { return *clock_; }
    Hooks& hooks() { return *hooks_; }

    // The present physics of a monitor, rebuilt only when its store changed.
    std::shared_ptr<const Pipeline> pipeline(const std::string& serial);

    // XYZ (cd/m2) at a point of a display now: what is shown there (the monitor's own patch over
    // the display content, which passes the video-card gamma table) through the display's monitor.
    // A display with no plugged monitor, or a point outside it, is dark.
    Vec3 displayXYZ(int display, long x, long y);
    // The signal at a point (before the gamma table) and whether the monitor's own patch shows it.
    Vec3 signalAt(int display, long x, long y, bool* hardwarePatch = nullptr);

    // EDID of the plugged monitor showing that display; empty when none.
    std::vector<std::uint8_t> edid(int display);

    // Edits of the world file, atomic and under the lock; SimError NotFound for unknown devices.
    // Plugging names a monitor, an external sensor or a light box.
    void setPlugged(const std::string& serial, bool plugged);
    // A new monitor of a known model, with a fresh store; SimError BadArgument for a serial in use.
    void addMonitor(const MonitorEntry& monitor);
    void setTimeScale(double scale);
    void setMeasurementMs(double ms);
    void setJournal(bool on);
    void addFault(const FaultSpec& fault);
    void clearFaults();
    void placeSensor(const std::string& serial, int display, long x, long y);
    // Lays an external sensor on a light box (it leaves any display).
    void placeSensorOnLightBox(const std::string& serial, const std::string& lightBox);
    // Writes a listed light box's state (found by its serial); SimError NotFound for an unknown one.
    void setLightBox(const LightBoxSpec& box);

private:
    void ensureCreated();
    std::shared_ptr<MonitorState> monitorIn(const WorldConfig& cfg, const std::string& serial,
                                            const std::string& product);
    std::shared_ptr<DisplayState> displayIn(const WorldConfig& cfg, int id);
    std::shared_ptr<const Pipeline> pipelineOf(MonitorState& m);
    // The monitor's own patch at a display point, when it covers it.
    bool hardwarePatchAt(const DisplaySpec& d, MonitorState& m, long x, long y, Vec3& rgb);
    template <typename F>
    void editWorld(F f);
    template <typename F, typename G>
    void editWorld(F f, G beforeWrite);

    std::string folder_;
    std::mutex mutex_;
    std::unique_ptr<SimClock> clock_;
    std::unique_ptr<Hooks> hooks_;
    std::shared_ptr<const WorldConfig> config_;
    unsigned long long configVersion_ = 0;
    std::map<std::string, std::shared_ptr<MonitorState>> monitors_;
    bool storesHeld_ = false;
    std::map<int, std::shared_ptr<DisplayState>> displays_;
    std::map<std::string, std::shared_ptr<Sensor>> sensors_;
    std::map<std::string, std::shared_ptr<UsbColorimeter>> colorimeters_;
    struct CachedPipeline {
        std::uint64_t generation = 0;
        std::shared_ptr<const Pipeline> pipeline;
    };
    std::map<std::string, CachedPipeline> pipelines_;
};

} // namespace twqz::sim
