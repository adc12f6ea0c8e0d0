// The monitor-control calls the library makes, one monitor named by serial and product per call.
// Each operation stands for one call of the monitor-control library and answers its raw result;
// MCMonitorUtil applies the failure rule.
#pragma once

#include <cstdint>
#include <functional>

#include "huecalc/ColourRecords.h"

class MCMonitorControl {
public:
    // The capabilities the library asks about (one support query each).
    enum class Feature {
        Candela,
        Flavor,
        Contrast,
        Mode,
        PresetMode,
        FlatfieldTCStatus,
        FlatfieldBrightImproveSetting,
        MediaEmu,
        ThreeDLUT,
        LuminanceWarning,
        SelfCorrection,
        HLGSystemGamma,
        BlackInsertion,
        ColorDisable,
        SixColorsLightness,
        SixColorsHue,        // first and second generation
        SixColorsSaturation, // first and second generation
        MaxCandela,
        HLGSystemGammaClipping,
    };

    virtual ~MCMonitorControl() = default;

    virtual bool supported(const char* s, const char* p, Feature f) = 0;

    virtual int32_t getCandela(const char* s, const char* p, double* candela, int32_t* unused) = 0;
    virtual int32_t getBrightnessForStep(const char* s, const char* p, long* step) = 0;
    virtual int32_t setBrightnessForStep(const char* s, const char* p, long step) = 0;
    virtual int32_t setBrightnessForPercentage(const char* s, const char* p, double ratio) = 0;
    // Either output may be null.
    virtual int32_t getRangeBrightnessForStep(const char* s, const char* p, long* max, long* min) = 0;
    virtual int32_t getContrastForStep(const char* s, const char* p, long* step) = 0;
    virtual int32_t setContrastForStep(const char* s, const char* p, long step) = 0;
    virtual int32_t setContrastForPercentage(const char* s, const char* p, double ratio) = 0;
    virtual int32_t getRangeContrastForStep(const char* s, const char* p, long* max, long* min) = 0;
    virtual int32_t getUsageTime(const char* s, const char* p, int64_t* time) = 0;

    virtual int32_t setFlatfieldTCStatus(const char* s, const char* p, int32_t status) = 0;
    virtual int32_t setGammaTCStatus(const char* s, const char* p, int32_t status) = 0;
    virtual int32_t setFlatfieldBrightImproveSetting(const char* s, const char* p, int8_t value) = 0;
    virtual int32_t setFlatfieldBrightImproveSettingDefault(const char* s, const char* p) = 0;

    virtual int32_t getMediaEmuSelection(const char* s, const char* p, uint32_t* first, uint32_t* second) = 0;
    virtual int32_t setMediaEmuSelection(const char* s, const char* p, uint32_t first, uint32_t second) = 0;
    virtual int32_t reset(const char* s, const char* p, int32_t group) = 0;

    virtual int32_t getColorMatrixCount(const char* s, const char* p, uint16_t* count) = 0;
    virtual int32_t getColorMatrix(const char* s, const char* p, uint16_t index, double values[9]) = 0;
    virtual int32_t setColorMatrix(const char* s, const char* p, uint16_t index, const double values[9]) = 0;
    virtual int32_t getColorMatrixDirect(const char* s, const char* p, uint16_t index, int16_t values[9]) = 0;
    virtual int32_t setColorMatrixDirect(const char* s, const char* p, uint16_t index, const int16_t values[9]) = 0;

    virtual int32_t setFrontLUT(const char* s, const char* p, int bits, const double* r, const double* g,
                                const double* b, int32_t count) = 0;
    // The number of entries of each front LUT.
    virtual int32_t getFrontLUTSize(const char* s, const char* p) = 0;
    virtual int32_t getFrontLUT(const char* s, const char* p, int bits, double* r, double* g, double* b,
                                int32_t count) = 0;

    virtual int32_t getFlavor(const char* s, const char* p, int32_t* flavor) = 0;
    // The preset number (first field of the preset-mode record).
    virtual int32_t getPresetMode(const char* s, const char* p, int32_t* presetMode) = 0;
    virtual int32_t getPMInformation(const char* s, const char* p, int32_t presetMode, unsigned char record[12]) = 0;
    virtual bool supportedPMFunction(const char* s, const char* p, int32_t presetMode, int32_t function) = 0;
    virtual int32_t getMode(const char* s, const char* p, int32_t* mode) = 0;
    virtual int32_t getSupportedFeature(const char* s, const char* p, int32_t mode, unsigned char record[32]) = 0;

    virtual int32_t getFlatfieldTCStatus(const char* s, const char* p, int32_t* status) = 0;
    virtual int32_t getLuminanceWarning(const char* s, const char* p, int32_t* value) = 0;
    virtual int32_t setLuminanceWarning(const char* s, const char* p, int32_t value) = 0;
    virtual int32_t getHLGSystemGammaEnable(const char* s, const char* p, bool* on) = 0;
    virtual int32_t setHLGSystemGammaEnable(const char* s, const char* p, bool on) = 0;
    virtual int32_t getBlackInsertion(const char* s, const char* p, int32_t* value) = 0;
    virtual int32_t setBlackInsertion(const char* s, const char* p, int32_t value) = 0;
    virtual int32_t getBackLightState(const char* s, const char* p, bool* on) = 0;
    virtual int32_t setBackLightState(const char* s, const char* p, int on) = 0;
    virtual int32_t getHIDHandle(const char* s, const char* p, void** hid) = 0;
    virtual int32_t setCandela(const char* s, const char* p, double candela) = 0;
    virtual int32_t restoreDisableColorForCandelaUpdate(const char* s, const char* p, uint64_t state) = 0;
    virtual int32_t setColorDisable(const char* s, const char* p, int off) = 0;

    // First-generation 6-colour hue and saturation: a range query with a flag, a set for one colour.
    virtual int32_t getRange6ColorsHue(const char* s, const char* p, long* low, long* high, int flag) = 0;
    virtual int32_t getRange6ColorsSaturation(const char* s, const char* p, long* low, long* high, int flag) = 0;
    virtual int32_t set6ColorsHue(const char* s, const char* p, int32_t value, int colour) = 0;
    virtual int32_t set6ColorsSaturation(const char* s, const char* p, int32_t value, int colour) = 0;
    // Second generation: ranges and all six values at once (red, green, blue, cyan, magenta, yellow).
    virtual int32_t getRange6ColorsHue2(const char* s, const char* p, long* low, long* high) = 0;
    virtual int32_t getRange6ColorsSaturation2(const char* s, const char* p, long* low, long* high) = 0;
    virtual int32_t getRange6ColorsLightness(const char* s, const char* p, long* low, long* high) = 0;
    virtual int32_t set6ColorsAllHue2(const char* s, const char* p, const long values[6]) = 0;
    virtual int32_t set6ColorsAllSaturation2(const char* s, const char* p, const long values[6]) = 0;
    virtual int32_t set6ColorsAllLightness(const char* s, const char* p, const long values[6]) = 0;
    virtual bool supportedBlackLevel(const char* s, const char* p, int kind) = 0;
    virtual int32_t setBlackLevel(const char* s, const char* p, int32_t value, int kind) = 0;

    // Final measurement and result: the monitor's store, the measured chromaticities, the maximum
    // luminance, the candela range and the HLG settings.
    virtual int32_t save(const char* s, const char* p, int flag) = 0;
    virtual int32_t setSystemChromaticity(const char* s, const char* p, const PrimaryColours& colours) = 0;
    virtual int32_t getMaxCandela(const char* s, const char* p, double* candela) = 0;
    virtual int32_t setMaxCandela(const char* s, const char* p, double candela) = 0;
    virtual int32_t getRangeCandela(const char* s, const char* p, double* max, double* min, double* unused) = 0;
    virtual int32_t disableColorForCandelaUpdate(const char* s, const char* p, uint64_t* state) = 0;
    virtual int32_t getBrightnessForPercentage(const char* s, const char* p, double* ratio) = 0;
    virtual int32_t setHLGSystemGamma(const char* s, const char* p, int32_t value) = 0;
    virtual int32_t setHLGSystemGammaClipping(const char* s, const char* p, bool on) = 0;

    // The system's settle wait.
    virtual void wait(unsigned ms) = 0;
    // A settle wait that `ended` may cut short (a cancel): false when it did. By default one whole wait, then
    // the question.
    virtual bool waitUnless(unsigned ms, const std::function<bool()>& ended);

    // The monitor control every wrapper uses: the monitor-control library unless a test
    // installed another.
    static MCMonitorControl& current();
    // Installs mc (not owned); null goes back to the monitor-control library.
    static void setCurrent(MCMonitorControl* mc);
};
