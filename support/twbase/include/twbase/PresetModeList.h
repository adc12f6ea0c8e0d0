// A monitor's list of preset modes as the monitor-settings code and the network agent read it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"

namespace twbase {

// Far beyond any monitor's list; stops a library that never reports the end.
constexpr int kPresetModeListLimit = 1024;

// The preset modes DxCtrlEnumPresetMode lists from position 0 until its first negative result.
// The list is read anew on every call: a monitor may change it between two.
inline std::vector<DxCtrlPresetMode> PresetModeList(const std::string& serial, const std::string& product)
{
    std::vector<DxCtrlPresetMode> list;
    for (int i = 0; i < kPresetModeListLimit; ++i) {
        DxCtrlPresetMode mode{-1};
        if (DxCtrlEnumPresetMode(serial.c_str(), product.c_str(), i, &mode) < 0)
            break;
        list.push_back(mode);
    }
    return list;
}

// Position of the first listed mode with the preset's number; the list size when it is not listed.
inline unsigned GetColorModeIndexToPresetMode(const std::string& serial, const std::string& product,
                                              DxCtrlPresetMode preset)
{
    const std::vector<DxCtrlPresetMode> list = PresetModeList(serial, product);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].number == preset.number)
            return static_cast<unsigned>(i);
    return static_cast<unsigned>(list.size());
}

// The listed mode at that position; number -1 when the position is past the list.
inline DxCtrlPresetMode PresetModeAtIndex(const std::string& serial, const std::string& product, unsigned index)
{
    const std::vector<DxCtrlPresetMode> list = PresetModeList(serial, product);
    return index < list.size() ? list[index] : DxCtrlPresetMode{-1};
}

} // namespace twbase
