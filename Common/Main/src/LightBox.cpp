#include "BoothDriver/LightBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "JUSTBoothLink2/JUSTBoothLink2.h"

LightBoxInfo g_LightBoxInfos[kLightBoxMaxDevices] = {};
int32_t g_totalNumDev = 0;
int32_t g_selectDevIndex = -1;

namespace {

const char kNotSelected[] = "NOT SELECTED";

// Every write sets the second channel to this percentage.
constexpr int32_t kSecondChannelPercent = 1;

// The selected entry, or null; a selection index outside the table counts as none.
const LightBoxInfo* selected()
{
    if (g_selectDevIndex < 0 || g_selectDevIndex >= kLightBoxMaxDevices)
        return nullptr;
    return &g_LightBoxInfos[g_selectDevIndex];
}

bool selectedIsJUST()
{
    const LightBoxInfo* info = selected();
    return info && info->productType == kLightBoxProductJUST;
}

void copySerial(LightBoxInfo& info, const char* serial)
{
    std::memset(info.serialNumber, 0, sizeof info.serialNumber);
    if (serial)
        std::strncpy(info.serialNumber, serial, sizeof info.serialNumber - 1);
}

// Brightness 1 of the selected box set to percent (the communication library clamps it to 0..100).
int32_t writePercent(int64_t percent)
{
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(percent, -1, 101));
    return JUSTBoothLink2SetBrightness(clamped, kSecondChannelPercent) == 0 ? 0 : 1;
}

// Brightness 1 of the selected box moved by delta percent points from what it reads now.
int32_t movePercent(int64_t delta)
{
    if (!selectedIsJUST())
        return 1;
    int32_t percent = 0;
    if (JUSTBoothLink2GetBrightness1(&percent) != 0)
        return 1;
    return writePercent(percent + delta);
}

} // namespace

extern "C" {

int32_t LightBoxGetVersion(void) { return 0x01010400; }

void LightBoxInitializeDeviceInfos(void)
{
    for (LightBoxInfo& info : g_LightBoxInfos) {
        info.productType = kLightBoxProductNone;
        copySerial(info, kNotSelected);
        info.index = 0;
    }
}

int32_t JUSTBoothLink2GetDeviceInfos(void)
{
    int32_t n = 0;
    if (JUSTBoothLink2GetNumDevice(&n) != 0)
        return 1;
    for (int32_t i = 0; i < n && g_totalNumDev < kLightBoxMaxDevices; ++i) {
        // A candidate that does not answer the connection test is no light box.
        if (JUSTBoothLink2SetDevice(i) != 0)
            continue;
        LightBoxInfo& info = g_LightBoxInfos[g_totalNumDev];
        info.productType = kLightBoxProductJUST;
        copySerial(info, JUSTBoothLink2GetSerialNumber());
        if (JUSTBoothLink2ReleaseDevice() != 0)
            return 1;
        info.index = i;
        ++g_totalNumDev;
    }
    return 0;
}

int32_t LightBoxGetDeviceInfos(void)
{
    g_totalNumDev = 0;
    return JUSTBoothLink2GetDeviceInfos();
}

int32_t LightBoxGetNumDevice(int32_t* count)
{
    if (!count)
        return 1;
    *count = 0;
    const int32_t result = LightBoxGetDeviceInfos();
    *count = g_totalNumDev;
    return result == 0 ? 0 : 1;
}

int32_t LightBoxSetDevice(int32_t tableIndex)
{
    if (tableIndex < 0 || tableIndex >= g_totalNumDev)
        return 2;
    LightBoxReleaseDevice();
    const LightBoxInfo& info = g_LightBoxInfos[tableIndex];
    if (info.productType != kLightBoxProductJUST)
        return 1;
    if (JUSTBoothLink2SetDevice(info.index) != 0 || JUSTBoothLink2RemoteMode() != 0)
        return 1;
    g_selectDevIndex = tableIndex;
    return 0;
}

int32_t LightBoxSetDeviceByProduct(int32_t productType, int32_t index)
{
    int32_t found = -1;
    for (int32_t i = 0; i < g_totalNumDev && found < 0; ++i)
        if (g_LightBoxInfos[i].productType == productType && g_LightBoxInfos[i].index == index)
            found = i;
    if (found < 0 && g_totalNumDev > 0) {
        g_selectDevIndex = -1;
        return 2;
    }
    // An empty table still tries its first entry.
    if (found < 0)
        found = 0;
    return LightBoxSetDevice(found) == 0 ? 0 : 1;
}

int32_t LightBoxReleaseDevice(void)
{
    const LightBoxInfo* info = selected();
    if (!info)
        return 1;
    switch (info->productType) {
    case kLightBoxProductJUST:
        // Normal mode first: the release then has nothing more to send.
        JUSTBoothLink2NormalMode();
        JUSTBoothLink2ReleaseDevice();
        g_selectDevIndex = -1;
        return 0;
    case 2:
    case 3: g_selectDevIndex = -1; return 0;
    default: return 1;
    }
}

int32_t LightBoxGetProductName(void)
{
    const LightBoxInfo* info = selected();
    return info ? info->productType : kLightBoxProductNone;
}

const char* LightBoxGetSerialNumber(void)
{
    const LightBoxInfo* info = selected();
    return info ? info->serialNumber : "";
}

int32_t LightBoxGetDeviceIndex(void) { return selected() ? g_selectDevIndex : -1; }

int32_t LightBoxGetBrightness(double* fraction)
{
    const LightBoxInfo* info = selected();
    if (!info || !fraction)
        return 1;
    *fraction = 0.0;
    if (info->productType != kLightBoxProductJUST)
        return 1;
    int32_t percent = 0;
    if (JUSTBoothLink2GetBrightness1(&percent) != 0)
        return 1;
    *fraction = percent / 100.0;
    return 0;
}

int32_t LightBoxSetBrightness(double fraction)
{
    if (!selectedIsJUST() || std::isnan(fraction))
        return 1;
    // Rounded to whole percent; far-out values are clamped before the conversion.
    const double percent = std::trunc(std::clamp(fraction * 100.0 + 0.5, -1000.0, 1000.0));
    return writePercent(static_cast<int64_t>(percent));
}

int32_t LightBoxUpBrightness(int32_t points) { return movePercent(points); }

// Negated in 64 bits: the lowest int32 has no positive counterpart.
int32_t LightBoxDownBrightness(int32_t points) { return movePercent(-int64_t{points}); }

} // extern "C"

int32_t LightBoxGetDeviceIndexInEachProcuct(void)
{
    const LightBoxInfo* info = selected();
    return info ? info->index : -1;
}
