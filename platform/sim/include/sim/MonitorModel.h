// One monitor product as the world file describes it: panel physics, sizes, features and value families.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/Mat3.h"
#include "sim/ValueFamily.h"

namespace tinyxml2 {
class XMLElement;
}

namespace twqz::sim {

// The built-in sensor of a model, or an external sensor's optics.
struct SensorOptics {
    int deviceId = 0;
    Mat3 mismatch;            // reading = mismatch * true XYZ
    double noiseRelative = 0; // standard deviation as a fraction of each component
    double noiseAbsolute = 0; // standard deviation floor, cd/m2
    Vec3 darkOffset{0, 0, 0}; // added until the sensor is dark-calibrated
};

class MonitorModel {
public:
    // Reads a <model> element; throws SimError(Corrupt) on a malformed one.
    static std::shared_ptr<MonitorModel> fromXml(const tinyxml2::XMLElement& e);

    const std::string& product() const { return product_; }
    // Numbered colour modes (true) or preset modes (false).
    bool colourModes() const { return colourModes_; }
    const std::vector<int>& presets() const { return presets_; }

    // Model facts: "lut8", "lut10", "frontLUT", "matrices", "grid", "calRecordSize", "calRecords",
    // "selfTargets", "selfIndexCount", "selfCalLUT", "modes", "selfCalDurationMs", ...; 0 when absent.
    long fact(const std::string& key) const;

    bool supports(const std::string& feature) const { return features_.count(feature) != 0; }
    const std::set<std::string>& features() const { return features_; }

    // The family as this model has it (sizes, ranges and defaults resolved); nullptr when the
    // catalog has no such family. present() says whether the model has it at all.
    const ValueFamily* family(const std::string& name) const;
    bool present(const ValueFamily& f) const
    {
        return f.feature.empty() || supports(f.feature) || (!f.alsoFeature.empty() && supports(f.alsoFeature));
    }
    // The stored default of a family (numbers or bytes) at one index.
    std::vector<double> defaultNumbers(const ValueFamily& f) const;
    std::vector<std::uint8_t> defaultBytes(const ValueFamily& f) const;

    // Panel physics.
    const std::array<double, 8>& primaries() const { return primaries_; } // x, y of R, G, B, W
    const Vec3& tone() const { return tone_; }                            // per-channel exponent
    double blackLevel() const { return blackLevel_; }                     // cd/m2 at full brightness
    // White luminance at a brightness step (linear between the table's points).
    double whiteLuminance(double step) const;
    // The step giving that white luminance (nearest, within the step range).
    long stepForLuminance(double cd) const;
    double maxWhiteLuminance() const;
    double luminanceMaxStep() const { return luminance_.back().first; }
    // Native RGB (linear, 0..1 each) to XYZ at a white luminance of 1 cd/m2.
    const Mat3& rgbToXYZ() const { return rgbToXYZ_; }

    bool hasSensor() const { return hasSensor_; }
    const SensorOptics& sensor() const { return sensor_; }
    // Built-in sensor rectangle in native pixels: x, y, width, height.
    const std::array<long, 4>& sensorRect() const { return sensorRect_; }

private:
    void resolveFamilies(const std::map<std::string, const tinyxml2::XMLElement*>& overrides);

    std::string product_;
    bool colourModes_ = false;
    std::vector<int> presets_;
    std::unordered_map<std::string, long> facts_;
    std::set<std::string> features_;
    std::unordered_map<std::string, ValueFamily> families_;
    std::array<double, 8> primaries_{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    Vec3 tone_{2.2, 2.2, 2.2};
    double blackLevel_ = 0.1;
    std::vector<std::pair<double, double>> luminance_; // (step, cd/m2), ascending steps
    Mat3 rgbToXYZ_;
    bool hasSensor_ = false;
    SensorOptics sensor_;
    std::array<long, 4> sensorRect_{0, 0, 0, 0};
};

} // namespace twqz::sim
