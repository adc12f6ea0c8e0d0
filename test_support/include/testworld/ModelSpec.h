// A monitor model of a test world: the <model> element with setters for what tests change.
#pragma once

#include <string>

#include "testworld/WorldElement.h"

namespace twqz_test {

class ModelSpec {
public:
    explicit ModelSpec(const std::string& product, const Attributes& attributes = {});
    ModelSpec(const std::string& product, const std::string& attributes);
    explicit ModelSpec(WorldElement element);

    std::string product() const { return element_.get("product"); }
    // The same model under another product name.
    ModelSpec renamed(const std::string& product) const;

    // Model attributes (modes, presets, width, lut10, calRecords, ...).
    ModelSpec& set(const std::string& name, const std::string& value);
    ModelSpec& set(const Attributes& attributes);
    ModelSpec& set(const std::string& attributes);
    ModelSpec& erase(const std::string& name);

    ModelSpec& primaries(const std::string& red, const std::string& green, const std::string& blue,
                         const std::string& white);
    ModelSpec& tone(const std::string& red, const std::string& green, const std::string& blue);
    ModelSpec& luminance(const std::string& steps, const std::string& cd);
    ModelSpec& black(const std::string& cd);
    // The built-in sensor, replacing any it has.
    ModelSpec& sensor(const Attributes& attributes);
    ModelSpec& sensor(const std::string& attributes);
    // Attributes of the built-in sensor it has.
    ModelSpec& sensorSet(const Attributes& attributes);
    ModelSpec& sensorSet(const std::string& attributes);
    ModelSpec& noSensor();

    // The feature list, space-separated; add and remove keep the others in their order.
    ModelSpec& features(const std::string& list);
    ModelSpec& addFeatures(const std::string& list);
    ModelSpec& removeFeatures(const std::string& list);
    std::string features() const;
    // A <value name=...> override, replacing one of that name.
    ModelSpec& value(const std::string& name, const Attributes& attributes);
    ModelSpec& value(const std::string& name, const std::string& attributes);
    ModelSpec& withoutValue(const std::string& name);
    // value() for each <value> element of the world-file text.
    ModelSpec& values(const std::string& xml);

    const WorldElement& element() const { return element_; }
    WorldElement& element() { return element_; }

private:
    // Replaces the child of that tag, else puts it where a world file has it.
    WorldElement& place(WorldElement child);

    WorldElement element_;
};

} // namespace twqz_test
