// Monitor control through the monitor-control library (libdxc), the one the library uses outside tests.
#pragma once

#include "logic/MCMonitorControl.h"

// Stateless implementation of the monitor interface, so one object can serve several monitors. The
// int32_t methods return the library's code, to be tested with dxIsFailure before an out value is
// used, with getFrontLUTSize returning its size the same way. The bool support questions give no
// error code.
class MCDxMonitorControl : public MCMonitorControl {
public:
    // Ask this before using an optional function; false covers both a missing feature and a failed
    // query.
    bool supported(const char* s, const char* p, Feature f) override;

    int32_t getCandela(const char* s, const char* p, double* candela, int32_t* unused) override;
    // Steps are whole numbers within the limits that getRangeBrightnessForStep reports, while the
    // percentage methods take a double.
    int32_t getBrightnessForStep(const char* s, const char* p, long* step) override;
    int32_t setBrightnessForStep(const char* s, const char* p, long step) override;
    int32_t setBrightnessForPercentage(const char* s, const char* p, double ratio) override;
    // Mind the order, max before min.
    int32_t getRangeBrightnessForStep(const char* s, const char* p, long* max, long* min) override;
    int32_t getContrastForStep(const char* s, const char* p, long* step) override;
    int32_t setContrastForStep(const char* s, const char* p, long step) override;
    int32_t setContrastForPercentage(const char* s, const char* p, double ratio) override;
    // Max before min here too, so brightness and contrast can share calling code.
    int32_t getRangeContrastForStep(const char* s, const char* p, long* max, long* min) override;
    // The 64-bit value is a raw copy of the library's record, so it should not be taken for a
    // plain count of hours or seconds.
    int32_t getUsageTime(const char* s, const char* p, int64_t* time) override;

    int32_t setFlatfieldTCStatus(const char* s, const char* p, int32_t status) override;
    int32_t setGammaTCStatus(const char* s, const char* p, int32_t status) override;
    int32_t setFlatfieldBrightImproveSetting(const char* s, const char* p, int8_t value) override;
    // Takes no value, because the library supplies the default; MCFinishIFSv3 relies on such a
    // reset when it ends.
    int32_t setFlatfieldBrightImproveSettingDefault(const char* s, const char* p) override;

    // Both numbers are read before they are written, so initialise them.
    int32_t getMediaEmuSelection(const char* s, const char* p, uint32_t* first, uint32_t* second) override;
    int32_t setMediaEmuSelection(const char* s, const char* p, uint32_t first, uint32_t second) override;
    int32_t reset(const char* s, const char* p, int32_t group) override;

    int32_t getColorMatrixCount(const char* s, const char* p, uint16_t* count) override;
    // The index selects one matrix, and getColorMatrixCount tells how many there are.
    int32_t getColorMatrix(const char* s, const char* p, uint16_t index, double values[9]) override;
    int32_t setColorMatrix(const char* s, const char* p, uint16_t index, const double values[9]) override;
    // Integer form of the matrix; write it back with setColorMatrixDirect and not with
    // setColorMatrix, as nothing converts between them.
    int32_t getColorMatrixDirect(const char* s, const char* p, uint16_t index, int16_t values[9]) override;
    int32_t setColorMatrixDirect(const char* s, const char* p, uint16_t index, const int16_t values[9]) override;

    // The caller keeps ownership of the three tables, each described by the same bits and count.
    int32_t setFrontLUT(const char* s, const char* p, int bits, const double* r, const double* g, const double* b,
                        int32_t count) override;
    // Returns the size directly, unlike the getters that fill a pointer.
    int32_t getFrontLUTSize(const char* s, const char* p) override;
    int32_t getFrontLUT(const char* s, const char* p, int bits, double* r, double* g, double* b,
                        int32_t count) override;

    int32_t getFlavor(const char* s, const char* p, int32_t* flavor) override;
    // The number passed in reaches the library, so it must be set before the call.
    int32_t getPresetMode(const char* s, const char* p, int32_t* presetMode) override;
    // An in and out buffer of 12 bytes owned by the caller, to be initialised first.
    int32_t getPMInformation(const char* s, const char* p, int32_t presetMode, unsigned char record[12]) override;
    bool supportedPMFunction(const char* s, const char* p, int32_t presetMode, int32_t function) override;
    int32_t getMode(const char* s, const char* p, int32_t* mode) override;
    // The same contract as getPMInformation, with 32 bytes.
    int32_t getSupportedFeature(const char* s, const char* p, int32_t mode, unsigned char record[32]) override;

    int32_t getFlatfieldTCStatus(const char* s, const char* p, int32_t* status) override;
    int32_t getLuminanceWarning(const char* s, const char* p, int32_t* value) override;
    int32_t setLuminanceWarning(const char* s, const char* p, int32_t value) override;
    int32_t getHLGSystemGammaEnable(const char* s, const char* p, bool* on) override;
    int32_t setHLGSystemGammaEnable(const char* s, const char* p, bool on) override;
    int32_t getBlackInsertion(const char* s, const char* p, int32_t* value) override;
    int32_t setBlackInsertion(const char* s, const char* p, int32_t value) override;
    // The flag is meaningful only when the result is no failure, so start it at a known value and
    // check both, as MCFinishMonitor does.
    int32_t getBackLightState(const char* s, const char* p, bool* on) override;
    int32_t setBackLightState(const char* s, const char* p, int on) override;
    int32_t getHIDHandle(const char* s, const char* p, void** hid) override;
    int32_t setCandela(const char* s, const char* p, double candela) override;
    // Needs the state from disableColorForCandelaUpdate, so the two calls belong together, in that
    // order.
    int32_t restoreDisableColorForCandelaUpdate(const char* s, const char* p, uint64_t state) override;
    int32_t setColorDisable(const char* s, const char* p, int off) override;
    // Low before high, unlike the brightness, contrast and candela ranges, and both are long
    // pointers, so a swap compiles without complaint.
    int32_t getRange6ColorsHue(const char* s, const char* p, long* low, long* high, int flag) override;
    int32_t getRange6ColorsSaturation(const char* s, const char* p, long* low, long* high, int flag) override;
    int32_t set6ColorsHue(const char* s, const char* p, int32_t value, int colour) override;
    int32_t set6ColorsSaturation(const char* s, const char* p, int32_t value, int colour) override;
    int32_t getRange6ColorsHue2(const char* s, const char* p, long* low, long* high) override;
    int32_t getRange6ColorsSaturation2(const char* s, const char* p, long* low, long* high) override;
    int32_t getRange6ColorsLightness(const char* s, const char* p, long* low, long* high) override;
    // The array must hold six values, one per colour, and is only read; the same holds for
    // saturation and lightness.
    int32_t set6ColorsAllHue2(const char* s, const char* p, const long values[6]) override;
    int32_t set6ColorsAllSaturation2(const char* s, const char* p, const long values[6]) override;
    int32_t set6ColorsAllLightness(const char* s, const char* p, const long values[6]) override;
    // The kind given here is the one to pass on to setBlackLevel.
    bool supportedBlackLevel(const char* s, const char* p, int kind) override;
    int32_t setBlackLevel(const char* s, const char* p, int32_t value, int kind) override;

    int32_t save(const char* s, const char* p, int flag) override;
    int32_t setSystemChromaticity(const char* s, const char* p, const PrimaryColours& colours) override;
    int32_t getMaxCandela(const char* s, const char* p, double* candela) override;
    int32_t setMaxCandela(const char* s, const char* p, double candela) override;
    // Max before min, as doubles and not as steps.
    int32_t getRangeCandela(const char* s, const char* p, double* max, double* min, double* unused) override;
    // Keep the state written here until it is handed back to restoreDisableColorForCandelaUpdate.
    int32_t disableColorForCandelaUpdate(const char* s, const char* p, uint64_t* state) override;
    int32_t getBrightnessForPercentage(const char* s, const char* p, double* ratio) override;
    int32_t setHLGSystemGamma(const char* s, const char* p, int32_t value) override;
    int32_t setHLGSystemGammaClipping(const char* s, const char* p, bool on) override;

    // Cannot be ended early; a step that has to react to a cancel uses waitUnless.
    void wait(unsigned ms) override;
    // In slices of the system's clock, so that a cancel ends it within one.
    bool waitUnless(unsigned ms, const std::function<bool()>& ended) override;
};
