#include "logic/MCMonitorControl.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int32_t kNotConnected = static_cast<int32_t>(0x80000000u);

class UnconnectedMonitorControl : public MCMonitorControl {
public:
    bool supported(const char*, const char*, Feature) override { return false; }
    int32_t getCandela(const char*, const char*, double*, int32_t*) override { return kNotConnected; }
    int32_t getBrightnessForStep(const char*, const char*, long*) override { return kNotConnected; }
    int32_t setBrightnessForStep(const char*, const char*, long) override { return kNotConnected; }
    int32_t setBrightnessForPercentage(const char*, const char*, double) override { return kNotConnected; }
    int32_t getRangeBrightnessForStep(const char*, const char*, long*, long*) override { return kNotConnected; }
    int32_t getContrastForStep(const char*, const char*, long*) override { return kNotConnected; }
    int32_t setContrastForStep(const char*, const char*, long) override { return kNotConnected; }
    int32_t setContrastForPercentage(const char*, const char*, double) override { return kNotConnected; }
    int32_t getRangeContrastForStep(const char*, const char*, long*, long*, int32_t) override { return kNotConnected; }
    int32_t getUsageTime(const char*, const char*, int64_t*) override { return kNotConnected; }
    int32_t setFlatfieldTCStatus(const char*, const char*, int32_t) override { return kNotConnected; }
    int32_t setGammaTCStatus(const char*, const char*, int32_t) override { return kNotConnected; }
    int32_t setFlatfieldBrightImproveSetting(const char*, const char*, int8_t) override { return kNotConnected; }
    int32_t setFlatfieldBrightImproveSettingDefault(const char*, const char*) override { return kNotConnected; }
    int32_t getMediaEmuSelection(const char*, const char*, uint32_t*, uint32_t*) override { return kNotConnected; }
    int32_t setMediaEmuSelection(const char*, const char*, uint32_t, uint32_t) override { return kNotConnected; }
    int32_t reset(const char*, const char*, int32_t) override { return kNotConnected; }
    int32_t getColorMatrixCount(const char*, const char*, int16_t*) override { return kNotConnected; }
    int32_t getColorMatrix(const char*, const char*, int, double[9]) override { return kNotConnected; }
    int32_t setColorMatrix(const char*, const char*, int, const double[9]) override { return kNotConnected; }
    int32_t getColorMatrixDirect(const char*, const char*, int, int16_t[9]) override { return kNotConnected; }
    int32_t setColorMatrixDirect(const char*, const char*, int, const int16_t[9]) override { return kNotConnected; }
    int32_t setFrontLUT(const char*, const char*, int, const double*, const double*, const double*, int32_t) override
    {
        return kNotConnected;
    }
    int32_t getFrontLUTSize(const char*, const char*) override { return 0; }
    int32_t getFrontLUT(const char*, const char*, int, double*, double*, double*, int32_t) override
    {
        return kNotConnected;
    }
    int32_t getFlavor(const char*, const char*, int32_t*) override { return kNotConnected; }
    int32_t getPresetMode(const char*, const char*, int32_t*) override { return kNotConnected; }
    int32_t getPMInformation(const char*, const char*, int32_t, unsigned char[12]) override { return kNotConnected; }
    bool supportedPMFunction(const char*, const char*, int32_t, int32_t) override { return false; }
    int32_t getMode(const char*, const char*, int32_t*) override { return kNotConnected; }
    int32_t getSupportedFeature(const char*, const char*, int32_t, unsigned char[32]) override
    {
        return kNotConnected;
    }
    void wait(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

UnconnectedMonitorControl g_unconnected;
std::atomic<MCMonitorControl*> g_current{nullptr};

} // namespace

MCMonitorControl& MCMonitorControl::current()
{
    MCMonitorControl* mc = g_current.load();
    return mc ? *mc : g_unconnected;
}

void MCMonitorControl::setCurrent(MCMonitorControl* mc)
{
    g_current.store(mc);
}
