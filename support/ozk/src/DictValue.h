// Typed look-ups in the device-information dictionaries.
#pragma once

#include <optional>
#include <string>

#include "colorsync/Dictionary.h"

namespace ozk::util {

// The value under `key` when the key is present and its value is of type T, else nothing.
// Instances: Dictionary, std::string (text) and Url.
template <typename T>
std::optional<T> cfdict_get_value(const twqz::colorsync::Dictionary& dict, const std::string& key);

template <>
inline std::optional<twqz::colorsync::Dictionary>
cfdict_get_value<twqz::colorsync::Dictionary>(const twqz::colorsync::Dictionary& dict, const std::string& key)
{
    auto it = dict.find(key);
    if (it == dict.end() || it->second.kind != twqz::colorsync::DictValue::Kind::Dict || !it->second.nested)
        return std::nullopt;
    return *it->second.nested;
}

template <>
inline std::optional<std::string> cfdict_get_value<std::string>(const twqz::colorsync::Dictionary& dict,
                                                                const std::string& key)
{
    auto it = dict.find(key);
    if (it == dict.end() || it->second.kind != twqz::colorsync::DictValue::Kind::Text)
        return std::nullopt;
    return it->second.textOrPath;
}

template <>
inline std::optional<twqz::colorsync::Url>
cfdict_get_value<twqz::colorsync::Url>(const twqz::colorsync::Dictionary& dict, const std::string& key)
{
    auto it = dict.find(key);
    if (it == dict.end() || it->second.kind != twqz::colorsync::DictValue::Kind::Url)
        return std::nullopt;
    return twqz::colorsync::Url{it->second.textOrPath};
}

} // namespace ozk::util
