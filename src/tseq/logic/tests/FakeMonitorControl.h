// Scriptable monitor control for the tests: a small monitor state, a call journal and injected failures.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "logic/MCMonitorControl.h"
#include "tseq/MCResultCodes.h"

// Stands in for the monitor so that steps run without hardware. Overrides that return a result
// code pass through answer, which writes a journal entry, looks up an injected fault and then
// applies the call's effect to the public fields. Tests preset those fields, run a step and
// inspect fields, journal and waits. Serial and product are ignored, so one object plays one
// monitor. Queries that return a plain yes, no or size bypass the faults.
class FakeMonitorControl : public MCMonitorControl {
public:
    // Empty at the start, so each feature a test relies on must be inserted first.
    std::set<Feature> features;
    long brightness = 50, brightnessMax = 100, brightnessMin = 0;
    long contrast = 100, contrastMax = 100, contrastMin = 0;
    // Independent of the brightness fields: setting a brightness step or ratio leaves the candela
    // reading unchanged.
    double candela = 120.0;
    int64_t usageTime = 4321;
    int32_t flavor = 2, presetMode = 7, mode = 0;
    // Copied out whole by getPMInformation, so a test fills in the bytes the code under test will
    // read.
    unsigned char pmInformation[12] = {};
    unsigned char supportedFeature[32] = {};
    // Function numbers answered with yes; the preset asked about plays no part in the answer.
    std::set<int32_t> pmFunctions;
    uint16_t matrixCount = 3;
    // Keyed by matrix index. Reading an index not yet written creates nine zeros rather than
    // failing.
    std::map<int, std::array<double, 9>> matrices;
    // Integer matrices kept apart from the doubles unless directFollowsDoubles links the two.
    std::map<int, std::array<int16_t, 9>> directMatrices;
    uint32_t emuFirst = 1, emuSecond = 2;
    int32_t frontLUTSize = 256;
    double frontLUTValue = 0.5; // what a LUT read gives
    // Hold the last table written, each as long as the count passed in; empty until then.
    std::vector<double> lutR, lutG, lutB;
    int lutBits = 0;
    // The setters for luminance warning and black insertion update their fields, but
    // setFlatfieldTCStatus is only journalled, so flatfieldTCStatus reads the same until a test
    // changes it.
    int32_t flatfieldTCStatus = 1, luminanceWarning = 1, blackInsertion = 1;
    bool hlgEnable = true, backLight = true;
    // Just a recognisable non-null value to hand around; it points to no object and must not be
    // dereferenced.
    void* hid = reinterpret_cast<void*>(0x41D);
    std::set<int> blackLevelKinds;
    long rangeLow = -10, rangeHigh = 20; // every 6-colour range
    bool directFollowsDoubles = false;   // the direct form as the doubles times 1024
    bool readBackLUT = false;            // LUT reads give what was written (of the same size)
    // The range is reported but not enforced: setCandela accepts a value outside it.
    double maxCandela = 500.0, candelaRangeMax = 1000.0, candelaRangeMin = 50.0;
    // Follows the percentage setter only; a step written through setBrightnessForStep does not
    // change it.
    double brightnessRatio = 1.0;
    // Nonzero by default, because the finish step takes 0 as nothing to restore.
    uint64_t colorForCandelaState = 0x5A;
    PrimaryColours systemChromaticity{};
    // Where set, a candela setting changes what the sensor sees (candela in, luminance out).
    std::function<void(double)> onCandela;

    // One entry per recorded call in call order: the name, then a space and the arguments where
    // the call writes them, as in "setCandela 900".
    std::vector<std::string> journal;
    // Keyed by the bare call name without arguments; a fault hits each matching call until the
    // test removes it.
    std::map<std::string, int32_t> faults; // call name -> answer
    std::vector<unsigned> waits;

    // Compares the whole entry, arguments included, so "setCandela" alone does not match
    // "setCandela 900".
    bool has(const std::string& entry) const
    {
        for (const auto& e : journal)
            if (e == entry)
                return true;
        return false;
    }
    // Compares only the beginning, so arguments can be left out. A name that begins another also
    // matches: "getRange6ColorsHue" is found after getRange6ColorsHue2 alone.
    bool called(const std::string& name) const
    {
        for (const auto& e : journal)
            if (e.compare(0, name.size(), name) == 0)
                return true;
        return false;
    }

    // Neither journalled nor open to faults; the answer depends on the features set alone.
    bool supported(const char*, const char*, Feature f) override { return features.count(f) != 0; }

    // The second output is left untouched, whether or not the caller passes a pointer.
    int32_t getCandela(const char*, const char*, double* c, int32_t*) override
    {
        return answer("getCandela", [&] { *c = candela; });
    }
    int32_t getBrightnessForStep(const char*, const char*, long* step) override
    {
        return answer("getBrightnessForStep", [&] { *step = brightness; });
    }
    // The step is stored as given, with no check against the brightness limits.
    int32_t setBrightnessForStep(const char*, const char*, long step) override
    {
        return answer("setBrightnessForStep " + std::to_string(step), [&] { brightness = step; });
    }
    int32_t setBrightnessForPercentage(const char*, const char*, double ratio) override
    {
        return answer("setBrightnessForPercentage " + num(ratio), [&] {
            brightnessRatio = ratio;
            // The cast drops the fraction: a ratio of 0.5 over 0 to 255 gives step 127.
            brightness = brightnessMin + static_cast<long>(ratio * (brightnessMax - brightnessMin));
        });
    }
    // Either pointer may be null when the caller wants only the other limit.
    int32_t getRangeBrightnessForStep(const char*, const char*, long* max, long* min) override
    {
        return answer("getRangeBrightnessForStep", [&] {
            if (max)
                *max = brightnessMax;
            if (min)
                *min = brightnessMin;
        });
    }
    int32_t getContrastForStep(const char*, const char*, long* step) override
    {
        return answer("getContrastForStep", [&] { *step = contrast; });
    }
    int32_t setContrastForStep(const char*, const char*, long step) override
    {
        return answer("setContrastForStep " + std::to_string(step), [&] { contrast = step; });
    }
    // Moves the contrast step within its limits as the brightness version does, but the ratio
    // itself is kept only in the journal.
    int32_t setContrastForPercentage(const char*, const char*, double ratio) override
    {
        return answer("setContrastForPercentage " + num(ratio),
                      [&] { contrast = contrastMin + static_cast<long>(ratio * (contrastMax - contrastMin)); });
    }
    int32_t getRangeContrastForStep(const char*, const char*, long* max, long* min) override
    {
        return answer("getRangeContrastForStep", [&] {
            if (max)
                *max = contrastMax;
            if (min)
                *min = contrastMin;
        });
    }
    int32_t getUsageTime(const char*, const char*, int64_t* t) override
    {
        return answer("getUsageTime", [&] { *t = usageTime; });
    }
    int32_t setFlatfieldTCStatus(const char*, const char*, int32_t v) override
    {
        return answer("setFlatfieldTCStatus " + std::to_string(v));
    }
    int32_t setGammaTCStatus(const char*, const char*, int32_t v) override
    {
        return answer("setGammaTCStatus " + std::to_string(v));
    }
    int32_t setFlatfieldBrightImproveSetting(const char*, const char*, int8_t v) override
    {
        // The int8_t is promoted to int here, so the journal shows a number and not a character.
        return answer("setFlatfieldBrightImproveSetting " + std::to_string(v));
    }
    int32_t setFlatfieldBrightImproveSettingDefault(const char*, const char*) override
    {
        return answer("setFlatfieldBrightImproveSettingDefault");
    }
    int32_t getMediaEmuSelection(const char*, const char*, uint32_t* a, uint32_t* b) override
    {
        return answer("getMediaEmuSelection", [&] {
            *a = emuFirst;
            *b = emuSecond;
        });
    }
    int32_t setMediaEmuSelection(const char*, const char*, uint32_t a, uint32_t b) override
    {
        // Both values are journalled in upper-case hexadecimal without a prefix, so 26 and 2
        // appear as "1A 2".
        return answer("setMediaEmuSelection " + hex(a) + " " + hex(b), [&] {
            emuFirst = a;
            emuSecond = b;
        });
    }
    // Only journalled: the fields keep their values, so a test that needs defaults after a reset
    // must set them.
    int32_t reset(const char*, const char*, int32_t group) override { return answer("reset " + std::to_string(group)); }
    int32_t getColorMatrixCount(const char*, const char*, uint16_t* count) override
    {
        return answer("getColorMatrixCount", [&] { *count = matrixCount; });
    }
    int32_t getColorMatrix(const char*, const char*, uint16_t index, double values[9]) override
    {
        return answer("getColorMatrix " + std::to_string(index), [&] {
            const auto m = matrices[index];
            std::copy(m.begin(), m.end(), values);
        });
    }
    int32_t setColorMatrix(const char*, const char*, uint16_t index, const double values[9]) override
    {
        return answer("setColorMatrix " + std::to_string(index),
                      [&] { std::copy(values, values + 9, matrices[index].begin()); });
    }
    // Takes the values from the doubles when directFollowsDoubles is set, and otherwise from what
    // was written in integer form.
    int32_t getColorMatrixDirect(const char*, const char*, uint16_t index, int16_t values[9]) override
    {
        return answer("getColorMatrixDirect " + std::to_string(index), [&] {
            if (directFollowsDoubles) {
                const auto m = matrices[index];
                // Rounded to the nearest integer: 0.5 reads as 512.
                for (int i = 0; i < 9; ++i)
                    values[i] = static_cast<int16_t>(std::lround(m[i] * 1024.0));
                return;
            }
            const auto m = directMatrices[index];
            std::copy(m.begin(), m.end(), values);
        });
    }
    int32_t setColorMatrixDirect(const char*, const char*, uint16_t index, const int16_t values[9]) override
    {
        return answer("setColorMatrixDirect " + std::to_string(index), [&] {
            std::copy(values, values + 9, directMatrices[index].begin());
            // The reverse of the scaling on reading, so 512 is stored as 0.5 and getColorMatrix
            // sees what the direct form wrote.
            if (directFollowsDoubles)
                for (int i = 0; i < 9; ++i)
                    matrices[index][i] = values[i] / 1024.0;
        });
    }
    // Each array must hold at least count values. The bit depth is noted but does not scale the
    // data.
    int32_t setFrontLUT(const char*, const char*, int bits, const double* r, const double* g, const double* b,
                        int32_t count) override
    {
        return answer("setFrontLUT " + std::to_string(bits) + " " + std::to_string(count), [&] {
            lutBits = bits;
            lutR.assign(r, r + count);
            lutG.assign(g, g + count);
            lutB.assign(b, b + count);
        });
    }
    int32_t getFrontLUTSize(const char*, const char*) override
    {
        // Journalled by hand because the return value is a size and not a result code; faults
        // therefore have no effect on it.
        journal.push_back("getFrontLUTSize");
        return frontLUTSize;
    }
    int32_t getFrontLUT(const char*, const char*, int bits, double* r, double* g, double* b, int32_t count) override
    {
        return answer("getFrontLUT " + std::to_string(bits) + " " + std::to_string(count), [&] {
            // Written data comes back only when the sizes agree; otherwise the constant fills the
            // output, which avoids reading past the stored table. The bit depth is not compared.
            const bool back = readBackLUT && lutR.size() == static_cast<size_t>(count);
            for (int32_t i = 0; i < count; ++i) {
                r[i] = back ? lutR[i] : frontLUTValue;
                g[i] = back ? lutG[i] : frontLUTValue;
                b[i] = back ? lutB[i] : frontLUTValue;
            }
        });
    }
    int32_t getFlavor(const char*, const char*, int32_t* f) override
    {
        return answer("getFlavor", [&] { *f = flavor; });
    }
    int32_t getPresetMode(const char*, const char*, int32_t* p) override
    {
        return answer("getPresetMode", [&] { *p = presetMode; });
    }
    int32_t getPMInformation(const char*, const char*, int32_t preset, unsigned char record[12]) override
    {
        return answer("getPMInformation " + std::to_string(preset),
                      [&] { std::copy(pmInformation, pmInformation + 12, record); });
    }
    bool supportedPMFunction(const char*, const char*, int32_t preset, int32_t function) override
    {
        // Journalled with the preset so that a test can check which one was asked about; a fault
        // cannot be injected here.
        journal.push_back("supportedPMFunction " + std::to_string(preset) + " " + std::to_string(function));
        return pmFunctions.count(function) != 0;
    }
    int32_t getMode(const char*, const char*, int32_t* m) override
    {
        return answer("getMode", [&] { *m = mode; });
    }
    int32_t getSupportedFeature(const char*, const char*, int32_t m, unsigned char record[32]) override
    {
        return answer("getSupportedFeature " + std::to_string(m),
                      [&] { std::copy(supportedFeature, supportedFeature + 32, record); });
    }
    int32_t getFlatfieldTCStatus(const char*, const char*, int32_t* v) override
    {
        return answer("getFlatfieldTCStatus", [&] { *v = flatfieldTCStatus; });
    }
    int32_t getLuminanceWarning(const char*, const char*, int32_t* v) override
    {
        return answer("getLuminanceWarning", [&] { *v = luminanceWarning; });
    }
    int32_t setLuminanceWarning(const char*, const char*, int32_t v) override
    {
        return answer("setLuminanceWarning " + std::to_string(v), [&] { luminanceWarning = v; });
    }
    int32_t getHLGSystemGammaEnable(const char*, const char*, bool* on) override
    {
        return answer("getHLGSystemGammaEnable", [&] { *on = hlgEnable; });
    }
    int32_t setHLGSystemGammaEnable(const char*, const char*, bool on) override
    {
        // Booleans appear in the journal as 1 or 0, here as "setHLGSystemGammaEnable 1".
        return answer("setHLGSystemGammaEnable " + std::to_string(on ? 1 : 0), [&] { hlgEnable = on; });
    }
    int32_t getBlackInsertion(const char*, const char*, int32_t* v) override
    {
        return answer("getBlackInsertion", [&] { *v = blackInsertion; });
    }
    int32_t setBlackInsertion(const char*, const char*, int32_t v) override
    {
        return answer("setBlackInsertion " + std::to_string(v), [&] { blackInsertion = v; });
    }
    int32_t getBackLightState(const char*, const char*, bool* on) override
    {
        return answer("getBackLightState", [&] { *on = backLight; });
    }
    int32_t setBackLightState(const char*, const char*, int on) override
    {
        // Another nonzero value also counts as on, while the journal keeps the number that was
        // passed.
        return answer("setBackLightState " + std::to_string(on), [&] { backLight = on != 0; });
    }
    int32_t getHIDHandle(const char*, const char*, void** h) override
    {
        return answer("getHIDHandle", [&] { *h = hid; });
    }
    int32_t setCandela(const char*, const char*, double c) override
    {
        return answer("setCandela " + num(c), [&] {
            // Stored before the callback runs, so onCandela already sees the new setting; an
            // injected failure skips both.
            candela = c;
            if (onCandela)
                onCandela(c);
        });
    }
    int32_t restoreDisableColorForCandelaUpdate(const char*, const char*, uint64_t state) override
    {
        // The state is written in decimal, so the default 0x5A appears as "90".
        return answer("restoreDisableColorForCandelaUpdate " + std::to_string(state));
    }
    int32_t setColorDisable(const char*, const char*, int off) override
    {
        // Leaves no state behind, so the journal is the one place to see whether colour was
        // disabled or released.
        return answer("setColorDisable " + std::to_string(off));
    }
    // The flag shows up in the journal but does not affect the limits returned.
    int32_t getRange6ColorsHue(const char*, const char*, long* low, long* high, int flag) override
    {
        return answer("getRange6ColorsHue " + std::to_string(flag), [&] { range(low, high); });
    }
    int32_t getRange6ColorsSaturation(const char*, const char*, long* low, long* high, int flag) override
    {
        return answer("getRange6ColorsSaturation " + std::to_string(flag), [&] { range(low, high); });
    }
    int32_t set6ColorsHue(const char*, const char*, int32_t v, int colour) override
    {
        return answer("set6ColorsHue " + std::to_string(v) + " " + std::to_string(colour));
    }
    int32_t set6ColorsSaturation(const char*, const char*, int32_t v, int colour) override
    {
        return answer("set6ColorsSaturation " + std::to_string(v) + " " + std::to_string(colour));
    }
    int32_t getRange6ColorsHue2(const char*, const char*, long* low, long* high) override
    {
        return answer("getRange6ColorsHue2", [&] { range(low, high); });
    }
    int32_t getRange6ColorsSaturation2(const char*, const char*, long* low, long* high) override
    {
        return answer("getRange6ColorsSaturation2", [&] { range(low, high); });
    }
    int32_t getRange6ColorsLightness(const char*, const char*, long* low, long* high) override
    {
        return answer("getRange6ColorsLightness", [&] { range(low, high); });
    }
    // The six values form one comma-separated argument, as in "set6ColorsAllHue2 1,2,3,4,5,6".
    int32_t set6ColorsAllHue2(const char*, const char*, const long v[6]) override
    {
        return answer("set6ColorsAllHue2 " + six(v));
    }
    int32_t set6ColorsAllSaturation2(const char*, const char*, const long v[6]) override
    {
        return answer("set6ColorsAllSaturation2 " + six(v));
    }
    int32_t set6ColorsAllLightness(const char*, const char*, const long v[6]) override
    {
        return answer("set6ColorsAllLightness " + six(v));
    }
    // Not journalled, so a test sees only the setBlackLevel calls that follow from the answer.
    bool supportedBlackLevel(const char*, const char*, int kind) override { return blackLevelKinds.count(kind) != 0; }
    int32_t setBlackLevel(const char*, const char*, int32_t v, int kind) override
    {
        return answer("setBlackLevel " + std::to_string(v) + " " + std::to_string(kind));
    }
    int32_t save(const char*, const char*, int flag) override { return answer("save " + std::to_string(flag)); }
    int32_t setSystemChromaticity(const char*, const char*, const PrimaryColours& c) override
    {
        // The entry carries no values; a test compares systemChromaticity to see what was written.
        return answer("setSystemChromaticity", [&] { systemChromaticity = c; });
    }
    int32_t getMaxCandela(const char*, const char*, double* c) override
    {
        return answer("getMaxCandela", [&] { *c = maxCandela; });
    }
    // Overwrites the value getMaxCandela reports, so later reads in the same test see the new
    // maximum.
    int32_t setMaxCandela(const char*, const char*, double c) override
    {
        return answer("setMaxCandela " + num(c), [&] { maxCandela = c; });
    }
    // The third output is not written, so it keeps what the caller put there.
    int32_t getRangeCandela(const char*, const char*, double* max, double* min, double*) override
    {
        return answer("getRangeCandela", [&] {
            *max = candelaRangeMax;
            *min = candelaRangeMin;
        });
    }
    // Hands out the preset state without recording that colour is off; the same value should come
    // back through restoreDisableColorForCandelaUpdate.
    int32_t disableColorForCandelaUpdate(const char*, const char*, uint64_t* state) override
    {
        return answer("disableColorForCandelaUpdate", [&] { *state = colorForCandelaState; });
    }
    int32_t getBrightnessForPercentage(const char*, const char*, double* r) override
    {
        return answer("getBrightnessForPercentage", [&] { *r = brightnessRatio; });
    }
    int32_t setHLGSystemGamma(const char*, const char*, int32_t v) override
    {
        return answer("setHLGSystemGamma " + std::to_string(v));
    }
    int32_t setHLGSystemGammaClipping(const char*, const char*, bool on) override
    {
        return answer("setHLGSystemGammaClipping " + std::to_string(on ? 1 : 0));
    }
    // Returns without sleeping. The wait is recorded before onWait runs, so a callback that
    // cancels or throws still leaves it on record.
    void wait(unsigned ms) override
    {
        waits.push_back(ms);
        if (journalWaits)
            journal.push_back("wait " + std::to_string(ms));
        if (onWait)
            onWait(ms);
    }
    bool journalWaits = false; // waits also go into the journal, for order checks
    // Called after every wait (a test can cancel there).
    std::function<void(unsigned)> onWait;
    // Adds up the recorded milliseconds, which lets a test check a step's total waiting without
    // spending the time.
    unsigned totalWaitMs() const
    {
        unsigned t = 0;
        for (unsigned w : waits)
            t += w;
        return t;
    }

private:
    // Serves all the 6-colour range queries, so hue, saturation and lightness share the same
    // limits.
    void range(long* low, long* high) const
    {
        *low = rangeLow;
        *high = rangeHigh;
    }
    static std::string six(const long v[6])
    {
        std::string out;
        for (int i = 0; i < 6; ++i)
            out += (i ? "," : "") + std::to_string(v[i]);
        return out;
    }
    // Writes up to six significant digits and no trailing zeros: 900.0 becomes "900" and 0.5 stays
    // "0.5". Expected journal entries must use this form.
    static std::string num(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    static std::string hex(uint32_t v)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%X", v);
        return buf;
    }

    // Records the call; an injected failure (a negative answer other than the two success
    // codes) skips the call's effect, so outputs stay as the caller preset them.
    template <typename Effect>
    int32_t answer(const std::string& entry, Effect effect)
    {
        // The entry is journalled before the fault takes effect, so failed calls appear in the
        // journal too.
        const int32_t code = injected(entry);
        if (code >= 0 || code == MCCode::TimedOut || code == MCCode::NotConnected)
            effect();
        return code;
    }
    // For calls that change no field: they are journalled and can fail, with an empty effect.
    int32_t answer(const std::string& entry)
    {
        return answer(entry, [] {});
    }
    int32_t injected(const std::string& entry)
    {
        journal.push_back(entry);
        // Cuts at the first space, so "setCandela 900" looks up "setCandela"; an entry without a
        // space is used whole.
        const std::string name = entry.substr(0, entry.find(' '));
        auto it = faults.find(name);
        // With no fault set, the answer is 0, which lets the effect run.
        return it == faults.end() ? 0 : it->second;
    }
};

// Installs a fake for one test and puts the unconnected monitor control back afterwards.
class ScopedMonitorControl {
public:
    // Takes no ownership: the fake must outlive this object, so declare it first in the test.
    explicit ScopedMonitorControl(MCMonitorControl* mc) { MCMonitorControl::setCurrent(mc); }
    // Sets null rather than the control that was current before, so an inner scope does not bring
    // back an outer one.
    ~ScopedMonitorControl() { MCMonitorControl::setCurrent(nullptr); }
    // Not copyable, because a copy's destructor would remove the fake while the first object is
    // still in use.
    ScopedMonitorControl(const ScopedMonitorControl&) = delete;
    ScopedMonitorControl& operator=(const ScopedMonitorControl&) = delete;
};
