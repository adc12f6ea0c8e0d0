// The device-information dictionaries of display profile assignment: texts, file URLs and nested dictionaries.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace twqz::colorsync {

// A file URL; `path` is the POSIX path it names.
struct Url {
    std::string path;
};

struct DictValue;
using Dictionary = std::map<std::string, DictValue>;

struct DictValue {
    enum class Kind { Text, Url, Dict };

    static DictValue text(std::string s) { return DictValue{Kind::Text, std::move(s), nullptr}; }
    static DictValue url(std::string path) { return DictValue{Kind::Url, std::move(path), nullptr}; }
    static DictValue dict(Dictionary d)
    {
        return DictValue{Kind::Dict, {}, std::make_shared<const Dictionary>(std::move(d))};
    }

    Kind kind;
    std::string textOrPath;                   // Text and Url
    std::shared_ptr<const Dictionary> nested; // Dict
};

// Keys of the device information.
inline const char* const kColorSyncFactoryProfiles = "FactoryProfiles";
inline const char* const kColorSyncCustomProfiles = "CustomProfiles";
inline const char* const kColorSyncDeviceDefaultProfileID = "DeviceDefaultProfileID";
inline const char* const kColorSyncDeviceProfileURL = "DeviceProfileURL";

} // namespace twqz::colorsync
